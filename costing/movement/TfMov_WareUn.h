#pragma once

#include "costing/movement/model/MovWareUnModel.h"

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

/// The goods movement over the objects its owner lists (warehouses, counterparties or one counterparty):
/// a tree of categories and wares, and below it the focused ware's operations over the same objects. A
/// view over MovWareUnModel; the owner sets it up and enables its refresh.
class TfMov_WareUn : public QWidget {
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
        QAction* aNodeExp = nullptr;
    };

    explicit TfMov_WareUn(QWidget* parent = nullptr);
    ~TfMov_WareUn() override;

    const Actions& actions() const { return m_actions; }
    MovWareUnModel& model() { return m_model; }

    /// Closes everything and keeps the mode, business and lists; reads nothing.
    void InitMovWareUn(int mode, const ravel::Value& business, const MovWareUnModel::Lists& lists);
    void LoadMovWareUn();
    void LocateNode(qint64 wareId, qint64 categoryId);
    /// The refresh button: the tree again with the focused row kept and its operations read at once.
    void BitBtn2Click();
    void SetRefreshEnabled(bool enabled);
    bool RefreshEnabled() const;
    /// Routes the refresh button to the owner, which may check its lists first.
    void SetRefreshHandler(std::function<void()> handler) { m_refresh = std::move(handler); }
    /// Hides the bands of the opening and closing state.
    void HideStateBands();
    void UpdateTreeCommands();

private:
    void rowChanged(ravel::TreeListNode* node);
    void exportTree(ravel::TreeListNode* branch);
    void findWare();

    MovWareUnModel m_model;
    Actions m_actions;
    std::function<void()> m_refresh;
    QToolBar* ToolBar1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QToolButton* btnFind = nullptr;
    QCheckBox* cbMove = nullptr;
    QCheckBox* cbSumm = nullptr;
    QLabel* lbInfo = nullptr;
    ravel::TreeList* dxDBTreeList1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TfArc* fArc1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
};
