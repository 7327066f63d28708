#pragma once

#include "balances/model/BalanceArcModel.h"

#include <QWidget>

class QAction;
class QDateEdit;
class QToolButton;
class TfBsnSelector;
namespace ravel {
class DataGrid;
}

/// The closings of a business between two days and the balance either side of one; a view over
/// BalanceArcModel.
class TfBalanceArc : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aBefore = nullptr; // "Открыть баланс до закрытия"
        QAction* aAfter = nullptr;  // "Открыть баланс после закрытия"
    };
    explicit TfBalanceArc(QWidget* parent = nullptr);

    const Actions& actions() const { return m_actions; }
    BalanceArcModel& model() { return m_model; }
    /// Lists the business's closings between the pickers' days.
    void LoadList(qint64 business);

private:
    void openBalance(bool before);
    void updateActions();

    TfBsnSelector* fBsnSelector = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* btnLoad = nullptr;
    ravel::DataGrid* grList = nullptr;
    Actions m_actions;
    BalanceArcModel m_model;
};
