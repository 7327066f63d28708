#pragma once

#include "server/main/service/ServiceRegistry.h"

namespace ravel::server {

/// "dsWareState": the goods left at the chosen warehouses at the end of a day, first as values by currency
/// (F 0), then as quantities by measure and currency with their average price (F 1). With "@ShowByWH" each
/// warehouse's rows come first, under its name, ordered by name; the totals over all of them (no
/// warehouse) close each section. Rows that hold nothing are left out.
class WareStateRows {
public:
    static ProviderDef provider();
};

} // namespace ravel::server
