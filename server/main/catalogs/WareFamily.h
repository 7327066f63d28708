#pragma once

#include "platform/data/Value.h"

namespace ravel::server {

class Database;
class ServiceRegistry;

/// Stock of a ware at one place (or at every place of its business) and its average cost.
struct WareStock {
    double amount = 0; // base units
    Value price;       // one base unit in the business currency; Null when nothing ever came in
};

/// Wares, categories, measures and prices.
struct WareFamily {
    static void registerIn(ServiceRegistry& reg);
    /// From the postings up to moment: value / stock while stock is above 0, else the cost of the last
    /// incoming line. Without the postings view (no operations yet) the stock is 0 and the price Null.
    static WareStock stockOf(Database& db, qint64 goods, const Value& warehouse, qint64 business,
                             qint64 moment);
    /// The same at one own place of either kind ('W' a warehouse, 'M' a manufacture), without the postings
    /// of operation `except` (0: none): what a line of that operation is costed against.
    static WareStock stockAt(Database& db, qint64 goods, char kind, qint64 place, qint64 moment,
                             qint64 except);
};

} // namespace ravel::server
