/*
 * Turns the raw bytes of a page into text by trying charset sources in turn. CharsetOf scans the
 * header and then the start of the page, and decodeAs reports through its flag whether Qt knows
 * the name found. An unknown name moves on to the next source instead of ending the search.
 */
#include "platform/web/HtmlText.h"

#include <QStringDecoder>

namespace ravel {

namespace {

// The meta tag must come early in a page; the rest is not searched.
constexpr int MetaSearchLimit = 4096;

QString decodeAs(const QByteArray& charset, const QByteArray& bytes, bool* known) {
    QByteArray name = charset;
    if (name == "cp1251" || name == "win-1251" || name == "x-cp1251")
        name = "windows-1251";
    QStringDecoder decoder(name.constData());
    *known = decoder.isValid();
    return *known ? decoder.decode(bytes) : QString();
}

} // namespace

QByteArray CharsetOf(const QByteArray& text) {
    const QByteArray lower = text.toLower();
    const int at = lower.indexOf("charset=");
    if (at < 0)
        return {};
    // Skips the 8 characters of "charset=", then quotes and spaces: charset="UTF-8" gives utf-8.
    int pos = at + 8;
    while (pos < lower.size() && (lower.at(pos) == '"' || lower.at(pos) == '\'' || lower.at(pos) == ' '))
        ++pos;
    int end = pos;
    while (end < lower.size() && !QByteArray("\"'; />\r\n\t").contains(lower.at(end)))
        ++end;
    return lower.mid(pos, end - pos);
}

QString DecodeHtmlBytes(const QByteArray& bytes, const QByteArray& contentType) {
    bool known = false;
    for (const QByteArray& charset : {CharsetOf(contentType), CharsetOf(bytes.left(MetaSearchLimit))}) {
        if (charset.isEmpty())
            continue;
        const QString text = decodeAs(charset, bytes, &known);
        if (known)
            return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // The error flag is meaningful only after decode() has run over the bytes.
    if (!utf8.hasError())
        return text;
    // Gives an empty string if Qt has no decoder for this name.
    return decodeAs("windows-1251", bytes, &known);
}

} // namespace ravel
