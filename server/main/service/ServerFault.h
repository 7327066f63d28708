#pragma once

#include "platform/data/Error.h"

namespace ravel::server {

/// A request the server refuses outright (identity, grammar, unknown names); reaches the client as a server
/// error. Refusals the client expects are answers (-1, 0), not faults.
class ServerFault : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EServerError"); }
};

} // namespace ravel::server
