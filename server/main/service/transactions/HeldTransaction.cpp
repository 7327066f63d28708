#include "server/main/service/transactions/HeldTransaction.h"

#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/transactions/TransactionSettings.h"

#include <QTimer>

namespace ravel::server {

HeldTransaction::HeldTransaction(Session& session, int idleLimitMs)
    : m_session(session), m_idleLimitMs(idleLimitMs), m_timer(new QTimer(&session)) {
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, &session, [this] { expire(); });
}

Database* HeldTransaction::connection() const {
    return m_session.connection();
}

int HeldTransaction::depth() const {
    const Database* db = connection();
    return db ? db->sessionDepth() : 0;
}

void HeldTransaction::failLost() const {
    if (!m_lostReason.isEmpty())
        throw ServerFault(m_lostReason);
    throw ServerFault(QStringLiteral("Транзакция отменена сервером: она простаивала дольше %1; "
                                     "изменения не сохранены")
                          .arg(TransactionSettings::durationText(m_idleLimitMs)));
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

void HeldTransaction::requestDone() {
    if (m_idleLimitMs > 0 && depth() > 0)
        m_timer->start(m_idleLimitMs);
    else
        m_timer->stop();
}

void HeldTransaction::expire() {
    // A request running now is no idleness: its end sets the clock again.
    if (m_session.inRequest())
        return;
    const int levels = depth();
    if (levels == 0)
        return;
    connection()->rollbackAll();
    // The connection kept for the transaction goes back to the others.
    m_session.releaseConnection();
    m_owed += levels;
    m_lostReason.clear();
    qWarning("session: a transaction idle for %d ms was rolled back (%d levels)", m_idleLimitMs, levels);
}

void HeldTransaction::abandon(const QString& reason) {
    const int levels = depth();
    if (Database* db = connection())
        db->rollbackAll();
    m_owed += levels;
    m_lostReason = reason;
}

} // namespace ravel::server
