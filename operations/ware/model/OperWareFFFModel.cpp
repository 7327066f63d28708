/*
 * Holds an opening balance as a one-row header and a set of lines, and carries it from loading to
 * saving. LoadOper opens both; the editing methods then change the current line or the header. The
 * currency and the type live outside the header until StoreControls writes them in, which
 * checking, comparing and saving do first. Snapshots taken by markLoaded tell the user's edits
 * from what loading wrote, while the change logs decide whether there is anything to save.
 */
#include "operations/ware/model/OperWareFFFModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperTexts.h"
#include "operations/model/SaveOperRecord.h"
#include "operations/ware/model/WareOperHeader.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
using OperFields::f;
using OperFields::setIfDiffers;

namespace {

// Leaves a row that is already being edited alone, and appends one when the set is empty, so a new
// operation gets its header row on the first write.
void editRow(ClientDataSet& ds) {
    if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
        return;
    if (ds.isEmpty())
        ds.append();
    else
        ds.edit();
}

void postRow(ClientDataSet& ds) {
    if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
        ds.post();
}

} // namespace

OperWareFFFModel::OperWareFFFModel(DataModule& dm) : oldData(*dm.rsCA), m_dm(dm) {
    cdsOperFin.setProvider(m_dm.rsCA, names::provider::dsOperProp_v2);
    cdsOperWare.setProvider(m_dm.rsCA, names::provider::dsOperWare);
    cdsFormal.setProvider(m_dm.rsCA, names::provider::dsFormal);
    cdsFunc.setProvider(m_dm.rsCA, names::provider::dsFunc);
    cdsOperWare.addField(QStringLiteral("SummOper2"), FieldType::Float, 0, FieldKind::Calculated);
    cdsOperWare.addField(QStringLiteral("Numb"), FieldType::Integer, 0, FieldKind::Calculated);
    // A line without an amount, null or zero, counts its price as its sum. Amount 3 at price 2.5
    // gives 7.5, no amount at 2.5 gives 2.5, and amount 3 without a price gives null.
    cdsOperWare.onCalcFields = [](ClientDataSet& d) {
        const Value amount = f(d, "AmountOper")->value();
        const Value price = f(d, "PriceOper")->value();
        const bool noAmount = amount.isNull() || amount.toDouble() == 0;
        f(d, "SummOper2")
            ->setValue(noAmount ? price
                                : (price.isNull() ? Value() : Value(amount.toDouble() * price.toDouble())));
    };
    // Posting and deleting can both change the mix of measures, so FSameMeasure is worked out
    // again after either.
    cdsOperWare.afterPost = [this](ClientDataSet&) { CheckSameMeasure(); };
    cdsOperWare.afterDelete = [this](ClientDataSet&) { CheckSameMeasure(); };
}

// Gives null for a closed or empty header and for an unknown field, so callers can ask before
// anything is loaded.
Value OperWareFFFModel::header(const char* n) const {
    if (!cdsOperFin.active() || cdsOperFin.isEmpty())
        return Value();
    const Field* fd = cdsOperFin.findField(QString::fromLatin1(n));
    return fd ? fd->value() : Value();
}

void OperWareFFFModel::setHeader(const char* n, const Value& value) {
    editRow(cdsOperFin);
    setIfDiffers(cdsOperFin, n, value);
    postRow(cdsOperFin);
}

// The header opens first because the business, the currency and the type are read from it. An id
// of -1 means a new operation, which gets its starting values here; a stored one fills the model's
// fields from its row.
void OperWareFFFModel::LoadOper(const TOperParamz& params) {
    FHighlight = params.id_Oper != -1;
    FParamz = params;
    cdsOperFin.close();
    cdsOperFin.setParam(OperTexts::ParOper, Value(FParamz.id_Oper));
    cdsOperFin.setParam(OperTexts::ParMirr, Value(false));
    cdsOperFin.open();
    if (FParamz.id_Oper == -1) {
        typeIndex = 0;
        editRow(cdsOperFin);
        setIfDiffers(cdsOperFin, "Correct", Value(false));
        setIfDiffers(cdsOperFin, "CreatorFIO", Value(m_dm.FIO));
        setIfDiffers(cdsOperFin, "id_UserCreator", m_dm.id_User);
        setIfDiffers(cdsOperFin, "id_OperParent", FParamz.id_OperParent);
        setIfDiffers(cdsOperFin, "OperVid", Value(operkind::WareOpening));
        postRow(cdsOperFin);
    } else {
        for (ClientDataSet* ds : {&cdsFormal, &cdsFunc}) {
            ds->close();
            ds->setParam(OperTexts::ParBsn, Value(header("id_business").toInt()));
            ds->open();
        }
        operCur = header("Id_CurrencyOper");
        operCurName = header("CurrencyOperShortName").toString();
        // Index 0 stands for a true OperTypeIn and 1 for false; StoreControls writes it back by
        // the same rule.
        typeIndex = header("OperTypeIn").toBool() ? 0 : 1;
    }
    cdsOperWare.close();
    cdsOperWare.setParam(OperTexts::ParOper, Value(FParamz.id_Oper));
    cdsOperWare.open();
    CheckSameMeasure();
    // This must run before the id is reset below, so that a copy or correction still shows the
    // operation it came from.
    if (FParamz.id_Oper != -1)
        oldData.LoadOperOldData(FParamz.id_Oper);
    // From here a copy or correction is a new operation: with the id at -1, IsModified is true and
    // saving no longer refers to the source.
    if (FParamz.Correct || FParamz.IsCopy) {
        FParamz.id_Oper = -1;
        CopyWareLines(cdsOperWare);
        editRow(cdsOperFin);
        StampWareCopy(cdsOperFin, FParamz, m_dm);
        postRow(cdsOperFin);
    }
}

// Choosing the present warehouse again changes nothing, and another kind of object throws before
// the header is touched.
void OperWareFFFModel::setWarehouse(const TSelectedObj& sel) {
    if (sel.ObjType == objkind::Warehouse && Value::sameValue(sel.ID, header("id_Warehouse")))
        return;
    if (sel.ObjType != objkind::Warehouse)
        throw Error(OperTexts::TxtBadKind);
    editRow(cdsOperFin);
    for (const char* n : {"id_Repr", "id_Warehouse_Ext", "id_Manufact_Ext", "id_Repr_Ex"})
        setIfDiffers(cdsOperFin, n, Value());
    setIfDiffers(cdsOperFin, "id_Warehouse", sel.ID);
    // A header without a business also takes this path. The lines are reopened for operation -1,
    // which drops those entered for the former business.
    if (!Value::sameValue(Value(sel.id_Bsn.toInt()), Value(header("id_business").toInt())) ||
        header("id_business").isNull()) {
        for (const char* n : {"id_Repr", "ReprName", "ContrAgentName", "Id_CurrencyInv"})
            setIfDiffers(cdsOperFin, n, Value());
        postRow(cdsOperFin);
        cdsOperWare.close();
        cdsOperWare.setParam(OperTexts::ParOper, Value(-1));
        cdsOperWare.open();
        // The post above closed the edit, so the header is opened again for the fields that
        // follow.
        editRow(cdsOperFin);
    }
    setIfDiffers(cdsOperFin, "id_business", Value(sel.id_Bsn.toInt()));
    setIfDiffers(cdsOperFin, "BusinessName", Value(sel.BsnName));
    setIfDiffers(cdsOperFin, "ContrAgentName", sel.CAName);
    setIfDiffers(cdsOperFin, "SrcName", Value(sel.Name));
    postRow(cdsOperFin);
}

// False is kept for a duplicate, so read-only lines return true with nothing put in. The duplicate
// test comes before any edit and leaves the lines' contents unchanged.
bool OperWareFFFModel::putWare(const Value& goods, const QString& name, bool replace) {
    if (!canChangeLines())
        return true;
    ClientDataSet& ds = cdsOperWare;
    if (ds.locate(QStringLiteral("id_Goods"), goods))
        return false;
    if (replace && !ds.isEmpty()) {
        ds.edit();
    } else {
        // The guard is lifted for this one append and put back on the exception path too;
        // otherwise the grid could go on appending lines by itself.
        insertGuard = false;
        try {
            ds.append();
        } catch (...) {
            insertGuard = true;
            throw;
        }
        insertGuard = true;
    }
    f(ds, "WareName")->setValue(Value(name));
    f(ds, "id_Goods")->setValue(goods);
    QVector<Value> args{goods, Value(), Value()};
    // The call returns the measure's id and name in the second and third arguments. Only a result
    // of 1 makes them usable, and the coefficient then starts at 1.
    if (m_dm.rsCA->call(names::method::PL_WareMeasureGet, args).toInt() == 1) {
        f(ds, "id_Measure")->setValue(args[1]);
        f(ds, "MeasureName")->setValue(args[2]);
        f(ds, "RealKoef")->setValue(Value(1.0));
    }
    ds.post();
    return true;
}

// Changes the measure and leaves the prices alone, keeping the ratio for applyMeasureRatio. Going
// from coefficient 1 to 12 gives ratio 12, so a price of 5 would become 60. A missing or zero old
// coefficient gives ratio 1, which avoids dividing by zero.
bool OperWareFFFModel::setMeasure(const Value& id, const QString& shortName, double koef) {
    if (!canChangeLines())
        return false;
    ClientDataSet& ds = cdsOperWare;
    ds.edit();
    const Value old = f(ds, "RealKoef")->value();
    f(ds, "MeasureName")->setValue(Value(shortName));
    f(ds, "id_Measure")->setValue(id);
    f(ds, "RealKoef")->setValue(Value(koef));
    ds.post();
    m_ratio = old.isNull() || old.toDouble() == 0 ? 1.0 : koef / old.toDouble();
    return !f(ds, "PriceOper")->value().isNull() || !f(ds, "PriceInv")->value().isNull();
}

// Call this once, right after setMeasure and on the same line: the ratio is not reset, so a second
// call would multiply the prices again. Null prices stay null.
void OperWareFFFModel::applyMeasureRatio() {
    ClientDataSet& ds = cdsOperWare;
    ds.edit();
    for (const char* n : {"PriceOper", "PriceInv"}) {
        const Value v = f(ds, n)->value();
        if (!v.isNull())
            f(ds, n)->setValue(Value(v.toDouble() * m_ratio));
    }
    ds.post();
}

// The sum is calculated and not stored, so the price is set to produce it: 100 over an amount of 4
// gives 25. A zero amount cannot be divided by and leaves the line as it is.
void OperWareFFFModel::setWareSum(double sum) {
    const double amount = f(cdsOperWare, "AmountOper")->value().toDouble();
    if (amount == 0 || !canChangeLines())
        return;
    setCell(QStringLiteral("PriceOper"), Value(sum / amount));
}

void OperWareFFFModel::setCell(const QString& field, const Value& value) {
    if (!canChangeLines())
        return;
    cdsOperWare.edit();
    cdsOperWare.fieldByName(field)->setValue(value);
    cdsOperWare.post();
}

void OperWareFFFModel::deleteCurrent() {
    if (canDelete())
        cdsOperWare.deleteRecord();
}

// The condition covers both cases: read-only lines never enter the loop, and it ends when the last
// line is gone.
void OperWareFFFModel::clear() {
    while (canDelete()) {
        cdsOperWare.first();
        cdsOperWare.deleteRecord();
    }
}

// Compares each line with the first, so no line or a single line counts as the same measure.
// Reading by row number leaves the cursor in place, which matters because this runs after each
// post and delete.
void OperWareFFFModel::CheckSameMeasure() {
    FSameMeasure = true;
    const ClientDataSet& ds = cdsOperWare;
    if (!ds.active() || ds.isEmpty())
        return;
    const int m = ds.fieldIndex(QStringLiteral("id_Measure"));
    for (int r = 1; r < ds.visibleRowCount(); ++r)
        if (ds.valueAt(r, m).toInt() != ds.valueAt(0, m).toInt())
            FSameMeasure = false;
}

// Stores the controls first so that the header is current, then reports the first gap found, in
// the order type, warehouse, lines, currency. The last argument names the control concerned.
ModelCheck OperWareFFFModel::CheckData() {
    FHighlight = true;
    StoreControls();
    const QString cap = OperTexts::CapNotAll;
    if (typeIndex < 0)
        return ModelCheck::fail(cap, OperTexts::TxtNoType, QStringLiteral("cbOperTypeIn"));
    if (header("SrcName").toString().trimmed().isEmpty())
        return ModelCheck::fail(cap, WareTexts::TxtNoOther, QStringLiteral("SrcName"));
    if (cdsOperWare.isEmpty())
        return ModelCheck::fail(cap, OperTexts::TxtNoWares, QStringLiteral("grid"));
    if (operCur.isNull())
        return ModelCheck::fail(cap, OperTexts::TxtNoOperCur, QStringLiteral("operCur"));
    return ModelCheck::ok();
}

void OperWareFFFModel::StoreControls() {
    editRow(cdsOperFin);
    bool any = false;
    // The call stands before the or, so a field is still written after an earlier one has already
    // differed.
    auto set = [&](const char* n, const Value& v) { any = setIfDiffers(cdsOperFin, n, v) || any; };
    set("Id_CurrencyOper", operCur);
    set("CurrencyOperShortName", operCur.isNull() ? Value() : Value(operCurName));
    // An opening balance has no offset and no distributions, so these fields are emptied on each
    // store, whatever a copied operation brought along.
    for (const char* n : {"Id_CurrencySys", "CurrencySysShortName", "SummSys", "RateSys", "id_FormalDistrib",
                          "id_FuncDistrib"})
        set(n, Value());
    set("Koeff", Value(0));
    if (typeIndex >= 0)
        set("OperTypeIn", Value(typeIndex == 0));
    // An edit that changed nothing is cancelled so that it does not count as a change. A row still
    // being inserted must be posted, since cancelling would lose it.
    if (any || cdsOperFin.state() == DataSetState::Insert)
        cdsOperFin.post();
    else
        cdsOperFin.cancel();
}

// Lines count as changed only if the log has entries and the rows differ from the snapshot, so a
// value changed and then restored is not reported. The header is compared as StoreControls last
// left it.
QStringList OperWareFFFModel::changeList() {
    return WareChangeList(cdsOperFin, cdsOperWare.changeCount() > 0 && m_loadedLines.changed(cdsOperWare),
                          true);
}

// The controls are stored before the snapshots, so values they write by themselves belong to the
// loaded state and do not pass for user edits.
void OperWareFFFModel::markLoaded() {
    StoreControls();
    m_loadedHeader.take(cdsOperFin);
    m_loadedLines.take(cdsOperWare);
}

bool OperWareFFFModel::untouched() {
    StoreControls();
    return !m_loadedHeader.changed(cdsOperFin) && !m_loadedLines.changed(cdsOperWare);
}

// A new operation is always modified, even while untouched still returns true: the first asks
// whether there is something to save, the second whether closing loses anything.
bool OperWareFFFModel::IsModified() const {
    return FParamz.id_Oper == -1 || cdsOperFin.changeCount() > 0 || cdsOperWare.changeCount() > 0;
}

// False means there was nothing to save, not that saving failed.
bool OperWareFFFModel::StoreOper() {
    StoreControls();
    if (!IsModified())
        return false;
    qint64 id = FParamz.id_Oper;
    // Read only: the lines are neither changed nor sent.
    SaveOperRecord(*m_dm.rsCA, id, cdsOperFin, readOnly() ? nullptr : &cdsOperWare, nullptr, nullptr, true);
    // The id that came back replaces -1, so the next save updates the same operation.
    FParamz.id_Oper = static_cast<int>(id);
    cdsOperFin.mergeChangeLog();
    // What is stored is what a later close compares with.
    markLoaded();
    return true;
}
