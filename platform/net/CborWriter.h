#pragma once

#include <QByteArray>
#include <QStringView>
#include <QtCborCommon>
#include <QtEndian>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

namespace ravel::net {

/// CBOR written straight into a byte array: the same bytes, call for call, as QCborStreamWriter writes
/// (shortest heads, doubles as doubles, break after an indefinite array), without its device writes per
/// item. The array may start after a prefix kept from the first (a frame's length header).
class CborWriter {
public:
    explicit CborWriter(qsizetype prefix = 0, qsizetype reserve = 0);

    void append(qint64 i) { i < 0 ? head(1, quint64(-1 - i)) : head(0, quint64(i)); }
    void append(quint64 u) { head(0, u); }
    void append(bool b) { *room(1) = b ? char(0xF5) : char(0xF4); }
    void append(std::nullptr_t) { *room(1) = char(0xF6); }
    void appendUndefined() { *room(1) = char(0xF7); }
    void append(QCborTag tag) { head(6, quint64(tag)); }
    void append(double d) {
        char* p = room(9);
        *p = char(0xFB);
        qToBigEndian<quint64>(std::bit_cast<quint64>(d), p + 1);
    }
    void appendTextString(const char* utf8, qsizetype n) { string(3, utf8, n); }
    void appendByteString(const char* data, qsizetype n) { string(2, data, n); }
    /// The text as UTF-8, as QString::toUtf8 would make it.
    void appendText(QStringView text);
    /// An array of the given length; endArray() writes nothing for it.
    void startArray(quint64 count) {
        head(4, count);
        m_open.push_back(false);
    }
    /// An array of unknown length, closed by a break.
    void startArray() {
        *room(1) = char(0x9F);
        m_open.push_back(true);
    }
    void endArray() {
        if (m_open.back())
            *room(1) = char(0xFF);
        m_open.pop_back();
    }

    /// Bytes written after the prefix.
    qsizetype size() const { return m_p - m_bytes.data() - m_prefix; }
    /// The prefix's bytes, to fill in before take().
    char* prefix() { return m_bytes.data(); }
    /// The prefix and what was written; the writer is spent until restart().
    QByteArray take();
    /// Empty again after take(), the prefix's room kept and as much room as the taken bytes needed.
    void restart();

private:
    char* room(qsizetype n) {
        if (m_end - m_p < n)
            grow(n);
        char* p = m_p;
        m_p += n;
        return p;
    }
    void grow(qsizetype n);
    void head(int major, quint64 arg) {
        const char m = char(major << 5);
        if (arg < 24) {
            *room(1) = char(m | char(arg));
        } else if (arg <= 0xFF) {
            char* p = room(2);
            p[0] = char(m | 24);
            p[1] = char(arg);
        } else if (arg <= 0xFFFF) {
            char* p = room(3);
            p[0] = char(m | 25);
            qToBigEndian<quint16>(quint16(arg), p + 1);
        } else if (arg <= 0xFFFFFFFFu) {
            char* p = room(5);
            p[0] = char(m | 26);
            qToBigEndian<quint32>(quint32(arg), p + 1);
        } else {
            char* p = room(9);
            p[0] = char(m | 27);
            qToBigEndian<quint64>(arg, p + 1);
        }
    }
    void string(int major, const char* data, qsizetype n) {
        head(major, quint64(n));
        if (n > 0)
            std::memcpy(room(n), data, size_t(n));
    }

    QByteArray m_bytes; // its size is the room; m_p marks the end of what was written
    char* m_p = nullptr;
    char* m_end = nullptr;
    qsizetype m_prefix;
    qsizetype m_taken = 0;
    std::vector<bool> m_open; // per open array: whether it ends with a break
};

} // namespace ravel::net
