/*
 * Reads plan and fact rows from the provider and adds client-side differences to each of them
 * while the set opens. The constructor declares the calculated fields and hooks the handlers; open
 * fixes the order and hands over to reread, which sets the period and performs the read. Filters,
 * sums and loss marks then work on those calculated values without asking the server again.
 */
#include "costing/invreports/model/InvRepTable.h"

#include "common/Names.h"
#include "costing/orders/model/CostHours.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

using ravel::Value;
using namespace invrep;

namespace {

double numberOf(const Value& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

InvRepTable::InvRepTable(ravel::ServerConnection& connection, bool withHours) : m_withHours(withHours) {
    m_rows.setProvider(&connection, ravel::names::provider::dsInv_Rep);
    m_rows.setReadOnly(true);
    declareFields();
    // Each calculate call takes the next row number, so the counter has to restart before every
    // open for numbering to begin at 1. The handlers capture this, so the table must stay where it
    // was constructed.
    m_rows.beforeOpen = [this](ravel::ClientDataSet&) { m_recNum = 0; };
    m_rows.onCalcFields = [this](ravel::ClientDataSet& ds) { calculate(ds); };
    m_rows.afterOpen = [](ravel::ClientDataSet& ds) {
        for (int i = 0; i < ds.fieldCount(); ++i)
            if (ds.field(i)->dataType() == ravel::FieldType::Float)
                ds.field(i)->setDisplayFormat(FigureFormat);
    };
}

void InvRepTable::declareFields() {
    const auto calc = [this](const QString& name, ravel::FieldType type = ravel::FieldType::Float) {
        m_rows.addField(name, type, 0, ravel::FieldKind::InternalCalc);
    };
    calc(RecNumField, ravel::FieldType::Integer);
    for (const QString& f : {ClicheDeltaField, CostDeltaField, CostDeltaQtyField}) {
        calc(f);
        m_differences << f;
    }
    // The same flag guards the hours part of calculate; the two must agree, as calculate writes to
    // the fields declared here.
    if (m_withHours)
        for (const QString& s : StageParts) {
            calc(hoursField(s, 1));
            calc(hoursField(s, 2));
            calc(hoursDeltaField(s));
            m_differences << hoursDeltaField(s);
        }
    // The raw material differences arrive with the provider's rows, so they are only listed for
    // marking, with or without the hours, and not declared as calculated.
    for (const QString& s : StageParts)
        m_differences << rawDeltaField(s);
}

// Empty values count as 0, but a cliché with neither cost has no difference at all. The hours are read by
// the costing's one rule, every whole day counted.
void InvRepTable::calculate(ravel::ClientDataSet& ds) {
    const auto value = [&ds](const QString& f) { return ds.fieldByName(f)->value(); };
    const auto set = [&ds](const QString& f, const Value& v) { ds.fieldByName(f)->setValue(v); };
    set(RecNumField, Value(++m_recNum));
    const Value k1 = value(QStringLiteral("Klishe_Inv1"));
    const Value k2 = value(QStringLiteral("Klishe_Inv2"));
    set(ClicheDeltaField, k1.isNull() && k2.isNull() ? Value() : Value(numberOf(k1) - numberOf(k2)));
    // The first difference is per unit, the second is multiplied by the fact quantity: with Inv1
    // 10, Inv2 10.5 and Amount2 200 they are -0.5 and -100.
    const double delta = numberOf(value(QStringLiteral("Inv1"))) - numberOf(value(QStringLiteral("Inv2")));
    set(CostDeltaField, Value(delta));
    set(CostDeltaQtyField, Value(delta * numberOf(value(QStringLiteral("Amount2")))));
    if (!m_withHours)
        return;
    for (const QString& s : StageParts) {
        // A duration that yields no hours counts as 0, so a stage with only a plan shows its whole
        // plan as the difference.
        const double plan = costhours::hoursOf(value(durationField(s, 1))).value_or(0.0);
        const double fact = costhours::hoursOf(value(durationField(s, 2))).value_or(0.0);
        set(hoursField(s, 1), Value(plan));
        set(hoursField(s, 2), Value(fact));
        // Differences within the noise become Null, which isLoss never marks: 2.00 against 2.03
        // hours gives -0.03 and an empty cell, while 2.00 against 2.10 gives -0.10, a loss.
        const double d = plan - fact;
        set(hoursDeltaField(s), std::fabs(d) < HoursNoise ? Value() : Value(d));
    }
}

void InvRepTable::open(const QDate& from, const QDate& to, const Value& order) {
    // Set only here, so later rereads stay with the same order.
    m_rows.setParam(QStringLiteral("@id_Project"), order);
    reread(from, to);
}

void InvRepTable::reread(const QDate& from, const QDate& to) {
    // Must be taken before the close, after which currentOrder gives 0. On a first open it is 0
    // already and nothing is looked up.
    const qint64 current = currentOrder();
    m_rows.close();
    m_rows.setParam(QStringLiteral("@DateFrom"), Value(ravel::DateTime::fromQDate(from).dayStart()));
    m_rows.setParam(QStringLiteral("@DateTo"), Value(ravel::DateTime::fromQDate(to).dayEnd()));
    m_rows.open();
    if (current > 0)
        m_rows.locate(ProjectField, Value(current));
}

void InvRepTable::setFilter(LossFilter filter) {
    m_filter = filter;
    const QString text = filter == LossFilter::Film     ? FilmLossFilter
                         : filter == LossFilter::Cliche ? ClicheLossFilter
                                                        : QString();
    // All gives an empty text, which also switches filtering off below.
    m_rows.setFilter(text);
    m_rows.setFiltered(!text.isEmpty());
}

bool InvRepTable::isLoss(const Value& difference) {
    return !difference.isNull() && difference.toDouble() < LossBound;
}

double InvRepTable::sum(const QString& field) const {
    // Closed rows and a Null aggregate both come out as 0.
    return m_rows.active() ? numberOf(m_rows.aggregate(QStringLiteral("SUM(%1)").arg(field))) : 0.0;
}

qint64 InvRepTable::currentOrder() const {
    return m_rows.active() && !m_rows.isEmpty() ? m_rows.fieldByName(ProjectField)->asInteger() : 0;
}

bool InvRepTable::currentSentOn() const {
    return m_rows.active() && !m_rows.isEmpty() && !m_rows.fieldByName(SentOnField)->isNull();
}
