/*
 * Copies one visible row of the balance dataset into a plain struct, so the rules that use it need
 * no dataset.
 */
#include "balances/model/BalanceRow.h"

#include "platform/data/ClientDataSet.h"

using namespace ravel;

BalanceRow BalanceRow::at(const ClientDataSet& ds, int visibleRow) {
    // A column the dataset lacks reads as a default Value instead of failing. The object ids stay
    // Values, so the rules can tell an unset id from 0.
    const auto v = [&](const char* name) {
        const int f = ds.fieldIndex(QString::fromLatin1(name));
        return f >= 0 ? ds.valueAt(visibleRow, f) : Value();
    };
    BalanceRow r;
    r.id = v("ID").toInt();
    r.parent = v("id_Rr");
    r.level = static_cast<int>(v("RowLevel").toInt());
    r.name = v("RowName").toString();
    r.ord = static_cast<int>(v("OrdNum").toInt());
    r.sum = v("OperSummSysCur");
    r.old = v("OperSummSysCurOLD");
    r.delta = v("Delta");
    r.acc = v("id_Acc");
    r.accGroup = v("id_Acc_Group");
    r.wh = v("id_Warehouse");
    r.whGroup = v("id_Warehouse_Group");
    r.mn = v("id_Manufact");
    r.mnGroup = v("id_Manufact_Group");
    r.ca = v("id_ContrAgent");
    r.caGroup = v("id_CAGroup");
    r.goods = v("id_Goods");
    return r;
}
