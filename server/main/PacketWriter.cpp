/*
 * Turns a change packet into INSERT, UPDATE and DELETE statements on one table. The handler from
 * packetWriter() builds a Writer per packet, which first resolves the spec's field names to packet
 * positions and then applies the row changes in packet order. A row is refused by throwing; the
 * handler makes that the row's error and stops. No transaction is opened here: undoing the earlier
 * rows is left to the session, which looks at the errors in the result.
 */
#include "server/main/PacketWriter.h"

#include "server/db/Database.h"
#include "server/main/ServerFault.h"
#include "server/main/Session.h"

namespace ravel::server {

namespace {

// Refusal of one row; the writer turns it into the row's error.
struct RowRefused {
    QString message;
};

// Identifiers can't be bound as parameters, so they go into the SQL text. A name from the packet
// gets here only after it has matched a writable column.
QString quoted(const QString& column) {
    return QLatin1Char('"') + column + QLatin1Char('"');
}

class Writer {
public:
    // A missing key or stamp column fails the whole packet: the handler builds the Writer outside
    // its try, so this fault doesn't become a row error. Writable columns the packet lacks are
    // just left out.
    Writer(const PacketSpec& spec, Session& s, const ChangePacket& p) : m_spec(spec), m_s(s), m_p(p) {
        m_key = packetField(p, spec.keyField);
        if (m_key < 0)
            throw ServerFault(QStringLiteral("В пакете нет ключа \"%1\"").arg(spec.keyField));
        if (!spec.stampField.isEmpty()) {
            m_stamp = packetField(p, spec.stampField);
            if (m_stamp < 0)
                throw ServerFault(QStringLiteral("В пакете нет поля \"%1\"").arg(spec.stampField));
        }
        for (const QString& w : spec.writable) {
            const int i = packetField(p, w);
            if (i >= 0)
                m_writable.append(i);
        }
    }

    Row apply(const RowChange& c) {
        const int width = m_p.fields.size();
        // The row methods index values by field position, so the widths must match first. With
        // five fields a Modify needs five old and five new values; an Insert is not checked for
        // old ones, nor a Delete for new ones.
        if ((c.kind != RowChange::Kind::Insert && c.oldValues.size() != width) ||
            (c.kind != RowChange::Kind::Delete && c.newValues.size() != width))
            throw RowRefused{QStringLiteral("Строка пакета не соответствует полям")};
        switch (c.kind) {
        case RowChange::Kind::Insert:
            return insert(c);
        case RowChange::Kind::Modify:
            return modify(c);
        case RowChange::Kind::Delete:
            remove(c);
            return {};
        }
        return {};
    }

private:
    void checkStamp(const Value& stamp) {
        if (m_stamp < 0)
            return;
        if (stamp.isNull())
            throw RowRefused{QStringLiteral("Не указан владелец записи")};
        if (m_spec.checkParent)
            m_spec.checkParent(m_s, stamp);
    }

    // The stored row must still belong to the same parent; a row moved or deleted meanwhile is refused.
    QString whereKey(QVector<Value>& binds, const Row& old) {
        QString where = quoted(m_spec.keyField) + QStringLiteral(" = ?");
        // Binds are appended in the order of the placeholders, so a caller with SET values must
        // have added them before this call.
        binds.append(old[m_key]);
        if (m_stamp >= 0) {
            where += QStringLiteral(" AND ") + quoted(m_spec.stampField) + QStringLiteral(" = ?");
            binds.append(old[m_stamp]);
        }
        return where;
    }

    Row insert(const RowChange& c) {
        if (m_stamp >= 0)
            checkStamp(c.newValues[m_stamp]);
        QStringList columns;
        Row values;
        if (m_stamp >= 0) {
            columns << m_spec.stampField;
            values << c.newValues[m_stamp];
        }
        // The stamp was added above, so it is skipped here to avoid naming it twice. A key sent by
        // the client is ignored even if the spec lists it as writable.
        for (int i : m_writable) {
            if (i == m_stamp || i == m_key)
                continue;
            columns << m_p.fields[i].name;
            values << c.newValues[i];
        }
        // Runs before the SQL is built because the placeholders are counted from columns; the hook
        // must add one value for each column it adds.
        if (m_spec.onInsert)
            m_spec.onInsert(m_s, columns, values);
        QStringList quotedCols;
        for (const QString& col : columns)
            quotedCols << quoted(col);
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoted(m_spec.table), quotedCols.join(QLatin1Char(',')),
                                     QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        Statement st = m_s.db().prepare(sql);
        st.bindAll(values);
        st.exec();
        Row applied = c.newValues;
        // The new id must be read before any other insert on this connection replaces it.
        applied[m_key] = Value(m_s.db().lastInsertId());
        return applied;
    }

    Row modify(const RowChange& c) {
        // value() and not [], because m_stamp is -1 when the spec has no stamp; checkStamp() then
        // ignores the default it gets.
        checkStamp(c.oldValues.value(m_stamp));
        QStringList sets;
        QVector<Value> binds;
        QStringList guards;
        QVector<Value> guardBinds;
        for (int i = 0; i < m_p.fields.size(); ++i) {
            // The packet's flag decides where there is one, and a comparison where the flag list
            // is too short: with one flag for three fields, fields 1 and 2 are compared.
            const bool changed = i < c.changed.size() ? c.changed[i] : !(c.newValues[i] == c.oldValues[i]);
            if (!changed)
                continue;
            if (!m_writable.contains(i) || i == m_key || i == m_stamp)
                throw RowRefused{QStringLiteral("Поле \"%1\" нельзя изменить").arg(m_p.fields[i].name)};
            sets << quoted(m_p.fields[i].name) + QStringLiteral(" = ?");
            binds << c.newValues[i];
            // The value read must still be there: otherwise someone else changed it meanwhile.
            guards << quoted(m_p.fields[i].name) + QStringLiteral(" IS ?");
            // IS also matches when the old value is NULL, where = would match no row.
            guardBinds << c.oldValues[i];
        }
        if (sets.isEmpty())
            return c.newValues;
        // Bind order follows the text: SET values, key, stamp, guards. Two changed columns with a
        // stamp make 2 + 1 + 1 + 2 = 6 binds.
        QString where = whereKey(binds, c.oldValues);
        for (const QString& g : guards)
            where += QStringLiteral(" AND ") + g;
        binds += guardBinds;
        Statement st = m_s.db().prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                            .arg(quoted(m_spec.table), sets.join(QLatin1Char(',')), where));
        st.bindAll(binds);
        if (st.exec() != 1)
            throw RowRefused{QStringLiteral("Запись изменена или удалена другим пользователем")};
        return c.newValues;
    }

    // Matches on the key and parent alone; the other old values are not compared.
    void remove(const RowChange& c) {
        checkStamp(c.oldValues.value(m_stamp));
        QVector<Value> binds;
        const QString where = whereKey(binds, c.oldValues);
        Statement st =
            m_s.db().prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(m_spec.table), where));
        st.bindAll(binds);
        if (st.exec() != 1)
            throw RowRefused{QStringLiteral("Запись изменена или удалена другим пользователем")};
    }

    const PacketSpec& m_spec;
    Session& m_s;
    const ChangePacket& m_p;
    int m_key = -1;
    // Stays -1 when the spec names no stamp field, which turns off the parent checks.
    int m_stamp = -1;
    QVector<int> m_writable;
};

} // namespace

int packetField(const ChangePacket& packet, const QString& name) {
    for (int i = 0; i < packet.fields.size(); ++i) {
        if (packet.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::function<ApplyResult(Session&, const Params&, const ChangePacket&)> packetWriter(PacketSpec spec) {
    // The spec is captured by value because the handler outlives this call, while the Writer only
    // refers to it and lives for one packet.
    return [spec](Session& s, const Params&, const ChangePacket& packet) {
        ApplyResult result;
        Writer w(spec, s, packet);
        for (int i = 0; i < packet.changes.size(); ++i) {
            try {
                result.applied.append(w.apply(packet.changes[i]));
            } catch (const RowRefused& r) {
                // The error carries the row's position: if the third change fails, the result has
                // one error at index 2 and no applied rows.
                result.errors.append({i, r.message});
                result.applied.clear();
                break; // the session rolls the packet back: nothing of it is stored
            } catch (const Error& e) {
                result.errors.append({i, e.message()});
                result.applied.clear();
                break;
            }
        }
        return result;
    };
}

} // namespace ravel::server
