#pragma once

#include "server/main/costing/RptMonths.h"
#include "server/main/costing/RptTree.h"
#include "server/main/service/ServiceRegistry.h"

#include <QSet>
#include <optional>

namespace ravel::server {

class Database;

/// What a shipment report covers: one business's sale lines (kind 1, outgoing, Koeff 0, to a counterparty)
/// of the live operations, within the chosen wares and counterparties.
struct ShipmentScope {
    qint64 business = 0;
    qint64 oper = 0; // above 0: that operation's lines only
    std::optional<QSet<qint64>> wares;
    std::optional<QSet<qint64>> counterparties;
    bool onlyNotZero = true;
};

/// The shipment reports: profitability by ware against the production orders ("dsWPrft"), and the monthly
/// shipments by counterparty ("dsCA_W") and by ware ("dsPL_W"), each streamed as a tree of rows.
class ShipmentRpt {
public:
    static void profitability(Database& db, const ShipmentScope& scope, const RptMonths& period,
                              RowSink& sink);
    static void monthly(Database& db, const ShipmentScope& scope, const RptMonths& period,
                        bool byCounterparty, RowSink& sink);
};

} // namespace ravel::server
