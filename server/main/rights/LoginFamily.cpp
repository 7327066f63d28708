#include "server/main/rights/LoginFamily.h"

#include "common/Names.h"
#include "server/db/PasswordHash.h"
#include "server/db/Transaction.h"
#include "server/db/WorkerPool.h"
#include "server/main/rights/LoginThrottle.h"
#include "server/main/rights/PasswordChecks.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/connection/Session.h"

#include <QThread>
#include <optional>

namespace ravel::server {

namespace {

// A hash of an older shape or another cost is made anew with the password just proven right; a failure
// leaves the old one, which still works. Not inside the client's held transaction, whose rollback would
// undo it.
void rehashIfDue(Session& s, qint64 id, const Row& stored, const QString& password) {
    const int wanted = s.config().passwordIterations;
    if (!PasswordHash::needsRehash(stored[1].toBytes(), stored[2].toBytes(),
                                   static_cast<int>(stored[3].toInt()), wanted) ||
        s.db().inTransaction())
        return;
    try {
        const PasswordHash h = PasswordHash::make(password, wanted);
        Transaction t(s.db());
        // Only the hash that was checked: a password changed meanwhile stays.
        s.db().execute(QStringLiteral("UPDATE Usr_User SET PwdHash = ?, PwdSalt = ?, PwdIter = ? "
                                      "WHERE id_User = ? AND PwdHash = ?"),
                       {h.hash, h.salt, h.iterations, id, stored[1]});
        t.commit();
    } catch (const std::exception& e) {
        qWarning("login: the password hash of user %lld was not renewed: %s", static_cast<long long>(id),
                 e.what());
    }
}

// Answers 1 and binds the connection to the user when the name and password match an active user.
// A connection already bound only re-checks its own user's password. Needs no transaction: the row is read
// and its statement finished before the slow hash, which must not hold the database.
Value doLogin(Session& s, QVector<Value>& a)
{
    const QString login = a[0].toString();
    const QByteArray& address = s.peerKey();
    // Slowed by the name at this address and by the address's failures, before anything about the name is
    // looked up: an unknown name waits the same.
    LoginThrottle* throttle = s.config().loginThrottle;
    if (throttle) {
        if (const int wait = throttle->delayMs(login, address); wait > 0) {
            // A flood of wrong passwords must keep neither the workers nor the database connections from the
            // other sessions: the request borrowed one before it ran.
            s.releaseConnection();
            const WorkerPool::Blocked blocked;
            QThread::msleep(static_cast<unsigned long>(wait));
        }
    }
    const QVector<Row> rows = s.db().query(
        "SELECT id_User, PwdHash, PwdSalt, PwdIter FROM Usr_User "
        "WHERE LoginKey = fold(?) AND Disabled = 0 AND Deleted = 0",
        {login});
    // The slow hash holds no connection either: the requests of other sessions borrow it meanwhile.
    s.releaseConnection();
    qint64 id = 0;
    bool ok = false;
    {
        // A few checks at once, shared fairly between addresses: a flood of logins neither takes every
        // processor nor holds another address's login behind it.
        std::optional<PasswordChecks::Turn> turn;
        if (PasswordChecks* checks = s.config().passwordChecks)
            turn.emplace(*checks, address);
        // The hash is bounded by the turns, not by the workers: the logged-in sessions' requests keep those.
        const WorkerPool::Blocked hashing;
        if (rows.size() != 1) {
            // Same work as a real check, so a missing name cannot be told from a wrong password by the time.
            PasswordHash::verify(a[1].toString(), QByteArray(PasswordHash::HashBytes, 0),
                                 QByteArray(PasswordHash::SaltBytes, 0), s.config().passwordIterations);
        } else {
            const Row& r = rows.first();
            id = r[0].toInt();
            ok = PasswordHash::verify(a[1].toString(), r[1].toBytes(), r[2].toBytes(),
                                      static_cast<int>(r[3].toInt()))
                 && !(s.loggedIn() && s.userId() != id);
        }
    }
    if (!ok) {
        if (throttle)
            throttle->recordFailure(login, address);
        return Value(0);
    }
    if (throttle)
        throttle->recordSuccess(login, address);
    rehashIfDue(s, id, rows.first(), a[1].toString());
    s.bindUser(id, login);
    return Value(1);
}

Value setBaseNameChecked(Session& s, QVector<Value>& a)
{
    if (a[0].toString().compare(s.config().dbName, Qt::CaseInsensitive) != 0)
        throw ServerFault(QStringLiteral("База данных \"%1\" не обслуживается этим сервером").arg(a[0].toString()));
    return Value(1);
}

void addLogin(ServiceRegistry& reg)
{
    // Hashing holds no lock: a login never waits for a writer, nor a writer for a login.
    reg.addMethod({.name = names::method::DoLogin,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .beforeLogin = true,
                   .handler = doLogin,
                   .access = Access::unbracketed()});
    reg.addMethod({.name = names::method::LC_SetBaseName,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .beforeLogin = true,
                   .handler = setBaseNameChecked,
                   .access = Access::unbracketed()});
    // One database per server here: the service account it names is not ours to use.
    reg.addMethod({.name = names::method::SetBaseName,
                   .minArgs = 0,
                   .maxArgs = 3,
                   .beforeLogin = true,
                   .handler = [](Session&, QVector<Value>&) { return Value(1); },
                   .access = Access::unbracketed()});
}

void addTransactions(ServiceRegistry& reg, const QString& begin, void (*beforeCommit)(Session&) = nullptr)
{
    reg.addMethod({.name = begin, .handler = [](Session& s, QVector<Value>&) {
                       s.held().begin();
                       return Value(1);
                   },
                   .access = Access::held()});
    reg.addMethod({.name = names::method::CommitTrans,
                   .handler = [beforeCommit](Session& s, QVector<Value>&) {
                       // A refusal here leaves the level open: the client rolls it back.
                       if (beforeCommit && s.held().depth() == 1 && s.held().owedLevels() == 0)
                           beforeCommit(s);
                       s.held().commit();
                       return Value(1);
                   },
                   .access = Access::held()});
    // Rolling back nothing is harmless: error paths call it without knowing whether the begin went through.
    reg.addMethod({.name = names::method::RollbackTrans,
                   .handler = [](Session& s, QVector<Value>&) { return Value(s.held().rollback()); },
                   .access = Access::held()});
}

} // namespace

void LoginFamily::registerMain(ServiceRegistry& reg, void (*beforeCommit)(Session&))
{
    addLogin(reg);
    reg.addMethod({.name = names::method::FIO, .handler = [](Session& s, QVector<Value>&) {
                       return s.db().scalar("SELECT FIO FROM v_UserName WHERE id_User = ?", {s.userId()});
                   },
                   .access = Access::read()});
    reg.addMethod({.name = names::method::id_User,
                   .handler = [](Session& s, QVector<Value>&) { return Value(s.userId()); },
                   .access = Access::read()});
    reg.addMethod({.name = names::method::isPPP, .handler = [](Session& s, QVector<Value>&) {
                       return Value(s.db().scalar("SELECT isPPP FROM Usr_User WHERE id_User = ?", {s.userId()})
                                        .toInt() != 0);
                   },
                   .access = Access::read()});
    addTransactions(reg, names::method::BeginTruns, beforeCommit);
}

void LoginFamily::registerFilter(ServiceRegistry& reg)
{
    addLogin(reg);
    addTransactions(reg, names::method::BeginTrans);
}

} // namespace ravel::server
