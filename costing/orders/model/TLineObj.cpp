/*
 * Builds a section's cost in steps: materials, then paid hours, then the cost per unit of output.
 * The last section also reaches through invObj for the plate mounting and the markup.
 */
#include "costing/orders/model/TLineObj.h"

#include "costing/orders/model/TInvObj.h"

using namespace costnum;

CostNum TLineObj::semiCost() const {
    return mul(semiQty, semiPrice);
}

double TLineObj::rawTotal() const {
    return F(semiCost()) + F(rawCost) + F(statCost);
}

double TLineObj::rawSum() const {
    return F(rawCost) + F(statCost);
}

double TLineObj::hours() const {
    return F(workTime) + F(tuneTime);
}

CostNum TLineObj::workCost() const {
    return mul(hourPrice, CostNum(hours()));
}

bool TLineObj::isLast() const {
    return invObj && &invObj->sections.back() == this;
}

double TLineObj::totalCost() const {
    double total = rawTotal() + F(workCost());
    if (isLast()) {
        // Mounting is priced at the plate-making section's own hour price, not at this section's.
        const TLineObj& plates = invObj->sections.front();
        total += F(plates.mountTime) * F(plates.hourPrice);
    }
    return total;
}

CostNum TLineObj::unitCost() const {
    if (F(outQty) == 0.0)
        return {};
    // A missing output was returned above as 0, so the dereference holds a value.
    double unit = totalCost() / *outQty;
    if (isLast())
        unit += invObj->markup;
    return unit;
}

// The semi-finished figures are left out because chain fills them even for a section that did
// nothing.
bool TLineObj::isEmpty() const {
    return F(rawCost) == 0.0 && F(workTime) == 0.0 && F(tuneTime) == 0.0 && F(mountTime) == 0.0 &&
           F(outQty) == 0.0;
}
