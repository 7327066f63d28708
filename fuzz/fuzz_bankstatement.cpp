// libFuzzer target for the bank statement readers: any bytes, read as an HTML page and as an XML statement,
// give rows or a StatementError, never a crash or a hang; every row read has a positive amount.
#include "archive/bank/readers/StatementReader.h"
#include "platform/web/HtmlText.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(const QVector<ravel::StatementRow>& rows) {
    for (const ravel::StatementRow& r : rows)
        if (!(r.amount > 0))
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        check(ravel::StatementReader::readHtml(ravel::DecodeHtmlBytes(bytes)));
    } catch (const ravel::StatementError&) {
    }
    try {
        check(ravel::StatementReader::readXml(bytes, QStringLiteral("40702810900000001234")));
    } catch (const ravel::StatementError&) {
    }
    double amount = 0;
    ravel::StatementReader::parseAmount(QString::fromUtf8(bytes), &amount);
    ravel::StatementReader::innFromComment(QString::fromUtf8(bytes));
    return 0;
}
