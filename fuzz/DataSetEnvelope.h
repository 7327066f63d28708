#pragma once

#include <QByteArray>
#include <QtEndian>
#include <array>

// Wraps fuzz bytes as the payload of a dataset file with a right header and checksum, so that the readers
// behind the checksum see the mutations too.
inline QByteArray datasetEnvelope(const QByteArray& payload) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    QByteArray out("RVDS");
    char word[8];
    qToLittleEndian<quint32>(1, word);
    out.append(word, 4);
    qToLittleEndian<quint64>(static_cast<quint64>(payload.size()), word);
    out.append(word, 8);
    out.append(payload);
    quint32 c = 0xFFFFFFFFu;
    for (char ch : out)
        c = table[(c ^ static_cast<quint8>(ch)) & 0xFF] ^ (c >> 8);
    qToLittleEndian<quint32>(c ^ 0xFFFFFFFFu, word);
    out.append(word, 4);
    return out;
}
