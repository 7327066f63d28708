#pragma once

#include <QString>
#include <QVector>

namespace ravel::server {

class Database;

enum class SqlDialect { SQLite, PostgreSQL };

/// One schema step: its number, its file's base name ("0001_core") and DDL with type placeholders.
struct Migration {
    int version = 0;
    QString name;
    QString sql;
};

/// Brings a database up to the embedded schema (:/migrations/NNNN_name.sql), each step in one transaction
/// that also records it in schema_version. A failing step leaves the database at the step before it.
///
/// Placeholders expanded per engine: {id} {fk Table} {int} {bool} {bool null} {m4} {f} {dt} {dur} {t(n)}
/// {key} {ver} {blob}; {outside Name} is the code of a filter object's outside kind (common/OutsideKinds.h).
class MigrationRunner {
public:
    explicit MigrationRunner(Database& db) : m_db(db) {}

    /// The migrations compiled into the program, ordered by version.
    static QVector<Migration> embedded();
    static QString expand(const QString& sql, SqlDialect dialect = SqlDialect::SQLite);

    /// Highest applied version, 0 for a fresh database.
    int currentVersion();
    /// Applies the embedded migrations not yet recorded, in version order; returns how many ran.
    int run();
    /// Same with an explicit list (tests, tools); the list need not be sorted.
    int run(QVector<Migration> migrations);

private:
    void ensureVersionTable();

    Database& m_db;
};

} // namespace ravel::server
