#pragma once

#include "common/BsnCopyParts.h"

namespace ravel::server {

class ServiceRegistry;

/// Copying the catalogs of one business into another, in one write.
struct BsnCopyFamily {
    /// What a copy takes, the bits of its third argument.
    using Part = ravel::bsncopy::Part;
    using enum ravel::bsncopy::Part;
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
