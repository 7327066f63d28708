#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <optional>

/// Ids (or whole numbers) sent to the server as one argument: eight bytes each, little-endian. The server
/// reads them back as numbers, never as text; anything but whole positive ids of the agreed size is refused
/// by unpack, and anything but whole numbers of that size by unpackNumbers.
namespace IdPack {

/// The most ids one call takes.
inline constexpr qsizetype MaxIds = 1'000'000;

inline QByteArray pack(const QList<qint64>& ids) {
    QByteArray out(ids.size() * 8, Qt::Uninitialized);
    for (qsizetype i = 0; i < ids.size(); ++i)
        qToLittleEndian<qint64>(ids[i], out.data() + i * 8);
    return out;
}

/// The numbers, or nothing when the bytes are not a whole number of them or too many.
inline std::optional<QList<qint64>> unpackNumbers(const QByteArray& bytes) {
    if (bytes.size() % 8 != 0 || bytes.size() / 8 > MaxIds)
        return std::nullopt;
    QList<qint64> numbers;
    numbers.reserve(bytes.size() / 8);
    for (qsizetype at = 0; at < bytes.size(); at += 8)
        numbers.append(qFromLittleEndian<qint64>(bytes.constData() + at));
    return numbers;
}

/// The ids, or nothing when the bytes are not a whole number of ids, too many, or hold an id below 1.
inline std::optional<QList<qint64>> unpack(const QByteArray& bytes) {
    std::optional<QList<qint64>> ids = unpackNumbers(bytes);
    if (ids)
        for (qint64 id : std::as_const(*ids))
            if (id <= 0)
                return std::nullopt;
    return ids;
}

} // namespace IdPack
