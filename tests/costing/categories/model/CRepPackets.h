#pragma once

#include "platform/data/DataPacket.h"

#include <QStringList>
#include <initializer_list>

namespace ravel::test {

/// A packet of the named fields (a trailing ":s" a text, ":f" a float, ":b" a flag, else an integer) and
/// rows of values in that order.
inline DataPacket crepPacket(std::initializer_list<const char*> fields, std::initializer_list<Row> rows) {
    DataPacket p;
    for (const char* f : fields) {
        const QString spec = QString::fromLatin1(f);
        const QString name = spec.section(':', 0, 0);
        const QString type = spec.section(':', 1);
        const FieldType t = type == "s"   ? FieldType::String
                            : type == "f" ? FieldType::Float
                            : type == "b" ? FieldType::Boolean
                            : type == "d" ? FieldType::DateTime
                                          : FieldType::Integer;
        p.fields.append(FieldDef{name, t, t == FieldType::String ? 255 : 0, 0});
    }
    for (const Row& r : rows)
        p.rows.push_back(r);
    return p;
}

/// One category as "dsCCP" sends it.
inline DataPacket crepCategory(const Value& id, const Value& pid, const Value& formal, const Value& func,
                               const Value& counterparty = Value(), const Value& account = Value()) {
    return crepPacket({"id_Cat", "id_Rep", "Name:s", "PID", "ExtStr:s", "id_Acc", "F_id_ContrAgent:s",
                       "id_FormalDistrib", "id_FuncDistrib", "APlan:f", "isCat:b", "F_OperVid:s", "OrdNum",
                       "GrpOper:b"},
                      {{id, Value(3), Value("Аренда"), pid, Value(), account, counterparty, formal, func,
                        Value(), Value(true), Value(), Value(), Value(false)}});
}

} // namespace ravel::test
