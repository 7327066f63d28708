#pragma once

#include "costing/orders/model/InvListModel.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"

#include <QWidget>
#include <functional>

class QAction;
class QDateEdit;
class QMenu;
class TEhGridFilter;
namespace ravel {
class DataGrid;
}

/// "Список заказов": the production orders of a period with their plan and fact visas; creates, edits,
/// copies and deletes orders in the costing window and sets or clears their visas. One child window of the
/// main window, told by the costing windows it opened of each order they saved (WM_SAVED).
class TInvList : public ravel::WindowMessageTarget<QWidget> {
    Q_OBJECT
public:
    struct Actions {
        QAction* aRefreshe = nullptr;
        QAction* aNew = nullptr;
        QAction* aEdit = nullptr;
        QAction* aCopy = nullptr;
        QAction* aDelete = nullptr;
        QAction* aVisaPlan = nullptr;
        QAction* aUnvisaPlan = nullptr;
        QAction* aVisaFact = nullptr;
        QAction* aUnvisaFact = nullptr;
    };

    explicit TInvList(QWidget* parent = nullptr);
    ~TInvList() override;

    const Actions& actions() const { return m_actions; }
    InvListModel& model() { return m_model; }
    /// Reads the orders of the dates shown again, staying on the current one.
    void refresh();

protected:
    void windowMessage(ravel::WindowMessage& message) override;

private:
    void updateActions();
    void openOrder(qint64 order, bool copy);
    void askAndRun(const QString& question, ravel::MessageButton defaultButton,
                   const std::function<void()>& run);

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    TEhGridFilter* EhGridFilter1 = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    Actions m_actions;
    InvListModel m_model;
};

/// Checks right 1001, then brings the open list to the front or opens it over the last week.
void ShowInvList();
