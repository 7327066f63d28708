#pragma once

#include "platform/data/Value.h"
#include "server/db/Database.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>
#include <limits>
#include <utility>
#include <vector>

namespace ravel::server {

/// What the checks of a session's requests found, kept while its transaction is open: the items of a batch
/// and the requests of a held transaction mostly ask the same questions (whether the user is still active,
/// the user's right in one business, the business of one row), each a query. An answer is kept only while
/// a transaction is open, so no other connection's commit can change it, and is forgotten when the
/// transaction ends, at a rollback to a savepoint, and when this connection writes a row of a table it came
/// from. Only the user's being active is kept beyond (active()).
class CheckMemo {
public:
    CheckMemo() = default;
    explicit CheckMemo(Database& db) : m_db(&db) {}
    ~CheckMemo();
    CheckMemo(const CheckMemo&) = delete;
    CheckMemo& operator=(const CheckMemo&) = delete;

    /// The connection the session runs on now (none between requests): answers of another are forgotten.
    void attach(Database* db);
    /// Keeps answers from now until stop().
    void start();
    void stop();
    /// Forgets every answer (a new user logged in).
    void clear();

    /// The user's standing in a business: a right (func), seeing it, its existence; or the user's own
    /// (Active, with a Null business). ask runs when no answer is kept.
    enum class Question : int { Sees = -1000000, Exists = -1000001, Active = -1000002 };
    template <typename Ask> bool right(qint64 user, int func, const Value& business, Ask ask) {
        if (!keeping())
            return ask();
        const RightKey key{user, func, business.isNull() ? NullBusiness : business.toInt()};
        if (const auto it = m_rights.constFind(key); it != m_rights.constEnd())
            return it.value();
        const bool answer = ask();
        m_rights.insert(key, answer);
        return answer;
    }
    template <typename Ask> bool standing(qint64 user, Question q, const Value& business, Ask ask) {
        return right(user, static_cast<int>(q), business, ask);
    }
    /// Whether the user is still active. A yes read outside a transaction is kept from request to request
    /// until a connection of this process commits a change of the users (Database::usersEpoch) or this
    /// session's own connection writes one; inside a transaction it is kept as the other standings are.
    template <typename Ask> bool active(qint64 user, Ask ask) {
        const quint64 epoch = Database::usersEpoch();
        if (m_active.kept && m_active.user == user && m_active.epoch == epoch)
            return true;
        const bool outside = !m_db || !m_db->inTransaction();
        const bool answer = standing(user, Question::Active, Value(), ask);
        m_active = {answer && m_on && outside, user, epoch};
        return answer;
    }

    /// The values of column in the rows of table whose key is id (table, key and column are the caller's
    /// constants, never client text).
    QVector<Value> rowValues(const QString& table, const QString& key, const QString& column, qint64 id);

    /// Answers are kept now (a transaction is open).
    bool keeping() const;
    /// Grows whenever a kept answer is forgotten: two checks that asked the same questions under one
    /// generation got the same answers.
    quint64 generation() const { return m_generation; }

private:
    static constexpr qint64 NullBusiness = std::numeric_limits<qint64>::min();
    struct RightKey {
        qint64 user;
        int func;
        qint64 business;
        friend bool operator==(const RightKey&, const RightKey&) = default;
        friend size_t qHash(const RightKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.user, k.func, k.business);
        }
    };
    struct RowKey {
        QString key;
        QString column;
        qint64 id;
        friend bool operator==(const RowKey&, const RowKey&) = default;
        friend size_t qHash(const RowKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.key, k.column, k.id);
        }
    };
    struct TableRows {
        QString table;
        QByteArray latin1; // as the write hook names it
        QHash<RowKey, QVector<Value>> rows;
    };

    struct ActiveUser {
        bool kept = false;
        qint64 user = 0;
        quint64 epoch = 0;
    };

    /// Forgets the answers kept for the open transaction only.
    void forgetTransaction();
    void written(const char* table);

    Database* m_db = nullptr;
    bool m_on = false;
    quint64 m_generation = 0;
    ActiveUser m_active;
    QHash<RightKey, bool> m_rights;
    std::vector<TableRows> m_tables;
};

} // namespace ravel::server
