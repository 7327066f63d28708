#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace ravel {

/// The windows-1251 code page of the records and files whose format fixes it. Unlike a plain encoder it
/// tells which character the code page cannot hold instead of writing "?" for it.
class Cp1251 {
public:
    /// Index of the first character (UTF-16 position) the code page has no byte for; -1 when there is none.
    static qsizetype firstUnencodable(QStringView text);
    /// The bytes of a text that firstUnencodable() accepts; an unencodable character becomes "?".
    static QByteArray encode(QStringView text);
    /// Every unencodable character written as "<U+XXXX>", so that nothing is lost without a trace.
    static QByteArray encodeMarked(QStringView text);
    static QString decode(QByteArrayView bytes);
    /// The character at a position (a whole surrogate pair) as "X" (U+XXXX), for messages.
    static QString describe(QStringView text, qsizetype at);
};

} // namespace ravel
