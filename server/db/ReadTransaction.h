#pragma once

namespace ravel::server {

class Database;

/// A read snapshot that never takes the write lock: BEGIN DEFERRED when no transaction is open (inside the
/// session's own transaction the reads simply join it). finish() refuses a bracket that wrote: a method
/// declared as a read must not take the lock the writers queue for.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    /// Ends the snapshot; throws DbError when the bracket wrote to the database (it is rolled back).
    void finish();

private:
    Database& m_db;
    bool m_own = false;
};

} // namespace ravel::server
