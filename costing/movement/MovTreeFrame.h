#pragma once

#include "core/export/TreeCommands.h"
#include "costing/movement/model/MovRules.h"

#include <QMarginsF>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QDate;
class QDateEdit;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TfArc;
namespace ravel {
class ClientDataSet;
class TreeList;
class TreeListNode;
class Value;
} // namespace ravel

/// What makes one movement frame differ from the other before its model is known.
struct MovFrameShape {
    const char* name;         // the frame's object name, the first part of its tree's registry key
    QString treeKeyName;      // the tree's part of that key
    MovTreeFields fields;     // the tree's hidden key columns
    bool oneWarehouse;        // the reserves (band, filter, red rows) and the archive's delete and correct
    QMarginsF printMarginsMm; // left, top, right, bottom of the tree's landscape print
};

/// The layout both goods movement frames share: a tool bar, a strip of the period, refresh, search and
/// filters, the title, the movement tree with its context menu and, below a splitter, the focused ware's
/// operations in an archive frame. It keeps the tree's commands, its export, preview, ware search and
/// layout; what the rows hold and when they are read is the derived frame's, over its model.
class MovTreeFrame : public QWidget {
    Q_OBJECT
public:
    struct Actions : TreeCommands::Actions {
        QAction* aExportOpers = nullptr;
    };

    MovTreeFrame(QWidget* parent, const MovFrameShape& shape);

    const Actions& actions() const { return m_actions; }

    /// Focuses the first row of the ware or the category (-13 matches none); nothing focused when none.
    void LocateNode(qint64 wareId, qint64 categoryId);
    /// The focused row's ware and category keys.
    MovNodeKeys FocusedKeys() const;
    /// The display format of the movement's quantities (a host may show "0.##"); sums and the average
    /// price are money and keep its shape.
    void SetFiguresFormat(const QString& format);
    /// Enables the context menu's commands for the focused row, as opening the menu does.
    virtual void UpdateTreeCommands();

protected:
    /// The business the ware search looks in.
    virtual ravel::Value searchBusiness() const = 0;
    /// The tree over the model's rows, the archive frame over its operations.
    void showData(ravel::ClientDataSet& rows, ravel::ClientDataSet& opers);
    /// The stored layout of the tree and its height; called once the derived frame's class is known.
    void loadTreeLayout();
    /// Stops the tree's signals reaching the frame and stores its layout. A derived frame calls it first
    /// in its destructor: the tree clears itself when its dataset ends, which must not reach the frame.
    void closeTree();
    /// Shows the ends of the period given; an invalid date keeps its end.
    void showPeriod(const QDate& from, const QDate& to);
    /// The dates on screen changed: the operations of a row are read over them, the tree when refreshed.
    virtual void periodShown(const QDate& from, const QDate& to) = 0;
    /// Reads the tree under a wait cursor over the period shown, then collapses it and focuses its first
    /// row, also when the read fails.
    void loadTree(const std::function<void(const QDate& from, const QDate& to)>& read);
    /// A field of a tree row (Null without one).
    ravel::Value nodeValue(const ravel::TreeListNode* node, const QString& field) const;
    /// The ticked filter boxes.
    MovFilters checkedFilters() const;
    QList<QCheckBox*> filterBoxes() const;

    TreeCommands* m_commands = nullptr;
    Actions m_actions;
    QToolButton* BitBtn2 = nullptr;
    ravel::TreeList* dxDBTreeList1 = nullptr;
    TfArc* fArc1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

private:
    QString treeKey() const;
    void findWare();

    MovTreeFields m_fields;
    QString m_treeKeyName;
    QToolBar* ToolBar1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* btnFind = nullptr;
    QCheckBox* cbMove = nullptr;
    QCheckBox* cbSumm = nullptr;
    QCheckBox* cbRez = nullptr;
    QLabel* lbInfo = nullptr;
    QSplitter* Splitter1 = nullptr;
};
