#pragma once

#include "platform/data/Error.h"

namespace ravel {

/// A dataset refused an operation: a missing field, a required value, a malformed filter, a bad file.
class DataSetError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EDatabaseError"); }
};

} // namespace ravel
