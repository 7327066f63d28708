/*
 * Derives the look of a row from its named fields, computing every answer afresh and caching
 * nothing. The row methods read through value() and empty(), so they agree on what a missing field
 * or an empty cell means. The object keeps only a reference to the dataset, which must outlive it.
 * missingData and complete test overlapping conditions on the same fields, so a change to one
 * usually concerns the other.
 */
#include "core/grid/ArcRowLook.h"

using namespace ravel;

// A field the dataset lacks reads as Null instead of failing, so the rules below also run on
// datasets with fewer fields.
Value ArcRowLook::value(int row, const char* field) const {
    const int i = m_ds.fieldIndex(QString::fromLatin1(field));
    return i < 0 ? Value() : m_ds.valueAt(row, i);
}

// Only Null and the zero-length string are empty: an id of 0 or a text of blanks counts as filled.
bool ArcRowLook::empty(int row, const char* field) const {
    const Value v = value(row, field);
    return v.isNull() || (v.kind() == Value::Kind::String && v.asString().isEmpty());
}

int ArcRowLook::iconOfKind(int operVid) {
    switch (operVid) {
    case 0:
        return IconEmpty;
    case 1:
    case 101:
        return IconWare;
    case 2:
    case 102:
        return IconFinance;
    case 3:
    case 103:
        return IconService;
    case 4:
        return IconOffset;
    case 201:
        return IconReservation;
    case -1:
        return IconRateDifference;
    default:
        return NoIcon;
    }
}

int ArcRowLook::kindIcon(int row) const {
    const int kind = static_cast<int>(value(row, "OperVid").toInt());
    return kind == 4 ? IconService : iconOfKind(kind);
}

// The visa wins: a row that has one shows it even when its OperState is -1.
int ArcRowLook::visaIcon(int row) const {
    if (value(row, "HasViza").toBool())
        return IconVisa;
    return value(row, "OperState").toInt() == -1 ? IconMarked : NoIcon;
}

int ArcRowLook::natureIcon(int row) const {
    if (value(row, "OperVid").toInt() == 4)
        return value(row, "OperTypeIn").toBool() ? IconExpense : IconProfit;
    const Value k = value(row, "Koeff");
    // Null must be told apart from 0 before the switch, because 0 has a picture of its own.
    if (k.isNull())
        return NoIcon;
    switch (k.toInt()) {
    case -1:
        return IconExpense;
    case 0:
        return IconService;
    case 1:
        return IconProfit;
    default:
        return NoIcon;
    }
}

QString ArcRowLook::natureText(int row) const {
    if (value(row, "OperVid").toInt() == 4)
        return value(row, "OperTypeIn").toBool() ? QStringLiteral("Затрата") : QStringLiteral("Прибыль");
    return value(row, "KoeffName").toString();
}

// Field names are matched by exact case. ReprName is the odd one: its cell is marked when it is
// filled, if id_Repr is empty and id_Repr_Ex is not. The two distribution names count as missing
// only with a Koeff other than Null and 0.
bool ArcRowLook::missingData(int row, const QString& field) const {
    const bool repr = !empty(row, "id_Repr");
    const bool reprEx = !empty(row, "id_Repr_Ex");
    if (field == u"ContrAgentName")
        return empty(row, "ContrAgentName") && (repr || reprEx);
    if (field == u"BusinessName")
        return empty(row, "BusinessName");
    if (field == u"FormalDistribName" || field == u"FuncDistribName") {
        const Value k = value(row, "Koeff");
        return empty(row, field == u"FormalDistribName" ? "FormalDistribName" : "FuncDistribName") &&
               !k.isNull() && k.toInt() != 0;
    }
    if (field == u"ReprName")
        return !empty(row, "ReprName") && !repr && reprEx;
    return false;
}

bool ArcRowLook::bold(int row) const {
    return value(row, "DTDiff").toInt() != 0 && !value(row, "HasViza").toBool();
}

// An empty name is not reported; only a name whose matching main id is empty is.
bool ArcRowLook::unapproved(int row, const QString& field) const {
    if (field == u"SrcName")
        return !empty(row, "SrcName") && empty(row, "SrcID_Main");
    if (field == u"ReprName")
        return !empty(row, "ReprName") && empty(row, "ReprID_Main");
    if (field == u"WareName")
        return !empty(row, "WareName") && empty(row, "WareID_Main");
    return false;
}

bool ArcRowLook::complete(int row) const {
    const int kind = value(row, "OperVid").toInt();
    if (kind == 0)
        return false;
    // These kinds are complete whatever their other fields hold, so this test has to precede the
    // field checks.
    if (kind >= 101 && kind <= 103)
        return true;
    if (empty(row, "ContrAgentName") && (!empty(row, "id_Repr") || !empty(row, "id_Repr_Ex")))
        return false;
    if (empty(row, "BusinessName"))
        return false;
    if (!empty(row, "id_Repr") || empty(row, "id_Repr_Ex"))
        return true;
    // Only rows with an empty id_Repr and a filled id_Repr_Ex get here. A filled ReprName makes
    // them incomplete, the same case missingData marks in that cell.
    return empty(row, "ReprName");
}
