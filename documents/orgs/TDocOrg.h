#pragma once

#include "core/settings/KeptPlacement.h"
#include "documents/orgs/model/DocOrgModel.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace ravel {
class DataGrid;
}

/// "Данные организации": the header of one document organisation and its banks, cashiers and VAT rates.
/// A view over DocOrgModel; OK saves everything in one server transaction and, when that fails, shows why
/// and stays open with what the user entered.
class TDocOrg : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        QAction* aBankAdd = nullptr;
        QAction* aBankEdit = nullptr;
        QAction* aBankDel = nullptr;
        QAction* aCassAdd = nullptr;
        QAction* aCassEdit = nullptr;
        QAction* aCassDel = nullptr;
        QAction* aVATAdd = nullptr;
        QAction* aVATEdit = nullptr;
        QAction* aVATDel = nullptr;
    };

    explicit TDocOrg(QWidget* parent = nullptr);
    const Actions& actions() const { return m_actions; }
    DocOrgModel& model() { return m_model; }

    void LoadOrg(qint64 business, qint64 id);

private:
    using List = DocOrgModel::List;
    ravel::DataGrid* makePage(List which, const QString& title, QAction* Actions::*add,
                              QAction* Actions::*edit, QAction* Actions::*del, const char* names[3]);
    void btnOkClick();
    void writeHeader();
    void updateActions();
    void addEntry(List which, bool append);
    void deleteEntry(List which);

    QLineEdit* edOrgName = nullptr;
    QLineEdit* edAddress = nullptr;
    QLineEdit* edOKPO = nullptr;
    QLineEdit* edOKPD = nullptr;
    QLineEdit* edINN = nullptr;
    QLineEdit* edKPP = nullptr;
    QLineEdit* edChif = nullptr;
    QLineEdit* edBuh = nullptr;
    QCheckBox* cbDefOrg = nullptr;
    QTabWidget* pcMain = nullptr;
    ravel::DataGrid* grBank = nullptr;
    ravel::DataGrid* grCass = nullptr;
    ravel::DataGrid* grVAT = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    Actions m_actions;
    DocOrgModel m_model;
    KeptPlacement m_placement;
};

/// The editor of a new organisation of business (id -1) or of an existing one; true when the user confirmed
/// and it was saved, id then holding the saved organisation's id.
bool ShowDocOrg(QWidget* owner, qint64 business, qint64& id);
