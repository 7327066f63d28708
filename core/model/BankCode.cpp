/*
 * Formats a numeric bank code as zero-padded text, with Null giving an empty string.
 */
#include "core/model/BankCode.h"

#include "platform/data/DisplayFormat.h"
#include "platform/data/Value.h"

namespace ravel {

QString BankCodeText(const Value& code) {
    return code.isNull() ? QString() : DisplayFormat::formatValue(code, BankCodeFormat);
}

} // namespace ravel
