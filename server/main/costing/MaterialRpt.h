#pragma once

#include "server/main/costing/RptMonths.h"
#include "server/main/service/ServiceRegistry.h"

namespace ravel::server {

class Database;

/// The materials consumption reports of the production business: the auxiliary materials ("dsRPT_VSP",
/// with the average per tonne of finished product) and the consumable ones ("dsRPT_RR", with the monthly
/// average), month by month beside their stock and average price at the stock date.
class MaterialRpt {
public:
    enum class Kind { Auxiliary, Consumable };
    static void send(Database& db, qint64 business, Kind kind, const RptMonths& period, qint64 stockDate,
                     RowSink& sink);
    /// The category whose wares, with those of its subcategories, are the materials of the kind.
    static QString categoryName(Kind kind);

    /// Consumption: a manufacture receiving from a warehouse, or a warehouse writing off to nobody; columns
    /// date, ware, quantity in its base measure.
    static const char* const ConsumedSql;
    /// The finished products of the period in tonnes.
    static const char* const ProductTonnesSql;
};

} // namespace ravel::server
