/*
 * Builds CBOR in one growing byte array through a raw write cursor. Appends advance the cursor,
 * growing the array when room runs out; take() hands the bytes over and restart() sizes the next
 * buffer from them.
 */
#include "platform/net/CborWriter.h"

#include <algorithm>

namespace ravel::net {

CborWriter::CborWriter(qsizetype prefix, qsizetype reserve) : m_prefix(prefix), m_taken(prefix + reserve) {
    restart();
}

void CborWriter::grow(qsizetype n) {
    // Resizing may move the bytes, so the cursor is kept as an offset. With 60 of 64 bytes used,
    // 100 more give max(160, 128) = 160.
    const qsizetype used = m_p - m_bytes.data();
    m_bytes.resize(std::max(used + n, m_bytes.size() * 2));
    m_p = m_bytes.data() + used;
    m_end = m_bytes.data() + m_bytes.size();
}

void CborWriter::appendText(QStringView text) {
    // Its length first, for the head; a surrogate (paired or not) leaves the text to Qt's encoder.
    qsizetype n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate pair is one four-byte character, which the unit-by-unit loop below
            // cannot produce.
            const QByteArray utf8 = text.toUtf8();
            appendTextString(utf8.constData(), utf8.size());
            return;
        }
        n += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    }
    head(3, quint64(n));
    // Fetched only after the head, whose own growth could move the buffer; U+00E9 then becomes C3
    // A9.
    auto* p = reinterpret_cast<unsigned char*>(room(n));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *p++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            *p++ = static_cast<unsigned char>(0xE0 | (u >> 12));
            *p++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
}

QByteArray CborWriter::take() {
    m_taken = m_p - m_bytes.data();
    m_bytes.truncate(m_taken);
    QByteArray out = std::move(m_bytes);
    m_bytes = QByteArray();
    m_p = m_end = nullptr;
    m_open.clear();
    return out;
}

void CborWriter::restart() {
    m_bytes = QByteArray();
    // An eighth of slack spares regrowth for similar sizes: 8000 taken bytes reserve 9000.
    m_bytes.resize(std::max<qsizetype>(m_taken + m_taken / 8, 64));
    m_p = m_bytes.data() + m_prefix;
    m_end = m_bytes.data() + m_bytes.size();
    m_open.clear();
}

} // namespace ravel::net
