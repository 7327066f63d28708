#pragma once

#include <QtGlobal>

namespace ravel::server {

class ServiceRegistry;
class Session;

/// What the write-off and settling wizards read and ask: the balances of one account and the debts of one
/// counterparty by currency ("dsAccSumm", "dsCASumm", from AccountFamily's figures), the first
/// representative of a counterparty ("GetFirstRepr") and the offset of a counterparty's payments
/// ("OffPayment").
class SettleFamily {
public:
    static void registerIn(ServiceRegistry& reg);

    /// After a write of operation id: the offsets "OffPayment" made for it, when it is a payment, are its
    /// settlement seen from the other side and follow it (sum, currency, rate, moment, direction,
    /// representative); a payment deleted or no longer a settlement takes them along. A visaed offset, or
    /// one in a closed day, is left as it stands.
    static void followPayment(Session& s, qint64 id);
};

} // namespace ravel::server
