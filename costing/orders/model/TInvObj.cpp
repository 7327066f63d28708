#include "costing/orders/model/TInvObj.h"

#include "common/Names.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

using namespace costnum;
using ravel::Value;

TInvObj::TInvObj() {
    for (int i = 0; i < SectionCount; ++i) {
        TLineObj& s = sections[static_cast<size_t>(i)];
        s.invObj = this;
        s.sectionCaption = costing::SectionCaptions[i];
        s.prev = i > 0 ? &sections[static_cast<size_t>(i - 1)] : nullptr;
    }
}

void TInvObj::load(ravel::ServerConnection& connection) {
    markup = DefaultMarkup;
    const Value m = connection.call(ravel::names::method::GetINV_Form,
                                    {Value(ravel::names::id::CostingBusiness), Value(costing::MarkupTariff)});
    if (!m.isNull())
        markup = m.toDouble();
    for (int i = 0; i < SectionCount; ++i) {
        TLineObj& s = sections[static_cast<size_t>(i)];
        const int* codes = costing::ManufactureCodes[i];
        s.mnId = connection.call(ravel::names::method::Inv_GetMN, {Value(codes[0])}).toInt();
        if (codes[1] != 0)
            s.mnId2 = connection.call(ravel::names::method::Inv_GetMN, {Value(codes[1])}).toInt();
        QVector<Value> args{Value(i + 1), Value(costing::LineVariant), Value(), Value()};
        connection.call(ravel::names::method::INV_LinesPrice, args);
        s.hourPrice = of(args[3]);
        // The section's time lines are found by its line: without one the costing cannot be made.
        if (args[2].isNull())
            throw ravel::Error(
                QStringLiteral("Не задана производственная линия участка «%1»").arg(s.sectionCaption));
        s.lineId = args[2].toInt();
    }
}

void TInvObj::takeSetup(const TInvObj& loaded) {
    markup = loaded.markup;
    for (int i = 0; i < SectionCount; ++i) {
        TLineObj& s = sections[static_cast<size_t>(i)];
        const TLineObj& from = loaded.sections[static_cast<size_t>(i)];
        s.mnId = from.mnId;
        s.mnId2 = from.mnId2;
        s.lineId = from.lineId;
        s.hourPrice = from.hourPrice;
    }
}

void TInvObj::chain(bool copyQuantities) {
    // The printing section takes nothing from the plate-making one: plates are charged apart.
    for (int i = 2; i < SectionCount; ++i) {
        TLineObj& s = sections[static_cast<size_t>(i)];
        const TLineObj& p = *s.prev;
        if (copyQuantities)
            s.semiQty = p.outQty;
        if (std::fabs(F(s.semiQty) - F(p.outQty)) < 0.05)
            s.semiPrice = p.unitCost();
        else if (!s.semiQty || *s.semiQty != 0.0)
            s.semiPrice = div(mul(p.unitCost(), p.outQty), s.semiQty);
    }
    for (int i = 1; i <= 2; ++i) {
        TLineObj& s = sections[static_cast<size_t>(i)];
        if (!s.isEmpty())
            continue;
        TLineObj& next = sections[static_cast<size_t>(i + 1)];
        const TLineObj& before = sections[static_cast<size_t>(i - 1)];
        next.semiPrice = before.unitCost();
        next.semiQty = before.outQty;
        s.semiQty.reset();
        s.semiPrice.reset();
    }
}

namespace {

template <typename Figure> double sumOf(const TInvObj& inv, Figure figure) {
    double total = 0;
    for (const TLineObj& s : inv.sections)
        total += figure(s);
    return total;
}

} // namespace

double TInvObj::rawTotal() const {
    return sumOf(*this, [](const TLineObj& s) { return s.rawTotal(); });
}
double TInvObj::rawSum() const {
    return sumOf(*this, [](const TLineObj& s) { return s.rawSum(); });
}
double TInvObj::rawCost() const {
    return sumOf(*this, [](const TLineObj& s) { return F(s.rawCost); });
}
double TInvObj::statCost() const {
    return sumOf(*this, [](const TLineObj& s) { return F(s.statCost); });
}
double TInvObj::semiCost() const {
    return sumOf(*this, [](const TLineObj& s) { return F(s.semiCost()); });
}
double TInvObj::workTime() const {
    return sumOf(*this, [](const TLineObj& s) { return F(s.workTime); });
}
double TInvObj::tuneTime() const {
    return sumOf(*this, [](const TLineObj& s) { return F(s.tuneTime); });
}
double TInvObj::mountTime() const {
    return sumOf(*this, [](const TLineObj& s) { return F(s.mountTime); });
}
double TInvObj::hours() const {
    return sumOf(*this, [](const TLineObj& s) { return s.hours(); });
}
double TInvObj::workCost() const {
    return sumOf(*this, [](const TLineObj& s) { return F(s.workCost()); });
}
double TInvObj::totalCost() const {
    return sumOf(*this, [](const TLineObj& s) { return s.totalCost(); });
}
