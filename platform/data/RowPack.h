#pragma once

#include "platform/data/RowTable.h"
#include "platform/data/Value.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>

/// Rows of plain values sent to the server as one argument, so that a batch of a few hundred rows is one
/// request. Little-endian: "RP1", a 4-byte column count and a 4-byte row count, then each cell as a tag
/// byte and its bytes: 0 Null; 1 an 8-byte integer; 2 an 8-byte float; 3 a text (4-byte length, UTF-8);
/// 4 a moment (8-byte milliseconds). The reader takes only what the receiver declares for each column and
/// refuses anything else whole: a wrong count, tag or length, a text too long, a float that is not finite,
/// bytes left over.
namespace ravel::RowPack {

/// The most rows one pack takes.
inline constexpr qint64 MaxRows = 1'000'000;

enum Tag : quint8 { Null = 0, Integer = 1, Float = 2, Text = 3, Moment = 4 };

/// What a column may hold: a set of tags (1 << tag) and, for texts, the most characters.
struct Column {
    quint32 tags = 0;
    int maxChars = 0;
};

inline constexpr quint32 tagBit(Tag t) {
    return 1u << t;
}

inline QByteArray pack(int columns, const QVector<Row>& rows) {
    QByteArray out("RP1");
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        out.append(b, 4);
    };
    auto put64 = [&out](qint64 v) {
        char b[8];
        qToLittleEndian<qint64>(v, b);
        out.append(b, 8);
    };
    put32(static_cast<quint32>(columns));
    put32(static_cast<quint32>(rows.size()));
    for (const Row& r : rows)
        for (int c = 0; c < columns; ++c) {
            const Value v = c < r.size() ? r[c] : Value();
            switch (v.kind()) {
            case Value::Kind::Integer:
            case Value::Kind::Boolean:
                out.append(char(Integer));
                put64(v.toInt());
                break;
            case Value::Kind::Float:
            case Value::Kind::Currency: {
                out.append(char(Float));
                const double d = v.toDouble();
                qint64 bits;
                std::memcpy(&bits, &d, 8);
                put64(bits);
                break;
            }
            case Value::Kind::String: {
                out.append(char(Text));
                const QByteArray u = v.asString().toUtf8();
                put32(static_cast<quint32>(u.size()));
                out.append(u);
                break;
            }
            case Value::Kind::DateTime:
                out.append(char(Moment));
                put64(v.asDateTime().ms);
                break;
            default:
                out.append(char(Null));
                break;
            }
        }
    return out;
}

/// The rows, or nothing when the bytes break the format or the columns' declaration.
inline std::optional<QVector<Row>> unpack(const QByteArray& bytes, const QVector<Column>& columns) {
    const char* p = bytes.constData();
    const qint64 size = bytes.size();
    qint64 at = 0;
    auto has = [&](qint64 n) { return n >= 0 && size - at >= n; };
    if (!has(11) || std::memcmp(p, "RP1", 3) != 0)
        return std::nullopt;
    at = 3;
    const quint32 cols = qFromLittleEndian<quint32>(p + at);
    const quint32 count = qFromLittleEndian<quint32>(p + at + 4);
    at += 8;
    // Every cell takes at least its tag byte, so a count beyond the bytes is refused before reserving.
    if (cols != static_cast<quint32>(columns.size()) || count > MaxRows ||
        static_cast<qint64>(count) * cols > size - at)
        return std::nullopt;
    QVector<Row> rows;
    rows.reserve(count);
    for (quint32 r = 0; r < count; ++r) {
        Row row;
        row.reserve(cols);
        for (quint32 c = 0; c < cols; ++c) {
            if (!has(1))
                return std::nullopt;
            const quint8 tag = static_cast<quint8>(p[at++]);
            if (tag > Moment || (columns[c].tags & (1u << tag)) == 0)
                return std::nullopt;
            switch (tag) {
            case Null:
                row.append(Value());
                break;
            case Integer:
            case Moment: {
                if (!has(8))
                    return std::nullopt;
                const qint64 v = qFromLittleEndian<qint64>(p + at);
                at += 8;
                row.append(tag == Integer ? Value(v) : Value(DateTime{v}));
                break;
            }
            case Float: {
                if (!has(8))
                    return std::nullopt;
                const qint64 bits = qFromLittleEndian<qint64>(p + at);
                at += 8;
                double d;
                std::memcpy(&d, &bits, 8);
                if (!std::isfinite(d))
                    return std::nullopt;
                row.append(Value(d));
                break;
            }
            case Text: {
                if (!has(4))
                    return std::nullopt;
                const quint32 n = qFromLittleEndian<quint32>(p + at);
                at += 4;
                // A character takes at most four bytes of UTF-8.
                if (!has(n) || n > static_cast<quint32>(columns[c].maxChars) * 4)
                    return std::nullopt;
                const QByteArrayView raw(p + at, n);
                at += n;
                const QString text = QString::fromUtf8(raw);
                if (text.size() > columns[c].maxChars || text.toUtf8() != raw)
                    return std::nullopt;
                row.append(Value(text));
                break;
            }
            }
        }
        rows.append(std::move(row));
    }
    if (at != size)
        return std::nullopt;
    return rows;
}

} // namespace ravel::RowPack
