#pragma once

#include "platform/data/DataPacket.h"

#include <QString>
#include <QVarLengthArray>

namespace ravel::server {

class PacketLayout;
class Session;

/// Thrown by PacketRow::refuse: the row's refusal, which refuses the packet.
struct PacketRefusal {
    QString message;
};

/// One row of a change packet on its way to the table, as the hooks of a PacketSpec see it. Field names
/// are the provider's declared ones; values come in the declared types whatever the client sent.
class PacketRow {
public:
    PacketRow(Session& session, const PacketLayout& layout, const RowChange& change, int index);

    Session& session() const { return *m_session; }
    RowChange::Kind kind() const { return m_change->kind; }
    int index() const { return m_index; } // the change's position in the packet

    /// The new value of an insert or update, the old value of a delete; Null when the packet lacks the
    /// field. A value that is not of the field's type refuses the row. A cell a sparse update does not
    /// carry is read from the stored row.
    Value value(const QString& field) const;
    Value oldValue(const QString& field) const;
    /// Insert: the packet carries a value; update: the user changed it; delete: never.
    bool changed(const QString& field) const;
    /// Something of the row is about to be stored (an update changing nothing stores nothing).
    bool writes() const { return !m_writes.isEmpty(); }
    /// After the hooks: the row reached the table.
    bool stored() const { return m_stored; }
    /// The row's own key (server-assigned once an insert is stored).
    Value key() const;
    /// The parent the row belongs to (the old one of an update or delete).
    Value stamp() const;

    /// Stores value too: in a declared field converted as a sent value is (the answer shows it), or in a
    /// column the provider does not declare as given (creators, dates, versions).
    void set(const QString& field, const Value& value);
    /// The insert is in the table already: store nothing and answer the row with that key.
    void useStored(const Value& key);
    [[noreturn]] void refuse(const QString& message) const;

private:
    friend class PacketRun;

    struct Cell {
        QString column; // an undeclared column's name; empty for a declared one (see columnName)
        Value stored;
        int declared = -1; // the layout's column, -1 for an undeclared one
    };
    // An update mostly writes and guards a cell or two: kept in the row, not allocated per row.
    using Cells = QVarLengthArray<Cell, 2>;

    /// The stored column a cell writes: a declared one's from the layout, not copied into every row's cell.
    const QString& columnName(const Cell& c) const;
    /// The same room for the next change of the packet.
    void reuse(const RowChange& change, int index);
    /// The cell as the change carries it at packet position `at` (Null past the row).
    const Value& sentCell(int at, bool old) const;
    Value declaredValue(int column, bool old) const;
    /// The stored row's cell of a sparse update's column it did not carry.
    Value storedValue(int column) const;
    /// The stored row, read once per change however many of its cells the hooks ask for (see
    /// PacketLayout::storedRowSql); read again after the row's own write.
    void readStored() const;
    /// A sparse update's answer: empty when stored as sent.
    Row sparseAnswer() const;
    bool changedAt(int column) const;
    void write(int column, const Value& declared);
    void guard(int column, const Value& declared);
    /// The row as the client gets it back: stored fields as stored, the key filled in. A new row stored as
    /// sent but for its key comes back empty, its key in *newKey (else 0).
    Row answer(qint64* newKey) const;

    Session* m_session;
    const PacketLayout* m_layout;
    const RowChange* m_change;
    int m_index;
    Cells m_writes;
    Cells m_guards;
    Value m_key;
    mutable Row m_storedRow;
    mutable bool m_storedRead = false;
    bool m_useStored = false;
    bool m_stored = false;
};

} // namespace ravel::server
