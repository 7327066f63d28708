#pragma once

#include "server/main/service/ServiceRegistry.h"

namespace ravel {
class TableColumn;
}
namespace ravel::net {
class RowsFrame;
}

namespace ravel::server {

class Statement;

/// A provider field; read-only unless the provider's packet list says otherwise.
struct SqlField {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    quint32 flags = FieldReadOnly;
};

QVector<FieldDef> fieldDefs(const QVector<SqlField>& fields);

/// Converts a stored cell to the wire type of its field: money is stored in ten-thousandths and sent as
/// Currency, dates as milliseconds and sent as DateTime, Booleans as 0/1.
Value wireValue(const Value& stored, FieldType type);

/// Binds every ":name" of the statement from the parameter "@name" (Null when not sent); ":session_user"
/// is the logged-in user.
void bindParams(Session& session, Statement& st, const Params& params);

/// The row version ("ver") as providers send "LastUpdated": 8 bytes, big-endian; Null counts as 0.
Value versionBytes(const Value& ver);

/// Runs the statement and streams its rows, columns mapped to the fields by position.
void streamRows(Statement& st, const QVector<FieldDef>& fields, RowSink& sink);
/// Cell i of the cursor's row into the frame as wireValue (or versionBytes) would send it.
void writeWireCell(net::RowsFrame& out, const Statement& st, int i, FieldType type, bool version);
/// The same cell appended to a table's column, as the client's reader of the frame would append it.
void writeWireCell(TableColumn& out, const Statement& st, int i, FieldType type, bool version);
/// streamRows, with column verColumn sent as versionBytes (-1: none).
void streamRowsWithVersion(Statement& st, const QVector<FieldDef>& fields, int verColumn, RowSink& sink);

/// A read-only provider answering one SELECT.
ProviderDef sqlProvider(const QString& name, const QVector<SqlField>& fields, const QString& sql);

} // namespace ravel::server
