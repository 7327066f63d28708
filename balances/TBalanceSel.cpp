/*
 * Runs a modal tree of balance rows from which the user strikes out what is not wanted before the
 * rest goes to the caller. Load fills the tree from the model and then cuts it loose from the
 * dataset, so DeleteCurrent has to remove a row from the model and from the tree itself. Menu
 * actions take their ids from the current node through rowOf, and updateActions decides which of
 * them the row supports. AddObjects reads the model's remaining choice, which SelectBalanceObjects
 * asks for once the dialog is accepted.
 */
#include "balances/TBalanceSel.h"

#include "accounts/TAccCard.h"
#include "accounts/TBalance.h"
#include "accounts/TBalance_v2.h"
#include "balances/BalanceTreeLook.h"
#include "balances/model/BalanceTexts.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/TreeList.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

using namespace ravel;

namespace {

// The constructor loads and the destructor saves under this one key; if the two differed, a saved
// placement would not be found again.
QString balanceSelKey() {
    return RegKeyPath() + QLatin1Char('\\') + baltext::BalanceSelKey;
}

// Tests for a missing value alone: a zero id is not singled out and would count as given.
bool selGiven(const Value& v) {
    return !v.isNull() && !v.isUnassigned();
}

} // namespace

TBalanceSel::TBalanceSel(QWidget* parent) : QDialog(parent, Qt::Window), m_model(*DM) {
    setObjectName(baltext::BalanceSelKey);
    setWindowTitle(baltext::BalanceCaption);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    dxDBTreeList1 = new TreeList(this);
    dxDBTreeList1->setObjectName(baltext::BalanceTreeName);
    dxDBTreeList1->addColumn(QStringLiteral("Название"), QStringLiteral("RowName"), -1, 300);
    dxDBTreeList1->addColumn(QStringLiteral("Сумма"), QStringLiteral("OperSummSysCur"), -1, 120);
    layout->addWidget(dxDBTreeList1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(520, 600);

    pmTree = new QMenu(this);
    // The pointer to member lets one helper fill any slot of m_actions. Menu order follows the
    // order of calls, and each slot must be filled before updateActions runs, since that
    // dereferences them without a check.
    const auto add = [this](QAction* Actions::*member, const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        m_actions.*member = a;
        pmTree->addAction(a);
        return a;
    };
    add(&Actions::aAccCard, "aAccCard", QStringLiteral("Карточка счета"));
    add(&Actions::aAccCardOld, "aAccCardOld", QStringLiteral("Карточка счета (ст)"));
    add(&Actions::aAccGroupCard, "aAccGroupCard", QStringLiteral("Карточка группы счетов"));
    add(&Actions::aSettlements, "aSettlements", QStringLiteral("Взаиморасчеты"));
    add(&Actions::aSettlementsOld, "aSettlementsOld", QStringLiteral("Взаиморасчеты (ст)"));
    pmTree->addSeparator();
    add(&Actions::aExpandBranch, "aExpandBranch", QStringLiteral("Открыть ветку"));
    add(&Actions::aCollapseBranch, "aCollapseBranch", QStringLiteral("Закрыть ветку"));
    pmTree->addSeparator();
    add(&Actions::aExpandAll, "aExpandAll", QStringLiteral("Открыть все"));
    add(&Actions::aCollapseAll, "aCollapseAll", QStringLiteral("Закрыть все"));
    pmTree->addSeparator();
    add(&Actions::aDelete, "aDelete", QStringLiteral("Удалить"));
    // The toolbar shares the menu's QAction, so enabling it in updateActions governs both places.
    bar->addAction(m_actions.aDelete);

    BalanceTreeLook::install(*dxDBTreeList1, [this](const TreeListNode* n) { return rowOf(n); }, {});
    dxDBTreeList1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(dxDBTreeList1->view(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) {
                       // Refreshed before the popup because a branch may have been opened or
                       // closed by hand since the current node last changed.
                       updateActions();
                       pmTree->popup(dxDBTreeList1->view()->viewport()->mapToGlobal(at));
                   });
    connectGuarded(dxDBTreeList1, &TreeList::currentNodeChanged, this, &TBalanceSel::updateActions);
    connectGuarded(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(m_actions.aDelete, &QAction::triggered, this, &TBalanceSel::DeleteCurrent);
    connectGuarded(m_actions.aAccCard, &QAction::triggered, this, [this] {
        // The row is looked up when the action fires, not when the menu is built, so it follows
        // the current node. With no opener registered the action does nothing.
        TParamBlnc p = cardParams();
        p.id_Acc = rowOf(dxDBTreeList1->currentNode()).acc;
        if (Openers::get().ShowAccCard_v2)
            Openers::get().ShowAccCard_v2(p);
    });
    connectGuarded(m_actions.aAccCardOld, &QAction::triggered, this, [this] {
        TParamBlnc p = cardParams();
        p.id_Acc = rowOf(dxDBTreeList1->currentNode()).acc;
        ShowAccCard(p);
    });
    // The extended card, as the business balance opens it for a group of accounts.
    connectGuarded(m_actions.aAccGroupCard, &QAction::triggered, this, [this] {
        TParamBlnc p = cardParams();
        // The window keeps no business of its own, so it is taken from the parameter the rows were
        // read with, which keeps the card on the same business as the tree.
        p.id_business = m_model.rows().param(QStringLiteral("@id_business"));
        p.id_AccGroup = rowOf(dxDBTreeList1->currentNode()).accGroup;
        if (Openers::get().ShowAccCard_Adv)
            Openers::get().ShowAccCard_Adv(p);
    });
    connectGuarded(m_actions.aSettlements, &QAction::triggered, this, [this] {
        TParamBlnc p = cardParams();
        p.id_ContrAgent = rowOf(dxDBTreeList1->currentNode()).ca;
        ShowBalance_v2(p);
    });
    connectGuarded(m_actions.aSettlementsOld, &QAction::triggered, this, [this] {
        TParamBlnc p = cardParams();
        p.id_ContrAgent = rowOf(dxDBTreeList1->currentNode()).ca;
        ShowBalance(p);
    });
    // Opening or closing a branch leaves the current node as it is, so currentNodeChanged cannot
    // be relied on to refresh the actions; this does it directly.
    const auto branch = [this](bool expand) {
        dxDBTreeList1->setBranchExpanded(dxDBTreeList1->currentNode(), expand);
        updateActions();
    };
    connectGuarded(m_actions.aExpandBranch, &QAction::triggered, this, [branch] { branch(true); });
    connectGuarded(m_actions.aCollapseBranch, &QAction::triggered, this, [branch] { branch(false); });
    connectGuarded(m_actions.aExpandAll, &QAction::triggered, this, [this] { dxDBTreeList1->expandAll(); });
    connectGuarded(m_actions.aCollapseAll, &QAction::triggered, this,
                   [this] { dxDBTreeList1->collapseAll(); });
    // The tree is still empty here, so this first call hides the card actions and disables the
    // others until Load.
    updateActions();
    // Comes after resize, so that a stored placement can replace the default 520 by 600.
    LoadFormPlacement(this, balanceSelKey());
}

TBalanceSel::~TBalanceSel() {
    try {
        SaveFormPlacement(this, balanceSelKey());
    } catch (const std::exception&) {
        // A lost placement is not worth an error while a window closes.
    }
}

// A node holds just a number for its row, and the data stays in the model. A null node gives a
// default row, so callers may read its fields without testing the node first.
BalanceRow TBalanceSel::rowOf(const TreeListNode* node) const {
    return node ? m_model.row(Value::fromVariant(node->userData()).toInt()) : BalanceRow{};
}

// Both ends of the period are the balance's own moment. They are set after InitParamBlnc so that
// its defaults cannot replace them.
TParamBlnc TBalanceSel::cardParams() const {
    TParamBlnc p;
    InitParamBlnc(p);
    p.DateFrom = m_model.moment();
    p.DateTo = m_model.moment();
    return p;
}

void TBalanceSel::Load(qint64 business, const Value& moment, int mode) {
    WaitCursor wait;
    // The tree lets go of the rows before the model refills them, so it does not follow a dataset
    // in the middle of a change.
    dxDBTreeList1->setDataSet(nullptr, QString(), QString());
    m_model.load(business, moment, mode);
    // Attaching builds the nodes, with ID as the row's key and id_Rr as the link that places it
    // under another row.
    dxDBTreeList1->setDataSet(&m_model.rows(), QStringLiteral("ID"), QStringLiteral("id_Rr"));
    // The user's removals stay in the tree alone: the dataset no longer drives it.
    dxDBTreeList1->setDataSet(nullptr, QString(), QString());
    // An empty balance has no node to select, and updateActions then disables or hides the row
    // actions.
    if (dxDBTreeList1->topNodeCount() > 0) {
        dxDBTreeList1->setCurrentNode(dxDBTreeList1->topNode(0));
        dxDBTreeList1->collapseAll();
    }
    updateActions();
}

// Cards a row has no id for are hidden, while tree commands are merely disabled. A row with a
// counterparty but no account or group, for example, shows both settlement items and none of the
// three account ones. Testing has first keeps a null node from being dereferenced.
void TBalanceSel::updateActions() {
    TreeListNode* node = dxDBTreeList1->currentNode();
    const BalanceRow r = rowOf(node);
    const bool has = node != nullptr;
    m_actions.aDelete->setEnabled(has);
    m_actions.aAccCard->setVisible(has && selGiven(r.acc));
    m_actions.aAccCardOld->setVisible(has && selGiven(r.acc));
    m_actions.aAccGroupCard->setVisible(has && selGiven(r.accGroup));
    m_actions.aSettlements->setVisible(has && selGiven(r.ca));
    m_actions.aSettlementsOld->setVisible(has && selGiven(r.ca));
    m_actions.aExpandBranch->setEnabled(has && node->childCount() > 0);
    m_actions.aCollapseBranch->setEnabled(has && node->childCount() > 0 && node->isExpanded());
    m_actions.aExpandAll->setEnabled(dxDBTreeList1->topNodeCount() > 0);
    m_actions.aCollapseAll->setEnabled(dxDBTreeList1->topNodeCount() > 0);
}

void TBalanceSel::DeleteCurrent() {
    TreeListNode* node = dxDBTreeList1->currentNode();
    if (!node)
        return;
    // Fetched while the node still exists: the question needs the name and the removal below needs
    // the id.
    const BalanceRow r = rowOf(node);
    // Any answer other than Yes leaves the tree and the model untouched.
    if (DialogService::show(MessageKind::Confirmation, baltext::ConfirmRemoval,
                            baltext::RemoveObject.arg(r.name), MessageButton::Yes | MessageButton::No,
                            MessageButton::None, this) != MessageButton::Yes)
        return;
    // The next row on the same level, else the last one left there, else the parent.
    QTreeWidgetItem* parent = node->parent();
    // A top-level node has no parent item, so its count, index and neighbours come from the view
    // instead.
    const int count = parent ? parent->childCount() : dxDBTreeList1->view()->topLevelItemCount();
    const int at = parent ? parent->indexOfChild(node) : dxDBTreeList1->view()->indexOfTopLevelItem(node);
    const auto sibling = [&](int i) -> QTreeWidgetItem* {
        return parent ? parent->child(i) : dxDBTreeList1->view()->topLevelItem(i);
    };
    // Picked before the deletion, while the indexes still hold. Of three siblings, removing index
    // 1 selects index 2, since 2 < 3; removing index 2 selects index 1; removing an only child
    // selects its parent, which is null at the top level.
    QTreeWidgetItem* next = at + 1 < count ? sibling(at + 1) : at > 0 ? sibling(at - 1) : parent;
    // The model must be told as well as the tree, because AddObjects takes its list from the model
    // and not from the nodes.
    m_model.remove(r.id);
    dxDBTreeList1->deleteNode(node);
    // Null when the last top-level node has gone; nothing is left to select then.
    if (next)
        dxDBTreeList1->setCurrentNode(static_cast<TreeListNode*>(next));
    updateActions();
}

void TBalanceSel::AddObjects(const Openers::BalanceObjectAdder& add) {
    // The list is taken once, before the first call of add, so the total shown in the progress
    // stays fixed.
    const QVector<BalanceSelModel::Chosen> objects = m_model.chosen();
    // A local object, so its destructor runs on leaving the function, also when add throws
    // halfway. Objects already added by then are not taken back here.
    PrgFormCloser closer;
    int done = 0;
    for (const BalanceSelModel::Chosen& c : objects) {
        // The count passed is of objects finished before this one: three objects give 0, 1 and 2
        // out of 3.
        ShowPrgForm(this, done++, static_cast<int>(objects.size()), baltext::AddingObjects);
        add(c.id, c.name, c.amount);
    }
}

bool SelectBalanceObjects(qint64 business, const Value& moment, int mode,
                          const Openers::BalanceObjectAdder& add) {
    // Comes before the window is built or any balance is read.
    DM->CheckRight(func::Balance, Value());
    // Lives on the stack beyond the modal run, because AddObjects still needs its model and uses
    // it as the parent of the progress window.
    TBalanceSel w;
    w.Load(business, moment, mode);
    if (runModal(w) != QDialog::Accepted)
        return false;
    // An empty callback is allowed: the choice is dropped and the result is still true.
    if (add)
        w.AddObjects(add);
    return true;
}

#include "moc_TBalanceSel.cpp"
