/*
 * Holds the logic behind packets of rows and row changes: coercing values to field types, reading
 * a change whole or sparse, and packing alike sparse updates into a block. A sparse change is
 * tested with fits() and then appended; the block is read back with changeAt(), or the whole
 * packet is expanded into plain changes. The block layout is shared by widthOf(), append(),
 * changeAt() and columnOf(), which must change together. Named parameters are looked up without
 * regard to case, and an observer shared by the whole process hears of each lookup.
 */
#include "platform/data/DataPacket.h"

#include <atomic>

namespace ravel {

int DataPacket::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Value::Kind valueKindOf(FieldType t) {
    switch (t) {
    case FieldType::Boolean:
        return Value::Kind::Boolean;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return Value::Kind::Integer;
    case FieldType::Float:
        return Value::Kind::Float;
    case FieldType::Currency:
        return Value::Kind::Currency;
    case FieldType::DateTime:
        return Value::Kind::DateTime;
    case FieldType::String:
        return Value::Kind::String;
    case FieldType::Bytes:
        return Value::Kind::Bytes;
    }
    // Only a number outside the enum gets here; coerceToField() then hands its value back as it
    // came.
    return Value::Kind::Null;
}

Value coerceToField(const Value& v, FieldType t) {
    if (v.isNull())
        return Value();
    if (v.kind() == valueKindOf(t))
        return v;
    switch (t) {
    case FieldType::Boolean:
        return Value(v.toBool());
    case FieldType::Integer:
    case FieldType::AutoInc:
        return Value(v.toInt());
    case FieldType::Float:
        return Value(v.toDouble());
    case FieldType::Currency:
        return Value(v.toCurrency());
    case FieldType::DateTime:
        return Value(v.toDateTime());
    case FieldType::String:
        return Value(v.toString());
    case FieldType::Bytes:
        return Value(v.toBytes());
    }
    return v;
}

QString fieldTypeName(FieldType t) {
    switch (t) {
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::AutoInc:
        return QStringLiteral("AutoInc");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Bytes:
        return QStringLiteral("Bytes");
    }
    return QString();
}

const ChangedCell* RowChange::cellAt(int field) const {
    for (const ChangedCell& c : cells)
        if (c.field == field)
            return &c;
    return nullptr;
}

const Value* RowChange::sentValue(int field, bool old) const {
    if (sparse()) {
        const ChangedCell* c = cellAt(field);
        // The value as read is given only for a changed cell that has one; in the other cases the
        // value now stands in for it.
        return !c ? nullptr : old && c->changed && !c->was.isUnassigned() ? &c->was : &c->now;
    }
    const Row& row = old ? oldValues : newValues;
    return field >= 0 && field < row.size() ? &row[field] : nullptr;
}

bool RowChange::changedAt(int field) const {
    if (kind != Kind::Modify)
        return false;
    if (sparse()) {
        const ChangedCell* c = cellAt(field);
        return c && c->changed;
    }
    if (field < 0 || field >= newValues.size())
        return false;
    // A field past the end of the flags is judged by comparing the rows, and counts as changed
    // when the old row is too short to hold it. With two flags, field 1 is answered by its flag
    // and field 3 by comparison.
    return field < changed.size() ? changed[field]
                                  : field >= oldValues.size() || newValues[field] != oldValues[field];
}

int UpdateBlock::widthOf(const QVector<Carried>& shape) {
    int width = 0;
    for (const Carried& c : shape)
        width += c.changed ? 2 : 1;
    return width;
}

bool UpdateBlock::fits(const RowChange& c) const {
    // Tested before the empty block, so that a change with whole rows is never taken for one that
    // fits.
    if (!c.sparse())
        return false;
    if (isEmpty())
        return true;
    if (c.cells.size() != shape.size())
        return false;
    // Cells are compared by position, so the same fields in another order do not fit.
    for (qsizetype i = 0; i < shape.size(); ++i)
        if (c.cells[i].field != shape[i].field || c.cells[i].changed != shape[i].changed)
            return false;
    return true;
}

void UpdateBlock::append(const RowChange& c) {
    // The first row fixes both the shape and the block's width. A key carried unchanged and one
    // changed cell give 1 + 2 = 3 columns. Later rows are not checked here, so the caller must
    // have asked fits().
    if (isEmpty()) {
        shape.clear();
        for (const ChangedCell& cell : c.cells)
            shape.append({cell.field, cell.changed});
        cells = InsertBlock(widthOf(shape));
    }
    for (const ChangedCell& cell : c.cells) {
        cells.append(cell.now);
        if (cell.changed)
            cells.append(cell.was);
    }
}

// Writes only the kind and the cells; whole rows and flags already in c stay there.
void UpdateBlock::changeAt(qsizetype r, RowChange& c) const {
    c.kind = RowChange::Kind::Modify;
    // Emptied from the end and refilled in place: a block's rows are read one after another through it.
    while (c.cells.size() > shape.size())
        c.cells.removeLast();
    while (c.cells.size() < shape.size())
        c.cells.emplace_back();
    // col runs over the block's columns in the order append() wrote them. For an unchanged field 0
    // and a changed field 4, column 0 is field 0 now, column 1 is field 4 now and column 2 is
    // field 4 as read.
    int col = 0;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        ChangedCell& cell = c.cells[i];
        cell.field = shape[i].field;
        cell.changed = shape[i].changed;
        cell.now = cells.value(r, col++);
        cell.was = cell.changed ? cells.value(r, col++) : Value();
    }
}

int UpdateBlock::columnOf(int field, bool old) const {
    int col = 0;
    for (const Carried& c : shape) {
        if (c.field == field)
            return old && c.changed ? col + 1 : col;
        col += c.changed ? 2 : 1;
    }
    return -1;
}

void ChangePacket::expandUpdates() {
    if (updates.isEmpty())
        return;
    // The rows go after the existing changes, where the packet's numbering already places them, so
    // indexes into errors and keys stay right.
    const qsizetype n = updates.rows();
    changes.reserve(changes.size() + n);
    for (qsizetype r = 0; r < n; ++r)
        updates.changeAt(r, changes.emplace_back());
    updates = UpdateBlock();
}

void ChangePacket::expandBlocks() {
    // Updates must be expanded first: they come before the inserts in the numbering.
    expandUpdates();
    if (inserts.isEmpty())
        return;
    const qsizetype n = inserts.rows();
    changes.reserve(changes.size() + n);
    for (qsizetype r = 0; r < n; ++r) {
        RowChange& c = changes.emplace_back();
        c.kind = RowChange::Kind::Insert;
        c.newValues = inserts.row(r);
    }
    inserts = InsertBlock();
}

Row ApplyResult::storedRow(qsizetype change, const RowChange& sent) const {
    // A change past the end of keys reads as 0, which means its row is in applied. With keys {0,
    // 57} and keyField 0, change 1 is the row sent with 57 put into field 0, and change 0 comes
    // from applied.
    const qint64 key = keys.value(change);
    if (key == 0 || keyField < 0 || keyField >= sent.newValues.size())
        return applied.value(change);
    Row row = sent.newValues;
    row[keyField] = Value(key);
    return row;
}

namespace {
std::atomic<ParamLookupObserver> g_paramLookupObserver{nullptr};
} // namespace

ParamLookupObserver setParamLookupObserver(ParamLookupObserver observer) {
    return g_paramLookupObserver.exchange(observer);
}

Value paramValue(const Params& params, const QString& name) {
    // Called before the search, so names that are missing from params are reported too.
    if (const ParamLookupObserver observer = g_paramLookupObserver.load(std::memory_order_relaxed))
        observer(name);
    for (const Param& p : params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    return Value();
}

void setParam(Params& params, const QString& name, const Value& v) {
    for (Param& p : params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            // An existing parameter keeps the spelling of its name; only the value is replaced.
            p.value = v;
            return;
        }
    params.push_back(Param{name, v});
}

} // namespace ravel
