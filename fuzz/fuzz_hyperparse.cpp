// libFuzzer target for the HTML tokenizer and the page decoding: any bytes, no crash, no hang.
#include "platform/web/HtmlText.h"
#include "platform/web/THyperParse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ravel::THyperParse parser;
    parser.ParseText(ravel::DecodeHtmlBytes(bytes));
    for (int i = 0; i < parser.GetCount(); ++i) {
        const ravel::THtmlInfo& t = parser.GetItem(i);
        if (!t.IsTag && t.Text.contains(QLatin1Char('\n')))
            __builtin_trap(); // line breaks never survive into a text token
    }
    ravel::THyperParse::DecodeText(QString::fromLatin1(bytes));
    return 0;
}
