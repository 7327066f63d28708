/*
 * Copies one visible row of a data set into a plain struct and tells its kind from the ids that
 * are filled. A field the data set lacks reads as Null instead of failing.
 */
#include "budgets/model/BJRow.h"

#include "platform/data/ClientDataSet.h"

using namespace ravel;

BJRow BJRow::at(const ClientDataSet& ds, int visibleRow) {
    const auto v = [&](const char* name) {
        const int f = ds.fieldIndex(QString::fromLatin1(name));
        return f >= 0 ? ds.valueAt(visibleRow, f) : Value();
    };
    BJRow r;
    r.treeId = v("id_BJ_Tree");
    r.pid = v("PID");
    r.itemId = v("id_BJ_Item");
    r.acc = v("id_Acc");
    r.ca = v("id_ContrAgent");
    r.extId = v("ExtID");
    r.orderNum = v("OrderNum");
    r.isDeb = v("isDeb").toBool();
    r.name = v("Name").toString();
    r.planIn = v("PlanIn");
    r.planDelta = v("PlanDelta");
    r.planCorrect = v("PlanCorrect");
    r.aPlan = v("APlan");
    r.sPay = v("S_Pay");
    r.sOff = v("S_Off");
    r.trez = v("Trez");
    r.valid = true;
    return r;
}

// The order of the tests matters: a row with id_BJ_Item 12 and id_Acc 5 is an AccountLine, not an
// Item. A valid row with none of the three ids is a Section whatever its tree id, while isSection
// also asks for a positive one.
BJRow::Kind BJRow::kind() const {
    if (!valid)
        return None;
    if (!acc.isNull())
        return AccountLine;
    if (!ca.isNull())
        return CounterpartyLine;
    if (!itemId.isNull())
        return Item;
    return Section;
}
