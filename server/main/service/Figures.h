#pragma once

#include "platform/data/Value.h"

#include <optional>

namespace ravel::server {

class Database;

/// The shared figures of the data model that are functions rather than views.
class Figures {
public:
    /// Base-currency units per one unit of currency in business at moment ms: 1 for the base currency,
    /// else the last rate assigned at or before ms for that business, then the shared one, else the
    /// currency's current rate over its units. Null for a currency that does not exist.
    static Value rateAt(Database& db, const Value& currency, const Value& business, qint64 ms);
    /// The business currency of a business (Null when it has none).
    static Value businessCurrency(Database& db, const Value& business);
    /// The day number (ms / 86400000) of the business's last closed operating day.
    static std::optional<qint64> lastClosedDay(Database& db, const Value& business);
    /// The date (00:00) of the business's open operating day, Null when none is open.
    static Value openDay(Database& db, const Value& business);
    /// The date (00:00) of the business's last closed operating day, Null when none is closed.
    static Value lastClosedDate(Database& db, const Value& business);
    /// The moment a new operation of the business is dated: its open operating day at the current time of
    /// day, or now when no day is open. Nullopt when that day is not after the last closed day.
    static std::optional<qint64> newOperationMoment(Database& db, const Value& business);
    /// The operation lies in a closed day.
    static bool blocked(Database& db, const Value& business, qint64 moment);
};

} // namespace ravel::server
