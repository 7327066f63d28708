/*
 * Sets up the four linked sections of a costing and works out the figures that span them. The
 * tariffs and identifiers come either from the server through load or from another model through
 * takeSetup. Once the sections hold their own figures, chain hands output and unit cost from one
 * section to the next. The totals are computed from the sections at each call and not stored, so
 * they reflect whatever chain last left there.
 */
#include "costing/orders/model/TInvObj.h"

#include "common/Names.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace costnum;
using ravel::Value;

// prev is null only for the first section; chain starts at the third and can follow it unchecked.
TInvObj::TInvObj() {
    for (int i = 0; i < SectionCount; ++i) {
        TLineObj& s = sections[static_cast<size_t>(i)];
        s.invObj = this;
        s.sectionCaption = costing::SectionCaptions[i];
        s.prev = i > 0 ? &sections[static_cast<size_t>(i - 1)] : nullptr;
    }
}

// Works in three steps: gather the requests, send them as one batch, read the replies in the same
// order. A change to the order of asking must be repeated in the reading. An exception during the
// reading leaves the markup and the sections read so far already set.
void TInvObj::load(ravel::ServerConnection& connection) {
    // The markup and each section's manufactures, line and hour price are asked in one round trip: a
    // dozen calls one by one cost the opening a round trip each.
    std::vector<ravel::net::Request> asks;
    const auto ask = [&asks](const QString& method, QVector<Value> args) {
        asks.push_back(ravel::net::callRequest(method, std::move(args)));
    };
    ask(ravel::names::method::GetINV_Form,
        {Value(ravel::names::id::CostingBusiness), Value(costing::MarkupTariff)});
    // A manufacture code is asked once: the printing section's second is the plate-making section's.
    std::vector<std::pair<int, qint64>> manufactures;
    const auto known = [&manufactures](int code) {
        return std::find_if(manufactures.begin(), manufactures.end(),
                            [code](const auto& m) { return m.first == code; });
    };
    for (int i = 0; i < SectionCount; ++i) {
        for (const int code : costing::ManufactureCodes[i])
            if (code != 0 && known(code) == manufactures.end()) {
                ask(ravel::names::method::Inv_GetMN, {Value(code)});
                manufactures.push_back({code, 0});
            }
        ask(ravel::names::method::INV_LinesPrice,
            {Value(i + 1), Value(costing::LineVariant), Value(), Value()});
    }
    // The list is emptied so that the reading pass meets each code as new again. Left filled, it
    // would hand out the placeholder zeros and consume no replies, and every later reply would go
    // to the wrong question.
    manufactures.clear();
    const std::vector<ravel::net::Reply> replies = connection.batch(std::move(asks));
    size_t at = 0;
    // Each answer in the order asked; a refused call stops the batch and is raised as the call would be.
    const auto next = [&]() -> const ravel::net::Reply& {
        if (at >= replies.size())
            throw ravel::Error(QStringLiteral("Сервер ответил не на все вопросы калькуляции"));
        const ravel::net::Reply& r = replies[at++];
        if (r.kind == ravel::net::Reply::Kind::Error)
            throw ravel::ServerError(r.errorClass, r.errorMessage);
        return r;
    };
    markup = DefaultMarkup;
    if (const Value m = next().result; !m.isNull())
        markup = m.toDouble();
    // The answers come in the order asked: a code's first time reads its answer, a later one takes it.
    const auto manufacture = [&](int code) {
        if (const auto m = known(code); m != manufactures.end())
            return m->second;
        manufactures.push_back({code, next().result.toInt()});
        return manufactures.back().second;
    };
    for (int i = 0; i < SectionCount; ++i) {
        TLineObj& s = sections[static_cast<size_t>(i)];
        s.mnId = manufacture(costing::ManufactureCodes[i][0]);
        if (costing::ManufactureCodes[i][1] != 0)
            s.mnId2 = manufacture(costing::ManufactureCodes[i][1]);
        // The line and its hour price come back in the arguments, not in the result: the two empty
        // values sent at positions 2 and 3 return filled.
        const QVector<Value>& args = next().args;
        s.hourPrice = args.size() > 3 ? of(args[3]) : CostNum();
        // The section's time lines are found by its line: without one the costing cannot be made.
        if (args.size() < 3 || args[2].isNull())
            throw ravel::Error(
                QStringLiteral("Не задана производственная линия участка «%1»").arg(s.sectionCaption));
        s.lineId = args[2].toInt();
    }
}

// Copies only what load sets. Quantities, costs and hours stay, and so do the links, which must
// keep pointing into this model.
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
        // Quantities less than 0.05 apart count as equal, and the unit cost passes on unchanged.
        // Otherwise the whole cost is spread over what was taken: 100 made at 50 and 80 taken give
        // 50 * 100 / 80 = 62.5. A quantity of exactly 0 keeps the price it had, which avoids
        // dividing by it.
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
        // The quantity is replaced here even when copyQuantities is false.
        next.semiQty = before.outQty;
        // Cleared so that the bypassed section adds no semi-finished cost to the totals.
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

// Includes the semi-finished product each section took; rawSum leaves it out.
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
// Work and make-ready only; mounting is summed apart by mountTime.
double TInvObj::hours() const {
    return sumOf(*this, [](const TLineObj& s) { return s.hours(); });
}
double TInvObj::workCost() const {
    return sumOf(*this, [](const TLineObj& s) { return F(s.workCost()); });
}
// Each section's cost contains the semi-finished product it took, so semiCost() is part of this
// sum.
double TInvObj::totalCost() const {
    return sumOf(*this, [](const TLineObj& s) { return s.totalCost(); });
}
