#include "operations/ChangeOperModel.h"

#include "core/TDM.h"
#include "operations/OperTexts.h"
#include "platform/net/SocketConnection.h"

void ChangeOperModel::InitChangeOper(int id_Oper) {
    m_idOper = id_Oper;
    fDataOld.LoadOperOldData(id_Oper);
    m_idRevision = static_cast<int>(DM->rsCA->call(OperTexts::MethodEditId, {id_Oper}).toInt());
    fDataNew.LoadOperOldData(m_idRevision);
}

bool ChangeOperModel::ChangeOperOk() {
    return DM->rsCA->call(OperTexts::MethodDoOk, {m_idRevision}).toInt() != -1;
}

bool ChangeOperModel::ChangeOperCancel() {
    return DM->rsCA->call(OperTexts::MethodDoCancel, {m_idRevision}).toInt() != -1;
}
