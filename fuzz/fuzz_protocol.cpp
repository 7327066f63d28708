// libFuzzer target: whatever bytes arrive, the frame and message readers refuse them cleanly or decode them.
#include "platform/net/Protocol.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        ravel::net::decodeRequest(bytes);
    } catch (const ravel::net::ProtocolError&) {
    }
    try {
        ravel::net::decodeReply(bytes);
    } catch (const ravel::net::ProtocolError&) {
    }
    // The same bytes as a stream of frames, fed in two pieces.
    try {
        ravel::net::FrameReader reader(1 << 20);
        reader.feed(bytes.left(bytes.size() / 2));
        reader.feed(bytes.mid(bytes.size() / 2));
        QByteArray payload;
        while (reader.next(&payload)) {
            try {
                ravel::net::decodeRequest(payload);
            } catch (const ravel::net::ProtocolError&) {
            }
        }
    } catch (const ravel::net::ProtocolError&) {
    }
    return 0;
}
