#include "catalogs/WareServerTransaction.h"

#include "core/TDM.h"
#include "platform/net/SocketConnection.h"

WareServerTransaction::WareServerTransaction() {
    DM->rsCA->call(QStringLiteral("BeginTruns"));
    m_open = true;
}

WareServerTransaction::~WareServerTransaction() {
    if (!m_open)
        return;
    try {
        DM->rsCA->call(QStringLiteral("RollbackTrans"));
    } catch (const std::exception&) {
        // A lost connection rolls the transaction back on the server anyway.
    }
}

void WareServerTransaction::commit() {
    DM->rsCA->call(QStringLiteral("CommitTrans"));
    m_open = false;
}
