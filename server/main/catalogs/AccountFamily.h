#pragma once

#include "platform/data/Value.h"

#include <QVector>
#include <utility>

namespace ravel::server {

class Database;
class ServiceRegistry;

/// The money an account holds and a counterparty is owed, summed from the stored operations the way the
/// postings of docs/SERVER_MODEL.md §2.2 define them, straight over the operation table's indexes.
class AccountFamily {
public:
    static void registerIn(ServiceRegistry& reg);

    /// Ten-thousandths held by the account in the currency (Null currency: the business currency's figures
    /// of every currency), up to the moment (Null: every operation).
    static qint64 accountBalance(Database& db, qint64 account, const Value& currency, const Value& moment);
    /// Ten-thousandths the business owes the counterparty in the currency (negative: the counterparty owes
    /// the business).
    static qint64 counterpartyDebt(Database& db, qint64 counterparty, const Value& currency,
                                   const Value& moment);

    /// (currency, ten-thousandths) per currency in which the figure is not 0, by currency id; the same sums
    /// as accountBalance and counterpartyDebt in one pass (Null currency: every currency).
    using ByCurrency = QVector<std::pair<qint64, qint64>>;
    static ByCurrency accountBalances(Database& db, qint64 account, const Value& currency,
                                      const Value& moment);
    static ByCurrency counterpartyDebts(Database& db, qint64 counterparty, const Value& currency,
                                        const Value& moment);
};

} // namespace ravel::server
