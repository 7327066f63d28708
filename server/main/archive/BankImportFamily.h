#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Imports from outside programs: bank statement payments become finance operations; rows of the outside
/// warehouse program's reports are kept per import session with what the server made of each, and the
/// session's comparison and messages are read back.
class BankImportFamily {
public:
    /// Answers of "DCh_Oper_Solmar" besides the new operation's id; the client words each refusal.
    static constexpr int AlreadyImported = 0; // the same payment is stored already: skipped
    static constexpr int NoRight = -1;
    static constexpr int DayClosed = -4;
    static constexpr int UnknownCurrency = -5;
    static constexpr int ForeignAccount = -6;
    static constexpr int BadAmount = -7;

    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
