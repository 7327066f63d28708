#include "server/main/service/packets/PacketWriter.h"

#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/PacketLayout.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketValue.h"

#include <QVarLengthArray>
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

namespace ravel::server {

namespace {

QString quoted(const QString& column) {
    return QLatin1Char('"') + column + QLatin1Char('"');
}

// The value stored is the one sent, in the same kind and, for a float, with the same sign of zero (as
// PacketRow::answer judges it).
bool keptAsSent(const Value& sent, const Value& stored) {
    return sent.kind() == stored.kind() && sent == stored &&
           (stored.kind() != Value::Kind::Float ||
            std::signbit(stored.asFloat()) == std::signbit(sent.asFloat()));
}

// UTF-16 units of well-formed UTF-8 (what arg::cut counts): one per sequence, two for one of four bytes.
qsizetype utf16Units(QByteArrayView utf8) {
    qsizetype units = 0;
    for (const char ch : utf8) {
        const uchar b = uchar(ch);
        units += (b & 0xC0) != 0x80 ? 1 : 0;
        units += b >= 0xF0 ? 1 : 0;
    }
    return units;
}

} // namespace

/// A statement a packet's rows share while they write (and guard) the same columns.
struct KeptStatement {
    QVector<QString> columns; // the written columns, then the guarded ones
    QVector<int> declared;    // their layout columns, -1 for one a hook named
    qsizetype writes = 0;
    Statement st;
};

void checkRowWidth(const RowChange& c, int width, bool sparseTaken) {
    // A sparse update was read against the packet's fields: its cells lie within them.
    if (c.sparse()) {
        if (!sparseTaken)
            throw ServerFault(fault::rowNotOfFields());
        for (const ChangedCell& cell : c.cells)
            if (cell.field < 0 || cell.field >= width)
                throw ServerFault(fault::rowNotOfFields());
        return;
    }
    if ((c.kind != RowChange::Kind::Insert && c.oldValues.size() != width) ||
        (c.kind != RowChange::Kind::Delete && c.newValues.size() != width))
        throw ServerFault(fault::rowNotOfFields());
}

/// One packet on its way through a spec: row by row, refused as a whole on the first refusal.
class PacketRun {
public:
    PacketRun(const PacketSpec& spec, Session& s, const ChangePacket& p)
        : m_spec(spec), m_s(s), m_p(p), m_layout(spec, p.fields), m_identity(identity()) {}

    ApplyResult run() {
        // A hook sees its rows as values: the blocks' rows go as changes of their own where there is one.
        // An updated row is read by the hooks of one row as a sparse update made of its block row; a hook
        // over the whole packet keeps every row, and gets them as changes.
        if ((!m_p.inserts.isEmpty() && (m_spec.before || m_spec.after || m_spec.afterPacket)) ||
            (!m_p.updates.isEmpty() && m_spec.afterPacket)) {
            ChangePacket expanded = m_p;
            expanded.expandBlocks();
            return PacketRun(m_spec, m_s, expanded).run();
        }
        ApplyResult result;
        // The rows are kept for a hook over the whole packet; else each row reuses the room of the one
        // before.
        const bool keep = bool(m_spec.afterPacket);
        std::vector<PacketRow> rows;
        rows.reserve(keep ? m_p.changes.size() : 1);
        result.applied.reserve(m_p.count());
        int at = 0;
        try {
            for (; at < m_p.changes.size(); ++at) {
                checkRowWidth(m_p.changes[at], m_layout.width(), true);
                if (keep || rows.empty())
                    rows.emplace_back(m_s, m_layout, m_p.changes[at], at);
                else
                    rows.back().reuse(m_p.changes[at], at);
                apply(rows.back());
                qint64 key = 0;
                result.applied.append(rows.back().answer(&key));
                if (key != 0)
                    answerKey(result, at, key);
            }
            if (!m_p.updates.isEmpty())
                updateBlock(result, rows, at);
            if (!m_p.inserts.isEmpty())
                insertBlock(result, at);
            at = static_cast<int>(m_p.count()) - 1;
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
    void answerKey(ApplyResult& result, int at, qint64 key) const {
        if (result.keys.isEmpty()) {
            result.keys.resize(m_p.count());
            result.keyField = m_layout.column(m_layout.keys().first()).at;
        }
        result.keys[at] = key;
    }

    // The block's updated rows, each stored as a sparse update sent as a change is, through one change
    // refilled from its block row (its cells made values, no change made per row): the same checks,
    // hooks, statement and answer.
    void updateBlock(ApplyResult& result, std::vector<PacketRow>& rows, int& at) {
        const UpdateBlock& block = m_p.updates;
        if (block.cells.width() != UpdateBlock::widthOf(block.shape))
            throw ServerFault(fault::rowNotOfFields());
        const qsizetype base = m_p.changes.size();
        for (qsizetype r = 0; r < block.rows(); ++r) {
            at = int(base + r);
            if (r > 0 && storedDirect(r)) {
                result.applied.append(Row());
                continue;
            }
            if (r == 0) {
                // Every row carries the same cells: their fields are checked once.
                block.changeAt(r, m_blockRow);
                checkRowWidth(m_blockRow, m_layout.width(), true);
            } else {
                int col = 0;
                for (ChangedCell& cell : m_blockRow.cells) {
                    cell.now = block.cells.value(r, col++);
                    if (cell.changed)
                        cell.was = block.cells.value(r, col++);
                }
            }
            if (rows.empty())
                rows.emplace_back(m_s, m_layout, m_blockRow, at);
            else
                rows.back().reuse(m_blockRow, at);
            const BlockRow taken = modifyBlockRow(rows.back(), r);
            if (taken == BlockRow::StoredAsSent) {
                // Answered by an empty row, as sparseAnswer answers it.
                result.applied.append(Row());
                continue;
            }
            if (taken == BlockRow::NotTaken)
                apply(rows.back());
            qint64 key = 0;
            result.applied.append(rows.back().answer(&key));
            if (key != 0)
                answerKey(result, at, key);
        }
        at = int(base + block.rows());
    }

    enum class BlockRow { NotTaken, StoredAsSent, Stored };

    // A block row that modifyBlockRow would bind from its cells without a hook, once the block's statement
    // is made, under the parent the row before it named (checked then): stored so, without its cells made
    // values first. False, nothing done, for any other row.
    bool storedDirect(qsizetype r) {
        if (!m_blockStatement || m_spec.after)
            return false;
        const InsertBlock& cells = m_p.updates.cells;
        if (!directCells(cells, r))
            return false;
        if (m_layout.stamp() >= 0) {
            const InsertBlock::Cell& parent = cells.cell(r, m_blockIdentity[m_identity.size() - 1]);
            if (!(m_sentStamp && m_sentStamp->kind() == Value::Kind::Integer &&
                  m_sentStamp->asInt() == parent.word))
                return false;
        }
        bindBlockRow(m_update.st, r);
        if (m_update.st.exec() != 1)
            throw PacketRefusal{staleBlockRow(r)};
        return true;
    }

    // A block row whose key and parent are whole numbers and whose changed cells are each of its field's
    // kind (a number, a float of a plain column): stored as apply() stores it, its parent checked as
    // checkStamp checks it and its hooks run alike, but bound from the block's cells where the hooks left
    // the cells staged as they came (StoredAsSent: its stored row is its cells as sent). NotTaken, nothing
    // done, for any other row: it goes through apply().
    BlockRow modifyBlockRow(PacketRow& row, qsizetype r) {
        const UpdateBlock& block = m_p.updates;
        const InsertBlock& cells = block.cells;
        if (m_blockIdentity.isEmpty())
            m_blockIdentity = blockIdentity();
        if (m_blockIdentity.first() < 0 || !directCells(cells, r))
            return BlockRow::NotTaken;
        const qsizetype identities = m_identity.size();
        if (m_layout.stamp() >= 0) {
            const InsertBlock::Cell& parent = cells.cell(r, m_blockIdentity[identities - 1]);
            if (!(m_sentStamp && m_sentStamp->kind() == Value::Kind::Integer &&
                  m_sentStamp->asInt() == parent.word)) {
                checkParent(row.stamp());
                m_sentStamp = Value(parent.word);
            }
        }
        if (!m_blockHook) {
            if (m_blockWrites.isEmpty())
                return BlockRow::StoredAsSent;
            // No hook reads the row before its write: its cells are bound straight from the block to the
            // statement of the block's columns, made once from the first row's cells staged. An after-hook
            // reads the row as its write left it, so it gets them staged.
            if (!m_blockStatement || m_spec.after)
                stageBlockRow(row);
            if (!m_blockStatement) {
                statementFor(m_update, row.m_writes, row.m_guards, [&] { return updateSql(row); });
                m_blockStatement = true;
            }
            bindBlockRow(m_update.st, r);
            storeUpdate(m_update.st, row);
            if (m_spec.after)
                m_spec.after(row);
            return BlockRow::StoredAsSent;
        }
        // Staged as modify() stages them, so that a hook sees the row as it would.
        stageBlockRow(row);
        m_spec.before(row);
        if (!row.writes())
            return BlockRow::StoredAsSent;
        // A hook that set a cell, of its own or the user's, has the row bound from its values as modify()
        // binds them, and answered as apply() answers.
        bool staged = row.m_writes.size() == m_blockWrites.size();
        for (qsizetype i = 0; staged && i < m_blockWrites.size(); ++i) {
            const PacketRow::Cell& w = row.m_writes[i];
            const InsertBlock::Cell& sent = cells.cell(r, m_blockColumns[m_blockWrites[i]]);
            staged = w.declared == m_layout.columnAt(block.shape[m_blockWrites[i]].field) &&
                     w.stored.kind() == sent.kind &&
                     (sent.kind == Value::Kind::Float ? std::bit_cast<qint64>(w.stored.asFloat()) == sent.word
                                                      : w.stored.asInt() == sent.word);
        }
        Statement& st = statementFor(m_update, row.m_writes, row.m_guards, [&] { return updateSql(row); });
        if (staged) {
            // The guards are the changed cells' values as read, one each, in the same order.
            Q_ASSERT(row.m_guards.size() == m_blockWrites.size());
            bindBlockRow(st, r);
        } else {
            bindRowValues(st, row);
        }
        storeUpdate(st, row);
        if (m_spec.after)
            m_spec.after(row);
        return staged ? BlockRow::StoredAsSent : BlockRow::Stored;
    }

    void stageBlockRow(PacketRow& row) {
        for (const ChangedCell& cell : m_blockRow.cells)
            if (cell.changed)
                writeSparse(row, m_layout.columnAt(cell.field), cell);
    }

    // A row staged as sent, bound from its block cells: the changed cells now, the key and parent, the
    // changed cells as read.
    void bindBlockRow(Statement& st, qsizetype r) const {
        const InsertBlock& cells = m_p.updates.cells;
        int at = 1;
        for (const int i : std::as_const(m_blockWrites))
            bindWord(st, at++, cells.cell(r, m_blockColumns[i]));
        for (const int c : std::as_const(m_blockIdentity))
            st.bindInt(at++, cells.cell(r, c).word);
        for (const int i : std::as_const(m_blockWrites))
            bindWord(st, at++, cells.cell(r, m_blockColumns[i] + 1));
    }

    // Per identity column (the key, then the parent), its block column as read; -1 first where a row of
    // the block is not bound from its cells (a column the rows do not carry, not a whole number, a changed
    // cell of a column that may not change, that takes another kind or keeps money in ten-thousandths).
    QVector<int> blockIdentity() {
        const UpdateBlock& block = m_p.updates;
        QVector<int> out;
        const auto none = [] { return QVector<int>{-1}; };
        for (const int i : std::as_const(m_identity)) {
            const PacketColumn& c = m_layout.column(i);
            const int col = block.columnOf(c.at, true);
            if (col < 0 || (c.field.type != FieldType::Integer && c.field.type != FieldType::AutoInc))
                return none();
            out.append(col);
        }
        int col = 0;
        for (qsizetype i = 0; i < block.shape.size(); ++i) {
            const UpdateBlock::Carried& carried = block.shape[i];
            if (carried.changed) {
                const int column = m_layout.columnAt(carried.field);
                if (column < 0)
                    return none();
                const PacketColumn& c = m_layout.column(column);
                // A derived cell is written but not guarded: its row is not bound as its cells are.
                if (!c.onUpdate || c.m4 || c.derived ||
                    (c.field.type != FieldType::Integer && c.field.type != FieldType::AutoInc &&
                     c.field.type != FieldType::Float))
                    return none();
                m_blockWrites.append(int(i));
            }
            m_blockColumns.append(col);
            col += carried.changed ? 2 : 1;
        }
        // The before-hook runs for the block's rows unless they change none of the fields it asks for.
        m_blockHook = bool(m_spec.before) && m_spec.beforeWhenChanged.isEmpty();
        for (const QString& name : m_spec.beforeWhenChanged) {
            const int column = m_layout.find(name);
            for (const int i : std::as_const(m_blockWrites))
                m_blockHook =
                    m_blockHook || (column >= 0 && m_layout.columnAt(block.shape[i].field) == column);
        }
        m_blockHook = m_blockHook && bool(m_spec.before);
        return out;
    }

    // The row's key and parent whole numbers, its changed cells (now and as read) of their fields' kind.
    bool directCells(const InsertBlock& cells, qsizetype r) const {
        for (const int c : std::as_const(m_blockIdentity))
            if (cells.cell(r, c).kind != Value::Kind::Integer)
                return false;
        for (const int i : std::as_const(m_blockWrites)) {
            const FieldType type = m_layout.column(m_layout.columnAt(m_p.updates.shape[i].field)).field.type;
            for (const int c : {m_blockColumns[i], m_blockColumns[i] + 1}) {
                const InsertBlock::Cell& cell = cells.cell(r, c);
                if (type == FieldType::Float
                        ? cell.kind != Value::Kind::Float || !std::isfinite(std::bit_cast<double>(cell.word))
                        : cell.kind != Value::Kind::Integer)
                    return false;
            }
        }
        return true;
    }

    static void bindWord(Statement& st, int index, const InsertBlock::Cell& cell) {
        if (cell.kind == Value::Kind::Float)
            st.bindDouble(index, std::bit_cast<double>(cell.word));
        else
            st.bindInt(index, cell.word);
    }

    QString updateSql(const PacketRow& row) const {
        QStringList sets;
        for (const PacketRow::Cell& w : row.m_writes)
            sets << quoted(columnName(w)) + QStringLiteral(" = ?");
        QString where = whereRow();
        for (const PacketRow::Cell& g : row.m_guards)
            where += QStringLiteral(" AND ") + quoted(columnName(g)) + QStringLiteral(" IS ?");
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(quoted(m_spec.table), sets.join(QLatin1Char(',')), where);
    }

    // The block's new rows, each stored as insert() stores a row, its cells bound straight from the block:
    // a cell of its field's kind as it is, any other converted (or refused) as a sent value is. The same
    // checks: the parent of every row, each written cell against its field, the answer (the new key, or
    // the row where a cell was stored otherwise than sent). Only a spec without hooks gets here.
    void insertBlock(ApplyResult& result, int& at) {
        const InsertBlock& block = m_p.inserts;
        if (block.width() != m_layout.width())
            throw ServerFault(fault::rowNotOfFields());
        const QVector<PacketColumn>& columns = m_layout.columns();
        PacketRow::Cells writes;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].at >= 0 && columns[i].onInsert)
                writes.append({QString(), Value(), i});
        Statement& st = statementFor(m_insert, writes, {}, [&] { return insertSql(writes); });
        const int keyAt = m_layout.column(m_layout.keys().first()).at;
        const int stampAt = m_layout.stamp() >= 0 ? m_layout.column(m_layout.stamp()).at : -1;
        const qsizetype base = m_p.changes.size() + m_p.updates.rows();
        QVarLengthArray<std::pair<int, Value>, 4> converted; // packet position, the cell as stored
        for (qsizetype r = 0; r < block.rows(); ++r) {
            at = int(base + r);
            if (stampAt >= 0)
                checkBlockStamp(block, r, stampAt);
            converted.clear();
            for (int j = 0; j < writes.size(); ++j)
                bindBlockCell(st, j + 1, block, r, columns[writes[j].declared], converted);
            st.exec();
            const qint64 key = m_layout.serverKey() ? m_s.db().lastInsertId() : 0;
            // Stored as sent but for a new key: answered by the key alone, as PacketRow::answer does.
            if (converted.isEmpty() && key != 0 && keyAt >= 0) {
                const InsertBlock::Cell& sentKey = block.cell(r, keyAt);
                if (sentKey.kind != Value::Kind::Integer || sentKey.word != key) {
                    result.applied.append(Row());
                    answerKey(result, at, key);
                    continue;
                }
            }
            Row out = block.row(r);
            for (const auto& [position, v] : converted)
                out[position] = v;
            if (key != 0 && keyAt >= 0 && !keptAsSent(out[keyAt], Value(key)))
                out[keyAt] = Value(key);
            result.applied.append(std::move(out));
        }
    }

    // As checkStamp: the parent a row names, judged once per packet, a row naming the one before's passing.
    void checkBlockStamp(const InsertBlock& block, qsizetype r, int stampAt) {
        const InsertBlock::Cell& cell = block.cell(r, stampAt);
        if (r > 0) {
            const InsertBlock::Cell& before = block.cell(r - 1, stampAt);
            if (cell.kind == before.kind && cell.kind != Value::Kind::String &&
                cell.kind != Value::Kind::Bytes && cell.word == before.word)
                return;
        }
        const PacketColumn& c = m_layout.column(m_layout.stamp());
        QString error;
        const Value stamp = PacketValue::declared(block.value(r, stampAt), c.field, &error);
        if (!error.isEmpty())
            throw PacketRefusal{error};
        checkParent(stamp);
    }

    // Binds a block cell as insert() would store it; a cell stored otherwise than sent goes into converted.
    void bindBlockCell(Statement& st, int index, const InsertBlock& block, qsizetype r, const PacketColumn& c,
                       QVarLengthArray<std::pair<int, Value>, 4>& converted) {
        const InsertBlock::Cell& cell = block.cell(r, c.at);
        const FieldType type = c.field.type;
        switch (cell.kind) {
        case Value::Kind::Null:
            // A Null Boolean is stored false.
            if (type != FieldType::Boolean) {
                st.bindNull(index);
                return;
            }
            break;
        case Value::Kind::Integer:
            if (type == FieldType::Integer || type == FieldType::AutoInc) {
                st.bindInt(index, cell.word);
                return;
            }
            break;
        case Value::Kind::Float:
            if (type == FieldType::Float && !c.m4 && std::isfinite(std::bit_cast<double>(cell.word))) {
                st.bindDouble(index, std::bit_cast<double>(cell.word));
                return;
            }
            break;
        case Value::Kind::Currency:
            if (type == FieldType::Currency) {
                st.bindInt(index, cell.word);
                return;
            }
            break;
        case Value::Kind::DateTime:
            if (type == FieldType::DateTime && DateTime{cell.word}.inRange()) {
                st.bindInt(index, cell.word);
                return;
            }
            break;
        case Value::Kind::Boolean:
            if (type == FieldType::Boolean) {
                st.bindInt(index, cell.word != 0 ? 1 : 0);
                return;
            }
            break;
        case Value::Kind::String:
            // A text within the field's size (a byte is a unit at most) is stored as it came.
            if (type == FieldType::String) {
                const QByteArrayView text = block.bytesOf(cell);
                if (c.field.size <= 0 || text.size() <= c.field.size || utf16Units(text) <= c.field.size) {
                    st.bindUtf8(index, text.data(), text.size());
                    return;
                }
            }
            break;
        case Value::Kind::Bytes:
            if (type == FieldType::Bytes) {
                const QByteArrayView bytes = block.bytesOf(cell);
                st.bindBlob(index, bytes.data(), bytes.size());
                return;
            }
            break;
        case Value::Kind::Unassigned:
            break;
        }
        const Value sent = block.value(r, c.at);
        QString error;
        const Value declared = PacketValue::declared(sent, c.field, &error);
        if (!error.isEmpty())
            throw PacketRefusal{error};
        const Value stored = PacketValue::stored(declared, c.field, c.m4);
        st.bind(index, stored);
        Value wire = PacketValue::wire(stored, c.field, c.m4);
        if (!keptAsSent(sent, wire))
            converted.append({c.at, std::move(wire)});
    }

    QString insertSql(const PacketRow::Cells& writes) const {
        QStringList names;
        for (const PacketRow::Cell& w : writes)
            names << quoted(columnName(w));
        return names.isEmpty()
                   ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_spec.table))
                   : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(quoted(m_spec.table), names.join(QLatin1Char(',')),
                              QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    }

    // The session rolls the packet back: nothing of it is stored.
    static void refuse(ApplyResult& result, int at, const QString& message) {
        result.errors.append({std::max(at, 0), message});
        result.applied.clear();
        result.keys.clear();
        result.keyField = -1;
    }

    void apply(PacketRow& row) {
        if (m_layout.stamp() >= 0)
            checkStamp(row);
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
        if (row.m_stored && m_spec.after)
            m_spec.after(row);
    }

    // A packet's rows mostly name one parent as the row before did: that value, as sent, passed already.
    void checkStamp(const PacketRow& row) {
        const Value* sent = row.m_change->sentValue(m_layout.column(m_layout.stamp()).at,
                                                    row.kind() != RowChange::Kind::Insert);
        if (sent && m_sentStamp && sent->kind() == m_sentStamp->kind() && *sent == *m_sentStamp)
            return;
        // A sparse update without its parent is checked under the one stored.
        checkParent(row.stamp());
        // Kept as a value: a block row's cells are refilled by the next row.
        if (sent)
            m_sentStamp = *sent;
        else
            m_sentStamp.reset();
    }

    void checkParent(const Value& stamp) {
        if (stamp.isNull())
            throw PacketRefusal{fault::noOwner()};
        for (const Value& done : m_parents)
            if (Value::sameValue(done, stamp))
                return;
        if (m_spec.checkParent)
            m_spec.checkParent(m_s, stamp);
        m_parents.append(stamp);
    }

    void insert(PacketRow& row) {
        const QVector<PacketColumn>& columns = m_layout.columns();
        row.m_writes.reserve(columns.size());
        // Each column once, before any hook: no earlier write of it to look for.
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].at >= 0 && columns[i].onInsert)
                row.m_writes.append(
                    {QString(),
                     PacketValue::stored(row.declaredValue(i, false), columns[i].field, columns[i].m4), i});
        if (m_spec.before)
            m_spec.before(row);
        if (row.m_useStored)
            return;
        Statement& st = statementFor(m_insert, row.m_writes, {}, [&] { return insertSql(row.m_writes); });
        bindCells(st, row.m_writes, 1);
        st.exec();
        if (m_layout.serverKey())
            row.m_key = Value(m_s.db().lastInsertId());
        row.m_stored = true;
    }

    // Dropping a change the user made and answering success would hide it from him. Guarded: the value
    // read must still be there, otherwise someone else changed it meanwhile.
    void writeChange(PacketRow& row, int column, bool guarded) {
        const PacketColumn& c = m_layout.column(column);
        if (!c.onUpdate)
            row.refuse(QStringLiteral("Поле \"%1\" нельзя изменить").arg(c.field.name));
        row.write(column, row.declaredValue(column, false));
        if (guarded && !c.derived)
            row.guard(column, row.declaredValue(column, true));
    }

    // As writeChange, for a sparse update's changed cell: its value now, and the one read where it has one.
    void writeSparse(PacketRow& row, int column, const ChangedCell& cell) {
        const PacketColumn& c = m_layout.column(column);
        if (!c.onUpdate)
            row.refuse(QStringLiteral("Поле \"%1\" нельзя изменить").arg(c.field.name));
        row.write(column, declared(row, cell.now, c));
        if (!cell.was.isUnassigned() && !c.derived)
            row.guard(column, declared(row, cell.was, c));
    }

    static Value declared(const PacketRow& row, const Value& sent, const PacketColumn& c) {
        // Mostly a number of its field's kind: taken as it came (as PacketValue::declared takes it).
        if ((sent.kind() == Value::Kind::Integer &&
             (c.field.type == FieldType::Integer || c.field.type == FieldType::AutoInc)) ||
            (sent.kind() == Value::Kind::Float && c.field.type == FieldType::Float &&
             std::isfinite(sent.asFloat())))
            return sent;
        QString error;
        Value v = PacketValue::declared(sent, c.field, &error);
        if (!error.isEmpty())
            row.refuse(error);
        return v;
    }

    void modify(PacketRow& row) {
        const RowChange& change = *row.m_change;
        if (change.sparse()) {
            // Only the cells it carries: the others are as stored.
            // Each cell converted from the one it came in, not found again in the change by its position.
            for (const ChangedCell& cell : change.cells) {
                const int i = m_layout.columnAt(cell.field);
                if (cell.changed && i >= 0)
                    writeSparse(row, i, cell);
            }
        } else {
            // Every sent cell of every row is asked whether the user changed it: read straight from the
            // change (its width was checked against the packet's), as PacketRow::changedAt reads it.
            const QVector<PacketColumn>& columns = m_layout.columns();
            for (int i : m_layout.sentColumns()) {
                const int at = columns[i].at;
                if (at < change.changed.size() ? change.changed[at]
                                               : change.newValues[at] != change.oldValues[at])
                    writeChange(row, i, true);
            }
        }
        if (m_spec.before)
            m_spec.before(row);
        if (!row.writes())
            return;
        Statement& st = statementFor(m_update, row.m_writes, row.m_guards, [&] { return updateSql(row); });
        bindRowValues(st, row);
        storeUpdate(st, row);
    }

    // A staged update bound from the row's values: its writes, its key and parent, its guards.
    void bindRowValues(Statement& st, const PacketRow& row) const {
        const int at = bindIdentity(st, row, bindCells(st, row.m_writes, 1));
        bindCells(st, row.m_guards, at);
    }

    // A bound update run: refused when the row no longer stands as read.
    void storeUpdate(Statement& st, PacketRow& row) {
        if (st.exec() != 1)
            row.refuse(staleRow(row));
        // An after-hook reads the row as its write left it.
        row.m_storedRead = false;
        row.m_stored = true;
    }

    void remove(PacketRow& row) {
        if (m_spec.before)
            m_spec.before(row);
        Statement& st = statementFor(m_delete, {}, {}, [&] {
            return QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(m_spec.table), whereRow());
        });
        bindIdentity(st, row, 1);
        const int gone = st.exec();
        if (gone != 1 && !(gone == 0 && m_spec.goneIsDeleted))
            row.refuse(staleRow(row));
        row.m_stored = gone == 1;
    }

    // The statement of the row before when this row writes and guards the same columns (a packet's rows
    // mostly do), else one made for this row's columns and kept for the rows after it.
    template <typename Sql>
    Statement& statementFor(KeptStatement& k, const PacketRow::Cells& writes, const PacketRow::Cells& guards,
                            Sql sql) {
        // A declared field's column is known by its index, which costs less to compare than its name.
        const QVector<int>& declared = std::as_const(k.declared);
        const auto sameCell = [&](qsizetype i, const PacketRow::Cell& c) {
            return c.declared >= 0 ? declared[i] == c.declared
                                   : declared[i] < 0 && std::as_const(k.columns)[i] == c.column;
        };
        const auto same = [&] {
            if (k.writes != writes.size() || k.columns.size() != writes.size() + guards.size())
                return false;
            for (int i = 0; i < writes.size(); ++i)
                if (!sameCell(i, writes[i]))
                    return false;
            for (int i = 0; i < guards.size(); ++i)
                if (!sameCell(writes.size() + i, guards[i]))
                    return false;
            return true;
        };
        if (k.st.isValid() && same())
            return k.st;
        if (&k == &m_update)
            m_blockStatement = false;
        Statement made = m_s.db().prepare(sql());
        k.columns.clear();
        k.declared.clear();
        for (const PacketRow::Cell& w : writes) {
            k.columns.append(w.column);
            k.declared.append(w.declared);
        }
        for (const PacketRow::Cell& g : guards) {
            k.columns.append(g.column);
            k.declared.append(g.declared);
        }
        k.writes = writes.size();
        k.st = std::move(made);
        return k.st;
    }

    // Why an update or delete found its row no longer as read: gone, or the fields another session changed
    // since (the parent among them when it moved the row), named as users read them. Only the user's own
    // fields are guarded, so a value the server derived is never taken for such a change.
    QString whyStale(const QVector<Value>& keys, const std::optional<Value>& stamp,
                     const QVector<std::pair<int, Value>>& guards) const {
        QStringList checks{QStringLiteral("1")};
        Row args;
        if (stamp) {
            checks << quoted(m_layout.column(m_layout.stamp()).column) + QStringLiteral(" IS ?");
            args << *stamp;
        }
        for (const auto& [column, read] : guards) {
            checks << quoted(m_layout.column(column).column) + QStringLiteral(" IS ?");
            args << read;
        }
        QStringList where;
        for (int i = 0; i < keys.size(); ++i)
            where << quoted(m_layout.column(m_layout.keys()[i]).column) + QStringLiteral(" = ?");
        args << keys;
        Statement st = m_s.db().prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                            .arg(checks.join(QLatin1Char(',')), quoted(m_spec.table),
                                                 where.join(QStringLiteral(" AND "))));
        st.bindAll(args);
        if (!st.step())
            return fault::staleRowDeleted();
        QStringList changed;
        const auto note = [&changed](const QString& caption) {
            if (!changed.contains(caption))
                changed << caption;
        };
        int at = 1;
        if (stamp && st.column(at++).toInt() == 0)
            note(m_layout.column(m_layout.stamp()).caption);
        for (const auto& g : guards)
            if (st.column(at++).toInt() == 0)
                note(m_layout.column(g.first).caption);
        return fault::staleRow(changed);
    }

    QString staleRow(const PacketRow& row) const {
        QVector<Value> keys;
        for (const int k : m_layout.keys()) {
            const PacketColumn& c = m_layout.column(k);
            keys << PacketValue::stored(row.declaredValue(k, true), c.field, c.m4);
        }
        std::optional<Value> stamp;
        if (m_layout.stamp() >= 0) {
            const PacketColumn& c = m_layout.column(m_layout.stamp());
            stamp = PacketValue::stored(row.declaredValue(m_layout.stamp(), true), c.field, c.m4);
        }
        QVector<std::pair<int, Value>> guards;
        for (const PacketRow::Cell& g : row.m_guards)
            guards.append({g.declared, g.stored});
        return whyStale(keys, stamp, guards);
    }

    // As staleRow, for a block row bound from its cells (whole-number key and parent, its changed cells
    // as read of their fields' kinds).
    QString staleBlockRow(qsizetype r) const {
        const UpdateBlock& block = m_p.updates;
        const InsertBlock& cells = block.cells;
        QVector<Value> keys;
        const qsizetype keyCount = m_layout.keys().size();
        for (qsizetype i = 0; i < keyCount; ++i)
            keys << Value(cells.cell(r, m_blockIdentity[i]).word);
        std::optional<Value> stamp;
        if (m_layout.stamp() >= 0)
            stamp = Value(cells.cell(r, m_blockIdentity[keyCount]).word);
        QVector<std::pair<int, Value>> guards;
        for (const int i : std::as_const(m_blockWrites)) {
            const InsertBlock::Cell& read = cells.cell(r, m_blockColumns[i] + 1);
            guards.append({m_layout.columnAt(block.shape[i].field),
                           read.kind == Value::Kind::Float ? Value(std::bit_cast<double>(read.word))
                                                           : Value(read.word)});
        }
        return whyStale(keys, stamp, guards);
    }

    const QString& columnName(const PacketRow::Cell& c) const {
        return c.declared >= 0 ? m_layout.column(c.declared).column : c.column;
    }

    static int bindCells(Statement& st, const PacketRow::Cells& cells, int at) {
        for (const PacketRow::Cell& c : cells)
            st.bind(at++, c.stored);
        return at;
    }

    // The stored row as it was read: its key, and still under the same parent.
    QVector<int> identity() const {
        QVector<int> columns = m_layout.keys();
        if (m_layout.stamp() >= 0)
            columns.append(m_layout.stamp());
        return columns;
    }

    QString whereRow() const {
        QStringList parts;
        for (int i : identity())
            parts << quoted(m_layout.column(i).column) + QStringLiteral(" = ?");
        return parts.join(QStringLiteral(" AND "));
    }

    int bindIdentity(Statement& st, const PacketRow& row, int at) const {
        for (int i : m_identity) {
            const PacketColumn& c = m_layout.column(i);
            // A whole-number id sent as one is bound as it came: no conversion per row for the key and
            // the parent every update and delete binds.
            const Value& sent = row.sentCell(c.at, true);
            if (sent.kind() == Value::Kind::Integer &&
                (c.field.type == FieldType::Integer || c.field.type == FieldType::AutoInc)) {
                st.bind(at++, sent);
                continue;
            }
            st.bind(at++, PacketValue::stored(row.declaredValue(i, true), c.field, c.m4));
        }
        return at;
    }

    const PacketSpec& m_spec;
    Session& m_s;
    const ChangePacket& m_p;
    PacketLayout m_layout;
    QVector<int> m_identity;          // the key and the parent a stored row is found by
    QVector<Value> m_parents;         // checked already in this packet
    std::optional<Value> m_sentStamp; // the last stamp checked, as its row sent it
    RowChange m_blockRow;             // the update block's row in hand, as a sparse update
    QVector<int> m_blockIdentity;     // see blockIdentity
    QVector<int> m_blockWrites;       // the block's changed cells, by their place in its shape
    QVector<int> m_blockColumns;      // per place in the shape, its first block column
    bool m_blockHook = false;         // the before-hook runs for the block's rows
    bool m_blockStatement = false;    // m_update is the statement of the block's staged columns
    KeptStatement m_insert;
    KeptStatement m_update;
    KeptStatement m_delete;
};

namespace {

// Named, so that a handler can be told to take a packet's blocks (takesBlocks).
struct PacketWriterApply {
    PacketSpec spec;
    ApplyResult operator()(Session& s, const Params&, const ChangePacket& packet) const {
        return PacketRun(spec, s, packet).run();
    }
};

struct BlockPassingApply {
    ApplyHandler handler;
    ApplyResult operator()(Session& s, const Params& params, const ChangePacket& packet) const {
        return handler(s, params, packet);
    }
};

} // namespace

ApplyHandler packetWriter(PacketSpec spec) {
    PacketLayout::check(spec);
    return PacketWriterApply{std::move(spec)};
}

ApplyHandler passingBlocks(ApplyHandler handler) {
    return BlockPassingApply{std::move(handler)};
}

bool takesBlocks(const ApplyHandler& apply) {
    return apply.target<PacketWriterApply>() != nullptr || apply.target<BlockPassingApply>() != nullptr;
}

} // namespace ravel::server
