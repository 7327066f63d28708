#pragma once

#include "catalogs/admin/model/GroupModel.h"
#include "catalogs/base/TDetailForm.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class TfObjList;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// A user group: its name and blocked mark, and per business the functions it holds and the accounts and
/// counterparties it is permitted; "Редактировать" opens the rights dialog for the chosen business.
class TGroupDetailForm : public TDetailForm {
    Q_OBJECT
public:
    explicit TGroupDetailForm(QWidget* parent = nullptr);

    /// The form's commands.
    struct Actions {
        QAction* aEditRights = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    /// The businesses of the group and the rights it holds in the current one.
    ravel::ClientDataSet& businesses() const { return *cdsBsn; }
    ravel::ClientDataSet& rights() const { return *cdsRights; }

    void LoadData() override;
    /// The rights of the current business.
    void LoadRights();
    /// The rights dialog for the current business; the rights are read again after it saved.
    void EditRightsExecute();

protected:
    bool SaveData() override;

private:
    ravel::ClientDataSet* cdsBsn = nullptr;
    ravel::ClientDataSet* cdsRights = nullptr;
    ravel::ClientDataSet* cdsPermits = nullptr;
    QLineEdit* NameEdit = nullptr;
    QCheckBox* DisabledCheckBox = nullptr;
    ravel::DataGrid* gridBsn = nullptr;
    ravel::DataGrid* gridRights = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TfObjList* fObjListAcc = nullptr;
    TfObjList* fObjListCA = nullptr;

    ravel::Value currentBusiness() const;

    GroupModel m_model;
    Actions m_actions;
};
