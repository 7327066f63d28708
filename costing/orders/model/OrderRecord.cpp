/*
 * Moves a costing model's section figures between the model and the named fields of an order
 * record, and checks the header values before they are accepted. Reading and writing both take
 * their field names from sectionFields, so the two directions stay in step. Fields the record
 * lacks are tolerated both ways.
 */
#include "costing/orders/model/OrderRecord.h"

#include "costing/orders/model/CostHours.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <cmath>

using namespace costnum;
using ravel::Value;

namespace orderrec {

namespace {

// The order is that of TInvObj::sections, since one index is used for both.
const char* const SectionNames[TInvObj::SectionCount] = {"Form", "Print", "Lam", "Rez"};

// A field's value; none when the record lacks the field or it is Null.
CostNum numberOf(const ravel::ClientDataSet& order, const QString& field) {
    const ravel::Field* f = order.findField(field);
    return f ? of(f->value()) : CostNum();
}

void setIf(ravel::ClientDataSet& order, const QString& field, const Value& v) {
    if (ravel::Field* f = order.findField(field))
        f->setValue(v);
}

} // namespace

SectionFields sectionFields(int section) {
    const QString s = QString::fromLatin1(SectionNames[section]);
    // Section 1 gives "Time_PrintPrice", "Time_Print_Time" and "Raw_Print2". The names ending in a
    // digit are concatenated because arg() would read "%12" as place marker 12, not as marker 1
    // followed by a 2.
    return {QStringLiteral("Time_%1Price").arg(s),    QStringLiteral("Time_%1_Time").arg(s),
            QStringLiteral("Time_%1_Tuning").arg(s),  QStringLiteral("Time_%1Delta").arg(s),
            QStringLiteral("Raw_%1Amount").arg(s),    QStringLiteral("Raw_") + s + QStringLiteral("2"),
            QStringLiteral("Raw_%1PriceStat").arg(s), QStringLiteral("Raw_") + s + QStringLiteral("1")};
}

void loadFact(TInvObj& fact, const ravel::ClientDataSet& order) {
    for (int i = 0; i < TInvObj::SectionCount; ++i) {
        TLineObj& s = fact.sections[static_cast<size_t>(i)];
        const SectionFields f = sectionFields(i);
        auto hours = [&](const QString& field) {
            const ravel::Field* d = order.findField(field);
            return d && !d->isNull() ? F(costhours::hoursOf(d->value())) : 0.0;
        };
        s.workTime = hours(f.workDuration);
        s.tuneTime = hours(f.tuneDuration);
        s.mountTime = hours(f.mountDuration);
        // A missing field, a Null and a stored 0 all come out as 0 here, so none of them
        // overwrites the hour price already in the model.
        const double price = F(numberOf(order, f.hourPrice));
        if (price != 0.0)
            s.hourPrice = price;
        s.outQty = F(numberOf(order, f.outQty));
        const double stat = F(numberOf(order, f.statCost));
        // The stored sum includes the statistical costs: a sum of 1200 with 200 of them loads as a
        // raw cost of 1000, and writeFact stores rawSum(), 1200 again.
        s.rawCost = F(numberOf(order, f.rawSum)) - stat;
        s.statCost = stat;
    }
}

void writeFact(const TInvObj& fact, ravel::ClientDataSet& order) {
    for (int i = 0; i < TInvObj::SectionCount; ++i) {
        const TLineObj& s = fact.sections[static_cast<size_t>(i)];
        const SectionFields f = sectionFields(i);
        setIf(order, f.workDuration, costhours::durationOf(s.workTime));
        setIf(order, f.tuneDuration, costhours::durationOf(s.tuneTime));
        setIf(order, f.mountDuration, costhours::durationOf(s.mountTime));
        setIf(order, f.hourPrice, value(s.hourPrice));
        setIf(order, f.outQty, value(s.outQty));
        setIf(order, f.rawSum, Value(s.rawSum()));
        setIf(order, f.statCost, value(s.statCost));
    }
    // Section 3 is the last one, so its unit cost already contains the markup and the mounting of
    // the plates; section 0 has neither.
    setIf(order, QStringLiteral("Price"), value(fact.sections[3].unitCost()));
    setIf(order, QStringLiteral("Klishe_Inv2"), value(fact.sections[0].unitCost()));
}

HeaderCheck checkHeader(const QString& number, const Value& date, const QString& name, const Value& amount1) {
    if (number.trimmed().isEmpty())
        return {TxtNoNumber, QStringLiteral("PrjNum")};
    if (date.isNull())
        return {TxtNoDate, QStringLiteral("PrjDate")};
    if (name.trimmed().isEmpty())
        return {TxtNoName, QStringLiteral("Name")};
    // Null counts as 0 and is refused, as is 0.004; 0.005 passes.
    if (std::fabs(amount1.isNull() ? 0.0 : amount1.toDouble()) < 0.005)
        return {TxtNoAmount, QStringLiteral("Amount1")};
    return {};
}

} // namespace orderrec
