#pragma once

#include "core/model/TParamBlnc.h"
#include "costing/movement/model/MovGoodsModel.h"
#include "platform/ui/WindowMessage.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TfArc;
namespace ravel {
class TreeList;
class TreeListNode;
} // namespace ravel

/// The goods movement of one warehouse over a period: a tree of categories and wares with their states,
/// movement and reserves, and below it the focused ware's operations in an archive frame. A view over
/// MovGoodsModel; it keeps the user's row across reloads and reloads itself on WM_USER+13.
class TfMov_Goods : public ravel::WindowMessageTarget<QWidget> {
    Q_OBJECT
public:
    struct Actions {
        QAction* aPreview = nullptr;
        QAction* aExport = nullptr;
        QAction* aExportOpers = nullptr;
        QAction* aExpandNode = nullptr;
        QAction* aCollapseNode = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseAll = nullptr;
        QAction* aReVal = nullptr;
        QAction* aNodeExp = nullptr;
    };

    explicit TfMov_Goods(QWidget* parent = nullptr);
    ~TfMov_Goods() override;

    const Actions& actions() const { return m_actions; }
    MovGoodsModel& model() { return m_model; }

    /// The record's dates (those given), then the load, then the record's ware focused; no operations are
    /// read for the rows passed on the way.
    void InitMovGoods(const TParamBlnc& params, bool showEmpty);
    void LoadMovGoods(const ravel::Value& warehouse, const ravel::Value& business, bool showEmpty);
    /// Focuses the first row of the ware or the category (-13 matches none); nothing focused when none.
    void LocateNode(qint64 wareId, qint64 categoryId);
    /// The refresh button: the tree again with the focused row kept.
    void Refresh();
    /// The display format of the movement figures (a host may show "0.##").
    void SetFiguresFormat(const QString& format);
    /// Enables the context menu's commands for the focused row, as opening the menu does.
    void UpdateTreeCommands();
    /// The focused row's ware and category keys.
    MovNodeKeys FocusedKeys() const;

protected:
    void windowMessage(ravel::WindowMessage& message) override;

private:
    void buildTree();
    void rowChanged(ravel::TreeListNode* node);
    void filterClicked();
    void exportTree(ravel::TreeListNode* branch);
    void preview();
    void findWare();
    void revaluate();
    ravel::Value nodeValue(const ravel::TreeListNode* node, const QString& field) const;
    QString treeKey() const;

    MovGoodsModel m_model;
    Actions m_actions;
    QToolBar* ToolBar1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QToolButton* btnFind = nullptr;
    QCheckBox* cbMove = nullptr;
    QCheckBox* cbSumm = nullptr;
    QCheckBox* cbRez = nullptr;
    QLabel* lbInfo = nullptr;
    ravel::TreeList* dxDBTreeList1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TfArc* fArc1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    bool m_rowEvents = true;
};
