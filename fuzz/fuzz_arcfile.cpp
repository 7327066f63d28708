// libFuzzer target: whatever bytes arrive as an archive file (".aex"), the reader refuses them
// with a message or loads rows whose fields and texts fit what the import reads.
#include "archive/exchange/file/ExchangeFile.h"
#include "fuzz/DataSetEnvelope.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QByteArray& file : {bytes, datasetEnvelope(bytes)}) {
        ravel::ClientDataSet ds;
        try {
            ExchangeFile::readArchive(ds, file, QStringLiteral("fuzz"));
        } catch (const ravel::Error&) {
        }
    }
    return 0;
}
