#include "costing/orders/model/OrderLines.h"

#include "costing/orders/model/CostHours.h"
#include "costing/orders/model/CostLines.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

using namespace costnum;
using ravel::ClientDataSet;
using ravel::Field;
using ravel::FieldKind;
using ravel::FieldType;
using ravel::Value;

namespace orderlines {

namespace {

Field* lineCalcField(ClientDataSet& ds, const char* name, FieldType type, const QString& format = {},
                     FieldKind kind = FieldKind::InternalCalc) {
    Field* f = ds.addField(QLatin1String(name), type, type == FieldType::String ? 40 : 0, kind);
    if (!format.isEmpty())
        f->setDisplayFormat(format);
    return f;
}

CostNum lineNumber(const ClientDataSet& ds, const char* name) {
    return of(ds.fieldByName(QLatin1String(name))->value());
}

void setLineValue(ClientDataSet& ds, const char* name, const Value& v) {
    ds.fieldByName(QLatin1String(name))->setValue(v);
}

// The hours typed into a line become its duration; the calculation then reads them back from it.
void hoursTypedInto(Field* hours, const char* duration) {
    ClientDataSet* ds = hours->dataSet();
    hours->onChange = [ds, duration](Field& f) {
        setLineValue(*ds, duration, costhours::durationOf(of(f.value())));
    };
}

void calcTimeLine(ClientDataSet& ds) {
    const CostNum plan = costhours::hoursOf(ds.fieldByName(QStringLiteral("ValPlan"))->value());
    const CostNum fact = costhours::hoursOf(ds.fieldByName(QStringLiteral("Val"))->value());
    const CostNum price = lineNumber(ds, "TimePricePlan");
    setLineValue(ds, "ValPlan2", value(plan));
    setLineValue(ds, "Val2", value(fact));
    setLineValue(ds, "ValPlanShown", Value(costhours::durationText(plan)));
    setLineValue(ds, "ValShown", Value(costhours::durationText(fact)));
    setLineValue(ds, "SummPlan", value(mul(plan, price)));
    setLineValue(ds, "SummF", value(mul(fact, price)));
    setLineValue(ds, "rrr", plan && fact ? Value(*plan - *fact) : Value());
    setLineValue(ds, "rrrPPP", price ? Value(*price * (F(plan) - F(fact))) : Value());
}

void calcWareLine(ClientDataSet& ds) {
    const CostRawLine line{0,
                           !ds.fieldByName(QStringLiteral("PLLid_Goods"))->isNull(),
                           lineNumber(ds, "AmountPlan"),
                           lineNumber(ds, "PricePlan"),
                           lineNumber(ds, "Amount"),
                           lineNumber(ds, "Summ")};
    const RawLineFigures f = rawLineFigures(line);
    setLineValue(ds, "FPP", Value(f.fpp));
    setLineValue(ds, "SummOper2", Value(f.summOper2));
    setLineValue(ds, "Delta", Value(f.delta));
    setLineValue(ds, "PriceAvg", Value(f.priceAvg));
    setLineValue(ds, "PPPPrice", value(f.pppPrice));
    setLineValue(ds, "PPPPricePlan", value(f.pppPricePlan));
    setLineValue(ds, "K_AmountPlan", value(f.kAmountPlan));
    setLineValue(ds, "K_Amount", value(f.kAmount));
}

} // namespace

void setUpTimeFields(ClientDataSet& times) {
    const QString hours = QStringLiteral("0.00");
    hoursTypedInto(lineCalcField(times, "ValPlan2", FieldType::Float, hours), "ValPlan");
    hoursTypedInto(lineCalcField(times, "Val2", FieldType::Float, hours), "Val");
    lineCalcField(times, "ValPlanShown", FieldType::String, {}, FieldKind::Calculated);
    lineCalcField(times, "ValShown", FieldType::String, {}, FieldKind::Calculated);
    lineCalcField(times, "SummPlan", FieldType::Float, hours, FieldKind::Calculated);
    lineCalcField(times, "SummF", FieldType::Float, hours, FieldKind::Calculated);
    lineCalcField(times, "rrr", FieldType::Float, hours, FieldKind::Calculated);
    lineCalcField(times, "rrrPPP", FieldType::Float, hours, FieldKind::Calculated);
    times.onCalcFields = calcTimeLine;
}

void setUpWareFields(ClientDataSet& wares) {
    const QString money = QStringLiteral("#,##0.00");
    const QString plain = QStringLiteral("0.00");
    lineCalcField(wares, "FPP", FieldType::Boolean, {}, FieldKind::Calculated);
    lineCalcField(wares, "SummOper2", FieldType::Float, money, FieldKind::Calculated);
    lineCalcField(wares, "Delta", FieldType::Float, plain, FieldKind::Calculated);
    lineCalcField(wares, "PriceAvg", FieldType::Float, plain, FieldKind::Calculated);
    for (const char* name : {"PPPPrice", "PPPPricePlan", "K_AmountPlan", "K_Amount"})
        lineCalcField(wares, name, FieldType::Float, plain, FieldKind::Calculated);
    wares.onCalcFields = calcWareLine;
}

QString wareFilterText(qint64 manufact, WareView view) {
    QString text = manufact > 0 ? QStringLiteral("id_Manufact=%1").arg(manufact) : QString();
    const auto also = [&text](const QString& condition) {
        text += (text.isEmpty() ? QString() : QStringLiteral(" AND ")) + condition;
    };
    if (view == WareView::PlanOnly)
        also(QStringLiteral("AmountPlan>0"));
    else if (view == WareView::FactOnly)
        also(QStringLiteral("Amount>0"));
    return text;
}

} // namespace orderlines
