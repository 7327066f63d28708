/*
 * Carries out the line commands of a ware operation on the lines held by its model. The guards and
 * the can methods tell the frame whether a command may run; the editing methods mostly do not
 * repeat those tests, so they are to be asked first. Edits work on the current line and end with
 * it posted. Prices, offsets and coefficients depend on each other, so the order of writes within
 * a method matters.
 */
#include "operations/ware/model/OperWareLines.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperTexts.h"
#include "operations/ware/model/OperWareModel.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

using namespace ravel;
using OperFields::f;

namespace {

// Cents, halves to the even neighbour (the default rounding mode).
double roundCents(double v) {
    // For example 0.125 becomes 12.5, then 12, and gives 0.12, while 0.375 becomes 37.5, then 38,
    // and gives 0.38.
    return std::nearbyint(v * 100) / 100;
}

} // namespace

// Stops at the first gap, in the order type, own side, other side, and names the control to go to.
ModelCheck OperWareLines::selectGuard() const {
    if (m.typeIndex < 0)
        return ModelCheck::fail(OperTexts::CapNoType, OperTexts::TxtNoType, QStringLiteral("cbOperTypeIn"));
    if (m.header("SrcName").toString().trimmed().isEmpty())
        return ModelCheck::fail(OperTexts::CapNoOwn, WareTexts::TxtNoOwn, QStringLiteral("SrcName"));
    if (m.header("ReprName").toString().trimmed().isEmpty())
        return ModelCheck::fail(WareTexts::CapNoOther, WareTexts::TxtNoOther, QStringLiteral("ReprName"));
    return ModelCheck::ok();
}

// The goods leave the own warehouse on an outgoing operation and the other side's otherwise; -1
// stands for no warehouse.
int OperWareLines::selectorWarehouse() const {
    const Value wh = m.outgoing() ? m.header("id_Warehouse") : m.header("id_Warehouse_Ext");
    return wh.isNull() ? -1 : static_cast<int>(wh.toInt());
}

// Replacing a line's ware by the same ware is no duplicate. Otherwise the first line with the ware
// becomes the current one, and the header's kind decides between refusing and asking.
OperWareLines::Duplicate OperWareLines::findDuplicate(const Value& goods, bool replace) {
    ClientDataSet& ds = m.lines();
    if (replace && !ds.isEmpty() && Value::sameValue(f(ds, "id_Goods")->value(), goods))
        return Duplicate::None;
    const int fg = ds.fieldIndex(QStringLiteral("id_Goods"));
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        if (Value::sameValue(ds.valueAt(r, fg), goods)) {
            ds.setCurrentRow(r);
            return m.isRezHeader() ? Duplicate::Refused : Duplicate::Ask;
        }
    return Duplicate::None;
}

// Does not look for duplicates itself; findDuplicate has to be asked before. With replace the
// current line is overwritten and keeps its amount, but an empty set gets a new line all the same.
void OperWareLines::putWare(const Value& goods, const QString& name, bool replace) {
    ClientDataSet& ds = m.lines();
    if (replace && !ds.isEmpty()) {
        ds.edit();
    } else {
        // Only this append may pass the guard, and it is restored before an exception goes on.
        m.insertGuard = false;
        try {
            ds.append();
        } catch (...) {
            m.insertGuard = true;
            throw;
        }
        m.insertGuard = true;
        // A line without an amount counts its price as its sum: a new line shows the one unit it is priced
        // for, so that its amount, price and sum agree until the user types the amount.
        f(ds, "AmountOper")->setValue(Value(1.0));
    }
    f(ds, "WareName")->setValue(Value(name));
    f(ds, "id_Goods")->setValue(goods);
    QVector<Value> args{goods, Value(), Value()};
    if (m.session().rsCA->call(names::method::PL_WareMeasureGet, args).toInt() == 1) {
        f(ds, "id_Measure")->setValue(args[1]);
        f(ds, "MeasureName")->setValue(args[2]);
        f(ds, "RealKoef")->setValue(Value(1.0));
    }
    // The price is worked out after the ware and measure are in the line, as it is theirs. The
    // line may be back in Browse by then, and is posted only if it is not.
    m.LinePrice(true);
    if (ds.state() != DataSetState::Browse)
        ds.post();
}

// Returns true when the user should be asked about the price, and hands the converted price out in
// newPrice without writing it; applyMeasurePrice does that after a Yes. Without an old coefficient
// newPrice is the present price and there is no question.
bool OperWareLines::setMeasure(const Value& id, const QString& shortName, double koef, double& newPrice) {
    ClientDataSet& ds = m.lines();
    ds.edit();
    // The old coefficient has to be taken before RealKoef is overwritten below.
    m.FOldKoef = f(ds, "RealKoef")->value();
    f(ds, "MeasureName")->setValue(Value(shortName));
    f(ds, "id_Measure")->setValue(id);
    f(ds, "RealKoef")->setValue(Value(koef));
    bool ask = false;
    const Value price = f(ds, "PriceOper")->value();
    newPrice = price.toDouble();
    // A line that had no coefficient held base units; the amount is never rescaled.
    if (!m.FOldKoef.isNull() && m.FOldKoef.toDouble() != 0) {
        // From coefficient 1 to 12 the ratio is 12: a price of 5 is offered as 60, while a base
        // amount of 24 becomes 2.
        const double ratio = koef / m.FOldKoef.toDouble();
        if (m.isRezHeader() && ds.findField(QStringLiteral("AmountOperBaseMS_2")))
            f(ds, "AmountOperBaseMS_2")
                ->setValue(Value(f(ds, "AmountOperBaseMS_2")->value().toDouble() / ratio));
        if (!price.isNull())
            newPrice = price.toDouble() * ratio;
        // The cost followed the coefficient (the model's followLine).
        const Value inv = f(ds, "PriceInv")->value();
        ask = (!price.isNull() || !inv.isNull()) && koef != m.FOldKoef.toDouble();
    }
    m.FOldKoef = Value(koef);
    ds.post();
    return ask && !price.isNull();
}

void OperWareLines::applyMeasurePrice(double newPrice) {
    ClientDataSet& ds = m.lines();
    ds.edit();
    f(ds, "PriceOper")->setValue(Value(newPrice));
    ds.post();
}

ModelCheck OperWareLines::offsetGuard() const {
    if (m.operCur.isNull())
        return ModelCheck::fail(QString(), OperTexts::TxtNoCurrency, QStringLiteral("operCur"));
    if (m.sysCur.isNull())
        return ModelCheck::fail(QString(), OperTexts::TxtNoCurrency, QStringLiteral("sysCur"));
    return ModelCheck::ok();
}

// Forward, the operation sum times k gives the offset sum: 10 at 1.5 gives 15. Back, the offset
// sum is divided by k and then by the amount: 30 at 1.5 gives 20, and an amount of 4 makes the
// price 5. A zero k or no lines leaves all as it is.
void OperWareLines::calcOffsetLine(double k, bool toPrice) {
    ClientDataSet& ds = m.lines();
    if (ds.isEmpty() || k == 0)
        return;
    ds.edit();
    if (!toPrice) {
        f(ds, "SummSys")->setValue(Value(roundCents(f(ds, "SummOper2")->value().toDouble() * k)));
    } else {
        const double sum = roundCents(f(ds, "SummSys")->value().toDouble() / k);
        const double amount = f(ds, "AmountOper")->value().toDouble();
        // Without an amount the price is itself the line's sum. The price is not rounded, so
        // amount times price still gives the rounded sum.
        f(ds, "PriceOper")->setValue(Value(amount == 0 ? sum : sum / amount));
    }
    ds.post();
}

void OperWareLines::calcOffsetAll(double k, bool toPrice) {
    ClientDataSet& ds = m.lines();
    // The loop moves the cursor, so the user's line is marked first and returned to if the mark
    // still holds.
    const Bookmark mark = ds.bookmark();
    m.prefetchFigures();
    {
        // The inner block ends the disabling before the cursor goes back to the marked line.
        ControlsDisabler quiet(ds);
        for (ds.first(); !ds.eof(); ds.next())
            calcOffsetLine(k, toPrice);
    }
    if (ds.bookmarkValid(mark))
        ds.gotoBookmark(mark);
}

// The same zero test as in setWareSum, so the command is not offered where it would do nothing.
bool OperWareLines::canEnterSum() const {
    const ClientDataSet& ds = m.lines();
    return !ds.isEmpty() && ds.fieldByName(QStringLiteral("AmountOper"))->value().toDouble() != 0;
}

// The price is what gets stored: a sum of 90 over an amount of 4 gives 22.5.
void OperWareLines::setWareSum(double sum) {
    ClientDataSet& ds = m.lines();
    const double amount = f(ds, "AmountOper")->value().toDouble();
    if (amount == 0)
        return;
    ds.edit();
    f(ds, "PriceOper")->setValue(Value(sum / amount));
    ds.post();
}

void OperWareLines::setCell(const QString& field, const Value& value) {
    ClientDataSet& ds = m.lines();
    ds.edit();
    ds.fieldByName(field)->setValue(value);
    ds.post();
}

void OperWareLines::deleteCurrent() {
    if (!m.lines().isEmpty())
        m.lines().deleteRecord();
}

void OperWareLines::clear() {
    ClientDataSet& ds = m.lines();
    // Deleting shortens the set, so the first line is taken again until none is left.
    while (!ds.isEmpty()) {
        ds.first();
        ds.deleteRecord();
    }
}

bool OperWareLines::canAdd() const {
    return !m.readOnly();
}

bool OperWareLines::canDelete() const {
    return !m.lines().isEmpty() && !m.readOnly();
}

bool OperWareLines::canSumm() const {
    return !m.lines().isEmpty() && !m.FInnerMove && !m.readOnly();
}

bool OperWareLines::canCalcOffset() const {
    return canSumm() && m.offsetting();
}

// Only these columns take part in the amount, price and sum reckoning; SummSys joins them only
// while the operation is offsetting.
bool OperWareLines::canCalcAmount(const QString& column) const {
    if (!canSumm())
        return false;
    return column == u"AmountOper" || column == u"PriceOper" || column == u"SummOper2" ||
           (column == u"SummSys" && m.offsetting());
}

bool OperWareLines::canClear() const {
    return !m.lines().isEmpty();
}
