/*
 * Wraps the server calls with which the wizards write operations: a header, then its lines, then
 * the visa, plus a cost lookup. Each wrapper turns a refused call or a failure answer into a
 * ravel::Error, so a wizard can run them in sequence inside its transaction and reach the commit
 * only if all succeeded.
 */
#include "operations/wizards/WizOper.h"

#include "common/Names.h"
#include "core/TDM.h"
#include "operations/SaveOperRecord.h"
#include "operations/wizards/WizTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"

namespace names = ravel::names;
using ravel::Value;

namespace {

ravel::ServerConnection* connection() {
    if (!DM || !DM->rsCA)
        throw ravel::Error(QStringLiteral("Нет соединения с сервером"));
    return DM->rsCA;
}

// The caller's message, with the server's reason when the call itself was refused.
template <class Call> Value calling(const QString& failText, Call call) {
    // The call is passed as a lambda so that it runs inside this try. The result reads as the
    // caller's text, a colon, and the reason on the next line.
    try {
        return call();
    } catch (const std::exception& e) {
        throw ravel::Error(failText + QStringLiteral(":\n") + QString::fromUtf8(e.what()));
    }
}

} // namespace

namespace WizOper {

void declareLines(ravel::ClientDataSet& ds, const QStringList& own) {
    using ravel::FieldType;
    const std::pair<const char*, FieldType> fields[] = {
        {"id_OperWare", FieldType::AutoInc}, {"id_Oper", FieldType::Integer},
        {"id_Measure", FieldType::Integer},  {"id_Goods", FieldType::Integer},
        {"MeasureName", FieldType::String},  {"RealKoef", FieldType::Float},
        {"AmountOperBaseMS", FieldType::Float}, {"WareName", FieldType::String},
        {"WareID_Main", FieldType::Integer}, {"AmountOper", FieldType::Float},
        {"PriceOper", FieldType::Float},     {"SummSys", FieldType::Float},
        {"PriceInv", FieldType::Float}};
    // Strings get a length of 255, other types 0. A wizard's own extra fields follow and are all
    // Float.
    for (const auto& [name, type] : fields)
        ds.addField(QString::fromLatin1(name), type, type == FieldType::String ? 255 : 0);
    for (const QString& name : own)
        ds.addField(name, FieldType::Float);
}

QVector<Value> headerArgs(const WizHeader& h) {
    // Slots are positional and start as null, so those not assigned below are sent as null. The
    // order must stay in step with what AddOperRecord expects.
    QVector<Value> a(OperArg::AddCount, Value());
    a[0] = Value(h.OperVid);
    a[1] = h.id_business;
    a[2] = Value(h.Correct);
    a[OperArg::OperTypeIn] = Value(h.OperTypeIn);
    a[4] = h.Id_CurrencyOper;
    a[5] = h.PriceOper;
    a[6] = Value(0.0);
    a[7] = h.Id_CurrencySys;
    a[10] = h.id_Repr;
    a[11] = h.id_Acc;
    a[12] = h.id_Acc_Ext;
    a[13] = h.id_Warehouse;
    a[14] = h.id_Warehouse_Ext;
    a[15] = h.id_Manufact;
    a[19] = Value(0);
    a[20] = h.Id_CurrencyInv;
    a[22] = Value(0);
    a[23] = DM ? DM->id_User : Value();
    a[28] = Value(h.OpComment);
    a[OperArg::VatIn] = Value(true);
    a[OperArg::Generated] = Value(false);
    return a;
}

qint64 addHeader(const WizHeader& h, const QString& failText) {
    QVector<Value> args = headerArgs(h);
    // Called for its check alone: without a connection it throws its own message, before failText
    // could be put in front.
    connection();
    const qint64 id = calling(failText, [&] { return Value(AddOperRecord(args)); }).toInt();
    // A usable id is positive; 0 and negative answers are failures.
    if (id <= 0)
        throw ravel::Error(failText);
    return id;
}

void addLine(qint64 id_Oper, const Value& ware, const Value& measure, double amount, double price,
             const Value& sum, bool flag, const QString& failText) {
    // The order of these seven arguments is the server method's. A null sum is passed on as null,
    // as the return to a supplier does.
    QVector<Value> args{Value(id_Oper), ware,  measure, Value(amount), Value(price),
                              sum,            Value(flag)};
    const Value answer =
        calling(failText, [&] { return connection()->call(names::method::OP_OperWareAdd_BackToCA, args); });
    // Here -1 alone means failure, unlike the visa, where any answer but 1 does.
    if (answer.toInt() == -1)
        throw ravel::Error(failText);
}

void visa(qint64 id_Oper, const QString& failText) {
    // The current user's id goes along with the operation, or null when there is no data module.
    QVector<Value> args{Value(id_Oper), DM ? DM->id_User : Value()};
    const Value answer =
        calling(failText, [&] { return connection()->call(names::method::OP_OperSetCheckDate_v2, args); });
    if (answer.toInt() != 1)
        throw ravel::Error(failText);
}

Cost costOf(const Value& ware, const Value& warehouse) {
    Value price, extra;
    Cost c;
    if (!DM || DM->GetDefPrice(ware.toInt(), warehouse, price, extra, c.amount) == -1)
        throw ravel::Error(WizTexts::TxtCostError);
    // A null price becomes 0, which the return from a customer takes as "no cost known". The
    // second price returned by the lookup is not used.
    c.price = price.isNull() ? 0.0 : price.toDouble();
    return c;
}

} // namespace WizOper
