#pragma once

#include "server/main/service/SqlProvider.h"

#include <array>

namespace ravel::server {

struct PacketSpec;

/// A declared field of a packet provider and where the packet carries it.
struct PacketColumn {
    SqlField field;
    QString column; // the stored column
    bool m4 = false;
    int at = -1; // position in the packet; -1 when the client did not send the field
    bool key = false;
    bool stamp = false;
    bool onInsert = false; // an insert stores it
    bool onUpdate = false; // an update may change it
    bool derived = false;  // the server's own: a change of it is never guarded
    QString caption;       // as users read it
};

/// The provider's declared fields matched with the fields of one packet.
class PacketLayout {
public:
    /// Throws ServerFault when the packet lacks the key or the stamp.
    PacketLayout(const PacketSpec& spec, const QVector<FieldDef>& sent);

    /// Fails (fatally) when spec names a field its list does not declare: a fault of the family's code.
    static void check(const PacketSpec& spec);

    const QVector<PacketColumn>& columns() const { return m_columns; }
    const PacketColumn& column(int i) const { return m_columns[i]; }
    int find(const QString& field) const; // -1 for a field the provider does not declare
    const QVector<int>& keys() const { return m_keys; }
    int stamp() const { return m_stamp; }
    bool serverKey() const { return m_serverKey; }             // one key the insert leaves to the database
    int width() const { return m_width; }                      // fields in the packet
    const QVector<int>& sentColumns() const { return m_sent; } // the declared columns the packet carries
    /// The declared column of packet position `at`; -1 for a field the provider does not declare.
    int columnAt(int at) const { return at >= 0 && at < m_byPosition.size() ? m_byPosition[at] : -1; }
    const QString& table() const { return m_table; }
    /// The stored columns (key, stamp, written ones) of the row with the key bound as its one parameter,
    /// and a declared column's place among them (-1 for one the table does not keep: a joined name).
    const QString& storedRowSql() const;
    int storedSlot(int column) const { return column >= 0 && column < m_slots.size() ? m_slots[column] : -1; }

private:
    QVector<PacketColumn> m_columns;
    QVector<int> m_keys;
    QVector<int> m_sent;
    QVector<int> m_byPosition;
    QVector<int> m_slots;
    mutable QString m_storedRowSql; // made when first asked for
    QString m_table;
    struct Hit {
        const QChar* text = nullptr;
        qsizetype size = 0;
        int column = -1;
        bool literal = false; // a string literal's text: its address and length name it
    };
    mutable std::array<Hit, 8> m_hits;
    int m_storedCount = 0;
    int m_stamp = -1;
    bool m_serverKey = false;
    int m_width = 0;
};

} // namespace ravel::server
