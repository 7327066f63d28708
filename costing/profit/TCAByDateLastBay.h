#pragma once

#include "costing/profit/model/LastBayModel.h"

#include <QWidget>

class TreeCommands;
class QAction;
class QDateEdit;
class QMenu;
class QPushButton;
class TfBsnSelector;
namespace ravel {
class TreeList;
class TreeListNode;
} // namespace ravel

/// "Последние отгрузки": the counterparties in their groups with the day of the last shipment to each in a
/// period, and from a counterparty its settlements on that day. A view over LastBayModel.
class TCAByDateLastBay : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aBalance = nullptr; // "Взаиморасчеты"
    };

    explicit TCAByDateLastBay(QWidget* parent = nullptr);

    const Actions& actions() const { return m_actions; }
    const TreeCommands& treeCommands() const { return *m_commands; }
    LastBayModel& model() { return m_model; }
    void LoadReport(const ravel::Value& business);

private:
    ravel::Value nodeValue(const ravel::TreeListNode* node, const QString& field) const;
    void updateRecordActions();
    void showBalance();

    LastBayModel m_model;
    Actions m_actions;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QPushButton* btnReread = nullptr;
    ravel::TreeList* dxDBTreeList1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnClose = nullptr;
    TreeCommands* m_commands = nullptr;
};

void ShowCAByDateLastBay(const ravel::Value& business);
