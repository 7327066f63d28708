#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <optional>

/// Operation ids sent to the server as one argument: eight bytes each, little-endian. The server reads them
/// back as numbers, never as text; anything but whole positive ids of the agreed size is refused.
namespace IdPack {

/// The most ids one call takes.
inline constexpr qsizetype MaxIds = 1'000'000;

inline QByteArray pack(const QList<qint64>& ids) {
    QByteArray out(ids.size() * 8, Qt::Uninitialized);
    for (qsizetype i = 0; i < ids.size(); ++i)
        qToLittleEndian<qint64>(ids[i], out.data() + i * 8);
    return out;
}

/// The ids, or nothing when the bytes are not a whole number of ids, too many, or hold an id below 1.
inline std::optional<QList<qint64>> unpack(const QByteArray& bytes) {
    if (bytes.size() % 8 != 0 || bytes.size() / 8 > MaxIds)
        return std::nullopt;
    QList<qint64> ids;
    ids.reserve(bytes.size() / 8);
    for (qsizetype at = 0; at < bytes.size(); at += 8) {
        const qint64 id = qFromLittleEndian<qint64>(bytes.constData() + at);
        if (id <= 0)
            return std::nullopt;
        ids.append(id);
    }
    return ids;
}

} // namespace IdPack
