/*
 * Joins three panes so that a selection in the tree fills the counterparty list, and a row change
 * in that list fills the representatives. The Init methods store the filter and display settings
 * first, then start the tree, whose selection handler reads those settings to load the other
 * panes. Two of the tree's fixed nodes bypass the counterparty list: it is hidden and the
 * representatives are loaded directly. Pane sizes are read from the user's settings on
 * construction and written back on destruction.
 */
#include "catalogs/counterparties/TfCaNavigator.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/TfCAGroupList.h"
#include "catalogs/counterparties/TfCntrAgentList.h"
#include "catalogs/counterparties/TfReprList.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

namespace {
const QString KeyTreeWidth = QStringLiteral("fCAGroupList1Width");
const QString KeyCommentHeight = QStringLiteral("fCntrAgentList1dbgCommentHeight");
const QString KeyListHeight = QStringLiteral("fCntrAgentList1Height");
} // namespace

TfCaNavigator::TfCaNavigator(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fCaNavigator"));
    Splitter2 = new QSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    // The navigator follows a selection at once: InitByCA locates a row right after selecting.
    fCAGroupList1 = new TfCAGroupList(Splitter2, 0);
    fCAGroupList1->setObjectName(QStringLiteral("fCAGroupList1"));
    Panel2 = new QWidget(Splitter2);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Splitter2->addWidget(fCAGroupList1);
    Splitter2->addWidget(Panel2);
    Splitter2->setStretchFactor(1, 1);

    Splitter3 = new QSplitter(Qt::Vertical, Panel2);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    fCntrAgentList1 = new TfCntrAgentList(Splitter3);
    fCntrAgentList1->setObjectName(QStringLiteral("fCntrAgentList1"));
    GroupBox1 = new QGroupBox(QStringLiteral("Представители:  "), Splitter3);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    fReprList1 = new TfReprList(GroupBox1);
    fReprList1->setObjectName(QStringLiteral("fReprList1"));
    auto* gl = new QVBoxLayout(GroupBox1);
    gl->setContentsMargins(2, 2, 2, 2);
    gl->addWidget(fReprList1);
    Splitter3->addWidget(fCntrAgentList1);
    Splitter3->addWidget(GroupBox1);
    auto* pl = new QVBoxLayout(Panel2);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(Splitter3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter2);

    // Nothing is listed until the first selection in the tree.
    fCntrAgentList1->setVisible(false);
    // The list reports its row changes here, and the navigator's handler passes them on to the
    // representatives.
    fCntrAgentList1->onDataChange = [this] { fCntrAgentList1dsCAgentDataChange(); };
    fCntrAgentList1->onObjectsChanged = [this] { fCAGroupList1->recount(); };
    connectGuarded(fCAGroupList1, &TfCAGroupList::selectionChanged, this,
                   &TfCaNavigator::fCAGroupList1OrgTreeViewChange);

    ravel::RegistryKey key(stateKey(), true);
    // Every navigator shares the width: the catalogs window's and the pickers' of a few hundred pixels.
    if (key.valueExists(KeyTreeWidth))
        m_treeWidth.restore(Splitter2, 0, key.readInteger(KeyTreeWidth));
    if (key.valueExists(KeyCommentHeight))
        fCntrAgentList1->setCommentHeight(static_cast<int>(key.readInteger(KeyCommentHeight)));
    if (key.valueExists(KeyListHeight))
        m_listHeight.restore(Splitter3, 0, key.readInteger(KeyListHeight));
}

// The panes can still be measured here, because Qt deletes child widgets only after this body has
// run. An exception must not leave a destructor, hence the catch.
TfCaNavigator::~TfCaNavigator() {
    try {
        ravel::RegistryKey key(stateKey(), true);
        key.writeInteger(KeyTreeWidth, m_treeWidth.toStore(fCAGroupList1->width()));
        key.writeInteger(KeyCommentHeight, fCntrAgentList1->commentHeight());
        key.writeInteger(KeyListHeight, m_listHeight.toStore(fCntrAgentList1->height()));
    } catch (const std::exception&) {
        // The pane sizes are a convenience; a store that cannot be written loses them.
    }
}

QString TfCaNavigator::stateKey() const {
    return RegKeyPath() + QStringLiteral("\\TfCaNavigator");
}

// A positive counterparty id overrides the business passed in: the model supplies both its
// business and its group. With null, 0 or a negative id the given business is kept and the group
// stays null.
void TfCaNavigator::InitByCA(const Value& counterparty, const Value& business, const Value& disabled,
                             const Value& ownFilter, bool readOnly, bool showToolbar, int funcNumber,
                             bool showAllRepr) {
    // These members are set before the tree's Init because the selection handler reads them, and
    // with no change delay it can run while Init is still working.
    m_disabled = disabled;
    m_ownFilter = ownFilter;
    m_readOnly = readOnly;
    m_showToolbar = showToolbar;
    m_showAllRepr = showAllRepr;
    Value group;
    Value bsn = business;
    if (!counterparty.isNull() && counterparty.toInt() > 0) {
        bsn = m_model.placeOfCounterparty(counterparty, group);
    }
    fCAGroupList1->Init(group, bsn, ownFilter, readOnly, showToolbar, true, true, true, funcNumber,
                        showAllRepr);
    // Comes last, since the row can be found only in a list that the tree selection has already
    // opened.
    LocateCA(counterparty);
}

// The own filter is not a parameter here, so the one from the last InitByCA stays in force, while
// the disabled filter is reset to false.
void TfCaNavigator::InitByRepr(const Value& repr, bool readOnly, bool showToolbar, int funcNumber,
                               bool showAllRepr) {
    m_readOnly = readOnly;
    m_showToolbar = showToolbar;
    m_showAllRepr = showAllRepr;
    m_disabled = false;
    Value group;
    Value ca;
    const Value bsn = m_model.placeOfRepr(repr, group, ca);
    // An empty string counts as no counterparty, just like null, so the test below needs to check
    // only for null.
    if (ca.isNull() || ca.toString().isEmpty())
        ca = Value();
    if (ca.isNull()) {
        fCAGroupList1->Init(Value(TfCAGroupList::Undefined), bsn, m_ownFilter, readOnly, showToolbar, true,
                            true, true, funcNumber, showAllRepr);
    } else {
        // A counterparty without a group value is looked for in the full list. For example, a
        // found counterparty with a null group opens the FullList node, and LocateCA then moves to
        // its row.
        if (group.isNull())
            group = Value(TfCAGroupList::FullList);
        fCAGroupList1->Init(group, bsn, m_ownFilter, readOnly, showToolbar, true, true, true, funcNumber,
                            showAllRepr);
        LocateCA(ca);
    }
    LocateRepr(repr);
}

// Does nothing while the list is closed or when the id is null, 0 or negative, so callers may pass
// an unset counterparty.
void TfCaNavigator::LocateCA(const Value& counterparty) {
    if (fCntrAgentList1->counterparties().active() && !counterparty.isNull() && counterparty.toInt() > 0)
        fCntrAgentList1->locate(counterparty);
}

void TfCaNavigator::LocateRepr(const Value& repr) {
    fReprList1->LocateRepr(repr);
}

// The list counts as hidden only if it was itself hidden within the splitter, so the answer does
// not depend on the window being on screen. While a representatives node is selected the result is
// null, even if the list still holds rows from an earlier node.
Value TfCaNavigator::GetCAID() const {
    if (!fCntrAgentList1->isVisibleTo(Splitter3))
        return Value();
    return fCntrAgentList1->currentId();
}

QString TfCaNavigator::GetCAName() const {
    if (!fCntrAgentList1->isVisibleTo(Splitter3) || fCntrAgentList1->currentId().isNull())
        return QString();
    return fCntrAgentList1->counterparties().fieldByName(QStringLiteral("Name"))->asString();
}

Value TfCaNavigator::GetReprID() const {
    return fReprList1->GetReprID();
}

QString TfCaNavigator::GetReprName() const {
    return fReprList1->GetReprName();
}

// Calls the list's own method, not the navigator's handler of similar name, so the representatives
// are not loaded again and counterpartyChanged is not emitted.
void TfCaNavigator::showCounts() {
    fCntrAgentList1->dsCAgentDataChange();
    if (IsReprShown())
        fReprList1->dsCAgentDataChange();
}

bool TfCaNavigator::IsReprShown() const {
    return GroupBox1->isVisibleTo(Splitter3);
}

// Hiding lasts only until one of the two representatives nodes is selected, which shows the pane
// again.
void TfCaNavigator::SetReprVisible(bool visible) {
    GroupBox1->setVisible(visible);
}

Value TfCaNavigator::GetSelBsnID() const {
    return Value(fCAGroupList1->GetSelBsnID());
}

void TfCaNavigator::SelectGroup(const Value& group) {
    fCAGroupList1->SelectGroup(group);
}

// The data set belongs to the list pane; callers borrow the pointer and must not delete it.
ravel::ClientDataSet* TfCaNavigator::counterparties() const {
    return &fCntrAgentList1->counterparties();
}

ravel::ClientDataSet* TfCaNavigator::representatives() const {
    return &fReprList1->representatives();
}

bool TfCaNavigator::isCounterpartyGrid(const QWidget* widget) const {
    return fCntrAgentList1->isListGrid(widget);
}

bool TfCaNavigator::isReprGrid(const QWidget* widget) const {
    return fReprList1->isListGrid(widget);
}

QVector<int> TfCaNavigator::markedCounterparties() const {
    return fCntrAgentList1->markedRows();
}

void TfCaNavigator::setReprMaximumHeight(int height) {
    GroupBox1->setMaximumHeight(height);
}

void TfCaNavigator::usePicking(const std::function<void()>& pick) {
    fCntrAgentList1->usePicking(pick);
    fReprList1->usePicking(nullptr);
}

// Updates the tree's actions first, then loads the panes for the selected node.
void TfCaNavigator::fCAGroupList1OrgTreeViewChange() {
    fCAGroupList1->OrgTreeViewChange();
    QTreeWidgetItem* item = fCAGroupList1->selectedItem();
    const auto node = TfCAGroupList::nodeObj(item);
    // Without node data there is no group to list, so the list is started with the BusinessNode id
    // in place of a business. Its visibility is left as it was.
    if (!node) {
        fCntrAgentList1->Init(Value(), Value(names::id::BusinessNode), m_disabled, m_ownFilter, Value(),
                              m_readOnly, m_showToolbar);
        return;
    }
    // A null group means no restriction by group: FullList becomes null, while a group with id 7
    // is passed on as 7.
    const Value group = node->id == TfCAGroupList::FullList ? Value() : Value(node->id);
    if (node->id != TfCAGroupList::AllRepr && node->id != TfCAGroupList::Undefined) {
        // Shown before loading, because GetCAID and GetCAName return nothing for a hidden list and
        // a row change during Init may lead a listener to call them.
        fCntrAgentList1->setVisible(true);
        fCntrAgentList1->Init(Value(), node->business, m_disabled, m_ownFilter, group, m_readOnly,
                              m_showToolbar);
    } else {
        fCntrAgentList1->setVisible(false);
        // AllRepr passes a null counterparty and Undefined passes its own id, which is how the
        // representatives list tells the two nodes apart.
        const Value ca = node->id == TfCAGroupList::AllRepr ? Value() : Value(TfCAGroupList::Undefined);
        fReprList1->Init(Value(), ca, m_disabled, node->business, m_readOnly, m_showToolbar);
        SetReprVisible(true);
    }
}

void TfCaNavigator::fCntrAgentList1dsCAgentDataChange() {
    fCntrAgentList1->dsCAgentDataChange();
    const ravel::ClientDataSet& counterparties = fCntrAgentList1->counterparties();
    // A closed or empty list gives -1 rather than null, because null is what the AllRepr node
    // passes to ask for all representatives.
    const Value ca =
        counterparties.active() && !counterparties.isEmpty() ? fCntrAgentList1->currentId() : Value(-1);
    // The business is left null here, unlike for the representatives nodes, since the counterparty
    // id already narrows the list.
    fReprList1->Init(Value(), ca, m_disabled, Value(), m_readOnly, m_showToolbar);
    Q_EMIT counterpartyChanged();
}

#include "moc_TfCaNavigator.cpp"
