#pragma once

#include "autoposting/generation/RunGridLayout.h"
#include "autoposting/model/ApnRunModel.h"
#include "core/settings/KeptPlacement.h"

#include <QDialog>

class QAction;
class QComboBox;
class QToolBar;

namespace ravel {
class DataGrid;
} // namespace ravel

/// "Генерация начислений": the due accrual lines, completed by the user and created as visaed operations.
class TAPNOper : public QDialog {
    Q_OBJECT
public:
    explicit TAPNOper(QWidget* parent);
    ~TAPNOper() override;

    struct Actions {
        QAction* aDel = nullptr;
        QAction* aCreate = nullptr;
        QAction* aSet = nullptr;
    };
    const Actions& actions() const { return m_actions; }
    ApnRunModel& model() { return m_model; }

    void LoadAccruals(qint64 group, qint64 business);
    /// "Создать операции": checks every row, then accrues them in order and closes.
    void CreateExecute();
    void DelExecute();

private:
    /// What a run did: the message of a refused row, which ended it there, the operations created and how
    /// their visa went.
    struct Outcome {
        QString refused;
        int created = 0;
        VisaRun visa;
    };
    /// Accrues every row in order and visas what was created.
    Outcome CreateOperations();
    AutoVisaOutcome VisaOperation(const VisaOper& op);
    void rowChanged();
    void currencyChosen(int index);

    ravel::DataGrid* grid = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QComboBox* cbCurrency2 = nullptr;
    Actions m_actions;
    ApnRunModel m_model;
    RunGridLayout m_layout{nullptr, QString()};
    KeptPlacement m_placement;
};

/// The accrual run for a group (-1: every group) of a business: nothing is shown when nothing is due, when
/// the business is 0 or below, or when the user lacks right 5000 in it.
void ShowAPNOper(QWidget* owner, int group, qint64 business);
