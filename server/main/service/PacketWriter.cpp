/*
 * Turns a packet of row changes into SQL statements as a PacketSpec describes. The spec is checked
 * once, when the writer is made; each packet then gets a run of its own, which takes the rows in
 * order through the width check, the parent check, the spec's hooks and the statement. Concurrent
 * edits are detected by the WHERE clause: it names the row as the client read it, and a count of
 * affected rows other than one means that it is no longer so.
 */
#include "server/main/service/PacketWriter.h"

#include "server/db/Database.h"
#include "server/main/service/PacketLayout.h"
#include "server/main/service/PacketRow.h"
#include "server/main/service/PacketValue.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/Session.h"

#include <algorithm>

namespace ravel::server {

namespace {

// Quoting lets a name that is also an SQL keyword work. The text goes in as it is, so it must not
// contain a quote itself.
QString quoted(const QString& column) {
    return QLatin1Char('"') + column + QLatin1Char('"');
}

} // namespace

// An insert is not checked for old values, nor a delete for new ones; a modification needs both at
// full width. This comes before the PacketRow is built, since cells are later reached by position.
void checkRowWidth(const RowChange& c, int width) {
    if ((c.kind != RowChange::Kind::Insert && c.oldValues.size() != width) ||
        (c.kind != RowChange::Kind::Delete && c.newValues.size() != width))
        throw ServerFault(fault::rowNotOfFields());
}

/// One packet on its way through a spec: row by row, refused as a whole on the first refusal.
class PacketRun {
public:
    PacketRun(const PacketSpec& spec, Session& s, const ChangePacket& p)
        : m_spec(spec), m_s(s), m_p(p), m_layout(spec, p.fields) {}

    ApplyResult run() {
        ApplyResult result;
        std::vector<PacketRow> rows;
        // The rows stay until the end because afterPacket receives all of them; reserving keeps
        // them from being moved as the list grows.
        rows.reserve(m_p.changes.size());
        // Declared outside the try block so that the handlers can tell which row failed.
        int at = 0;
        try {
            for (; at < m_p.changes.size(); ++at) {
                checkRowWidth(m_p.changes[at], m_layout.width());
                rows.emplace_back(m_s, m_layout, m_p.changes[at], at);
                apply(rows.back());
                result.applied.append(rows.back().answer());
            }
            // A failure in afterPacket is reported on the last row: index 2 for three changes. An
            // empty packet gives -1, which refuse() raises to 0.
            at = static_cast<int>(m_p.changes.size()) - 1;
            if (m_spec.afterPacket)
                m_spec.afterPacket(m_s, rows);
        } catch (const PacketRefusal& r) {
            refuse(result, at, r.message);
        } catch (const Error& e) {
            refuse(result, at, e.message());
        }
        return result;
    }

private:
    // The session rolls the packet back: nothing of it is stored.
    static void refuse(ApplyResult& result, int at, const QString& message) {
        result.errors.append({std::max(at, 0), message});
        result.applied.clear();
    }

    void apply(PacketRow& row) {
        if (m_layout.stamp() >= 0)
            checkParent(row, row.stamp());
        switch (row.kind()) {
        case RowChange::Kind::Insert:
            insert(row);
            break;
        case RowChange::Kind::Modify:
            modify(row);
            break;
        case RowChange::Kind::Delete:
            remove(row);
            break;
        }
        // The three methods set m_stored where a statement changed a row. An insert that stops at
        // m_useStored, a modification with nothing to write and a delete that found no row do not
        // set it.
        if (row.m_stored && m_spec.after)
            m_spec.after(row);
    }

    void checkParent(const PacketRow& row, const Value& stamp) {
        if (stamp.isNull())
            row.refuse(fault::noOwner());
        // Rows of one packet often share a parent, so fifty rows under the same one cost a single
        // check. A parent joins the list after its check has passed.
        for (const Value& done : m_parents)
            if (Value::sameValue(done, stamp))
                return;
        if (m_spec.checkParent)
            m_spec.checkParent(m_s, stamp);
        m_parents.append(stamp);
    }

    void insert(PacketRow& row) {
        const QVector<PacketColumn>& columns = m_layout.columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].at >= 0 && columns[i].onInsert)
                row.write(i, row.declaredValue(i, false));
        // The hook runs before m_writes is read, so a change it makes to the cells reaches the
        // statement.
        if (m_spec.before)
            m_spec.before(row);
        if (row.m_useStored)
            return;
        QStringList names;
        Row binds;
        for (const PacketRow::Cell& w : row.m_writes) {
            names << quoted(w.column);
            binds << w.stored;
        }
        // SQLite accepts no empty column list, hence DEFAULT VALUES when there are no cells.
        // Columns a and b of table T give INSERT INTO "T" ("a","b") VALUES (?,?).
        const QString sql =
            names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_spec.table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(m_spec.table), names.join(QLatin1Char(',')),
                                       QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        Statement st = m_s.db().prepare(sql);
        st.bindAll(binds);
        st.exec();
        // Read directly after the insert, because a later insert on this connection, such as one
        // made by the after hook, would replace the id.
        if (m_layout.serverKey())
            row.m_key = Value(m_s.db().lastInsertId());
        row.m_stored = true;
    }

    // Writes just the changed fields, so two users who edit different fields of one row do not
    // collide. Changing Name from A to B on a row with key Id gives SET "Name" = ? WHERE "Id" = ?
    // AND "Name" IS ?, bound to B, the key and A.
    void modify(PacketRow& row) {
        const QVector<PacketColumn>& columns = m_layout.columns();
        for (int i = 0; i < columns.size(); ++i) {
            if (!row.changedAt(i))
                continue;
            // Dropping a change the user made and answering success would hide it from him.
            if (!columns[i].onUpdate)
                row.refuse(QStringLiteral("Поле \"%1\" нельзя изменить").arg(columns[i].field.name));
            row.write(i, row.declaredValue(i, false));
            // The value read must still be there: otherwise someone else changed it meanwhile.
            row.guard(i, row.declaredValue(i, true));
        }
        if (m_spec.before)
            m_spec.before(row);
        // An UPDATE with an empty SET list is no valid SQL. The row then passes without its guards
        // being tested.
        if (!row.writes())
            return;
        QStringList sets;
        Row binds;
        for (const PacketRow::Cell& w : row.m_writes) {
            sets << quoted(w.column) + QStringLiteral(" = ?");
            binds << w.stored;
        }
        // Placeholders are filled by position, so binds must grow in the order of the text: new
        // values, then identity, then guards.
        QString where = whereRow(row, binds);
        // IS also matches NULL with NULL, where = would never be true and an edit of an empty
        // field would be taken for stale.
        for (const PacketRow::Cell& g : row.m_guards) {
            where += QStringLiteral(" AND ") + quoted(g.column) + QStringLiteral(" IS ?");
            binds << g.stored;
        }
        Statement st = m_s.db().prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                            .arg(quoted(m_spec.table), sets.join(QLatin1Char(',')), where));
        st.bindAll(binds);
        if (st.exec() != 1)
            row.refuse(fault::staleRow());
        row.m_stored = true;
    }

    // Guards are not used here: a row whose other fields were changed meanwhile is still deleted
    // if its key and parent match.
    void remove(PacketRow& row) {
        if (m_spec.before)
            m_spec.before(row);
        Row binds;
        const QString where = whereRow(row, binds);
        Statement st =
            m_s.db().prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(m_spec.table), where));
        st.bindAll(binds);
        const int gone = st.exec();
        // With goneIsDeleted a row that has already disappeared counts as success, since the
        // wanted state is reached. More than one deleted row is refused in either case.
        if (gone != 1 && !(gone == 0 && m_spec.goneIsDeleted))
            row.refuse(fault::staleRow());
        row.m_stored = gone == 1;
    }

    // The stored row as it was read: its key, and still under the same parent.
    QString whereRow(const PacketRow& row, Row& binds) const {
        // Uses the old values, so a row whose key or parent is being changed is still found where
        // it was read. The values are appended to binds, after whatever the caller has put there.
        QStringList parts;
        QVector<int> identity = m_layout.keys();
        if (m_layout.stamp() >= 0)
            identity.append(m_layout.stamp());
        for (int i : identity) {
            const PacketColumn& c = m_layout.column(i);
            parts << quoted(c.column) + QStringLiteral(" = ?");
            binds << PacketValue::stored(row.declaredValue(i, true), c.field, c.m4);
        }
        return parts.join(QStringLiteral(" AND "));
    }

    const PacketSpec& m_spec;
    Session& m_s;
    const ChangePacket& m_p;
    PacketLayout m_layout;
    // Belongs to one run, so a parent is checked again in the next packet.
    QVector<Value> m_parents; // checked already in this packet
};

std::function<ApplyResult(Session&, const Params&, const ChangePacket&)> packetWriter(PacketSpec spec) {
    PacketLayout::check(spec);
    // The closure owns the spec, and PacketRun refers to it just for the length of the call.
    return [spec = std::move(spec)](Session& s, const Params&, const ChangePacket& packet) {
        return PacketRun(spec, s, packet).run();
    };
}

} // namespace ravel::server
