#pragma once

#include "operations/wizards/model/WizReValModel.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QToolButton;
namespace ravel {
class DataGrid;
}

/// The revaluation wizard's page: the warehouse, the representative and the ware grid over WizReValModel.
class TfWizReVal : public QWidget {
    Q_OBJECT
public:
    explicit TfWizReVal(QWidget* parent = nullptr);

    WizReValModel& model() { return m_model; }

    void Init(const ravel::Value& warehouse, qint64 ware);
    bool Validate();
    bool Save();
    qint64 idOper() const { return m_model.FID_Oper; }
    /// The texts of the edits after the model's choices changed.
    void showChoices();

    struct Actions {
        QAction* aAddWare = nullptr;
        QAction* aDelWare = nullptr;
        QAction* aSumm = nullptr;
        QAction* aCalcSys = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    void BitBtn1Click();
    void BitBtn4Click();
    void aAddWareExecute();
    void aDelWareExecute();
    void aSummExecute();
    void ActionList1Update();

private:
    void buildGrid();
    /// Shows a check's message and focuses its control; false when it failed.
    bool shown(const ModelCheck& check, bool error = true);

    QLineEdit* edWH = nullptr;
    QLineEdit* edRepr = nullptr;
    QLineEdit* edCA = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QToolButton* BitBtn4 = nullptr;
    ravel::DataGrid* DBGridEh1 = nullptr;
    Actions m_actions;
    WizReValModel m_model;
};
