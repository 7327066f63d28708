/*
 * Loads an operation and its revision for comparison, then accepts or rejects the revision on the
 * server. InitChangeOper has to run first, because both decisions send the m_idRevision it
 * fetched; an answer of -1 means failure.
 */
#include "operations/ChangeOperModel.h"

#include "common/Names.h"
#include "core/TDM.h"
#include "operations/OperTexts.h"
#include "platform/net/SocketConnection.h"

namespace names = ravel::names;

void ChangeOperModel::InitChangeOper(int id_Oper) {
    m_idOper = id_Oper;
    fDataOld.LoadOperOldData(id_Oper);
    m_idRevision = static_cast<int>(DM->rsCA->call(names::method::OP_OperGetEditID, {id_Oper}).toInt());
    fDataNew.LoadOperOldData(m_idRevision);
}

bool ChangeOperModel::ChangeOperOk() {
    return DM->rsCA->call(names::method::OP_DoOk, {m_idRevision}).toInt() != -1;
}

bool ChangeOperModel::ChangeOperCancel() {
    return DM->rsCA->call(names::method::OP_DoCancel, {m_idRevision}).toInt() != -1;
}
