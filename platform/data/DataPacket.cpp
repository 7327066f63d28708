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
    return field < changed.size() ? changed[field]
                                  : field >= oldValues.size() || newValues[field] != oldValues[field];
}

void ChangePacket::expandInserts() {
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
            p.value = v;
            return;
        }
    params.push_back(Param{name, v});
}

} // namespace ravel
