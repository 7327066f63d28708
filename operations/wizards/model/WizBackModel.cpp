/*
 * Holds a loaded operation in two client datasets, works out what part of its lines goes back, and
 * gives the derived wizards the frame for writing the return. load fills the header and the lines;
 * from then on the quantity to return lives in m_back, keyed by id_OperWare, and the calculated
 * fields read it from there. Grid entry and setBackAmount both write to that map. The lines should
 * pass validateLines before a derived Save, which then does its server calls inside
 * saveInTransaction.
 */
#include "operations/wizards/model/WizBackModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "operations/wizards/model/WizFields.h"
#include "operations/wizards/model/WizOper.h"
#include "operations/wizards/model/WizTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"

namespace names = ravel::names;
using namespace ravel;
namespace T = WizTexts;

WizBackModel::WizBackModel(DataModule& session) : m_session(session), m_oper(session) {
    cdsOperFin.setProvider(session.rsCA, names::provider::dsOperProp_v2);
    cdsOperWare.setProvider(session.rsCA, names::provider::dsOperWare);
    cdsOperWare.addField(QStringLiteral("BackAmount"), FieldType::Float, 0, FieldKind::InternalCalc);
    cdsOperWare.addField(QStringLiteral("SummOper2"), FieldType::Float, 0, FieldKind::Calculated);
    cdsOperWare.addField(QStringLiteral("Numb"), FieldType::Integer, 0, FieldKind::Calculated);
    cdsOperWare.addField(QStringLiteral("BackSumm"), FieldType::Float, 0, FieldKind::Calculated);
    // A quantity typed in the grid is the line's return quantity.
    cdsOperWare.fieldByName(QStringLiteral("BackAmount"))->onChange = [this](Field& f) {
        m_back.insert(lineField("id_OperWare").toInt(), f.value().toDouble());
    };
    cdsOperWare.onCalcFields = [this](ClientDataSet& d) {
        const double amount = d.fieldByName(QStringLiteral("AmountOper"))->value().toDouble();
        const double price = d.fieldByName(QStringLiteral("PriceOper"))->value().toDouble();
        // A line without an entry in m_back counts as returning 0.
        const double back = m_back.value(d.fieldByName(QStringLiteral("id_OperWare"))->value().toInt());
        setField(d, "BackAmount", Value(back));
        const double sys = d.fieldByName(QStringLiteral("SummSys"))->value().toDouble();
        setField(d, "SummOper2", Value(amount == 0 ? price : amount * price));
        // A settled operation returns its settled sum in proportion to the quantity.
        const double backSumm = !settled() ? price * back : (amount == 0 ? 0.0 : sys * back / amount);
        // With SummSys 900 for 10 units, returning 4 gives 900 * 4 / 10 = 360; unsettled at a
        // price of 80 the same 4 give 320.
        setField(d, "BackSumm", Value(backSumm));
    };
}

void WizBackModel::load(qint64 id_Oper, bool incoming, const QString& notText, const QString& comment) {
    cdsOperFin.close();
    cdsOperFin.setParam(QStringLiteral("@id_Oper"), Value(id_Oper));
    cdsOperFin.open();
    if (cdsOperFin.isEmpty() || header("OperTypeIn").toBool() != incoming || header("id_Repr").isNull())
        throw Error(notText);
    // Must be read before the edit below, which overwrites Id_CurrencyOper when the operation is
    // settled.
    loadedCurOper = header("Id_CurrencyOper");
    cdsOperFin.edit();
    setField(cdsOperFin, "OpComment", Value(comment));
    setField(cdsOperFin, "Correct", Value(true));
    setField(cdsOperFin, "OperTypeIn", Value(false));
    // The returned sums of a settled operation are shares of SummSys, so the header's currency has
    // to follow them.
    if (settled())
        setField(cdsOperFin, "Id_CurrencyOper", header("Id_CurrencySys"));
    cdsOperFin.post();

    cdsOperWare.close();
    cdsOperWare.setParam(QStringLiteral("@id_Oper"), Value(id_Oper));
    // Quantities of an operation loaded earlier must not carry over to the new lines.
    m_back.clear();
    cdsOperWare.open();
    // Every line starts as a full return; posting it through setBackAmount also brings its
    // calculated sums up to date.
    for (cdsOperWare.first(); !cdsOperWare.eof(); cdsOperWare.next())
        setBackAmount(lineValue("AmountOper"));
    cdsOperWare.first();
}

// Answers Null while no header is loaded, so settled() is false and headerInt gives 0 then.
Value WizBackModel::header(const char* name) const {
    if (!cdsOperFin.active() || cdsOperFin.isEmpty())
        return Value();
    return cdsOperFin.fieldByName(QString::fromLatin1(name))->value();
}

qint64 WizBackModel::headerInt(const char* name) const {
    const Value v = header(name);
    return v.isNull() ? 0 : v.toInt();
}

Value WizBackModel::lineField(const char* field) const {
    return cdsOperWare.fieldByName(QString::fromLatin1(field))->value();
}

double WizBackModel::lineValue(const char* field) const {
    return lineField(field).toDouble();
}

void WizBackModel::postLines() {
    if (editing(cdsOperWare))
        cdsOperWare.post();
}

void WizBackModel::setBackAmount(double amount) {
    // The map is filled before the post, because the recalculation takes the quantity from m_back
    // and not from the dataset.
    m_back.insert(lineField("id_OperWare").toInt(), amount);
    // A data field touched so that the line's calculated fields follow.
    if (!editing(cdsOperWare))
        cdsOperWare.edit();
    setField(cdsOperWare, "AmountOper", lineField("AmountOper"));
    cdsOperWare.post();
}

// The line's entry in m_back stays behind, which does not affect backTotal: it sums only the lines
// still in the dataset.
void WizBackModel::deleteCurrent() {
    if (cdsOperWare.active() && !cdsOperWare.isEmpty())
        cdsOperWare.deleteRecord();
}

// Reads by row index, so the current line of the grid does not move.
double WizBackModel::backTotal() const {
    double total = 0;
    const int f = cdsOperWare.fieldIndex(QStringLiteral("BackSumm"));
    for (int i = 0; i < cdsOperWare.recordCount(); ++i)
        total += cdsOperWare.valueAt(i, f).toDouble();
    return total;
}

// The ids pass through headerInt, so an empty one goes out as 0 and not as Null.
WizHeader WizBackModel::backHeader(bool incoming, const QString& comment) const {
    WizHeader h;
    h.OperVid = ravel::operkind::Ware;
    h.id_business = Value(headerInt("id_business"));
    h.Correct = true;
    h.OperTypeIn = incoming;
    h.id_Repr = Value(headerInt("id_Repr"));
    h.id_Warehouse = Value(headerInt("id_Warehouse"));
    h.OpComment = comment;
    return h;
}

// The callback reads the current record through lineValue and lineField, so it must not move the
// cursor. If it throws, the cursor stays where it was until saveInTransaction resets it.
void WizBackModel::forEachLine(const std::function<void()>& line) {
    for (cdsOperWare.first(); !cdsOperWare.eof(); cdsOperWare.next())
        line();
    cdsOperWare.first();
}

// FID_Oper takes the new id only after Commit, so an id from a rolled back run is not shown to the
// caller. The guard lives inside the try block and is therefore gone, with its transaction, before
// the handler restores the former id and rethrows.
bool WizBackModel::saveInTransaction(const std::function<qint64()>& write) {
    postLines();
    const qint64 before = FID_Oper;
    FID_Oper = -1;
    try {
        ServerTransGuard trans(m_session.rsCA);
        const qint64 last = write();
        trans.Commit();
        FID_Oper = last;
    } catch (...) {
        FID_Oper = before;
        cdsOperWare.first();
        throw;
    }
    return true;
}

ModelCheck WizBackModel::validateLines() {
    postLines();
    if (cdsOperWare.isEmpty())
        return ModelCheck::fail(T::CapDataError, T::TxtEmptyList);
    for (cdsOperWare.first(); !cdsOperWare.eof(); cdsOperWare.next()) {
        // A line that is not to be returned has to be deleted, as 0 fails here. Saving a return to
        // a supplier relies on this, since it divides by the quantity.
        if (lineValue("BackAmount") <= 0)
            return ModelCheck::fail(T::CapDataError, T::TxtBackNotPositive);
        // Returning the whole line is allowed: 10 of 10 passes, 11 of 10 fails.
        if (lineValue("BackAmount") > lineValue("AmountOper"))
            return ModelCheck::fail(T::CapDataError, T::TxtBackTooMuch, "BackSumm");
    }
    cdsOperWare.first();
    return ModelCheck::ok();
}
