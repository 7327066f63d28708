/*
 * Passes a client's begin, commit and rollback on to the database and rolls the transaction back
 * when it stays idle too long. After such a loss m_owed holds the number of levels the client
 * still believes open, and each later commit or rollback settles one of them. Until it is back at
 * zero, begin is refused. The idle timer is armed in requestDone, so that has to be called after a
 * request for the limit to work.
 */
#include "server/main/service/HeldTransaction.h"

#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/TransactionSettings.h"

#include <QTimer>

namespace ravel::server {

// The callback uses this object but is tied to owner, so this object must exist for as long as the
// timer can fire.
HeldTransaction::HeldTransaction(Database& db, int idleLimitMs, QObject* owner)
    : m_db(db), m_idleLimitMs(idleLimitMs), m_timer(new QTimer(owner)) {
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, owner, [this] { expire(); });
}

int HeldTransaction::depth() const {
    return m_db.sessionDepth();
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
    // Nested begins keep the serial; it moves on when an outermost transaction starts.
    if (m_db.sessionDepth() == 0)
        ++m_serial;
    m_db.begin();
}

void HeldTransaction::commit() {
    if (m_owed > 0) {
        // Counted before failLost throws, or the level would stay owed. After a loss of two
        // levels, two commits fail and the next begin works.
        --m_owed;
        failLost();
    }
    if (m_db.sessionDepth() == 0)
        throw ServerFault(QStringLiteral("Нет открытой транзакции"));
    m_db.commit();
}

int HeldTransaction::rollback() {
    if (m_owed > 0) {
        // The level is already undone in the database, so the client gets the same answer as for a
        // real rollback.
        --m_owed;
        return 1;
    }
    if (m_db.sessionDepth() == 0)
        return 0;
    m_db.rollback();
    return 1;
}

void HeldTransaction::requestDone() {
    // Starting a running timer restarts it, so the limit counts from the latest request. A limit
    // of zero or less turns expiry off.
    if (m_idleLimitMs > 0 && m_db.sessionDepth() > 0)
        m_timer->start(m_idleLimitMs);
    else
        m_timer->stop();
}

void HeldTransaction::expire() {
    const int levels = m_db.sessionDepth();
    if (levels == 0)
        return;
    m_db.rollbackAll();
    m_owed += levels;
    m_lostReason.clear();
    qWarning("session: a transaction idle for %d ms was rolled back (%d levels)", m_idleLimitMs, levels);
}

void HeldTransaction::abandon(const QString& reason) {
    const int levels = m_db.sessionDepth();
    m_db.rollbackAll();
    m_owed += levels;
    m_lostReason = reason;
}

} // namespace ravel::server
