/*
 * Turns the rows of an SQLite statement into typed wire values and feeds them to a RowSink. A
 * provider made here prepares its SQL on the session's connection, binds the parameters, then
 * sends the field list followed by the rows. Cells reach the wire by two routes that must agree:
 * wireValue builds a Value, while cellInto writes common cells straight from the cursor and falls
 * back to wireValue for the rest. A change to one conversion therefore needs the same change in
 * the other.
 */
#include "server/main/service/SqlProvider.h"

#include "platform/net/Protocol.h"
#include "server/db/Statement.h"
#include "server/main/service/connection/Session.h"

#include <QtEndian>
#include <bit>
#include <sqlite3.h>

namespace ravel::server {

QVector<FieldDef> fieldDefs(const QVector<SqlField>& fields)
{
    QVector<FieldDef> out;
    out.reserve(fields.size());
    for (const SqlField& f : fields)
        out.append(FieldDef{f.name, f.type, f.size, f.flags});
    return out;
}

Value wireValue(const Value& stored, FieldType type)
{
    // Null stays Null whatever the field type, so a Null Boolean is not sent as false.
    if (stored.isNull())
        return Value();
    switch (type) {
    case FieldType::Boolean: return Value(stored.toInt() != 0);
    case FieldType::Integer:
    case FieldType::AutoInc:
        return stored.kind() == Value::Kind::Integer ? stored : Value(stored.toInt());
    case FieldType::Float: return stored.kind() == Value::Kind::Float ? stored : Value(stored.toDouble());
    case FieldType::Currency:
        // Money that SQL arithmetic turned into a float is still in ten-thousandths: 12345.0
        // becomes 1.2345 before fromDouble, while the integer 12345 is taken as the raw amount.
        return stored.kind() == Value::Kind::Float ? Value(Currency::fromDouble(stored.asFloat() / 10000.0))
                                                   : Value(Currency{stored.toInt()});
    case FieldType::DateTime: return Value(DateTime{stored.toInt()});
    case FieldType::String: return stored.kind() == Value::Kind::String ? stored : Value(stored.toString());
    case FieldType::Bytes: return stored.kind() == Value::Kind::Bytes ? stored : Value(stored.toBytes());
    }
    return stored;
}

void bindParams(Session& session, Statement& st, const Params& params)
{
    const int n = st.parameterCount();
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st.handle(), i);
        // SQLite gives no name for a plain "?" or a gap in numbered parameters; these are left
        // unbound.
        if (!raw)
            continue;
        // SQLite's name includes its prefix character, so ":id" is cut to "id" and then looked up
        // as "@id".
        const QString name = QString::fromUtf8(raw + 1);
        // Taken from the session and not from the request, so a sent "@session_user" has no effect
        // here. Before the login userId throws.
        if (name == QLatin1String("session_user"))
            st.bind(i, Value(session.userId()));
        else
            st.bind(i, paramValue(params, QLatin1Char('@') + name));
    }
}

Value versionBytes(const Value& ver) {
    QByteArray bytes(8, '\0');
    // Version 258 gives the bytes 00 00 00 00 00 00 01 02.
    qToBigEndian<qint64>(ver.isNull() ? 0 : ver.toInt(), bytes.data());
    return Value(bytes);
}

void streamRows(Statement& st, const QVector<FieldDef>& fields, RowSink& sink) {
    streamRowsWithVersion(st, fields, -1, sink);
}

namespace {

// Cell i of the cursor's row as it goes on the wire: the version as versionBytes, the rest as wireValue.
Value wireCell(const Statement& st, int i, FieldType type, bool version) {
    return version ? versionBytes(st.column(i)) : wireValue(st.column(i), type);
}

} // namespace

namespace {

// A table's column taking cells as a frame of rows does, each as the frame's reader appends it.
struct ColumnCells {
    TableColumn& col;
    void null() { col.appendNull(); }
    void integer(qint64 n) { col.appendWord(TableColumn::Kind::Integer, n); }
    void boolean(bool b) { col.appendBool(b); }
    // The column keeps 64-bit words, so the double's bits are stored unchanged rather than rounded
    // to an integer.
    void real(double d) { col.appendWord(TableColumn::Kind::Float, std::bit_cast<qint64>(d)); }
    void currency(qint64 n) { col.appendWord(TableColumn::Kind::Currency, n); }
    void dateTime(qint64 n) { col.appendWord(TableColumn::Kind::DateTime, n); }
    void bytes(const char* data, qsizetype n) { col.appendBytes(data, n); }
    // Bytes that are not UTF-8 are kept with U+FFFD in their place, as their value would be.
    bool utf8(const char* text, qsizetype n) {
        col.appendUtf8(text, n);
        // Tells cellInto that the cell is taken; false would make it append the cell again as a
        // Value.
        return true;
    }
    void value(const Value& v) { col.append(v); }
};

// Out is a rows frame or ColumnCells. Each path must append exactly one cell, or the cells after
// it would shift to the wrong field.
template <typename Out> void cellInto(Out& out, const Statement& st, int i, FieldType type, bool version) {
    // The common cells go from the cursor to the wire as wireValue would send them; the rest take its way.
    sqlite3_stmt* h = st.handle();
    const int stored = sqlite3_column_type(h, i);
    if (version) {
        // A version stored as text, float or blob leaves this branch unwritten and is converted by
        // versionBytes at the end.
        if (stored == SQLITE_INTEGER || stored == SQLITE_NULL) {
            char bytes[8];
            qToBigEndian<qint64>(stored == SQLITE_NULL ? 0 : sqlite3_column_int64(h, i), bytes);
            out.bytes(bytes, 8);
            return;
        }
    } else if (stored == SQLITE_NULL) {
        out.null();
        return;
    } else if (stored == SQLITE_INTEGER) {
        const qint64 n = sqlite3_column_int64(h, i);
        switch (type) {
        case FieldType::Integer:
        case FieldType::AutoInc:
            out.integer(n);
            return;
        case FieldType::Boolean:
            out.boolean(n != 0);
            return;
        case FieldType::Float:
            out.real(static_cast<double>(n));
            return;
        case FieldType::Currency:
            out.currency(n);
            return;
        case FieldType::DateTime:
            out.dateTime(n);
            return;
        // An integer in a String or Bytes field needs a real conversion, which wireValue does
        // below.
        default: break;
        }
    } else if (stored == SQLITE_FLOAT) {
        // A float under another type, such as Currency, falls through, because it needs
        // wireValue's scaling or conversion.
        if (type == FieldType::Float) {
            out.real(sqlite3_column_double(h, i));
            return;
        }
    } else if (stored == SQLITE_TEXT && type == FieldType::String) {
        // Text first, then its length: the order that never converts the cell.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(h, i));
        if (out.utf8(text, sqlite3_column_bytes(h, i)))
            return;
    }
    out.value(wireCell(st, i, type, version));
}

} // namespace

void writeWireCell(net::RowsFrame& out, const Statement& st, int i, FieldType type, bool version) {
    cellInto(out, st, i, type, version);
}

void writeWireCell(TableColumn& out, const Statement& st, int i, FieldType type, bool version) {
    ColumnCells cells{out};
    cellInto(cells, st, i, type, version);
}

void RowSink::rows(Statement& st, const QVector<FieldDef>& fields, int verColumn) {
    const int width = fields.size();
    // One Row is reused for the whole cursor, so a sink that keeps a row past the call must copy
    // it.
    Row row(width);
    while (st.step()) {
        // The field list sets the width, so columns the statement has beyond it are not sent. With
        // verColumn -1 no index matches and each cell goes through wireValue.
        for (int i = 0; i < width; ++i)
            row[i] = wireCell(st, i, fields[i].type, i == verColumn);
        this->row(row);
    }
}

void streamRowsWithVersion(Statement& st, const QVector<FieldDef>& fields, int verColumn, RowSink& sink) {
    sink.fields(fields);
    sink.rows(st, fields, verColumn);
}

ProviderDef sqlProvider(const QString& name, const QVector<SqlField>& fields, const QString& sql)
{
    ProviderDef def;
    def.name = name;
    const QVector<FieldDef> defs = fieldDefs(fields);
    // The field list and SQL are captured by value because the lambda outlives this call. The
    // statement is prepared anew at each open, since each session may run on a different
    // connection.
    def.open = [defs, sql](Session& session, Params& params, RowSink& sink) {
        Statement st = session.db().prepare(sql);
        bindParams(session, st, params);
        streamRows(st, defs, sink);
    };
    // apply stays empty, which is what makes the provider read-only.
    return def;
}

} // namespace ravel::server
