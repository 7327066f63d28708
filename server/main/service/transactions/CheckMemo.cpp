#include "server/main/service/transactions/CheckMemo.h"

#include "server/db/Database.h"

#include <algorithm>
#include <iterator>

namespace ravel::server {

namespace {

// Users, their groups and rights, and the businesses: every answer of right() comes from these.
bool rightsTable(const char* table) {
    // Told of every row a save writes: most names are let go by their first letter.
    const char first = char(table[0] | 0x20);
    return (first == 'u' && qstrnicmp(table, "Usr_", 4) == 0) ||
           (first == 'b' && qstrnicmp(table, "Bsn_", 4) == 0);
}

} // namespace

CheckMemo::~CheckMemo() {
    stop();
}

void CheckMemo::attach(Database* db) {
    if (db == m_db)
        return;
    forgetTransaction();
    if (m_on && m_db && m_db->isOpen())
        m_db->setWriteListener({});
    m_db = db;
    if (m_on && m_db && m_db->isOpen())
        m_db->setWriteListener([this](const char* table) { written(table); });
}

void CheckMemo::start() {
    clear();
    if (m_on)
        return;
    m_on = true;
    if (m_db && m_db->isOpen())
        m_db->setWriteListener([this](const char* table) { written(table); });
}

void CheckMemo::stop() {
    clear();
    if (!m_on)
        return;
    m_on = false;
    if (m_db && m_db->isOpen())
        m_db->setWriteListener({});
}

void CheckMemo::clear() {
    m_active = {};
    forgetTransaction();
}

void CheckMemo::forgetTransaction() {
    ++m_generation;
    m_rights.clear();
    m_tables.clear();
}

bool CheckMemo::keeping() const {
    return m_on && m_db && m_db->inTransaction();
}

void CheckMemo::written(const char* table) {
    // The kept yes of active() was read from committed rows, which an end or a rollback of this
    // connection's levels does not change; a write of its own does.
    if (!table) {
        forgetTransaction();
        return;
    }
    const qsizetype length = qstrlen(table);
    if (rightsTable(table)) {
        m_active.kept = false;
        m_rights.clear();
        ++m_generation;
    }
    for (TableRows& t : m_tables)
        if (t.latin1.size() == length && qstricmp(t.latin1.constData(), table) == 0) {
            t.rows.clear();
            ++m_generation;
        }
}

QVector<Value> CheckMemo::rowValues(const QString& table, const QString& key, const QString& column,
                                    qint64 id) {
    const auto ask = [&] {
        QVector<Value> out;
        for (const Row& r :
             m_db->query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, key), {id}))
            out.append(r[0]);
        return out;
    };
    if (!keeping())
        return ask();
    auto t = std::find_if(m_tables.begin(), m_tables.end(), [&](const TableRows& r) {
        return r.table.compare(table, Qt::CaseInsensitive) == 0;
    });
    if (t == m_tables.end()) {
        m_tables.push_back({table, table.toLatin1(), {}});
        t = std::prev(m_tables.end());
    }
    const RowKey rowKey{key, column, id};
    if (const auto it = t->rows.constFind(rowKey); it != t->rows.constEnd())
        return it.value();
    QVector<Value> values = ask();
    t->rows.insert(rowKey, values);
    return values;
}

} // namespace ravel::server
