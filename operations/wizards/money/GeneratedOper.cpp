/*
 * Turns the values of a generated operation into the positional argument list of the server call,
 * stores it and translates a refusal into an error. VisaGenerated is a separate call that needs
 * the id add() returned, so it can only follow a successful store.
 */
#include "operations/wizards/money/GeneratedOper.h"

#include "common/Names.h"
#include "core/TDM.h"
#include "operations/OperTexts.h"
#include "operations/SaveOperRecord.h"
#include "operations/wizards/money/MoneyWizTexts.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"

using ravel::Value;

QVector<Value> GeneratedOper::args() const {
    // Every position starts as Null, so an index not assigned below reaches the server as Null;
    // the indices are the contract and must not shift.
    QVector<Value> a(OperArg::AddCount, Value());
    a[OperArg::OperVid] = Value(kind);
    a[1] = business;
    a[2] = Value(false); // Correct
    a[OperArg::OperTypeIn] = Value(typeIn);
    a[4] = currency;
    a[5] = price;
    a[6] = Value(0.0); // RateOper
    a[10] = repr;
    a[11] = acc;
    a[12] = accExt;
    a[13] = warehouse;
    a[14] = warehouseExt;
    a[15] = manufact;
    a[19] = Value(0); // Koeff
    a[20] = currencyInv;
    a[22] = Value(0); // OperState
    a[23] = DM ? DM->id_User : Value();
    a[28] = Value(comment);
    a[OperArg::VatIn] = Value(true);
    a[OperArg::Generated] = Value(false);
    return a;
}

qint64 GeneratedOper::add() const {
    QVector<Value> a = args();
    const qint64 id = AddOperRecord(a);
    if (id > 0)
        return id;
    // Two refusals have their own text; any other answer that is not positive, 0 included, ends in
    // the general one.
    switch (id) {
    case -2:
        throw ravel::Error(OperTexts::TxtOperStale);
    case -3:
        throw ravel::Error(OperTexts::TxtOperClosed);
    default:
        throw ravel::Error(MoneyWizTexts::TxtOperRefused);
    }
}

qint64 VisaGenerated(qint64 id) {
    return DM->rsCA->call(ravel::names::method::OP_OperSetCheckDate_v2, {Value(id), DM->id_User}).toInt();
}
