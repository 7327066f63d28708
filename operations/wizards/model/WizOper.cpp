/*
 * Turns the steps of a wizard's save into server calls: create a header, add its lines, visa it,
 * and look up a ware's cost and measure. A header must exist before its lines, as addLine and visa
 * take the id that addHeader answers. No transaction is opened here; callers hold one around the
 * whole sequence, and the errors thrown here are what makes them abandon it.
 */
#include "operations/wizards/model/WizOper.h"

#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "core/model/DataModule.h"
#include "operations/model/OperStateService.h"
#include "operations/model/SaveOperRecord.h"
#include "operations/wizards/model/WizTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/data/RewordedError.h"
#include "platform/net/ServerConnection.h"

namespace names = ravel::names;
using ravel::Value;

namespace {

// The caller's message, with the server's reason when the call itself was refused.
template <class Call> Value calling(const QString& failText, Call call) {
    // Covers only exceptions from the call. An answer that means refusal is checked by each
    // caller, which then throws failText alone.
    try {
        return call();
    } catch (const std::exception& e) {
        throw ravel::RewordedError(e, failText + QStringLiteral(":\n") + ravel::RewordedError::messageOf(e));
    }
}

} // namespace

ravel::ServerConnection& WizOper::connection() const {
    if (!m_session.rsCA)
        throw ravel::Error(QStringLiteral("Нет соединения с сервером"));
    return *m_session.rsCA;
}

void WizOper::declareLines(ravel::ClientDataSet& ds, const QStringList& own) {
    using ravel::FieldType;
    const std::pair<const char*, FieldType> fields[] = {
        {"id_OperWare", FieldType::AutoInc},    {"id_Oper", FieldType::Integer},
        {"id_Measure", FieldType::Integer},     {"id_Goods", FieldType::Integer},
        {"MeasureName", FieldType::String},     {"RealKoef", FieldType::Float},
        {"AmountOperBaseMS", FieldType::Float}, {"WareName", FieldType::String},
        {"WareID_Main", FieldType::Integer},    {"AmountOper", FieldType::Float},
        {"PriceOper", FieldType::Float},        {"SummSys", FieldType::Float},
        {"PriceInv", FieldType::Float}};
    // String fields get a size of 255; the others take 0.
    for (const auto& [name, type] : fields)
        ds.addField(QString::fromLatin1(name), type, type == FieldType::String ? 255 : 0);
    // The wizard's own fields are all declared as Float, so only numeric entries fit in them.
    for (const QString& name : own)
        ds.addField(name, FieldType::Float);
}

QVector<Value> WizOper::headerArgs(const WizHeader& h) const {
    namespace Arg = ravel::operheader::arg;
    // Every argument starts as Null, so a position not assigned below goes to the server empty. A
    // new field in WizHeader has no effect until it is assigned here.
    QVector<Value> a(Arg::AddCount, Value());
    a[Arg::OperVid] = Value(h.OperVid);
    a[Arg::id_business] = h.id_business;
    a[Arg::Correct] = Value(h.Correct);
    a[Arg::OperTypeIn] = Value(h.OperTypeIn);
    a[Arg::Id_CurrencyOper] = h.Id_CurrencyOper;
    a[Arg::PriceOper] = h.PriceOper;
    a[Arg::RateOper] = Value(0.0);
    a[Arg::Id_CurrencySys] = h.Id_CurrencySys;
    a[Arg::id_Repr] = h.id_Repr;
    a[Arg::id_Acc] = h.id_Acc;
    a[Arg::id_Acc_Ext] = h.id_Acc_Ext;
    a[Arg::id_Warehouse] = h.id_Warehouse;
    a[Arg::id_Warehouse_Ext] = h.id_Warehouse_Ext;
    a[Arg::id_Manufact] = h.id_Manufact;
    a[Arg::Koeff] = Value(0);
    a[Arg::Id_CurrencyInv] = h.Id_CurrencyInv;
    a[Arg::OperState] = Value(0);
    a[Arg::id_UserCreator] = m_session.id_User;
    a[Arg::OpComment] = Value(h.OpComment);
    a[Arg::VatIn] = Value(true);
    a[Arg::Generated] = Value(false);
    return a;
}

qint64 WizOper::addHeader(const WizHeader& h, const QString& failText) const {
    QVector<Value> args = headerArgs(h);
    // Taken outside calling, so a missing connection is reported in its own words and not under
    // failText.
    ravel::ServerConnection& link = connection();
    const qint64 id = calling(failText, [&] { return Value(AddOperRecord(link, args)); }).toInt();
    if (id <= 0)
        throw ravel::Error(failText);
    return id;
}

// A Null sum is passed on as it is, next to the amount and price. Only an answer of -1 counts as
// refusal here, unlike addHeader, where 0 is one too.
void WizOper::addLine(qint64 id_Oper, const Value& ware, const Value& measure, double amount, double price,
                      const Value& sum, bool flag, const QString& failText) const {
    QVector<Value> args{Value(id_Oper), ware, measure, Value(amount), Value(price), sum, Value(flag)};
    const Value answer =
        calling(failText, [&] { return connection().call(names::method::OP_OperWareAdd_BackToCA, args); });
    if (answer.toInt() == -1)
        throw ravel::Error(failText);
}

void WizOper::visa(qint64 id_Oper, const QString& failText) const {
    const Value user = m_session.id_User;
    ravel::ServerConnection& link = connection();
    // A false answer and an exception both end in an error, so a caller that gets past this line
    // has a visaed operation.
    const bool visaed =
        calling(failText, [&] { return Value(OperStateService(link).visa(id_Oper, user)); }).toBool();
    if (!visaed)
        throw ravel::Error(failText);
}

// The call writes its results into the argument list: after an answer of 1 the measure's id is in
// args[1]. Errors of the call pass through without a wizard message.
ravel::Value WizOper::wareMeasure(const ravel::Value& ware) const {
    QVector<Value> args{ware, Value(), Value()};
    return connection().call(names::method::PL_WareMeasureGet, args).toInt() == 1 ? args[1] : Value();
}

WizOper::Cost WizOper::costOf(const Value& ware, const Value& warehouse) const {
    Value price, extra;
    Cost c;
    // The stock is written straight into c.amount through the reference. An answer of -1 is a
    // failed lookup, which differs from a ware with no price: that one gets a price of 0.
    if (m_session.GetDefPrice(ware.toInt(), warehouse, price, extra, c.amount) == -1)
        throw ravel::Error(WizTexts::TxtCostError);
    c.price = price.isNull() ? 0.0 : price.toDouble();
    return c;
}
