#pragma once

#include "platform/data/DataPacket.h"

#include <QString>
#include <QVector>

namespace ravel::server {

/// A table a client sends packed as one argument (a dataset file in memory, ClientDataSet::saveToBytes).
/// Read with everything checked before a value is used: the file's own integrity, exactly the agreed field
/// list (names, types, text sizes), every value of its field's type or Null, every text within its size,
/// and the number of rows. Anything else is a ServerFault naming the table and the fault.
class PackedTable {
public:
    static RowTable read(const Value& packed, const QVector<FieldDef>& layout, const QString& what,
                         int maxRows);
    /// The answer side: rows of the layout as bytes the client loads with ClientDataSet::loadFromBytes.
    static QByteArray write(const QVector<FieldDef>& layout, const RowTable& rows);
};

} // namespace ravel::server
