#pragma once

#include "catalogs/base/TCatalogFrame.h"
#include "catalogs/places/model/GroupedListModel.h"

#include <initializer_list>
#include <utility>

class QMenu;
class TfGroupTree;

/// The list frame of accounts, warehouses and manufactures: the group tree on the left, the list of the
/// objects of the selected group on the right, regrouping by the menu or by dragging rows onto the tree,
/// deleting the marked rows, the row count in the main window's status bar, and the width of the tree's
/// panel kept in the per-user store.
class TGroupedListFrame : public TCatalogFrame {
    Q_OBJECT
public:
    struct Kind {
        QString className; // "TAccsFrame"
        const PlaceKind* place = nullptr;
        QString askOne;      // "Удалить счет?"
        QString askManyTail; // " счетов?"
        QString statusHead;  // "Всего счетов: "
        QString excelTitle;  // "Счета"
        bool minusOneIsNone = false;
    };

    ~TGroupedListFrame() override;

    /// The commands the grouped list adds to the catalog frame's, each named as its object.
    struct GroupedActions {
        QAction* aSetGrp = nullptr;
        QAction* aSelAll = nullptr;
        QAction* aExcelExp = nullptr;
    };
    const GroupedActions& groupedActions() const { return m_groupedActions; }

    /// Loads the frame for a business, optionally placed on one object (its business and group looked up).
    void Init(const ravel::Value& object, const ravel::Value& bsn, bool readOnly, bool showToolbar);
    /// Reopens the list for the node selected in the tree.
    void LoadList();
    /// The tree's group whose objects the list shows (-2 the full list, -1 the objects without a group).
    ravel::Value selectedGroup() const;
    void selectGroup(const ravel::Value& group);
    /// The business of the frame, -1 when none.
    const ravel::Value& business() const { return m_business; }

    void AddExecute() override;
    void EditExecute() override;
    void DelExecute() override;
    void RefreshExecute() override;
    void SetGrpExecute();
    void SelAllExecute();
    void ExcelExpExecute();

    /// The marked rows (two or more); none when at most one row is selected.
    QVector<int> markedRows() const;
    /// Starts dragging the current row towards the group tree (what a mouse move with the left button does).
    void startDrag();

    int Panel2Width() const { return m_panel2Width; }
    void setPanel2Width(int width);
    /// Shows or hides the group tree's tool bar (a chooser keeps the tree for picking only).
    void setGroupToolBarVisible(bool visible);
    /// The count of the list in the status bar, as when the list was read.
    void showCount();

protected:
    TGroupedListFrame(QWidget* parent, TfGroupTree* groupTree, Kind kind);

    /// The detail opener of the kind.
    virtual bool openDetails(ravel::Value& id, bool adding, const ravel::Value& group) = 0;
    /// The add of a group node: the accounts refuse a restricted user outside his groups.
    virtual void checkAdd(const ravel::Value& group) {}
    virtual bool locateAfterCancelledEdit() const { return false; }
    void updateActions() override;
    void styleRow(int visibleRow, ravel::DataGridRowStyle& style) override;
    QString ownerKeyName() const override;
    void reopen() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Fills the grid's pop-up menu (nullptr: a separator).
    void assembleMenu(const QList<QAction*>& actions);
    /// The list's columns, each a field name and its title.
    void setListColumns(std::initializer_list<std::pair<const char*, const char*>> columns);

    QWidget* Panel2 = nullptr;
    TfGroupTree* tree = nullptr;
    QMenu* PopupMenu = nullptr;
    Kind m_kind;
    GroupedListModel m_model;
    ravel::Value m_business = -1;

private:
    void RefreshKeepRow();
    /// The ids of the marked rows, or of the current row when none are marked.
    QVector<ravel::Value> rowsToTouch();
    GroupedActions m_groupedActions;
    int m_panel2Width = 200;
    bool m_listOpen = false;
};

inline const QString TxtOnlyOwnGroups =
    QStringLiteral("Вы можете создавать счета только в доступных вам группах.");
inline const QString TxtRegroupRefused =
    QStringLiteral("Не все записи перемещены: у вас нет прав или группа принадлежит другому бизнесу");
