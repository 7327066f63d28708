#pragma once

#include "platform/data/DataPacket.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QStringList>
#include <QVector>

namespace ravel::xlswire {

// What the .xls reading process answers on its standard output: a refusal with its message, the sheet
// names, or the rows of one sheet. The reader runs apart because the .xls library it wraps is not safe
// against crafted files; its answer is still checked like any outside input.

constexpr quint32 Magic = 0x5256584c; // "RVXL"
enum Kind : quint8 { Refused = 0, Names = 1, Rows = 2 };
enum Tag : quint8 { Null = 0, Float = 1, Text = 2, Date = 3 };

struct Answer {
    bool refused = false;
    QString message;
    QStringList names;
    QVector<Row> rows;
};

// Texts go as UTF-8 behind their byte length, so that a reader can check the length against what is left
// before it allocates anything.
inline void putText(QDataStream& s, const QString& t) {
    const QByteArray u = t.toUtf8();
    s << quint32(u.size());
    s.writeRawData(u.constData(), static_cast<int>(u.size()));
}

inline bool getText(QDataStream& s, qint64 total, QString& t) {
    quint32 n = 0;
    s >> n;
    if (s.status() != QDataStream::Ok || n > total - s.device()->pos())
        return false;
    QByteArray u(static_cast<qsizetype>(n), Qt::Uninitialized);
    if (s.readRawData(u.data(), static_cast<int>(n)) != static_cast<int>(n))
        return false;
    t = QString::fromUtf8(u);
    return true;
}

inline QByteArray encodeRefusal(const QString& message) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << Magic << quint8(Refused);
    putText(s, message);
    return out;
}

inline QByteArray encodeNames(const QStringList& names) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << Magic << quint8(Names) << quint32(names.size());
    for (const QString& n : names)
        putText(s, n);
    return out;
}

inline QByteArray encodeRows(const QVector<Row>& rows, int width) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << Magic << quint8(Rows) << quint32(rows.size()) << quint32(width);
    for (const Row& row : rows) {
        for (int c = 0; c < width; ++c) {
            const Value& v = row[c];
            switch (v.kind()) {
            case Value::Kind::Float:
                s << quint8(Float) << v.toDouble();
                break;
            case Value::Kind::String:
                s << quint8(Text);
                putText(s, v.toString());
                break;
            case Value::Kind::DateTime:
                s << quint8(Date) << qint64(v.toDateTime().ms);
                break;
            default:
                s << quint8(Null);
            }
        }
    }
    return out;
}

/// False when the bytes are not a whole answer.
inline bool decode(const QByteArray& bytes, Answer& a) {
    QDataStream s(bytes);
    const qint64 total = bytes.size();
    quint32 magic = 0;
    quint8 kind = 0;
    s >> magic >> kind;
    if (s.status() != QDataStream::Ok || magic != Magic)
        return false;
    if (kind == Refused) {
        a.refused = true;
        if (!getText(s, total, a.message))
            return false;
    } else if (kind == Names) {
        quint32 count = 0;
        s >> count;
        // Every name takes at least its length's four bytes.
        if (s.status() != QDataStream::Ok || quint64(count) * 4 > quint64(total))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            QString name;
            if (!getText(s, total, name))
                return false;
            a.names.append(name);
        }
    } else if (kind == Rows) {
        quint32 count = 0, width = 0;
        s >> count >> width;
        // Every cell takes at least its tag's byte, and a book without a filled cell has no rows.
        if (s.status() != QDataStream::Ok ||
            quint64(count) * width > quint64(total) || (count && (width == 0 || width > 65536)))
            return false;
        a.rows.reserve(count);
        for (quint32 r = 0; r < count && s.status() == QDataStream::Ok; ++r) {
            Row row(width);
            for (quint32 c = 0; c < width; ++c) {
                quint8 tag = Null;
                s >> tag;
                if (tag == Float) {
                    double d = 0;
                    s >> d;
                    row[c] = Value(d);
                } else if (tag == Text) {
                    QString t;
                    if (!getText(s, total, t))
                        return false;
                    row[c] = Value(t);
                } else if (tag == Date) {
                    qint64 ms = 0;
                    s >> ms;
                    row[c] = Value(DateTime{ms});
                } else if (tag != Null) {
                    return false;
                }
            }
            a.rows.append(row);
        }
    } else {
        return false;
    }
    return s.status() == QDataStream::Ok && s.atEnd();
}

} // namespace ravel::xlswire
