#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/RowPack.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QStringList>
#include <QVector>
#include <QtEndian>
#include <optional>

namespace ravel::xlswire {

// What the .xls reading process answers on its standard output: a refusal with its message, the sheet
// names, or the rows of one sheet. The reader runs apart because the .xls library it wraps is not safe
// against crafted files; its answer is still checked like any outside input.

constexpr quint32 Magic = 0x5256584c; // "RVXL"
enum Kind : quint8 { Refused = 0, Names = 1, Rows = 2 };
// The widest sheet and the longest cell an .xls book can hold.
constexpr quint32 MaxWidth = 256;
constexpr int MaxCellChars = 32767;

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

// Rows go as a row pack whose every column may hold any cell an .xls book gives.
inline QVector<RowPack::Column> anyColumns(int width) {
    const quint32 any = RowPack::tagBit(RowPack::Null) | RowPack::tagBit(RowPack::Float) |
                        RowPack::tagBit(RowPack::Text) | RowPack::tagBit(RowPack::Moment);
    return QVector<RowPack::Column>(width, RowPack::Column{any, MaxCellChars});
}

inline QByteArray encodeRows(const QVector<Row>& rows, int width) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << Magic << quint8(Rows);
    return out + RowPack::pack(width, rows);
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
        // The pack's own header gives the width; the pack checks every cell against it.
        const qint64 at = s.device()->pos();
        if (total - at < 11)
            return false;
        const quint32 width = qFromLittleEndian<quint32>(bytes.constData() + at + 3);
        const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + at + 7);
        // A book without a filled cell has no rows.
        if (width > MaxWidth || (count && !width))
            return false;
        std::optional<QVector<Row>> rows = RowPack::unpack(bytes.mid(at), anyColumns(int(width)));
        if (!rows)
            return false;
        a.rows = std::move(*rows);
        return true;
    } else {
        return false;
    }
    return s.status() == QDataStream::Ok && s.atEnd();
}

} // namespace ravel::xlswire
