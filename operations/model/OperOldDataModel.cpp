/*
 * Turns the single property row of an operation into labelled text lines for display.
 * LoadOperOldData reopens the dataset and stores what rowsOf builds from it, so the lines are a
 * snapshot that later changes to the dataset don't reach. rowsOf is static and takes its dataset
 * as an argument, so it also works on a row loaded elsewhere. The operation's kind decides which
 * lines appear and how the source is labelled.
 */
#include "operations/model/OperOldDataModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "common/OperRights.h"
#include "core/model/ServerTrans.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
using namespace ravel::opright;

namespace {

const QString NumberFormat = QStringLiteral("0.##");

// A column the dataset lacks reads as Null, just like an empty one, so the Null tests in rowsOf
// cover both cases.
Value val(const ClientDataSet& ds, const char* name) {
    const Field* f = ds.findField(QString::fromLatin1(name));
    return f ? f->value() : Value();
}

QString text(const Value& v) {
    return ValueText(v, false, NumberFormat);
}

// A figure and its unit: "10 кг".
QString withUnit(const ClientDataSet& ds, const char* figure, const char* unit) {
    return text(val(ds, figure)) + QLatin1Char(' ') + val(ds, unit).toString().trimmed();
}

// The source object means something different for each kind: a warehouse for ware operations, an
// account for finance ones. Kinds not listed get an empty label.
QString sourceLabel(int kind) {
    switch (kind) {
    case operkind::Ware:
    case operkind::WareOpening:
        return OperTexts::LblWarehouse;
    case operkind::Finance:
    case operkind::FinanceOpening:
        return OperTexts::LblAccount;
    case operkind::Reservation:
        return OperTexts::KindReservation;
    default:
        return QString();
    }
}

} // namespace

OperOldDataModel::OperOldDataModel(ServerConnection& connection) {
    cdsOperNewData.setProvider(&connection, names::provider::dsOperProp);
}

void OperOldDataModel::LoadOperOldData(int id_Oper) {
    // Closed first so that open reads again with the new id instead of keeping the previous
    // operation's row.
    cdsOperNewData.close();
    cdsOperNewData.setParam(QStringLiteral("@id_Oper"), Value(id_Oper));
    cdsOperNewData.open();
    m_rows = rowsOf(cdsOperNewData);
}

// The opening kinds fall to the default, so their kind line is still added by rowsOf but with an
// empty value.
QString OperOldDataModel::kindName(int operVid) {
    switch (operVid) {
    case operkind::Empty:
    case operkind::Ware:
    case operkind::Finance:
    case operkind::Service:
    case operkind::Offset:
        return operkind::caption(operVid);
    case operkind::Reservation:
        return OperTexts::KindReservation;
    default:
        return QString();
    }
}

QVector<OperPropRow> OperOldDataModel::rowsOf(const ClientDataSet& ds) {
    QVector<OperPropRow> rows;
    // An operation the server returned no row for gives an empty list, not a list of blank lines.
    if (ds.isEmpty())
        return rows;
    const auto add = [&rows](const QString& label, const QString& value, bool highlighted = false) {
        rows.append({label, value, highlighted});
    };
    // Adds a line only when the object has a name, and highlights it when its main id is Null. A
    // named ware with a Null WareID_Main therefore shows highlighted, and one with no name doesn't
    // show.
    const auto object = [&](const QString& label, const char* name, const char* idMain) {
        if (!val(ds, name).isNull())
            add(label, text(val(ds, name)), val(ds, idMain).isNull());
    };
    const int kind = static_cast<int>(val(ds, "OperVid").toInt());
    // Only ware and service operations have an amount and prices; their opening kinds are
    // different values and don't count here.
    const bool lines = kind == operkind::Ware || kind == operkind::Service;
    add(OperTexts::LblBusiness, text(val(ds, "BusinessName")));
    add(OperTexts::LblKind, kindName(kind));
    add(OperTexts::LblDateCreate, text(val(ds, "DateLocal")));
    add(OperTexts::LblType, text(val(ds, "TypeName")));
    // An operation of the empty kind gets neither this line nor the sum below.
    if (kind != operkind::Empty)
        add(OperTexts::LblCorrect, text(val(ds, "Correct")));
    object(sourceLabel(kind), "SrcName", "SrcID_Main");
    object(OperTexts::LblRepr, "ReprName", "ReprID_Main");
    object(OperTexts::LblReprWH, "ReprWHName", "ReprWHID_Main");
    object(OperTexts::LblWare, "WareName", "WareID_Main");
    if (lines) {
        add(OperTexts::LblAmount, withUnit(ds, "AmountOper", "MeasureName"));
        add(OperTexts::LblPrice, withUnit(ds, "PriceOper", "CurrencyOperShortName"));
        add(OperTexts::LblPriceInv, withUnit(ds, "PriceInv", "CurrencyInvShortName"));
    }
    if (kind != operkind::Empty)
        add(OperTexts::LblSumm, withUnit(ds, "SummOper", "CurrencyOperShortName"));
    // Tested for Null first because withUnit always returns at least the separating space, so a
    // missing figure would still produce a line.
    if (!val(ds, "SummSys").isNull())
        add(OperTexts::LblSummSys, withUnit(ds, "SummSys", "CurrencySysShortName"));
    add(OperTexts::LblCreator, text(val(ds, "CreatorFIO")));
    // A blank text that is stored still shows, as "не задано"; only a missing one is left out.
    for (auto [label, name] : {std::pair{OperTexts::LblPayBasic, "Imp_PayBasic"},
                               std::pair{OperTexts::LblPayAssignment, "AccInv_PayAssignment"},
                               std::pair{OperTexts::LblContract, "Contract"}})
        if (!val(ds, name).isNull())
            add(label, text(val(ds, name)));
    return rows;
}
