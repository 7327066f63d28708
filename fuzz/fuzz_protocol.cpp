// libFuzzer target: whatever bytes arrive, the frame and message readers refuse them cleanly or decode them.
#include "platform/net/Protocol.h"

#include <cstddef>
#include <cstdint>

namespace {

// Heads of well-formed messages that end where a batch item's own parts begin, so that the bytes are read
// straight by those readers: a call's rows of arguments, a read's fields and rows in an answer, the row of a
// failed call.
const QByteArray RowsOfACall = QByteArray::fromHex("850405616f60818385030661") + "o" +
                               QByteArray::fromHex("61") + "n" + QByteArray::fromHex("80f7");
const QByteArray ReadInAnAnswer = QByteArray::fromHex("830e0181880c02f68080828080");
const QByteArray RowOfAFailure = QByteArray::fromHex("830e0181850d026145") + QByteArray::fromHex("6161");
// A change packet of two fields whose block of updated rows (the first field carried, the second changed)
// ends where its rows begin: the bytes are read as those rows.
const QByteArray RowsOfAnUpdateBlock =
    QByteArray::fromHex("860201616f616e80848284616101000084616206000080f682820003");

void decodeRequest(const QByteArray& bytes) {
    try {
        ravel::net::decodeRequest(bytes);
    } catch (const ravel::net::ProtocolError&) {
    }
    // As the server reads it: charged to a budget as it decodes.
    try {
        ravel::net::DecodeBudget budget;
        budget.limit = 40 * (bytes.size() + 64);
        ravel::net::decodeRequest(bytes, budget);
    } catch (const ravel::net::ProtocolError&) {
    }
}

void decodeReply(const QByteArray& bytes) {
    try {
        ravel::net::decodeReply(bytes);
    } catch (const ravel::net::ProtocolError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    decodeRequest(bytes);
    decodeReply(bytes);
    decodeRequest(RowsOfACall + bytes);
    decodeReply(ReadInAnAnswer + bytes);
    decodeReply(RowOfAFailure + bytes);
    decodeRequest(RowsOfAnUpdateBlock + bytes);
    // The same bytes as a stream of frames, fed in two pieces.
    try {
        ravel::net::FrameReader reader(1 << 20);
        reader.feed(bytes.left(bytes.size() / 2));
        reader.feed(bytes.mid(bytes.size() / 2));
        QByteArray payload;
        while (reader.next(&payload))
            decodeRequest(payload);
    } catch (const ravel::net::ProtocolError&) {
    }
    return 0;
}
