#pragma once

#include "platform/data/Error.h"

namespace ravel {

/// A spreadsheet file that cannot be read, parsed or written.
class SheetError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("ESheetError"); }
};

} // namespace ravel
