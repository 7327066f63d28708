#include "server/main/operations/OpCheckerFamily.h"

#include "common/Names.h"
#include "common/OperRights.h"
#include "server/db/Database.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <optional>

namespace ravel::server {

namespace {

struct CheckedOper {
    OperRecord::Head head;
    Value checker;
};

// A live, unvisaed operation of an open day that the session user sees and may change (the right of its
// kind in its business); nothing otherwise, which the caller answers as a refusal.
std::optional<CheckedOper> changeableOper(Session& s, const Value& idArg) {
    qint64 id = 0;
    if (SentNumber::wholeOf(idArg, &id) != SentNumber::Status::Number || id <= 0)
        return std::nullopt;
    const std::optional<OperRecord::Head> h = OperRecord::load(s.db(), id);
    if (!h || h->visaed || h->deleted || h->revision || !OperRecord::sees(s, id))
        return std::nullopt;
    const int func = opright::newOperFunc(h->kind);
    if (func == 0 || !RightsGuard::requireRight(s, {func}, Value(h->business)))
        return std::nullopt;
    if (Figures::blocked(s.db(), Value(h->business), h->moment))
        return std::nullopt;
    CheckedOper o;
    o.head = *h;
    o.checker = s.db().scalar(QStringLiteral("SELECT id_UserChecker FROM op_Oper2 WHERE id_Oper = ?"), {id});
    return o;
}

// Assigns a user (taking an operation oneself or naming another) to a free operation, or releases the
// session user's own assignment; someone else's assignment is never taken over or released here.
Value setChecker(Session& s, QVector<Value>& a) {
    const std::optional<CheckedOper> o = changeableOper(s, a[1]);
    if (!o)
        return 0;
    const qint64 me = s.userId();
    if (a[0].isNull()) {
        if (o->checker.isNull())
            return 1;
        if (o->checker.toInt() != me)
            return 0;
    } else {
        qint64 user = 0;
        if (SentNumber::wholeOf(a[0], &user) != SentNumber::Status::Number || user <= 0)
            return 0;
        if (!o->checker.isNull())
            return o->checker.toInt() == user ? 1 : 0;
        if (s.db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM Usr_User WHERE id_User = ?"), {user})
                .toInt() == 0)
            return 0;
    }
    OperRecord::record(s, o->head.id, QStringLiteral("checker"));
    s.db().execute(QStringLiteral("UPDATE op_Oper2 SET id_UserChecker = ? WHERE id_Oper = ?"),
                   {a[0].isNull() ? Value() : Value(a[0].toInt()), o->head.id});
    return 1;
}

// The nature of the operation's sum: 0 settlement with the counterparty, 1 profit, -1 cost.
Value setKoeff(Session& s, QVector<Value>& a) {
    qint64 koeff = 0;
    if (SentNumber::wholeOf(a[0], &koeff) != SentNumber::Status::Number || koeff < -1 || koeff > 1)
        throw ServerFault(QStringLiteral("Недопустимый признак операции: %1").arg(a[0].toString()));
    const std::optional<CheckedOper> o = changeableOper(s, a[1]);
    if (!o)
        return 0;
    if (s.db().scalar(QStringLiteral("SELECT Koeff FROM op_Oper2 WHERE id_Oper = ?"), {o->head.id}) ==
        Value(koeff))
        return 1;
    OperRecord::record(s, o->head.id, QStringLiteral("koeff"));
    s.db().execute(QStringLiteral("UPDATE op_Oper2 SET Koeff = ? WHERE id_Oper = ?"), {koeff, o->head.id});
    return 1;
}

// Whoever holds a right of the family in the operation's business passes the declaration; the handlers
// then ask for the right of the operation's own kind.
Access checkerAccess(int idArg) {
    Access a =
        Access::write({}, BusinessOf::row(idArg, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))
            .refusedWith(0);
    a.funcs = QVector<int>(std::begin(opright::AllNewFuncs), std::end(opright::AllNewFuncs));
    return a;
}

} // namespace

void OpCheckerFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod({.name = names::method::SetUserForOper,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = setChecker,
                   .access = checkerAccess(1)});
    reg.addMethod({.name = names::method::OP__SetKoeff,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = setKoeff,
                   .access = checkerAccess(1)});
}

} // namespace ravel::server
