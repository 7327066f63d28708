/*
 * Builds the answer of a fake balance provider for model tests, so that a test can list its rows
 * as short literals. A test passes bal() calls to balancePacket(), which lays the rows out under
 * the column names the models read by. Both functions only build values and keep no state.
 */
#pragma once

#include "platform/data/DataPacket.h"

#include <initializer_list>

namespace ravel::test {

/// One row of "dsBal_v2" as a test writes it: key, parent, level, name, article, amount and the objects.
struct BalPacketRow {
    qint64 id = 0;
    // Null for a row at the top of the tree, otherwise the id of another row; a child may be
    // listed before its parent.
    Value parent;
    int level = 0;
    QString name;
    int ord = 0;
    Value sum;
    Value acc, accGroup, ca, caGroup;
};

// The objects left off the end of a call stay Null, so an article's own row ends with its amount.
inline BalPacketRow bal(qint64 id, const Value& parent, int level, const QString& name, int ord,
                        const Value& sum, const Value& acc = Value(), const Value& accGroup = Value(),
                        const Value& ca = Value(), const Value& caGroup = Value()) {
    BalPacketRow r;
    r.id = id;
    r.parent = parent;
    r.level = level;
    r.name = name;
    r.ord = ord;
    r.sum = sum;
    r.acc = acc;
    r.accGroup = accGroup;
    r.ca = ca;
    r.caGroup = caGroup;
    return r;
}

/// The rows as "dsBal_v2" answers them.
inline DataPacket balancePacket(std::initializer_list<BalPacketRow> rows) {
    DataPacket p;
    p.fields = {{QStringLiteral("ID"), FieldType::AutoInc},
                {QStringLiteral("id_Rr"), FieldType::Integer},
                {QStringLiteral("RowLevel"), FieldType::Integer},
                {QStringLiteral("RowName"), FieldType::String, 255},
                {QStringLiteral("OrdNum"), FieldType::Integer},
                {QStringLiteral("OperSummSysCur"), FieldType::Float},
                {QStringLiteral("id_Acc"), FieldType::Integer},
                {QStringLiteral("id_Acc_Group"), FieldType::Integer},
                {QStringLiteral("id_ContrAgent"), FieldType::Integer},
                {QStringLiteral("id_CAGroup"), FieldType::Integer}};
    // Cells are matched to fields by position, so this order must follow p.fields exactly; an
    // empty list still gives a packet with its columns.
    for (const BalPacketRow& r : rows)
        p.rows.append({Value(r.id), r.parent, Value(r.level), Value(r.name), Value(r.ord), r.sum, r.acc,
                       r.accGroup, r.ca, r.caGroup});
    return p;
}

} // namespace ravel::test
