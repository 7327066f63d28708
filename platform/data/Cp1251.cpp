/*
 * Converts text to and from windows-1251 through one shared table, made by decoding the 256 byte
 * values one at a time and turning the result round. The encoding methods walk the text with
 * codePointAt, so a surrogate pair counts as one character. They differ only in what they write
 * for a character the table lacks.
 */
#include "platform/data/Cp1251.h"

#include <QHash>
#include <QStringDecoder>

namespace ravel {

namespace {

// Code point -> byte, built once from the decoder so that both directions agree.
const QHash<char32_t, char>& byteOf() {
    static const QHash<char32_t, char> table = [] {
        QHash<char32_t, char> t;
        QStringDecoder dec("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString s = dec.decode(QByteArrayView(&byte, 1));
            // A byte that decodes to the replacement character is left out, or that character
            // would seem encodable.
            if (s.size() == 1 && s[0] != QChar::ReplacementCharacter)
                t.insert(s[0].unicode(), byte);
        }
        return t;
    }();
    return table;
}

char32_t codePointAt(QStringView text, qsizetype i, qsizetype* units) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *units = 1;
    return c.unicode();
}

} // namespace

qsizetype Cp1251::firstUnencodable(QStringView text) {
    const auto& table = byteOf();
    // Single UTF-16 units are enough here: no surrogate is in the table, so a pair is reported at
    // its high half.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!table.contains(text[i].unicode()))
            return i;
    return -1;
}

QByteArray Cp1251::encode(QStringView text) {
    const auto& table = byteOf();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
        const char32_t cp = codePointAt(text, i, &n);
        // A surrogate pair gives one "?", not two, because n then steps over both halves.
        out.append(table.value(cp, '?'));
    }
    return out;
}

QByteArray Cp1251::encodeMarked(QStringView text) {
    const auto& table = byteOf();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
        const char32_t cp = codePointAt(text, i, &n);
        // U+00E9 has no byte and comes out as "<U+00E9>"; four digits is the least width, so
        // U+1F600 keeps its five.
        const auto it = table.constFind(cp);
        if (it != table.cend())
            out.append(*it);
        else
            out.append(QStringLiteral("<U+%1>")
                           .arg(static_cast<uint>(cp), 4, 16, QLatin1Char('0'))
                           .toUpper()
                           .toLatin1());
    }
    return out;
}

QString Cp1251::decode(QByteArrayView bytes) {
    QStringDecoder dec("windows-1251");
    return dec.decode(bytes);
}

QString Cp1251::describe(QStringView text, qsizetype at) {
    // The position must lie inside the text, so the -1 of firstUnencodable() must not come here.
    qsizetype n = 0;
    const char32_t cp = codePointAt(text, at, &n);
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(text.mid(at, n).toString(),
             QString::number(static_cast<uint>(cp), 16).toUpper().rightJustified(4, u'0'));
}

} // namespace ravel
