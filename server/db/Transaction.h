#pragma once

#include <QString>

namespace ravel::server {

class Database;

/// All-or-nothing bracket: BEGIN IMMEDIATE when no transaction is open, else a savepoint inside it.
/// Rolls back on destruction unless commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isSavepoint() const { return !m_savepoint.isEmpty(); }
    bool isActive() const { return m_active; }

private:
    Database& m_db;
    QString m_savepoint; // empty for the outer BEGIN
    bool m_active = false;
};

} // namespace ravel::server
