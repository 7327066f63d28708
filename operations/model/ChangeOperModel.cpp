/*
 * Loads an operation and its revision for comparison and sends the user's verdict; InitChangeOper
 * has to run first, because both verdicts use the revision id it stores.
 */
#include "operations/model/ChangeOperModel.h"

#include "common/Names.h"
#include "operations/model/OperTexts.h"
#include "platform/net/ServerConnection.h"

namespace names = ravel::names;

void ChangeOperModel::InitChangeOper(int id_Oper) {
    m_idOper = id_Oper;
    fDataOld.LoadOperOldData(id_Oper);
    m_idRevision = static_cast<int>(m_connection.call(names::method::OP_OperGetEditID, {id_Oper}).toInt());
    fDataNew.LoadOperOldData(m_idRevision);
}

bool ChangeOperModel::ChangeOperOk() {
    // Any answer but -1 counts as success.
    return m_connection.call(names::method::OP_DoOk, {m_idRevision}).toInt() != -1;
}

bool ChangeOperModel::ChangeOperCancel() {
    return m_connection.call(names::method::OP_DoCancel, {m_idRevision}).toInt() != -1;
}
