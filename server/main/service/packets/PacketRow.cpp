#include "server/main/service/packets/PacketRow.h"

#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/PacketLayout.h"
#include "server/main/service/packets/PacketValue.h"

#include <cmath>
#include <utility>

namespace ravel::server {

namespace {

// The value stored is the one sent, in the same kind and, for a float, with the same sign of zero: the
// answer may leave it out.
bool storedAsSent(const Value& sent, const Value& stored) {
    return sent.kind() == stored.kind() && sent == stored &&
           (stored.kind() != Value::Kind::Float ||
            std::signbit(stored.asFloat()) == std::signbit(sent.asFloat()));
}

} // namespace

PacketRow::PacketRow(Session& session, const PacketLayout& layout, const RowChange& change, int index)
    : m_session(&session), m_layout(&layout), m_change(&change), m_index(index) {}

const QString& PacketRow::columnName(const Cell& c) const {
    return c.declared >= 0 ? m_layout->column(c.declared).column : c.column;
}

void PacketRow::reuse(const RowChange& change, int index) {
    m_change = &change;
    m_index = index;
    // Emptied from the end: clear() goes through the array's whole reallocation, row after row.
    while (!m_writes.isEmpty())
        m_writes.removeLast();
    while (!m_guards.isEmpty())
        m_guards.removeLast();
    m_key = Value();
    m_storedRead = false;
    m_useStored = false;
    m_stored = false;
}

const Value& PacketRow::sentCell(int at, bool old) const {
    static const Value none;
    // A sparse update's key and parent, bound row after row: its few cells looked at here.
    if (m_change->sparse()) {
        for (const ChangedCell& c : m_change->cells)
            if (c.field == at)
                return old && c.changed && !c.was.isUnassigned() ? c.was : c.now;
        return none;
    }
    const Value* v = m_change->sentValue(at, old);
    return v ? *v : none;
}

Value PacketRow::declaredValue(int column, bool old) const {
    // Only the values the change has: an insert has no old ones, a delete no new ones. Each is converted
    // when asked for (most of a wide row never is; a cell asked for again converts again, which costs less
    // than keeping it) and refused only then: a joined name of an odd kind harms nobody.
    if (column < 0 || column >= m_layout->columns().size() ||
        (old ? m_change->kind == RowChange::Kind::Insert : m_change->kind == RowChange::Kind::Delete))
        return Value();
    const PacketColumn& c = m_layout->column(column);
    if (c.at < 0)
        return Value();
    const Value* sent = m_change->sentValue(c.at, old);
    if (!sent)
        return storedValue(column);
    QString error;
    Value v = PacketValue::declared(*sent, c.field, &error);
    if (!error.isEmpty())
        refuse(error);
    return v;
}

Value PacketRow::storedValue(int column) const {
    // A sparse update's unchanged cell is as stored: read from the row when a hook asks for it. A field the
    // table does not keep (a joined name) has nothing stored.
    const PacketColumn& c = m_layout->column(column);
    const int slot = m_layout->storedSlot(column);
    if (slot < 0)
        return Value();
    if (!m_storedRead)
        readStored();
    // The row the update was read from is gone: another session deleted it since (a hook asking for its
    // ware would otherwise refuse it for a ware it never lacked).
    if (m_storedRow.isEmpty() && m_change->kind == RowChange::Kind::Modify)
        refuse(fault::staleRowDeleted());
    return slot < m_storedRow.size() ? PacketValue::wire(m_storedRow[slot], c.field, c.m4) : Value();
}

void PacketRow::readStored() const {
    // A hook mostly asks for several cells of the row (a line's ware, measure, amount, prices): one read.
    const PacketColumn& k = m_layout->column(m_layout->keys().first());
    const Value* key = m_change->sentValue(k.at, true);
    m_storedRow.clear();
    if (!key) {
        m_storedRead = true;
        return;
    }
    QString error;
    const Value id = PacketValue::declared(*key, k.field, &error);
    if (!error.isEmpty())
        refuse(error);
    const QVector<Row> rows =
        m_session->db().query(m_layout->storedRowSql(), {PacketValue::stored(id, k.field, k.m4)});
    if (!rows.isEmpty())
        m_storedRow = rows.first();
    m_storedRead = true;
}

Value PacketRow::value(const QString& field) const {
    return declaredValue(m_layout->find(field), kind() == RowChange::Kind::Delete);
}

Value PacketRow::oldValue(const QString& field) const {
    return kind() == RowChange::Kind::Insert ? Value() : declaredValue(m_layout->find(field), true);
}

bool PacketRow::changedAt(int column) const {
    const int at = column < 0 ? -1 : m_layout->column(column).at;
    if (at < 0)
        return false;
    if (kind() == RowChange::Kind::Insert)
        return !m_change->newValues[at].isNull();
    // A sparse update's few cells looked at here: a hook asks of several fields, row after row.
    if (m_change->sparse()) {
        for (const ChangedCell& c : m_change->cells)
            if (c.field == at)
                return c.changed;
        return false;
    }
    return m_change->changedAt(at);
}

bool PacketRow::changed(const QString& field) const {
    return changedAt(m_layout->find(field));
}

Value PacketRow::key() const {
    if (!m_key.isNull())
        return m_key;
    const int k = m_layout->keys().first();
    return kind() == RowChange::Kind::Insert ? declaredValue(k, false) : declaredValue(k, true);
}

Value PacketRow::stamp() const {
    return declaredValue(m_layout->stamp(), kind() != RowChange::Kind::Insert);
}

void PacketRow::write(int column, const Value& declared) {
    const PacketColumn& c = m_layout->column(column);
    Cell cell{QString(), PacketValue::stored(declared, c.field, c.m4), column};
    // A declared field is known by its index; a column set() stored by name only by its name.
    for (Cell& w : m_writes)
        if (w.declared == column ||
            (w.declared < 0 && w.column.compare(c.column, Qt::CaseInsensitive) == 0)) {
            w = cell;
            return;
        }
    m_writes.append(std::move(cell));
}

void PacketRow::guard(int column, const Value& declared) {
    const PacketColumn& c = m_layout->column(column);
    m_guards.append({QString(), PacketValue::stored(declared, c.field, c.m4), column});
}

void PacketRow::set(const QString& field, const Value& value) {
    const int i = m_layout->find(field);
    if (i >= 0) {
        QString error;
        const Value declared = PacketValue::declared(value, m_layout->column(i).field, &error);
        if (!error.isEmpty())
            refuse(error);
        write(i, declared);
        return;
    }
    for (Cell& w : m_writes)
        if (columnName(w).compare(field, Qt::CaseInsensitive) == 0) {
            w.stored = value;
            return;
        }
    m_writes.append({field, value, -1});
}

void PacketRow::useStored(const Value& key) {
    m_useStored = true;
    m_key = key;
}

void PacketRow::refuse(const QString& message) const {
    throw PacketRefusal{message};
}

Row PacketRow::answer(qint64* newKey) const {
    *newKey = 0;
    if (kind() == RowChange::Kind::Delete)
        return Row();
    if (m_change->sparse())
        return sparseAnswer();
    // The row as sent, shared, until a stored value differs from it: most rows are stored as sent.
    Row out = m_change->newValues;
    bool differs = false;
    const auto put = [&](int at, const Value& v) {
        if (!storedAsSent(std::as_const(out)[at], v)) {
            out[at] = v;
            differs = true;
        }
    };
    for (const Cell& w : m_writes) {
        if (w.declared < 0)
            continue;
        const PacketColumn& c = m_layout->column(w.declared);
        if (c.at >= 0)
            put(c.at, PacketValue::wire(w.stored, c.field, c.m4));
    }
    const int at = m_layout->column(m_layout->keys().first()).at;
    if (!m_key.isNull() && at >= 0) {
        // A new row stored as sent but for its key is answered by the key alone.
        if (!differs && kind() == RowChange::Kind::Insert && m_key.kind() == Value::Kind::Integer &&
            m_key.asInt() != 0 && !(std::as_const(out)[at] == m_key)) {
            *newKey = m_key.asInt();
            return Row();
        }
        put(at, m_key);
    }
    return out;
}

Row PacketRow::sparseAnswer() const {
    // Empty when every cell stored is as sent; else only the cells stored otherwise, the rest unassigned
    // (kept by the client as it holds them).
    Row out;
    for (const Cell& w : m_writes) {
        if (w.declared < 0)
            continue;
        const PacketColumn& c = m_layout->column(w.declared);
        if (c.at < 0)
            continue;
        const Value* sent = m_change->sentValue(c.at, false);
        // A number of its field's kind is sent as stored: no wire value made to see that.
        if (sent && !c.m4 && sent->kind() == w.stored.kind() &&
            ((sent->kind() == Value::Kind::Integer &&
              (c.field.type == FieldType::Integer || c.field.type == FieldType::AutoInc)) ||
             (sent->kind() == Value::Kind::Float && c.field.type == FieldType::Float)) &&
            storedAsSent(*sent, w.stored))
            continue;
        const Value v = PacketValue::wire(w.stored, c.field, c.m4);
        if (sent && storedAsSent(*sent, v))
            continue;
        if (out.isEmpty())
            out = Row(m_layout->width(), Value::unassigned());
        out[c.at] = v;
    }
    return out;
}

} // namespace ravel::server
