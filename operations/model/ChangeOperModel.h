#pragma once

#include "core/model/DataModule.h"
#include "operations/model/OperOldDataModel.h"

/// An operation and its pending revision, side by side, without a window; accepting or rejecting the
/// revision is the server's ("OP_DoOk", "OP_DoCancel").
class ChangeOperModel {
public:
    explicit ChangeOperModel(DataModule& session)
        : fDataOld(*session.rsCA), fDataNew(*session.rsCA), m_connection(*session.rsCA) {}

    /// Remembers the operation, loads it and its pending revision (-1 when there is none).
    void InitChangeOper(int id_Oper);
    bool ChangeOperOk();
    bool ChangeOperCancel();

    int idOper() const { return m_idOper; }
    int idRevision() const { return m_idRevision; }

    OperOldDataModel fDataOld;
    OperOldDataModel fDataNew;

private:
    ravel::ServerConnection& m_connection;
    int m_idOper = -1;
    int m_idRevision = -1;
};
