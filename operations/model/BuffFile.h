#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

/// Buffer files (".bds"): for every operation of a buffer, in its order, a comma and the operation id in
/// decimal digits, with no line break. Reading takes the first line and accepts nothing but that: ids are
/// whole numbers in the range of an operation id, at most MaxIds of them; anything else is refused with a
/// message naming the file, so that no text of a file ever reaches the server.
class BuffFile {
public:
    static constexpr int MaxIds = 10000;

    static QByteArray text(const QVector<qint64>& ids);
    /// The ids of a file's content; false and a message in *error when it is no buffer file.
    static bool parse(const QByteArray& content, const QString& fileName, QVector<qint64>* ids,
                      QString* error);
    /// Creates or overwrites the file; throws ravel::Error when it cannot be written.
    static void write(const QString& path, const QVector<qint64>& ids);
    /// The ids of the file; throws ravel::Error with the reason when it cannot be read or is no buffer file.
    static QVector<qint64> read(const QString& path);
};
