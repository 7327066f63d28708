#pragma once

#include "platform/data/Value.h"

namespace ravel::server {

class ServiceRegistry;
class Session;

/// The business balance ("dsBal_v2" and its period closing), the figures beside it ("dsBsnData"), the
/// operations behind an article ("dsBlnDet2", "dsBalDet"), the list of closings ("dsRezGetList") and the
/// objects on its first level ("UN_ShowInRoot"); docs/SERVER_MODEL.md §2.3.
class BalanceFamily {
public:
    static void registerIn(ServiceRegistry& reg);

    /// Closes the business's period at moment `at` (Null: now) as "dsBal_v2" with "@ClosePeriod" does:
    /// the closing row and its rate differences; answers the closing's id. Throws ServerFault without right
    /// 12 in the business or for a moment before its last closing.
    static qint64 closePeriod(Session& s, qint64 business, const Value& at);
};

} // namespace ravel::server
