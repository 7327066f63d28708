#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The movements of accounts and the settlements with a counterparty over a period, with their states,
/// turnovers and running sums ("dsACard", "dsA2", "dsACard_Adv", "dsAccAdv", "dsBalanceBy", "dsB2",
/// "Get_AccInfos"), read from the same postings as AccountFamily's balances (docs/SERVER_MODEL.md §2.3).
class AccountCards {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
