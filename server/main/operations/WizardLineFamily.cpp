#include "server/main/operations/WizardLineFamily.h"

#include "common/Names.h"
#include "common/OperRights.h"
#include "server/db/Database.h"
#include "server/main/operations/LineMeasure.h"
#include "server/main/operations/OpDataFamily.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/access/Access.h"
#include "server/main/service/connection/Session.h"

#include <cmath>

namespace ravel::server {

namespace {

// Unlike m4, an unassigned value is stored as Null too.
Value m4OrNull(const Value& v) {
    return v.isNull() ? Value() : Value(static_cast<qint64>(std::llround(v.toDouble() * 10000.0)));
}

// (operation, ware, measure, amount, price, sum or Null, flag). The sum is the line's settled sum; the
// flag sends the line at the average cost of its place (a write-off), otherwise its cost is its price.
Value addLine(Session& s, QVector<Value>& a) {
    if (a[0].isNull())
        throw ServerFault(QStringLiteral("Не указана операция"));
    Database& db = s.db();
    const std::optional<OperRecord::Head> head = OperRecord::load(db, a[0].toInt());
    if (!head || !OperRecord::sees(s, head->id))
        OperRecord::noSuchOperation(a[0].toInt());
    if (const int refused = OperRecord::writable(s, *head))
        throw ServerFault(OperRecord::refusalText(refused));
    if (!OpDataFamily::hasLines(head->kind))
        OperRecord::noWareLines();
    const Row op = OpDataFamily::lineHeader(db, head->id);
    const QString refusal = OpDataFamily::lineRefusal(db, head->business, a[1], a[2]);
    if (!refusal.isEmpty())
        throw ServerFault(refusal);
    // The generation run sends its ware lines without a price (a template gives amounts only): such a line
    // of a generated operation takes the average cost of its place, its price left to the editor's visa.
    const bool unpricedGenerated =
        a[4].isNull() &&
        db.scalar(QStringLiteral("SELECT AutoGen FROM op_Oper2 WHERE id_Oper = ?"), {head->id}).toInt() != 0;
    if (a[3].isNull() || (a[4].isNull() && !unpricedGenerated))
        throw ServerFault(QStringLiteral("В строке не указаны количество и цена"));

    WareStockRule::note(s, head->id);
    OperRecord::recordOnce(s, head->id, QStringLiteral("lines"));
    const double amount = a[3].toDouble();
    const Value koef = LineMeasure::koef(db, a[1], a[2], Value(1.0));
    const Value cost = OpDataFamily::lineCost(db, op, a[1], koef, a[4],
                                              a[6].toBool() || op[1].toInt() == 0 || unpricedGenerated);
    db.execute(QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                              "AmountOperBaseMS, PriceOper_m4, SummSys_m4, PriceInv_m4) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {Value(head->id), Value(a[1].toInt()), a[2].isNull() ? Value() : Value(a[2].toInt()), koef,
                Value(amount), Value(amount * koef.toDouble()), m4OrNull(a[4]), m4OrNull(a[5]),
                m4OrNull(cost)});
    const qint64 line = db.lastInsertId();
    WareStockRule::judge(s, head->id);
    return Value(line);
}

} // namespace

void WizardLineFamily::registerIn(ServiceRegistry& reg) {
    Access access =
        Access::write({}, BusinessOf::row(0, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))
            .refusedWith(Value(-1));
    access.funcs = QVector<int>(std::begin(opright::AllNewFuncs), std::end(opright::AllNewFuncs));
    reg.addMethod({.name = names::method::OP_OperWareAdd_BackToCA,
                   .minArgs = 7,
                   .maxArgs = 7,
                   .handler = addLine,
                   .access = access});
}

} // namespace ravel::server
