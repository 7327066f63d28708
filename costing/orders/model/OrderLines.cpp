/*
 * Adds computed columns to the time and raw-material rows of an order and builds the filter for
 * the raw-material page. Each set-up function adds its fields to a data set and installs a handler
 * in onCalcFields. On every run that handler finds its fields through a per-layout cache, reads
 * the stored values and writes the results into the added fields. Hours typed by the user go the
 * other way: a change handler turns them into the stored duration, from which the hours are
 * computed again.
 */
#include "costing/orders/model/OrderLines.h"

#include "costing/orders/model/CostHours.h"
#include "costing/orders/model/CostLines.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"

#include <memory>

using namespace costnum;
using ravel::ClientDataSet;
using ravel::Field;
using ravel::FieldKind;
using ravel::FieldType;
using ravel::Value;

namespace orderlines {

namespace {

// Only String fields get a size, 40; the other types pass 0. An empty format leaves the field's
// own display format alone. The default kind serves the two hours fields that can be typed into;
// the other callers pass Calculated.
Field* lineCalcField(ClientDataSet& ds, const char* name, FieldType type, const QString& format = {},
                     FieldKind kind = FieldKind::InternalCalc) {
    Field* f = ds.addField(QLatin1String(name), type, type == FieldType::String ? 40 : 0, kind);
    if (!format.isEmpty())
        f->setDisplayFormat(format);
    return f;
}

// The fields a line's calculation reads and writes, found by name once per layout: the calculation runs for
// every row of a read, and a thousand lines would otherwise look each name up a dozen times.
class LineFields {
public:
    explicit LineFields(QStringList names) : m_names(std::move(names)) {}

    // The fields in the order of the names, checked against the layout once per row.
    Field* const* operator()(ClientDataSet& ds) {
        // The address of the first field and the field count stand for the whole layout, so an
        // unchanged layout costs two comparisons per row. The test for zero comes first so that
        // field(0) is not asked of an empty data set.
        if (ds.fieldCount() == 0 || ds.field(0) != m_first || ds.fieldCount() != m_count) {
            m_fields.clear();
            // The pointers are appended in the order of the names, which is what lets the enums
            // below index the result.
            for (const QString& n : m_names)
                m_fields.append(ds.field(ds.fieldIndex(n)));
            m_first = ds.fieldCount() > 0 ? ds.field(0) : nullptr;
            m_count = ds.fieldCount();
        }
        // The pointer leads into m_fields and holds only until the next rebuild, so a handler
        // fetches it anew for each row and does not keep it.
        return m_fields.constData();
    }

private:
    QStringList m_names;
    QVector<Field*> m_fields;
    const Field* m_first = nullptr;
    int m_count = -1;
};

// Each enumerator is the position of its name in TimeFieldNames: TfSummPlan is 7 and "SummPlan"
// stands at index 7. A field added to one list must be added at the same place in the other, or
// values land in the wrong column.
enum TimeField {
    TfValPlan,
    TfVal,
    TfPrice,
    TfValPlan2,
    TfVal2,
    TfPlanShown,
    TfShown,
    TfSummPlan,
    TfSummF,
    TfRrr,
    TfRrrPPP
};
const QStringList TimeFieldNames{
    QStringLiteral("ValPlan"),  QStringLiteral("Val"),      QStringLiteral("TimePricePlan"),
    QStringLiteral("ValPlan2"), QStringLiteral("Val2"),     QStringLiteral("ValPlanShown"),
    QStringLiteral("ValShown"), QStringLiteral("SummPlan"), QStringLiteral("SummF"),
    QStringLiteral("rrr"),      QStringLiteral("rrrPPP")};

// Positions in WareFieldNames, under the same rule as TimeField. The first five are read by the
// calculation, the eight from WfFpp on are written by it.
enum WareField {
    WfSemi,
    WfAmountPlan,
    WfPricePlan,
    WfAmount,
    WfSumm,
    WfFpp,
    WfSummOper2,
    WfDelta,
    WfPriceAvg,
    WfPPPPrice,
    WfPPPPricePlan,
    WfKAmountPlan,
    WfKAmount
};
const QStringList WareFieldNames{
    QStringLiteral("PLLid_Goods"), QStringLiteral("AmountPlan"),   QStringLiteral("PricePlan"),
    QStringLiteral("Amount"),      QStringLiteral("Summ"),         QStringLiteral("FPP"),
    QStringLiteral("SummOper2"),   QStringLiteral("Delta"),        QStringLiteral("PriceAvg"),
    QStringLiteral("PPPPrice"),    QStringLiteral("PPPPricePlan"), QStringLiteral("K_AmountPlan"),
    QStringLiteral("K_Amount")};

void setLineValue(ClientDataSet& ds, const char* name, const Value& v) {
    ds.fieldByName(QLatin1String(name))->setValue(v);
}

// The hours typed into a line become its duration; the calculation then reads them back from it.
void hoursTypedInto(Field* hours, const char* duration) {
    ClientDataSet* ds = hours->dataSet();
    // The handler keeps the bare name pointer and the data set pointer, so both must outlive the
    // field; the callers pass string literals.
    hours->onChange = [ds, duration](Field& f) {
        setLineValue(*ds, duration, costhours::durationOf(of(f.value())));
    };
}

ClientDataSet::Handler timeLineCalc() {
    // The cache is shared so that copies of the handler use one set of resolved fields, and it
    // lives as long as the last copy.
    auto fields = std::make_shared<LineFields>(TimeFieldNames);
    return [fields](ClientDataSet& ds) {
        Field* const* f = (*fields)(ds);
        const CostNum plan = costhours::hoursOf(f[TfValPlan]->value());
        const CostNum fact = costhours::hoursOf(f[TfVal]->value());
        const CostNum price = of(f[TfPrice]->value());
        f[TfValPlan2]->setValue(value(plan));
        f[TfVal2]->setValue(value(fact));
        f[TfPlanShown]->setValue(Value(costhours::durationText(plan)));
        f[TfShown]->setValue(Value(costhours::durationText(fact)));
        f[TfSummPlan]->setValue(value(mul(plan, price)));
        f[TfSummF]->setValue(value(mul(fact, price)));
        // The difference in hours needs both figures: 5 planned and 3.5 worked give 1.5, while a
        // missing one leaves the field Null instead of showing the other as a saving.
        f[TfRrr]->setValue(plan && fact ? Value(*plan - *fact) : Value());
        // The difference in money needs only the price, and missing hours count 0: at a price of
        // 400 with 5 hours planned and none worked it is 2000. A negative result means more hours
        // than planned.
        f[TfRrrPPP]->setValue(price ? Value(*price * (F(plan) - F(fact))) : Value());
    };
}

ClientDataSet::Handler wareLineCalc() {
    auto fields = std::make_shared<LineFields>(WareFieldNames);
    return [fields](ClientDataSet& ds) {
        Field* const* f = (*fields)(ds);
        // Only whether "PLLid_Goods" is filled goes into the calculation, not the identifier
        // itself.
        const CostRawLine line{0,
                               !f[WfSemi]->isNull(),
                               of(f[WfAmountPlan]->value()),
                               of(f[WfPricePlan]->value()),
                               of(f[WfAmount]->value()),
                               of(f[WfSumm]->value())};
        const RawLineFigures r = rawLineFigures(line);
        f[WfFpp]->setValue(Value(r.fpp));
        f[WfSummOper2]->setValue(Value(r.summOper2));
        f[WfDelta]->setValue(Value(r.delta));
        f[WfPriceAvg]->setValue(Value(r.priceAvg));
        f[WfPPPPrice]->setValue(value(r.pppPrice));
        f[WfPPPPricePlan]->setValue(value(r.pppPricePlan));
        f[WfKAmountPlan]->setValue(value(r.kAmountPlan));
        f[WfKAmount]->setValue(value(r.kAmount));
    };
}

} // namespace

// "ValPlan", "Val" and "TimePricePlan" are read by the calculation but not added here, so the data
// set must bring them. The names given here must match TimeFieldNames, because the handler finds
// the fields by name.
void setUpTimeFields(ClientDataSet& times) {
    const QString hours = QStringLiteral("0.00");
    hoursTypedInto(lineCalcField(times, "ValPlan2", FieldType::Float, hours), "ValPlan");
    hoursTypedInto(lineCalcField(times, "Val2", FieldType::Float, hours), "Val");
    lineCalcField(times, "ValPlanShown", FieldType::String, {}, FieldKind::Calculated);
    lineCalcField(times, "ValShown", FieldType::String, {}, FieldKind::Calculated);
    // Sums of money are grouped by thousands, as everywhere they are shown.
    const QString money = QStringLiteral("#,##0.00");
    lineCalcField(times, "SummPlan", FieldType::Float, money, FieldKind::Calculated);
    lineCalcField(times, "SummF", FieldType::Float, money, FieldKind::Calculated);
    lineCalcField(times, "rrr", FieldType::Float, hours, FieldKind::Calculated);
    lineCalcField(times, "rrrPPP", FieldType::Float, hours, FieldKind::Calculated);
    times.onCalcFields = timeLineCalc();
}

void setUpWareFields(ClientDataSet& wares) {
    const QString money = QStringLiteral("#,##0.00");
    const QString plain = QStringLiteral("0.00");
    lineCalcField(wares, "FPP", FieldType::Boolean, {}, FieldKind::Calculated);
    lineCalcField(wares, "SummOper2", FieldType::Float, money, FieldKind::Calculated);
    lineCalcField(wares, "Delta", FieldType::Float, plain, FieldKind::Calculated);
    // The average price takes the shared unit shape instead of the two-decimal format of its
    // neighbours.
    lineCalcField(wares, "PriceAvg", FieldType::Float, QString(ravel::DisplayFormat::UnitShape),
                  FieldKind::Calculated);
    for (const char* name : {"PPPPrice", "PPPPricePlan", "K_AmountPlan", "K_Amount"})
        lineCalcField(wares, name, FieldType::Float, plain, FieldKind::Calculated);
    wares.onCalcFields = wareLineCalc();
}

// Manufacture 7 with PlanOnly gives "id_Manufact=7 AND AmountPlan>0"; manufacture 0 with FactOnly
// gives just "Amount>0"; 0 with All gives an empty text.
QString wareFilterText(qint64 manufact, WareView view) {
    QString text = manufact > 0 ? QStringLiteral("id_Manufact=%1").arg(manufact) : QString();
    // The joining word is added only when a condition already stands before it, so a view's
    // condition is well formed with or without a manufacture.
    const auto also = [&text](const QString& condition) {
        text += (text.isEmpty() ? QString() : QStringLiteral(" AND ")) + condition;
    };
    // The two views overlap: a line with both amounts above 0 appears in each of them.
    if (view == WareView::PlanOnly)
        also(QStringLiteral("AmountPlan>0"));
    else if (view == WareView::FactOnly)
        also(QStringLiteral("Amount>0"));
    return text;
}

} // namespace orderlines
