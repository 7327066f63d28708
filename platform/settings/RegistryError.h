#pragma once

#include "platform/data/Error.h"

namespace ravel {

/// A user-store call that cannot be done: a value of another type, no open key, a store that cannot be saved.
class RegistryError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("ERegistryException"); }
};

} // namespace ravel
