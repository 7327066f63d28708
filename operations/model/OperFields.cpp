/*
 * Decides by a chain of early returns whether the current operation row is complete, so the order
 * of the tests matters.
 */
#include "operations/model/OperFields.h"

#include "common/OperKinds.h"

using OperFields::fieldValue;

bool OperHasCA(const ravel::ClientDataSet& ds) {
    const auto value = [&ds](const char* name) { return fieldValue(ds, name); };
    namespace Kind = ravel::operkind;
    const qint64 vid = value("OperVid").toInt();
    if (vid == Kind::Empty)
        return false;
    // Opening balances pass before the name checks, so they need neither a counterparty nor a
    // business name.
    if (vid == Kind::WareOpening || vid == Kind::FinanceOpening || vid == Kind::ServiceOpening)
        return true;
    // A representative of either sort without a counterparty name makes the row incomplete.
    if (value("ContrAgentName").isNull() && (!value("id_Repr").isNull() || !value("id_Repr_Ex").isNull()))
        return false;
    if (value("BusinessName").isNull())
        return false;
    if (!value("id_Repr").isNull())
        return true;
    if (!ds.findField(QStringLiteral("id_Repr_Ex")) || value("id_Repr_Ex").isNull())
        return true;
    return value("ReprName").isNull();
}
