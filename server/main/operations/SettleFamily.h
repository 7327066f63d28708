#pragma once

namespace ravel::server {

class ServiceRegistry;

/// What the write-off and settling wizards read and ask: the balances of one account and the debts of one
/// counterparty by currency ("dsAccSumm", "dsCASumm", from AccountFamily's figures), the first
/// representative of a counterparty ("GetFirstRepr") and the offset of a counterparty's payments
/// ("OffPayment").
class SettleFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
