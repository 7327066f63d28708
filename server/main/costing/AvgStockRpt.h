#pragma once

#include "server/main/service/ServiceRegistry.h"

#include <QSet>
#include <optional>

namespace ravel::server {

class Database;

/// The average stock report ("dsWHAvg"): each ware's stock on the chosen warehouses averaged over the days
/// of the period, weighing each day's closing stock alike, in quantity and at cost, as a category tree.
class AvgStockRpt {
public:
    /// showNull keeps the wares whose averages are both zero.
    static void send(Database& db, qint64 business, const QVector<qint64>& warehouses,
                     const std::optional<QSet<qint64>>& wares, qint64 from, qint64 to, bool showNull,
                     RowSink& sink);
};

} // namespace ravel::server
