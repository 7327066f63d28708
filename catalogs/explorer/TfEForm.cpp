/*
 * Shows a tree of businesses and object kinds beside a stack of pages, each holding the list for
 * one kind. The Init variants run build, which rebuilds the model, creates the frames its mask
 * asks for and refills the tree. A change of the current tree item then runs through TrChange to
 * chooseNode, where the model decides the page and whether the list must be read, and the frame is
 * initialised or shows its counts again. The node index links the two sides: entry i of m_items is
 * the tree item of node i of the model. The selection getters take the kind from the model and ask
 * that kind's frame for its current row.
 */
#include "catalogs/explorer/TfEForm.h"

#include "catalogs/counterparties/TfCAGroupList.h"
#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/counterparties/TfCntrAgentList.h"
#include "catalogs/counterparties/TfReprList.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "catalogs/places/TAccsFrame.h"
#include "catalogs/places/TManufactFrame.h"
#include "catalogs/places/TWareHouseFrame.h"
#include "catalogs/wares/TfTreeChItem.h"
#include "catalogs/wares/TfWare.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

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

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

// Stands outside any namespace because Q_INIT_RESOURCE declares an external function and does not
// work inside one. The constructor calls it before it loads the picture from the resource path.
static void initExplorerResources() {
    Q_INIT_RESOURCE(explorer);
}

namespace {

using Page = ExplorerModel::Page;

// Subkey under RegKeyPath() for the explorer's own settings. The constructor reads it and
// saveState writes it, so both must build the same path.
const QString ClassKey = QStringLiteral("TfEForm");
const QString WareGridKey = QStringLiteral("fWare\\grdList");

// The model node an item stands for.
constexpr int NodeRole = Qt::UserRole;

// Installs the vertical layout that later code relies on: createFrames adds frames through
// page->layout(), and the constructor casts the layout of tsEmpty to QVBoxLayout. A page that
// skipped this helper would have a null layout there.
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

// Picks an icon from the current style. Kinds without a case of their own, such as Ware, get the
// plain file icon, so a new kind still shows something in the tree.
QIcon kindIcon(quint8 kind, const QStyle* style) {
    switch (kind) {
    case objkind::Business:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case objkind::Account:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case objkind::Warehouse:
        return style->standardIcon(QStyle::SP_DirIcon);
    case objkind::Manufacture:
        return style->standardIcon(QStyle::SP_DesktopIcon);
    case objkind::Counterparty:
    case objkind::RepresentativeList:
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}

} // namespace

// Builds the shell only: commands, tree, and pages without list frames. The frames and nodes come
// with the first Init call. DM is dereferenced for the model, so it must exist before an explorer
// is constructed.
TfEForm::TfEForm(QWidget* parent) : QWidget(parent), m_model(*DM) {
    initExplorerResources();
    setObjectName(QStringLiteral("fEForm1"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_actions.aNewBsn = new QAction(QStringLiteral("Создать бизнес"), this);
    m_actions.aBsnProp = new QAction(QStringLiteral("Редактировать бизнес"), this);
    // Editing needs a business node, and none is chosen yet; chooseNode switches this command on
    // and off as the choice moves.
    m_actions.aBsnProp->setEnabled(false);
    m_actions.aShowTree = new QAction(this);
    m_actions.aShowTree->setToolTip(QStringLiteral("Скрыть/показать дерево объектов"));
    m_actions.aShowTree->setCheckable(true);
    m_actions.aRefresheBsn = new QAction(QStringLiteral("Обновить"), this);
    m_actions.aNewBsn->setObjectName(QStringLiteral("aNewBsn"));
    m_actions.aBsnProp->setObjectName(QStringLiteral("aBsnProp"));
    m_actions.aShowTree->setObjectName(QStringLiteral("aShowTree"));
    m_actions.aRefresheBsn->setObjectName(QStringLiteral("aRefresheBsn"));
    connectGuarded(m_actions.aNewBsn, &QAction::triggered, this, [this] { NewBsnExecute(); });
    connectGuarded(m_actions.aBsnProp, &QAction::triggered, this, [this] { BsnPropExecute(); });
    connectGuarded(m_actions.aShowTree, &QAction::triggered, this, [this] { ShowTreeExecute(); });
    connectGuarded(m_actions.aRefresheBsn, &QAction::triggered, this, [this] { RefresheBsnExecute(); });
    m_actions.aShowTree->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    m_actions.aRefresheBsn->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->addAction(m_actions.aNewBsn);
    ToolBar1->addAction(m_actions.aBsnProp);
    ToolBar1->addSeparator();
    ToolBar1->addAction(m_actions.aShowTree);
    // The tool bar creates the button when the action is added, so it can be looked up only after
    // addAction.
    ToolButton1 = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(m_actions.aShowTree));
    ToolBar1->addSeparator();
    ToolBar1->addAction(m_actions.aRefresheBsn);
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
    pmEM->addAction(m_actions.aBsnProp);
    pmEM->addAction(m_actions.aNewBsn);
    // For a scroll area such as the tree, the requested position is relative to the viewport, so
    // it is the viewport that maps it to the screen. Mapping from the tree itself would shift the
    // menu by the frame.
    connectGuarded(TreeView1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { pmEM->popup(TreeView1->viewport()->mapToGlobal(p)); });
    // Everything the right side shows hangs on this signal. Code that empties or refills the tree
    // blocks it, since TrChange would otherwise run while items and model nodes do not match.
    connectGuarded(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TrChange(); });

    PageControl1 = new QStackedWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Index 1 is the page stack, the second child of the splitter. It takes the extra width when
    // the window grows, while the tree keeps its own.
    Splitter1->setStretchFactor(1, 1);
    // Makes a named page and adds it to the stack. The order of the calls below carries no
    // meaning, because pages are chosen by widget through pageWidget and not by index.
    auto page = [this](const char* name) {
        auto* w = fillingPage(new QWidget(PageControl1));
        w->setObjectName(QString::fromLatin1(name));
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
    // The cast holds because fillingPage gave the page a QVBoxLayout. The stretch takes the spare
    // height, which keeps picture and text together at the top.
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

    // A stacked widget makes the first page added current, here tsFin, so the empty page has to be
    // set explicitly.
    PageControl1->setCurrentWidget(tsEmpty);

    ravel::RegistryKey key;
    if (key.openKey(RegKeyPath() + QLatin1Char('\\') + ClassKey, true) &&
        key.valueExists(QStringLiteral("TreeView1Width"))) {
        // The catalogs window and the object selector share the width.
        m_treeWidth.restore(Splitter1, 0, key.readInteger(QStringLiteral("TreeView1Width")), 200);
    } else {
        // With no stored width the tree and the pages start at a ratio of 200 to 600; the splitter
        // treats the numbers as relative weights when its real width differs.
        Splitter1->setSizes({200, 600});
    }
    // Uses isHidden and not isVisible: the window is not on screen yet, so isVisible would be
    // false even for a tree that is going to show. setChecked does not emit triggered, so
    // ShowTreeExecute does not run here.
    m_actions.aShowTree->setChecked(!TreeView1->isHidden());
}

// The state is saved first, while the tree, the model and the frames still exist. An exception
// that left a destructor would end the program, hence the catch-all.
TfEForm::~TfEForm() {
    // Its counts are its window's and go with it.
    try {
        saveState();
    } catch (...) {
        // State that cannot be written is lost, never the window.
    }
    // Stays blocked to the end: clearTree puts back the state it found, which is blocked already.
    // The child widgets are deleted by the base class after the members here are gone, and the
    // tree must not call TrChange then.
    TreeView1->blockSignals(true);
    clearTree();
}

// Writes the pane width, the tree's visibility and the current choice. If the key does not open,
// nothing is written, the ware grid's layout included.
void TfEForm::saveState() {
    ravel::RegistryKey key;
    if (!key.openKey(RegKeyPath() + QLatin1Char('\\') + ClassKey, true))
        return;
    key.writeInteger(QStringLiteral("TreeView1Width"), m_treeWidth.toStore(TreeView1->width()));
    key.writeBool(QStringLiteral("TreeView1Visible"), !TreeView1->isHidden());
    const Value bsn = GetSelectedBsn();
    // A business that is not a number, for example Null when nothing is chosen, is stored as -1,
    // so the value is an integer in either case.
    key.writeInteger(QStringLiteral("ID_Bsn"), bsn.isNumeric() ? bsn.toInt() : -1);
    const TEObj* obj = m_model.currentObj();
    key.writeInteger(QStringLiteral("ObjType"),
                     obj ? static_cast<int>(obj->Kind) : static_cast<int>(objkind::None));
    key.closeKey();
    if (fWare)
        fWare->saveGridLayout(RegKeyPath() + WareGridKey);
}

// Maps a tree item to its model node through the number fillTree stored on it. A null item or one
// without that number gives -1, which chooseNode passes on to the model as no node.
int TfEForm::nodeIndex(const QTreeWidgetItem* item) const {
    const QVariant node = item ? item->data(0, NodeRole) : QVariant();
    return node.isValid() ? node.toInt() : -1;
}

// Searches backwards from widget to page by asking pageWidget for each page in turn. A new Page
// value has to be added to this list too, or its widget falls through to TagNever, as a null or
// foreign widget does.
int TfEForm::pageTag(const QWidget* page) const {
    for (Page p : {Page::Empty, Page::Business, Page::Accounts, Page::Warehouses, Page::Manufactures,
                   Page::Counterparties, Page::Wares, Page::Representatives, Page::NoRights}) {
        if (pageWidget(p) == page)
            return m_model.pageTag(p);
    }
    return ExplorerModel::TagNever;
}

// Hands build an empty function; InitForFunction is the entry that supplies one.
void TfEForm::Init(const TSelectedObj& preselection, const Value& bsn, const Value& disabled, ObjKinds mask) {
    build(preselection, bsn, disabled, mask, Value());
}

void TfEForm::InitForFunction(const TSelectedObj& preselection, const Value& func, const Value& disabled,
                              ObjKinds mask) {
    build(preselection, Value(AllUserBusinesses), disabled, mask, func);
    // With one node build has hidden the tree, and the tool bar holds nothing but commands on
    // businesses and the tree, so it goes as well.
    if (m_model.nodes().size() == 1)
        ToolBar1->hide();
}

void TfEForm::InitWithWareHouse(const TSelectedObj& preselection, const Value& bsn, const Value& warehouse,
                                const Value& disabled, ObjKinds mask) {
    // Set before build, because build may already choose a ware node while it locates the
    // preselection, and chooseNode then reads the warehouse from the model.
    m_model.setWareHouse(warehouse);
    build(preselection, bsn, disabled, mask, Value());
}

// Deletes the items and forgets their pointers in one step, so m_items never keeps a deleted item.
// Signals are blocked because clearing changes the current item. The earlier blocking state is
// restored, which lets a caller that has already blocked them stay blocked.
void TfEForm::clearTree() {
    const bool blocked = TreeView1->blockSignals(true);
    TreeView1->clear();
    m_items.clear();
    TreeView1->blockSignals(blocked);
}

// The order matters. The model is built first because createFrames reads its mask and fillTree its
// nodes; the frames come before any node is chosen because chooseNode skips a frame that does not
// exist. The preselection is located last, as it needs both.
void TfEForm::build(const TSelectedObj& preselection, const Value& bsn, const Value& disabled, ObjKinds mask,
                    const Value& func) {
    // chooseNode hands this view an item of the tree. It is given nullptr before clearTree deletes
    // the items, so that it is not left with a dead one.
    fTreeChItem1->ShowChildren(nullptr);
    clearTree();
    m_model.build(preselection, bsn, disabled, mask, func);
    createFrames();
    // A frame created behind the empty page reports its empty list; no page shows yet.
    ShowStatus(QString(), 1, this);
    fillTree();

    try {
        locatePreselection();
    } catch (...) {
        // A preselection that cannot be found leaves the tree as built.
    }

    // A single node leaves nothing to choose, so it is selected at once and the tree hides.
    // Setting the current item runs chooseNode, which enables aBsnProp for a business node; the
    // two commands are therefore disabled after it and not before.
    if (m_model.nodes().size() == 1) {
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
        m_actions.aNewBsn->setEnabled(false);
        m_actions.aBsnProp->setEnabled(false);
        TreeView1->hide();
        m_actions.aShowTree->setChecked(false);
    }
    // Choosing nodes above passes through chooseNode, which can fill the business page's label and
    // child view. Both are emptied again so that the page starts blank after a build.
    fTreeChItem1->ShowChildren(nullptr);
    lbBsn->clear();
}

// Needs m_items empty on entry and parents listed before their children, since a child looks its
// parent up in m_items while the list still grows. For parents -1, 0, 0, -1, items 0 and 3 become
// top-level and items 1 and 2 go under item 0. The stored number is the size of m_items before the
// append, which equals the node's index.
void TfEForm::fillTree() {
    const bool blocked = TreeView1->blockSignals(true);
    for (const ExplorerModel::Node& node : m_model.nodes()) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, node.obj.Text);
        item->setData(0, NodeRole, int(m_items.size()));
        item->setIcon(0, kindIcon(node.obj.Kind, style()));
        if (node.parent >= 0)
            m_items[node.parent]->addChild(item);
        else
            TreeView1->addTopLevelItem(item);
        m_items.append(item);
    }
    // Leaves no current item, so that the first choice afterwards counts as a change and reaches
    // TrChange.
    TreeView1->setCurrentItem(nullptr);
    TreeView1->blockSignals(blocked);
}

// Creates the frames for the kinds in the mask and keeps those made by an earlier build, even if
// the new mask no longer has their kind. An existing frame is therefore no proof that its kind is
// offered now.
void TfEForm::createFrames() {
    auto place = [](QWidget* frame, QWidget* page) {
        page->layout()->addWidget(frame);
        return frame;
    };
    const ObjKinds mask = m_model.mask();
    if ((mask & objkind::bit(objkind::Account)) && !fAccs) {
        fAccs = new TAccsFrame(tsFin);
        fAccs->setObjectName(QStringLiteral("fAccs"));
        place(fAccs, tsFin);
    }
    // Counterparties and representatives share one navigator, so either bit is enough to create
    // it.
    if ((mask & (objkind::bit(objkind::Counterparty) | objkind::bit(objkind::Representative))) &&
        !fCaNavigator) {
        fCaNavigator = new TfCaNavigator(tsCA);
        fCaNavigator->setObjectName(QStringLiteral("fCaNavigator"));
        place(fCaNavigator, tsCA);
    }
    if ((mask & objkind::bit(objkind::Ware)) && !fWare) {
        fWare = new TfWare(tsGoods);
        fWare->setObjectName(QStringLiteral("fWare"));
        place(fWare, tsGoods);
        fWare->loadGridLayout(RegKeyPath() + WareGridKey);
    }
    if ((mask & objkind::bit(objkind::Warehouse)) && !fWareHouse) {
        fWareHouse = new TWareHouseFrame(tsWH);
        fWareHouse->setObjectName(QStringLiteral("fWareHouse"));
        place(fWareHouse, tsWH);
    }
    if ((mask & objkind::bit(objkind::Manufacture)) && !fManufact) {
        fManufact = new TManufactFrame(tsManuf);
        fManufact->setObjectName(QStringLiteral("fManufact"));
        place(fManufact, tsManuf);
    }
    if ((mask & objkind::bit(objkind::RepresentativeList)) && !fReprList) {
        fReprList = new TfReprList(tsRepr);
        fReprList->setObjectName(QStringLiteral("fReprList"));
        place(fReprList, tsRepr);
    }
}

// Chooses the node the model found for the preselection, which loads its list through chooseNode,
// and then moves to the wanted row. With nothing found the tree keeps no choice and the model
// names the page to show. Ware has no case below because chooseNode passes the preselected ware to
// the frame itself.
void TfEForm::locatePreselection() {
    const ExplorerModel::Preselection found = m_model.locatePreselection();
    if (found.kind == objkind::None) {
        PageControl1->setCurrentWidget(pageWidget(m_model.page()));
        return;
    }
    if (!SelectKindNode(found.business, found.kind))
        return;
    const Value id = m_model.preselection().ID;
    switch (m_model.preselection().ObjType) {
    case objkind::Account:
    case objkind::Warehouse:
    case objkind::Manufacture: {
        if (!m_model.listShown(found.kind))
            break; // no right to see the list
        // chooseNode initialises these frames with an empty id, so Init runs here with the wanted
        // one to land on its row.
        if (found.kind == objkind::Account && fAccs)
            fAccs->Init(id, found.business, false, true);
        else if (found.kind == objkind::Warehouse && fWareHouse)
            fWareHouse->Init(id, found.business, false, true);
        else if (found.kind == objkind::Manufacture && fManufact)
            fManufact->Init(id, found.business, false, true);
        break;
    }
    case objkind::Counterparty:
        if (fCaNavigator && m_model.listShown(objkind::Counterparty)) {
            fCaNavigator->SelectGroup(found.group);
            fCaNavigator->LocateCA(id);
        }
        break;
    case objkind::RepresentativeList:
        if (fReprList && m_model.listShown(objkind::RepresentativeList))
            fReprList->LocateRepr(id);
        break;
    default:
        break;
    }
}

// Leaves the tree untouched and returns false when the business has no node of that kind. For an
// account node 1 under business node 0, item 0 becomes current and then item 1, so chooseNode runs
// for each that is a change. A top-level node is chosen directly.
bool TfEForm::SelectKindNode(const Value& bsn, quint8 kind) {
    const int node = m_model.kindNode(bsn, kind);
    if (node < 0)
        return false;
    // Through the business node, so that its page settles before the kind's.
    const int parent = m_model.nodes()[node].parent;
    if (parent >= 0)
        TreeView1->setCurrentItem(m_items[parent]);
    TreeView1->setCurrentItem(m_items[node]);
    return true;
}

// Has no default case, so a compiler with switch warnings can point at a new Page left out here.
// The return after the switch covers a value outside the enumeration.
QWidget* TfEForm::pageWidget(Page page) const {
    switch (page) {
    case Page::Empty:
        return tsEmpty;
    case Page::Business:
        return tsBsn;
    case Page::Accounts:
        return tsFin;
    case Page::Warehouses:
        return tsWH;
    case Page::Manufactures:
        return tsManuf;
    case Page::Counterparties:
        return tsCA;
    case Page::Wares:
        return tsGoods;
    case Page::Representatives:
        return tsRepr;
    case Page::NoRights:
        return tsNoRights;
    }
    return tsEmpty;
}

// Reads the current item from the tree instead of taking it from the signal, so it can also be
// called directly to run the handling again.
void TfEForm::TrChange() {
    chooseNode(nodeIndex(TreeView1->currentItem()));
}

// The model records the choice and answers with the page, the business and whether the list has to
// be read. With readList set the frame is initialised for the business; without it the list is
// kept and, in the usual case, just reports its counts again. A missing frame is skipped. The
// index may be -1, which leaves no current object and clears the business page.
void TfEForm::chooseNode(int index) {
    const ExplorerModel::NodeView view = m_model.choose(index);
    const TEObj* obj = m_model.currentObj();
    PageControl1->setCurrentWidget(pageWidget(view.page));
    if (!obj) {
        fTreeChItem1->ShowChildren(nullptr);
        lbBsn->clear();
        m_actions.aBsnProp->setEnabled(false);
        return;
    }
    // Returns before any frame is touched and before listRead, so what the model knows about lists
    // already read does not change here.
    if (view.page == Page::NoRights) {
        ShowStatus(QString(), 1, this);
        ShowStatus(QString(), 2, this);
        m_actions.aBsnProp->setEnabled(false);
        return;
    }
    const Value& bsn = view.business;
    lbBsn->setText(obj->Text);
    // Each page shows its own counts: those of the page before go first, a list read before says its own
    // again.
    ShowStatus(QString(), 1, this);
    ShowStatus(QString(), 2, this);
    switch (obj->Kind) {
    case objkind::Business:
        fTreeChItem1->ShowChildren(m_items[index]);
        // Cleared once more after ShowChildren, so that no count set while the child view fills
        // stays beside a business.
        ShowStatus(QString(), 1, this);
        ShowStatus(QString(), 2, this);
        break;
    case objkind::Account:
    case objkind::Warehouse:
    case objkind::Manufacture: {
        // The three frames share a base class, so one Init and one showCount serve them all. The
        // casts give the conditional a common type, and a null frame stays null through them.
        TGroupedListFrame* frame = obj->Kind == objkind::Account ? static_cast<TGroupedListFrame*>(fAccs)
                                   : obj->Kind == objkind::Warehouse
                                       ? static_cast<TGroupedListFrame*>(fWareHouse)
                                       : static_cast<TGroupedListFrame*>(fManufact);
        if (view.readList && frame)
            frame->Init(Value(), bsn, false, true);
        else if (frame)
            frame->showCount();
        break;
    }
    case objkind::Counterparty:
        if (view.readList && fCaNavigator) {
            // Opened by representative, the navigator gets the preselected id without a business;
            // opened by counterparty, it also gets the business and the disabled objects.
            if (view.byRepresentative)
                fCaNavigator->InitByRepr(view.preselected, false, true, -1, true);
            else
                // No own-counterparty filter: the catalogs and the choosers offer every counterparty, not
                // only the firm's own ones.
                fCaNavigator->InitByCA(view.preselected, bsn, m_model.disabled(), Value(), false, true, -1,
                                       true);
        } else if (fCaNavigator) {
            fCaNavigator->showCounts();
        }
        break;
    case objkind::Ware:
        if (view.readList && fWare) {
            const Value& warehouse = m_model.wareHouse();
            // Null and unassigned both count as no warehouse, and the ware list is then
            // initialised for the business without one.
            if (!warehouse.isNull() && !warehouse.isUnassigned())
                fWare->InitWithWareHouse(view.preselected, bsn, m_model.disabled(), warehouse);
            else
                fWare->Init(view.preselected, bsn, m_model.disabled());
        } else if (fWare) {
            ShowStatus(fWare->model().countText(), 1, fWare);
        }
        break;
    case objkind::RepresentativeList:
        if (view.readList && fReprList)
            fReprList->Init(Value(), Value(), m_model.disabled(), bsn, false, true);
        else if (fReprList)
            fReprList->dsCAgentDataChange();
        break;
    default:
        break;
    }
    // Comes after the reading: if a frame's Init throws, this line is not reached and the model is
    // not told that the list was read.
    m_model.listRead(view);
    m_actions.aBsnProp->setEnabled(obj->Kind == objkind::Business);
}

// The tree node alone does not settle the kind, because the navigator can show counterparties or
// representatives on the same page. The model gets that as a flag, false while there is no
// navigator.
quint8 TfEForm::GetSelectedKind() const {
    return m_model.selectedKind(fCaNavigator && fCaNavigator->IsReprShown());
}

// Kind 0 means nothing is chosen, so no frame is asked and the model gets an empty id.
bool TfEForm::IsObjectSelected() const {
    const quint8 kind = GetSelectedKind();
    return m_model.isObjectSelected(kind, kind > 0 ? GetSelectedID() : Value());
}

// Asks the frame of the chosen kind for its current row. The result is empty when the list may not
// be seen, when the frame was not created, and for a kind without a list here, such as Business;
// the business comes from GetSelectedBsn.
Value TfEForm::GetSelectedID() const {
    const quint8 kind = GetSelectedKind();
    // A page the user may not see still holds the list of the business shown before.
    if (!m_model.listShown(kind))
        return Value();
    switch (kind) {
    case objkind::Account:
        return fAccs ? fAccs->currentId() : Value();
    case objkind::Warehouse:
        return fWareHouse ? fWareHouse->currentId() : Value();
    case objkind::Manufacture:
        return fManufact ? fManufact->currentId() : Value();
    case objkind::Counterparty:
        return fCaNavigator ? fCaNavigator->GetCAID() : Value();
    case objkind::Representative:
        return fCaNavigator ? fCaNavigator->GetReprID() : Value();
    case objkind::Ware:
        return fWare ? fWare->GetWareID() : Value();
    case objkind::RepresentativeList:
        return fReprList ? fReprList->GetReprID() : Value();
    default:
        return Value();
    }
}

// Follows the same rules as GetSelectedID, case for case, so id and name describe the same row. A
// kind added to one switch belongs in the other.
QString TfEForm::GetSelectedName() const {
    const quint8 kind = GetSelectedKind();
    if (!m_model.listShown(kind))
        return {};
    switch (kind) {
    case objkind::Account:
        return fAccs ? fAccs->currentName() : QString();
    case objkind::Warehouse:
        return fWareHouse ? fWareHouse->currentName() : QString();
    case objkind::Manufacture:
        return fManufact ? fManufact->currentName() : QString();
    case objkind::Counterparty:
        return fCaNavigator ? fCaNavigator->GetCAName() : QString();
    case objkind::Representative:
        return fCaNavigator ? fCaNavigator->GetReprName() : QString();
    case objkind::Ware:
        return fWare ? fWare->GetWareName() : QString();
    case objkind::RepresentativeList:
        return fReprList ? fReprList->GetReprName() : QString();
    default:
        return {};
    }
}

Value TfEForm::GetSelectedBsn() const {
    return m_model.selectedBusiness();
}

QString TfEForm::GetSelectedBsnName() const {
    return m_model.selectedBusinessName();
}

// The chosen kind decides which grid can match, so a widget in another kind's list gives false
// even if it is a grid. Business and no choice match nothing.
bool TfEForm::isCurrentKindGrid(const QWidget* widget) const {
    if (!widget)
        return false;
    switch (GetSelectedKind()) {
    case objkind::Account:
        return fAccs && fAccs->gridHolds(widget);
    case objkind::Warehouse:
        return fWareHouse && fWareHouse->gridHolds(widget);
    case objkind::Manufacture:
        return fManufact && fManufact->gridHolds(widget);
    case objkind::Counterparty:
        return fCaNavigator && fCaNavigator->isCounterpartyGrid(widget);
    case objkind::Representative:
        return fCaNavigator && (fCaNavigator->isReprGrid(widget) || fCaNavigator->isCounterpartyGrid(widget));
    case objkind::Ware:
        return fWare && fWare->gridHolds(widget);
    case objkind::RepresentativeList:
        return fReprList && fReprList->isListGrid(widget);
    default:
        return false;
    }
}

bool TfEForm::focusWareFilter() {
    if (!fWare)
        return false;
    fWare->focusFilter();
    return true;
}

const ravel::ClientDataSet* TfEForm::navigatorRepresentatives() const {
    return fCaNavigator ? fCaNavigator->representatives() : nullptr;
}

// Keeps two answers apart: nullopt says there is no ware list, while a returned Value, even an
// empty one, is what the list itself gave.
std::optional<Value> TfEForm::wareCategory() const {
    if (!fWare)
        return std::nullopt;
    return fWare->GetCtgID();
}

namespace {

// The business dialog is the administration's, which links the explorer: it hands its editor over at
// start-up.
bool editBusiness(Value& id) {
    // The editor may be empty until it has been handed over, so it is tested before the call.
    // Without it the result is false and both commands below change nothing.
    const BusinessEditor& editor = explorerBusinessEditor();
    return editor && editor(id, false);
}

} // namespace

// The id -1 stands for a business that does not exist yet. A new business needs its own nodes, so
// success rebuilds the whole tree.
void TfEForm::NewBsnExecute() {
    Value id(-1);
    if (editBusiness(id))
        RefresheBsnExecute();
}

// Updates the name in place instead of rebuilding, so the choice and the lists already read stay
// as they are. The kind is checked here too, since the method is public and can be called while
// its action is disabled.
void TfEForm::BsnPropExecute() {
    const TEObj* obj = m_model.currentObj();
    if (!obj || obj->Kind != objkind::Business)
        return;
    // A copy, because the editor takes the id by reference and could otherwise write into the
    // model's object.
    Value id = obj->ID;
    if (!editBusiness(id))
        return;
    if (m_model.reloadBusinessName())
        m_items[m_model.current()]->setText(0, m_model.currentObj()->Text);
}

// Sets the check mark from the tree's real state after toggling. On a click the action has already
// flipped itself and the result agrees; on a direct call this line is what keeps the two in step.
void TfEForm::ShowTreeExecute() {
    TreeView1->setVisible(TreeView1->isHidden());
    m_actions.aShowTree->setChecked(!TreeView1->isHidden());
}

void TfEForm::RefresheBsnExecute() {
    const bool selected = IsObjectSelected();
    // Taken before Init, because build drops the tree and the current choice. The chosen row goes
    // in as the preselection, and locatePreselection looks for it in the new tree. With nothing
    // chosen the id is empty.
    const TSelectedObj pre =
        ExplorerModel::refreshPreselection(selected, GetSelectedKind(), selected ? GetSelectedID() : Value());
    // Copies: the build replaces what the model holds.
    const Value bsn = m_model.business();
    const Value disabled = m_model.disabled();
    Init(pre, bsn, disabled, m_model.mask());
}

#include "moc_TfEForm.cpp"
