#pragma once

#include "core/settings/KeptPlacement.h"
#include "costing/profit/model/PrfDetailModel.h"

#include <QWidget>

class QAction;
class QPushButton;
class TEhGridFilter;
class TfBsnSelector;
namespace ravel {
class DataGrid;
}

/// The operations behind a profit-and-loss figure: a grid of their lines with the eight kinds' sums, opened
/// in their editors, exported to Excel. A view over PrfDetailModel.
class TCAPrfLoss_Det : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aCopy = nullptr;
        QAction* aOpen = nullptr;
        QAction* aDelete = nullptr;
        QAction* aExcel = nullptr;
    };

    explicit TCAPrfLoss_Det(QWidget* parent = nullptr);
    ~TCAPrfLoss_Det() override;

    const Actions& actions() const { return m_actions; }
    PrfDetailModel& model() { return m_model; }
    /// Removes the finance and offset columns (a drill-down that did not ask for the kinds); the window
    /// then keeps its layout apart from those that have them.
    void RemoveFinOffColumns();
    void LoadDetail(const TPL_DetailData& data);

private:
    void SetupExtDataColumns(int business);
    void reread();
    void openOperation(PrfDetailModel::Action action);
    void updateActions();
    void exportGrid();
    QString layoutKey() const;
    void loadLayout();

    PrfDetailModel m_model;
    Actions m_actions;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QPushButton* btnReread = nullptr;
    TEhGridFilter* EhGridFilter1 = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QPushButton* btnClose = nullptr;
    bool m_finOff = true;
};

/// Opens a new detail window for a copy of data: asks for the kinds first unless told to skip them (Cancel:
/// no window). An error while opening frees the window and reaches the caller.
void ShowCAPrfLossDet(const QString& caption, TPL_DetailData data, bool skipKindDialog);
