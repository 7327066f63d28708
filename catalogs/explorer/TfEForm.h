#pragma once

#include "catalogs/explorer/model/ExplorerModel.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/TSelectedObj.h"
#include "core/settings/SharedPaneSize.h"

#include <QVector>
#include <QWidget>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAccsFrame;
class TManufactFrame;
class TWareHouseFrame;
class TfCaNavigator;
class TfReprList;
class TfTreeChItem;
class TfWare;
namespace ravel {
class ClientDataSet;
}

/// The business-objects explorer: a tree of the user's businesses and object kinds on the left, the list
/// frame of the chosen kind on the right, initialised for the business of the chosen node. The tree, the
/// rights and the choice are the model's; the list frames are created once, when a kind mask first asks for
/// them.
class TfEForm : public QWidget {
    Q_OBJECT
public:
    explicit TfEForm(QWidget* parent = nullptr);
    ~TfEForm() override;

    void Init(const TSelectedObj& preselection, const ravel::Value& bsn, const ravel::Value& disabled,
              ObjKinds mask);
    /// The tree over every business in which the user holds the function; with a single node the tool bar
    /// hides too.
    void InitForFunction(const TSelectedObj& preselection, const ravel::Value& func,
                         const ravel::Value& disabled, ObjKinds mask);
    /// As Init, the ware list showing the stock of the warehouse.
    void InitWithWareHouse(const TSelectedObj& preselection, const ravel::Value& bsn,
                           const ravel::Value& warehouse, const ravel::Value& disabled, ObjKinds mask);

    quint8 GetSelectedKind() const;
    bool IsObjectSelected() const;
    ravel::Value GetSelectedID() const;
    QString GetSelectedName() const;
    ravel::Value GetSelectedBsn() const;
    QString GetSelectedBsnName() const;
    /// The change handling of the chosen node.
    void TrChange();
    /// Chooses the kind node of a business; false when there is none.
    bool SelectKindNode(const ravel::Value& bsn, quint8 kind);

    const ExplorerModel& model() const { return m_model; }
    ObjKinds mask() const { return m_model.mask(); }
    const ravel::Value& business() const { return m_model.business(); }
    /// The business the page's frame was last initialised for: -26 never, -1 a Null business.
    int pageTag(const QWidget* page) const;
    /// The list grid of the chosen kind (kind 7: the navigator's representatives or counterparty grid).
    bool isCurrentKindGrid(const QWidget* widget) const;

    /// The explorer's commands on businesses and the tree.
    struct Actions {
        QAction* aNewBsn = nullptr;
        QAction* aBsnProp = nullptr;
        QAction* aShowTree = nullptr;
        QAction* aRefresheBsn = nullptr;
    };
    const Actions& actions() const { return m_actions; }
    /// Puts the focus in the ware list's filter; false when the explorer shows no ware list.
    bool focusWareFilter();
    /// The representatives of the counterparty navigator; nullptr before it exists.
    const ravel::ClientDataSet* navigatorRepresentatives() const;
    /// The category of the ware list's current ware; nothing when there is no ware list.
    std::optional<ravel::Value> wareCategory() const;

    void NewBsnExecute();
    void BsnPropExecute();
    void ShowTreeExecute();
    void RefresheBsnExecute();

private:
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QMenu* pmEM = nullptr;
    QSplitter* Splitter1 = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* tsFin = nullptr;
    QWidget* tsGoods = nullptr;
    QWidget* tsEmpty = nullptr;
    QWidget* tsBsn = nullptr;
    QWidget* tsCA = nullptr;
    QWidget* tsWH = nullptr;
    QWidget* tsManuf = nullptr;
    QWidget* tsRepr = nullptr;
    QWidget* tsNoRights = nullptr;
    QLabel* Image1 = nullptr; // the empty page's picture
    QLabel* lbBsn = nullptr;
    TfTreeChItem* fTreeChItem1 = nullptr;

    // The list frames; nullptr until a mask asks for them.
    TAccsFrame* fAccs = nullptr;
    TfCaNavigator* fCaNavigator = nullptr;
    TfWare* fWare = nullptr;
    TWareHouseFrame* fWareHouse = nullptr;
    TManufactFrame* fManufact = nullptr;
    TfReprList* fReprList = nullptr;

    Actions m_actions;

    void build(const TSelectedObj& preselection, const ravel::Value& bsn, const ravel::Value& disabled,
               ObjKinds mask, const ravel::Value& func);
    void createFrames();
    void fillTree();
    void locatePreselection();
    void clearTree();
    void chooseNode(int node);
    int nodeIndex(const QTreeWidgetItem* item) const;
    QWidget* pageWidget(ExplorerModel::Page page) const;
    void saveState();

    ExplorerModel m_model;
    SharedPaneSize m_treeWidth;
    QVector<QTreeWidgetItem*> m_items; // by model node
};

inline const QString TxtEmptyPage = QStringLiteral("Система автоматизированного учета\r\n\r\n\r\nВыберите "
                                                   "интересующий вас объект\r\nв дереве для просмотра");
inline const QString TxtNoRightsPage = QStringLiteral("У вас нет прав на просмотр данного раздела");
