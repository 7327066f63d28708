#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/Value.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace ravel::server {

/// The conditions of the archive providers ("dsArc2", "dsArcBy_Ones") over the archive row `a`, read from
/// their "@" parameters. Only fixed SQL is produced; every value the client sent is bound.
///
/// A Null parameter restricts nothing. "@id_business" Null or -13 is every business the user sees;
/// "@HasViza", "@Correct", "@Deleted", "@OperVid", "@Koeff", "@id_OperParent" and the objects compare
/// with the row; "@CANone" True keeps rows without a counterparty (and ignores "@id_CAGroup"); a kind flag
/// ("@OperFin" ...) False leaves its kinds out; "@is_Mirr" False leaves the mirrored sides out; "@DoUP"
/// True alone keeps incoming rows, "@DoDOWN" True alone outgoing ones.
class ArcRowFilter {
public:
    explicit ArcRowFilter(const Params& params);

    /// " AND ..." for every condition (empty when none).
    QString sql() const;
    /// The values to bind to the ":f1", ":f2" ... that sql() names.
    const QVector<QPair<QString, Value>>& bindings() const { return m_bindings; }

private:
    void equal(const QString& column, const Value& v, bool asBool = false);
    QString bind(const Value& v);

    QStringList m_conditions;
    QVector<QPair<QString, Value>> m_bindings;
};

} // namespace ravel::server
