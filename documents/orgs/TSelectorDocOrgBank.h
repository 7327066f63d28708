#pragma once

#include "core/model/DocOrgBankChoice.h"
#include "core/settings/KeptPlacement.h"
#include "documents/orgs/model/OrgBankListModel.h"

#include <QDialog>

class QAction;
class QPushButton;
namespace ravel {
class DataGrid;
}

/// The bank accounts of one document organisation to pick from; each addition, edit and deletion is sent
/// at once. A view over OrgBankListModel.
class TSelectorDocOrgBank : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        QAction* aAdd = nullptr;
        QAction* aEdit = nullptr;
        QAction* aDel = nullptr;
    };

    explicit TSelectorDocOrgBank(QWidget* parent = nullptr);
    const Actions& actions() const { return m_actions; }
    OrgBankListModel& model() { return m_model; }

    void LoadBanks(qint64 id_Doc_Org);

private:
    void updateActions();
    void putBank(bool append);
    void deleteBank();

    ravel::DataGrid* grBank = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    Actions m_actions;
    OrgBankListModel m_model;
    KeptPlacement m_placement;
};

/// The banks of the organisation; true on OK, choice then holding the current bank's four values.
bool SelectDocOrgBank(QWidget* owner, qint64 id_Doc_Org, DocOrgBankChoice& choice);
