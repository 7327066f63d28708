#pragma once

#include "costing/invreports/model/InvRepListModel.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QMenu;
class QToolButton;
class LossCellDelegate;
namespace ravel {
class DataGrid;
}

/// "Сравнительная таблица по себестоимости": plan and fact of the orders of a period side by side, the
/// losses in bold red, filtered by kind of loss. A view over InvRepListModel; a top-level window that
/// deletes itself on closing.
class TInvRepList : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aEdit = nullptr;
        QAction* aUnvisa = nullptr;
        QAction* aRefresh = nullptr;
        QAction* aExport = nullptr;
        QAction* aSettings = nullptr;
    };

    explicit TInvRepList(QWidget* parent = nullptr);
    ~TInvRepList() override;

    const Actions& actions() const { return m_actions; }
    InvRepListModel& model() { return m_model; }
    /// Whether the grid draws the cell of a visible row and grid column as a loss.
    bool cellMarked(int visibleRow, int column) const;

    /// The first read: kept to the order (-1 every order) over the period; the pickers keep their dates.
    void open(qint64 order, const QDate& from, const QDate& to);

private:
    void updateActions();
    void applyFilter();
    void refresh();
    void edit();
    void unvisa();
    void exportToExcel();
    void gridSettings();
    void freezeFirstColumn();

    QToolButton* btnSettings = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnExcel = nullptr;
    QComboBox* cbFilter = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QMenu* pmGrid = nullptr;
    LossCellDelegate* m_lossLook = nullptr;
    Actions m_actions;
    InvRepListModel m_model;
};

/// Checks right 1002, then opens a new table kept to the order (-1 every order) over the days given.
void ShowInvRepList(qint64 id_Project, const QDate& from, const QDate& to);
