#pragma once

#include "platform/data/Error.h"

namespace ravel {

/// Ends the user's action after a guard has shown its own message; the application's handler swallows it
/// without a message or a log entry.
class SilentAbort : public Error {
public:
    SilentAbort() : Error(QStringLiteral("Operation aborted")) {}
    QString className() const override { return QStringLiteral("EAbort"); }
};

} // namespace ravel
