/*
 * Shows a tree of businesses and object kinds on the left and the list of the chosen kind on the
 * right, and tells callers which object is selected. The Init methods all go through build, which
 * creates the frames the mask asks for, fills the tree and looks for the preselected object.
 * Unless signals are blocked, a change of the current node runs TrChange, which checks the rights,
 * shows the page of the kind and, for most kinds, loads the list only if the page last held
 * another business. The selection getters combine the node, the page shown and its frame.
 */
#include "catalogs/TfEForm.h"

#include "catalogs/TAccsFrame.h"
#include "catalogs/TEObj.h"
#include "catalogs/TManufactFrame.h"
#include "catalogs/TWareHouseFrame.h"
#include "catalogs/TfCAGroupList.h"
#include "catalogs/TfCaNavigator.h"
#include "catalogs/TfCntrAgentList.h"
#include "catalogs/TfReprList.h"
#include "catalogs/TfTreeChItem.h"
#include "catalogs/TfWare.h"
#include "catalogs/uFormApi_Admin.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/GridLayout.h"
#include "core/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DataGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

using ravel::Value;
namespace names = ravel::names;

// Registers the Qt resources that hold the picture of the empty page. Q_INIT_RESOURCE must not be
// used inside a namespace, so this function stays at global scope.
static void initExplorerResources() {
    Q_INIT_RESOURCE(explorer);
}

namespace {

const char* const TagProperty = "Tag";
// A page's tag is the business its list was last loaded for. This start value differs from the -1
// that businessTag gives for no business, so even then the first visit counts as a change.
constexpr int TagNever = -26;

const QString ClassKey = QStringLiteral("TfEForm");
const QString WareGridKey = QStringLiteral("fWare\\grdList");

// Kind nodes in the order the tree shows them, with the mask bits that ask for them.
struct KindNode {
    quint8 kind;
    ObjKinds bits;
};
// Each bit is 1 shifted left by its kind: 0x4 for 2, 0x200 for 9. Kind 5 is also shown for 0x80,
// the bit of kind 7, which has no node of its own because its objects appear on the counterparty
// page.
constexpr KindNode KindOrder[] = {
    {2, 0x4}, {3, 0x8}, {4, 0x10}, {5, 0x20 | 0x80}, {9, 0x200}, {8, 0x100},
};

// The function rights that open a kind node, asked in this order.
QList<int> viewRights(quint8 kind) {
    switch (kind) {
    case 2:
        return {2, 6};
    case 3:
        return {1, 6, 25};
    case 4:
        return {1, 25};
    case 5:
    case 9:
        return {ravel::func::WareOps, ravel::func::FinanceOps, ravel::func::Counterparties,
                ravel::func::Reservation};
    case 8:
        return {ravel::func::WareOps, ravel::func::Reservation};
    default:
        return {};
    }
}

// A tree node owning its data.
class TEItem : public QTreeWidgetItem {
public:
    // Takes ownership of obj and copies its text once, so Text must be set before the node is
    // made; a later change has to update both, as BsnPropExecute does.
    explicit TEItem(TEObj* obj) : data(obj) { setText(0, obj->Text); }
    std::unique_ptr<TEObj> data;
};

int businessTag(const Value& bsn) {
    return bsn.isNull() || !bsn.isNumeric() ? -1 : static_cast<int>(bsn.toInt());
}

QWidget* fillingPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

QLabel* boldCentred(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QIcon kindIcon(quint8 kind, const QStyle* style) {
    switch (kind) {
    case 1:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case 2:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case 3:
        return style->standardIcon(QStyle::SP_DirIcon);
    case 4:
        return style->standardIcon(QStyle::SP_DesktopIcon);
    case 5:
    case 9:
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}

} // namespace

TfEForm::TfEForm(QWidget* parent) : QWidget(parent) {
    initExplorerResources();
    setObjectName(QStringLiteral("fEForm1"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    aNewBsn = new QAction(QStringLiteral("Создать бизнес"), this);
    aBsnProp = new QAction(QStringLiteral("Редактировать бизнес"), this);
    aBsnProp->setEnabled(false);
    aShowTree = new QAction(this);
    aShowTree->setToolTip(QStringLiteral("Скрыть/показать дерево объектов"));
    aShowTree->setCheckable(true);
    aRefresheBsn = new QAction(QStringLiteral("Обновить"), this);
    connect(aNewBsn, &QAction::triggered, this, [this] { NewBsnExecute(); });
    connect(aBsnProp, &QAction::triggered, this, [this] { BsnPropExecute(); });
    connect(aShowTree, &QAction::triggered, this, [this] { ShowTreeExecute(); });
    connect(aRefresheBsn, &QAction::triggered, this, [this] { RefresheBsnExecute(); });
    aShowTree->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    aRefresheBsn->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->addAction(aNewBsn);
    ToolBar1->addAction(aBsnProp);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aShowTree);
    ToolButton1 = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(aShowTree));
    ToolBar1->addSeparator();
    ToolBar1->addAction(aRefresheBsn);
    root->addWidget(ToolBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    root->addWidget(Splitter1, 1);
    TreeView1 = new QTreeWidget(Splitter1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    pmEM = new QMenu(this);
    pmEM->addAction(aBsnProp);
    pmEM->addAction(aNewBsn);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmEM->popup(TreeView1->viewport()->mapToGlobal(p)); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TrChange(); });

    PageControl1 = new QStackedWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Splitter1->setStretchFactor(1, 1);
    auto page = [this](const char* name) {
        auto* w = fillingPage(new QWidget(PageControl1));
        w->setObjectName(QString::fromLatin1(name));
        w->setProperty(TagProperty, TagNever);
        PageControl1->addWidget(w);
        return w;
    };
    tsFin = page("tsFin");
    tsGoods = page("tsGoods");
    tsEmpty = page("tsEmpty");
    tsBsn = page("tsBsn");
    tsCA = page("tsCA");
    tsWH = page("tsWH");
    tsManuf = page("tsManuf");
    tsRepr = page("tsRepr");
    tsNoRights = page("tsNoRights");

    Image1 = new QLabel(tsEmpty);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QPixmap(QStringLiteral(":/catalogs/explorer_empty.jpg"), "JPG"));
    tsEmpty->layout()->addWidget(Image1);
    tsEmpty->layout()->addWidget(boldCentred(TxtEmptyPage, tsEmpty));
    static_cast<QVBoxLayout*>(tsEmpty->layout())->addStretch(1);
    tsNoRights->layout()->addWidget(boldCentred(TxtNoRightsPage, tsNoRights));

    auto* top = new QWidget(tsBsn);
    auto* topLayout = new QHBoxLayout(top);
    lbBsn = new QLabel(top);
    lbBsn->setObjectName(QStringLiteral("lbBsn"));
    topLayout->addWidget(lbBsn);
    tsBsn->layout()->addWidget(top);
    fTreeChItem1 = new TfTreeChItem(tsBsn);
    fTreeChItem1->setObjectName(QStringLiteral("fTreeChItem1"));
    tsBsn->layout()->addWidget(fTreeChItem1);

    PageControl1->setCurrentWidget(tsEmpty);

    ravel::RegistryKey key;
    if (key.openKey(RegKeyPath() + QLatin1Char('\\') + ClassKey, true) &&
        key.valueExists(QStringLiteral("TreeView1Width"))) {
        const int width = static_cast<int>(key.readInteger(QStringLiteral("TreeView1Width")));
        // The two sizes are weights that QSplitter fits to its real width: a stored 250 gives 250
        // and 550. The lower bound of 1 matters from 800 on, where the page would otherwise get 0
        // or less and be collapsed.
        Splitter1->setSizes({width, qMax(1, 800 - width)});
    } else {
        Splitter1->setSizes({200, 600});
    }
    // isHidden is asked instead of isVisible, because before the window is shown isVisible is
    // false for a child whether it was hidden or not.
    aShowTree->setChecked(!TreeView1->isHidden());
}

TfEForm::~TfEForm() {
    ShowStatus(QString(), 1);
    ShowStatus(QString(), 2);
    try {
        saveState();
    } catch (...) {
        // State that cannot be written is lost, never the window.
    }
    // Signals stay blocked from here on, so clearing the tree cannot call TrChange on a form that
    // is going away. The state was saved before this, as it is read from the current node.
    TreeView1->blockSignals(true);
    clearTree();
    qDeleteAll(m_bsnList);
}

void TfEForm::saveState() {
    ravel::RegistryKey key;
    if (!key.openKey(RegKeyPath() + QLatin1Char('\\') + ClassKey, true))
        return;
    key.writeInteger(QStringLiteral("TreeView1Width"), TreeView1->width());
    key.writeBool(QStringLiteral("TreeView1Visible"), !TreeView1->isHidden());
    const Value bsn = GetSelectedBsn();
    key.writeInteger(QStringLiteral("ID_Bsn"), bsn.isNumeric() ? bsn.toInt() : -1);
    const TEObj* obj = nodeObj(TreeView1->currentItem());
    key.writeInteger(QStringLiteral("ObjType"), obj ? obj->Kind : 0);
    key.closeKey();
    if (fWare)
        SaveGridLayout(fWare->grdList, RegKeyPath() + WareGridKey);
}

// Answers null for a null item as well, since dynamic_cast passes it on, so callers have one
// result to test. The item keeps ownership, and the pointer is dead after clearTree.
TEObj* TfEForm::nodeObj(const QTreeWidgetItem* item) {
    const auto* node = dynamic_cast<const TEItem*>(item);
    return node ? node->data.get() : nullptr;
}

int TfEForm::pageTag(const QWidget* page) {
    return page ? page->property(TagProperty).toInt() : TagNever;
}

void TfEForm::Init(const TSelectedObj& preselection, const Value& bsn, const Value& disabled, ObjKinds mask) {
    build(preselection, bsn, disabled, mask, Value());
}

void TfEForm::InitForFunction(const TSelectedObj& preselection, const Value& func, const Value& disabled,
                              ObjKinds mask) {
    build(preselection, Value(AllUserBusinesses), disabled, mask, func);
    if (nodeCount() == 1)
        ToolBar1->hide();
}

void TfEForm::InitWithWareHouse(const TSelectedObj& preselection, const Value& bsn, const Value& warehouse,
                                const Value& disabled, ObjKinds mask) {
    // Set before build, because selecting a preselected goods node there already runs TrChange,
    // which reads it. It is kept afterwards, so RefresheBsnExecute, which goes through Init, still
    // opens the goods list for this warehouse.
    m_wareHouse = warehouse;
    build(preselection, bsn, disabled, mask, Value());
}

// Without the block, removing the current item could emit currentItemChanged and run TrChange on a
// half-cleared tree. The earlier state is restored rather than set to false, so a caller's own
// block, such as the destructor's, holds.
void TfEForm::clearTree() {
    const bool blocked = TreeView1->blockSignals(true);
    TreeView1->clear();
    TreeView1->blockSignals(blocked);
}

int TfEForm::nodeCount() const {
    int n = 0;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        ++n;
    return n;
}

void TfEForm::build(const TSelectedObj& preselection, const Value& bsn, const Value& disabled, ObjKinds mask,
                    const Value& func) {
    // The business page was given a tree item by TrChange, so it is emptied before clearTree
    // deletes the items.
    fTreeChItem1->ShowChildren(nullptr);
    clearTree();
    m_bsn = bsn;
    m_disabled = disabled;
    m_mask = mask;
    ApplyHideMask(m_mask);
    createFrames();
    // A frame created behind the empty page reports its empty list; no page shows yet.
    ShowStatus(QString(), 1);
    // Has to be in place before any node is selected, as TrChange takes the id to open from it.
    m_preselection = preselection;

    const bool blocked = TreeView1->blockSignals(true);
    // One given business puts the kind nodes at the top level, and so does a user's list with a
    // single business. With several, each gets its own node with the kinds below it. For the mask
    // 0xC that is 2 nodes in the first case and 3 + 3 * 2 = 9 for three businesses.
    if (!(bsn.isNumeric() && bsn.toInt() == AllUserBusinesses)) {
        addKindNodes(nullptr, bsn);
    } else {
        DM->LoadBusinesses(m_bsnList, DM->id_User, func);
        if (m_bsnList.size() == 1) {
            addKindNodes(nullptr, m_bsnList.first()->id);
        } else {
            for (const TBsnObj* b : m_bsnList) {
                auto* obj = new TEObj(1, b->id);
                obj->Text = TxtBusinessNode + b->name;
                addKindNodes(addNode(nullptr, obj), b->id);
            }
        }
    }
    // With no current item left, the next selection is a real change and emits the signal that
    // runs TrChange, even if it picks the first node.
    TreeView1->setCurrentItem(nullptr);
    TreeView1->blockSignals(blocked);

    try {
        locatePreselection();
    } catch (...) {
        // A preselection that cannot be found leaves the tree as built.
    }

    // A single node leaves nothing to choose, so it is opened at once and the tree is hidden. If
    // locatePreselection already made it current, setCurrentItem changes nothing and TrChange does
    // not run a second time, so the located row stays.
    if (nodeCount() == 1) {
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
        aNewBsn->setEnabled(false);
        aBsnProp->setEnabled(false);
        TreeView1->hide();
        aShowTree->setChecked(false);
    }
    fTreeChItem1->ShowChildren(nullptr);
    lbBsn->clear();
}

// Each frame is created once, when a mask first asks for it, and is kept when a later build uses a
// narrower mask. A frame may thus exist without a node, or be missing, which is why TrChange and
// the getters test the pointers.
void TfEForm::createFrames() {
    auto place = [](QWidget* frame, QWidget* page) {
        page->layout()->addWidget(frame);
        return frame;
    };
    if ((m_mask & 0x4) && !fAccs) {
        fAccs = new TAccsFrame(tsFin);
        fAccs->setObjectName(QStringLiteral("fAccs"));
        place(fAccs, tsFin);
    }
    if ((m_mask & (0x20 | 0x80)) && !fCaNavigator) {
        fCaNavigator = new TfCaNavigator(tsCA);
        fCaNavigator->setObjectName(QStringLiteral("fCaNavigator"));
        place(fCaNavigator, tsCA);
    }
    if ((m_mask & 0x100) && !fWare) {
        fWare = new TfWare(tsGoods);
        fWare->setObjectName(QStringLiteral("fWare"));
        place(fWare, tsGoods);
        LoadGridLayout(fWare->grdList, RegKeyPath() + WareGridKey);
    }
    if ((m_mask & 0x8) && !fWareHouse) {
        fWareHouse = new TWareHouseFrame(tsWH);
        fWareHouse->setObjectName(QStringLiteral("fWareHouse"));
        place(fWareHouse, tsWH);
    }
    if ((m_mask & 0x10) && !fManufact) {
        fManufact = new TManufactFrame(tsManuf);
        fManufact->setObjectName(QStringLiteral("fManufact"));
        place(fManufact, tsManuf);
    }
    if ((m_mask & 0x200) && !fReprList) {
        fReprList = new TfReprList(tsRepr);
        fReprList->setObjectName(QStringLiteral("fReprList"));
        place(fReprList, tsRepr);
    }
}

QTreeWidgetItem* TfEForm::addNode(QTreeWidgetItem* parent, TEObj* obj) {
    auto* item = new TEItem(obj);
    item->setIcon(0, kindIcon(obj->Kind, style()));
    if (parent)
        parent->addChild(item);
    else
        TreeView1->addTopLevelItem(item);
    return item;
}

// A kind node carries the business id in ID, not the id of an object, so GetSelectedBsn and
// TrChange read the business the same way from either sort of node.
void TfEForm::addKindNodes(QTreeWidgetItem* parent, const Value& bsn) {
    for (const KindNode& k : KindOrder) {
        if (m_mask & k.bits)
            addNode(parent, new TEObj(k.kind, bsn));
    }
}

void TfEForm::locatePreselection() {
    const Value id = m_preselection.ID;
    switch (m_preselection.ObjType) {
    case 0:
        showPage(tsEmpty);
        break;
    case 2:
    case 3:
    case 4: {
        // Indexed by kind - 2, so the order has to follow kinds 2, 3 and 4.
        static constexpr QLatin1StringView methods[] = {
            names::method::UNSel_AccBsn, names::method::UNSel_WHBsn, names::method::UNSel_ManufBsn};
        const quint8 kind = m_preselection.ObjType;
        QVector<Value> args{id, Value(), Value()};
        if (DM->rsCA->call(methods[kind - 2], args).toInt() != 1)
            break;
        const Value bsn = args[1];
        if (!SelectKindNode(bsn, kind))
            break;
        if (PageControl1->currentWidget() != pageOf(kind))
            break; // no right to see the list
        // Selecting the node has run TrChange, which opens these lists without an id, so the frame
        // is opened once more, now on the preselected object.
        if (kind == 2 && fAccs)
            fAccs->Init(id, bsn, false, true);
        else if (kind == 3 && fWareHouse)
            fWareHouse->Init(id, bsn, false, true);
        else if (kind == 4 && fManufact)
            fManufact->Init(id, bsn, false, true);
        break;
    }
    case 5: {
        Value bsn = m_bsn;
        Value group;
        // An id of -1 names no counterparty: the server is not asked and the form's own business
        // is used. Otherwise the business is the result of the call and the group comes back in
        // args[2].
        if (!(id.isNumeric() && id.toInt() == -1)) {
            QVector<Value> args{id, Value(false), Value()};
            bsn = DM->rsCA->call(names::method::UNSel_CABsn, args);
            group = args[2];
        }
        if (bsn.isNull() || (bsn.isNumeric() && bsn.toInt() == -1) || !SelectKindNode(bsn, 5))
            break;
        if (fCaNavigator && PageControl1->currentWidget() == tsCA) {
            fCaNavigator->fCAGroupList1->SelectGroup(group);
            fCaNavigator->LocateCA(id);
        }
        break;
    }
    case 7:
    case 9: {
        QVector<Value> args{id, Value(false), Value(), Value()};
        const Value bsn = DM->rsCA->call(names::method::UNSel_ReprBsn, args);
        // Kind 7 lives on the counterparty node, where TrChange itself can open the navigator by
        // the representative, so selecting the node is enough. Kind 9 has its own list, in which
        // the row is then located.
        const quint8 kind = m_preselection.ObjType == 7 ? 5 : 9;
        if (SelectKindNode(bsn, kind) && kind == 9 && fReprList && PageControl1->currentWidget() == tsRepr)
            fReprList->LocateRepr(id);
        break;
    }
    case 8: {
        QVector<Value> args{id};
        const Value bsn = DM->rsCA->call(names::method::UNSel_PL_GoodsInf, args);
        SelectKindNode(bsn, 8);
        break;
    }
    default:
        break;
    }
}

// Makes the node of a kind in a business current. In a tree with business nodes, a business
// without a node of that kind becomes current itself and the answer is still true, so callers that
// need the list also look at the page shown.
bool TfEForm::SelectKindNode(const Value& bsn, quint8 kind) {
    auto sameBusiness = [](const Value& a, const Value& b) {
        return a.isNumeric() && b.isNumeric() && a.toInt() == b.toInt();
    };
    // A tree built for one business has no business nodes, so the kind alone identifies the node.
    if ((m_bsnList.size() == 1 && sameBusiness(m_bsnList.first()->id, bsn)) || sameBusiness(m_bsn, bsn)) {
        for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
            const TEObj* obj = nodeObj(*it);
            if (obj && obj->Kind == kind) {
                TreeView1->setCurrentItem(*it);
                return true;
            }
        }
        return false;
    }
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeView1->topLevelItem(i);
        const TEObj* obj = nodeObj(node);
        if (!obj || obj->Kind != 1 || !sameBusiness(obj->ID, bsn))
            continue;
        TreeView1->setCurrentItem(node);
        for (int c = 0; c < node->childCount(); ++c) {
            const TEObj* child = nodeObj(node->child(c));
            if (child && child->Kind == kind) {
                TreeView1->setCurrentItem(node->child(c));
                break;
            }
        }
        return true;
    }
    return false;
}

bool TfEForm::mayView(quint8 kind, const Value& bsn) const {
    if (kind == 1)
        return true;
    for (int func : viewRights(kind)) {
        if (DM->HasRight(func, bsn))
            return true;
    }
    return false;
}

QWidget* TfEForm::pageOf(quint8 kind) const {
    switch (kind) {
    case 1:
        return tsBsn;
    case 2:
        return tsFin;
    case 3:
        return tsWH;
    case 4:
        return tsManuf;
    case 5:
    case 7:
        return tsCA;
    case 8:
        return tsGoods;
    case 9:
        return tsRepr;
    default:
        return nullptr;
    }
}

void TfEForm::showPage(QWidget* page) {
    PageControl1->setCurrentWidget(page);
}

void TfEForm::TrChange() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    const TEObj* obj = nodeObj(node);
    const Value bsn = obj ? obj->ID : Value(-1);
    // Leaves before a list is loaded or a tag written, so the page now hidden keeps its old list
    // together with the tag that belongs to it.
    if (obj && !mayView(obj->Kind, bsn)) {
        showPage(tsNoRights);
        ShowStatus(QString(), 1);
        ShowStatus(QString(), 2);
        aBsnProp->setEnabled(false);
        return;
    }
    Value used;
    // The preselected id is handed on only to the kind it belongs to; a representative (7) goes
    // with the counterparty node (5). It is not dropped after use, so another business of that
    // kind is opened with it too.
    if (obj && !m_preselection.ID.isUnassigned() && !m_preselection.ID.isNull() &&
        (obj->Kind == m_preselection.ObjType || (m_preselection.ObjType == 7 && obj->Kind == 5)))
        used = m_preselection.ID;

    if (obj) {
        lbBsn->setText(obj->Text);
        QWidget* page = pageOf(obj->Kind);
        // Tells whether the page's list belongs to another business and has to be loaded. Going
        // from the accounts of business 3 to its warehouses and back leaves the accounts as they
        // are, tag 3 against 3; the accounts of business 4 differ and are loaded.
        const bool fresh = page && pageTag(page) != businessTag(bsn);
        switch (obj->Kind) {
        case 1:
            showPage(tsBsn);
            fTreeChItem1->ShowChildren(node);
            ShowStatus(QString(), 1);
            ShowStatus(QString(), 2);
            break;
        case 2:
        case 3:
        case 4: {
            showPage(page);
            // The frames are of different classes with a common base, so each is cast to it; one
            // that was not created stays null and is skipped below.
            TGroupedListFrame* frame = obj->Kind == 2   ? static_cast<TGroupedListFrame*>(fAccs)
                                       : obj->Kind == 3 ? static_cast<TGroupedListFrame*>(fWareHouse)
                                                        : static_cast<TGroupedListFrame*>(fManufact);
            if (fresh && frame)
                frame->Init(Value(), bsn, false, true);
            break;
        }
        case 5:
            showPage(tsCA);
            if (fresh && fCaNavigator) {
                if (m_preselection.ObjType == 7 && !used.isNull() &&
                    !(used.isNumeric() && used.toInt() == -1))
                    fCaNavigator->InitByRepr(used, false, true, -1, true);
                else
                    // No own-counterparty filter: the catalogs and the choosers offer every counterparty, not
                    // only the firm's own ones.
                    fCaNavigator->InitByCA(used, bsn, m_disabled, Value(), false, true, -1, true);
            }
            break;
        case 8:
            showPage(tsGoods);
            if (fresh && fWare) {
                if (!m_wareHouse.isNull() && !m_wareHouse.isUnassigned())
                    fWare->InitWithWareHouse(used, bsn, m_disabled, m_wareHouse);
                else
                    fWare->Init(used, bsn, m_disabled);
            }
            break;
        case 9:
            showPage(tsRepr);
            // Opened on each visit without looking at fresh, unlike the other lists.
            if (fReprList)
                fReprList->Init(Value(), Value(), m_disabled, bsn, false, true);
            break;
        default:
            break;
        }
        // Tagged after loading: if an Init throws, the old tag stays and the next visit tries to
        // load again.
        if (QWidget* shown = PageControl1->currentWidget())
            shown->setProperty(TagProperty, businessTag(bsn));
    } else {
        fTreeChItem1->ShowChildren(nullptr);
        lbBsn->clear();
    }
    aBsnProp->setEnabled(obj && obj->Kind == 1);
}

quint8 TfEForm::GetSelectedKind() const {
    const TEObj* obj = nodeObj(TreeView1->currentItem());
    if (!obj)
        return 0;
    // One node serves two kinds: 7 is reported while the navigator shows representatives and the
    // mask asks for them, otherwise 5.
    if (obj->Kind == 5 && (m_mask & 0x80) && fCaNavigator && fCaNavigator->IsReprShown())
        return 7;
    return obj->Kind;
}

bool TfEForm::IsObjectSelected() const {
    const quint8 kind = GetSelectedKind();
    // The bit of the reported kind must itself be in the mask. With 0x80 alone the counterparty
    // node is there, but a counterparty (kind 5, bit 0x20) does not count as a selection, while a
    // representative (kind 7) does.
    return kind > 0 && (m_mask & (1u << kind)) && !GetSelectedID().isNull();
}

Value TfEForm::GetSelectedID() const {
    const quint8 kind = GetSelectedKind();
    // A page the user may not see still holds the list of the business shown before.
    if (kind <= 1 || PageControl1->currentWidget() != pageOf(kind))
        return Value();
    switch (kind) {
    case 2:
        return fAccs ? fAccs->currentId() : Value();
    case 3:
        return fWareHouse ? fWareHouse->currentId() : Value();
    case 4:
        return fManufact ? fManufact->currentId() : Value();
    case 5:
        return fCaNavigator ? fCaNavigator->GetCAID() : Value();
    case 7:
        return fCaNavigator ? fCaNavigator->GetReprID() : Value();
    case 8:
        return fWare ? fWare->GetWareID() : Value();
    case 9:
        return fReprList ? fReprList->GetReprID() : Value();
    default:
        return Value();
    }
}

// Uses the same kind and page test as GetSelectedID, so id and name describe the same object; a
// change to one needs the same change in the other.
QString TfEForm::GetSelectedName() const {
    const quint8 kind = GetSelectedKind();
    if (kind <= 1 || PageControl1->currentWidget() != pageOf(kind))
        return {};
    switch (kind) {
    case 2:
        return fAccs ? fAccs->currentName() : QString();
    case 3:
        return fWareHouse ? fWareHouse->currentName() : QString();
    case 4:
        return fManufact ? fManufact->currentName() : QString();
    case 5:
        return fCaNavigator ? fCaNavigator->GetCAName() : QString();
    case 7:
        return fCaNavigator ? fCaNavigator->GetReprName() : QString();
    case 8:
        return fWare ? fWare->GetWareName() : QString();
    case 9:
        return fReprList ? fReprList->GetReprName() : QString();
    default:
        return {};
    }
}

Value TfEForm::GetSelectedBsn() const {
    const TEObj* obj = nodeObj(TreeView1->currentItem());
    return obj ? obj->ID : Value(-1);
}

QString TfEForm::GetSelectedBsnName() const {
    QString name;
    DM->GetBsnName(GetSelectedBsn(), name);
    return name;
}

bool TfEForm::isCurrentKindGrid(const QWidget* widget) const {
    if (!widget)
        return false;
    // An event may come from a widget inside the grid, such as the viewport of a scrolling view,
    // so a descendant counts as the grid itself.
    auto is = [widget](const QWidget* grid) {
        return grid && (widget == grid || grid->isAncestorOf(widget));
    };
    switch (GetSelectedKind()) {
    case 2:
        return fAccs && is(fAccs->grid);
    case 3:
        return fWareHouse && is(fWareHouse->grid);
    case 4:
        return fManufact && is(fManufact->grid);
    case 5:
        return fCaNavigator && is(fCaNavigator->fCntrAgentList1->RxDBGrid1);
    case 7:
        return fCaNavigator &&
               (is(fCaNavigator->fReprList1->RxDBGrid1) || is(fCaNavigator->fCntrAgentList1->RxDBGrid1));
    case 8:
        return fWare && is(fWare->grdList);
    case 9:
        return fReprList && is(fReprList->RxDBGrid1);
    default:
        return false;
    }
}

void TfEForm::NewBsnExecute() {
    // The id -1 asks for a new business. The whole tree is rebuilt afterwards, because a second
    // business turns a flat tree into one with business nodes.
    Value id(-1);
    if (EditBusinessDetails(id, false))
        RefresheBsnExecute();
}

void TfEForm::BsnPropExecute() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    TEObj* obj = nodeObj(node);
    if (!obj || obj->Kind != 1)
        return;
    Value id = obj->ID;
    if (!EditBusinessDetails(id, false))
        return;
    // The name is read back from the server and only this node is changed, so the selection and
    // the loaded lists stay. Both texts are updated, since TrChange takes the label from obj->Text
    // and not from the item.
    QVector<Value> args{obj->ID, Value()};
    if (DM->rsCA->call(names::method::BsnByID, args).toInt() == 1) {
        obj->Text = TxtBusinessNode + args[1].toString();
        node->setText(0, obj->Text);
    }
}

void TfEForm::ShowTreeExecute() {
    TreeView1->setVisible(TreeView1->isHidden());
    // The action is checkable and has already toggled itself on a click; setting it from the tree
    // keeps the two equal. setChecked does not emit triggered, so this method is not called again.
    aShowTree->setChecked(!TreeView1->isHidden());
}

void TfEForm::RefresheBsnExecute() {
    TSelectedObj pre;
    pre.ObjType = 0;
    pre.ID = Value();
    // Read before Init clears the tree. The selection becomes the preselection of the rebuilt one;
    // with none, kind 0 makes locatePreselection show the empty page.
    if (IsObjectSelected()) {
        pre.ObjType = GetSelectedKind();
        pre.ID = GetSelectedID();
    }
    Init(pre, m_bsn, m_disabled, m_mask);
}
