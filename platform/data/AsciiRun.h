#pragma once

#include <QtGlobal>
#include <cstring>

namespace ravel {

/// How many bytes from p on, in whole words of eight, are ASCII: texts read from the wire and the database
/// are mostly digits, codes and spaces, skipped a word at a time.
inline qsizetype asciiRun(const uchar* p, const uchar* end) {
    const uchar* q = p;
    while (end - q >= 8) {
        quint64 word;
        std::memcpy(&word, q, 8);
        if (word & 0x8080808080808080ull)
            break;
        q += 8;
    }
    return q - p;
}

} // namespace ravel
