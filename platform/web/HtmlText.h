#pragma once

#include <QByteArray>
#include <QString>

namespace ravel {

/// The text of an HTML page: in the charset its Content-Type header names, else the one its meta tag
/// names, else UTF-8 when the bytes are valid UTF-8, else cp1251 (the pages this system reads are
/// Russian).
QString DecodeHtmlBytes(const QByteArray& bytes, const QByteArray& contentType = {});

/// The charset named by "charset=" in text (a header or the head of a page), lower-cased; empty when none.
QByteArray CharsetOf(const QByteArray& text);

} // namespace ravel
