#include "server/main/service/transactions/HeldTransaction.h"

#include "server/db/Database.h"
#include "server/db/WriteGate.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/transactions/TransactionSettings.h"

#include <QTimer>
#include <algorithm>

namespace ravel::server {

namespace {

// How often the holder of the turn looks for a writer waiting on it: what a writer may wait past the
// ceiling.
int ceilingLookMs(int ceilingMs) {
    return std::clamp(ceilingMs / 4, 10, 1000);
}

} // namespace

HeldTransaction::HeldTransaction(Session& session, int idleLimitMs, int ceilingMs, const WriteGate* gate)
    : m_session(session), m_idleLimitMs(idleLimitMs), m_ceilingMs(gate ? ceilingMs : 0), m_gate(gate),
      m_timer(new QTimer(&session)), m_ceilingTimer(new QTimer(&session)) {
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, &session, [this] { limitReached(Limit::Idle); });
    m_ceilingTimer->setSingleShot(true);
    QObject::connect(m_ceilingTimer, &QTimer::timeout, &session, [this] { watchCeiling(); });
}

Database* HeldTransaction::connection() const {
    return m_session.connection();
}

int HeldTransaction::depth() const {
    const Database* db = connection();
    return db ? db->sessionDepth() : 0;
}

void HeldTransaction::failLost() const {
    throw ServerFault(m_lostReason);
}

void HeldTransaction::checkNotLost() const {
    if (m_owed > 0)
        failLost();
}

void HeldTransaction::begin() {
    // A begin now would nest inside the lost transaction in the client's eyes.
    checkNotLost();
    Database& db = m_session.db();
    if (db.sessionDepth() == 0)
        ++m_serial;
    db.begin();
}

void HeldTransaction::commit() {
    if (m_owed > 0) {
        --m_owed;
        failLost();
    }
    if (depth() == 0)
        throw ServerFault(QStringLiteral("Нет открытой транзакции"));
    connection()->commit();
}

int HeldTransaction::rollback() {
    if (m_owed > 0) {
        --m_owed;
        return 1;
    }
    if (depth() == 0)
        return 0;
    connection()->rollback();
    return 1;
}

void HeldTransaction::requestDone(bool worked) {
    if (depth() == 0) {
        m_timer->stop();
        m_ceilingTimer->stop();
        m_idleDue = m_ceilingDue = false;
        return;
    }
    if (std::exchange(m_ceilingDue, false)) {
        m_idleDue = false;
        return expire(Limit::Ceiling);
    }
    // A read does not keep the transaction: the idle time counts on from the last request that worked in it.
    if (worked) {
        m_idleDue = false;
        if (m_idleLimitMs > 0)
            m_timer->start(m_idleLimitMs);
    } else if (std::exchange(m_idleDue, false)) {
        return expire(Limit::Idle);
    } else if (m_idleLimitMs > 0 && !m_timer->isActive()) {
        m_timer->start(m_idleLimitMs);
    }
    if (m_ceilingMs > 0 && !m_ceilingTimer->isActive())
        m_ceilingTimer->start(ceilingLookMs(m_ceilingMs));
}

void HeldTransaction::watchCeiling() {
    if (depth() == 0 || m_ceilingMs <= 0)
        return;
    // The transaction holds the turn from its begin to its end: whoever waits in line waits for it.
    const qint64 waited = m_gate->waitedOnHolderMs();
    if (waited >= m_ceilingMs)
        return limitReached(Limit::Ceiling);
    const int look = ceilingLookMs(m_ceilingMs);
    m_ceilingTimer->start(waited > 0 ? std::min<qint64>(m_ceilingMs - waited, look) : look);
}

void HeldTransaction::limitReached(Limit limit) {
    // The statements of a request running now must not lose their transaction under them: its end decides.
    if (m_session.inRequest()) {
        (limit == Limit::Idle ? m_idleDue : m_ceilingDue) = true;
        return;
    }
    expire(limit);
}

void HeldTransaction::expire(Limit limit) {
    const int levels = depth();
    if (levels == 0)
        return;
    m_timer->stop();
    m_ceilingTimer->stop();
    connection()->rollbackAll();
    // The connection kept for the transaction goes back to the others.
    m_session.releaseConnection();
    m_owed += levels;
    const int ms = limit == Limit::Idle ? m_idleLimitMs : m_ceilingMs;
    m_lostReason = (limit == Limit::Idle ? QStringLiteral("Транзакция отменена сервером: она простаивала "
                                                          "дольше %1; изменения не сохранены")
                                         : QStringLiteral("Транзакция отменена сервером: другие пользователи "
                                                          "ждали ее окончания дольше %1; изменения не "
                                                          "сохранены"))
                       .arg(TransactionSettings::durationText(ms));
    qWarning("session: a transaction was rolled back (%d levels): %s", levels,
             limit == Limit::Idle ? "idle" : "others waited past its ceiling");
}

void HeldTransaction::abandon(const QString& reason) {
    const int levels = depth();
    if (Database* db = connection())
        db->rollbackAll();
    m_owed += levels;
    m_lostReason = reason;
}

} // namespace ravel::server
