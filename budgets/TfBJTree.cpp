/*
 * Shows a budget as a tree and lets the user edit it through toolbar and menu actions. A tree node
 * carries just a key; the row behind it is looked up in m_model whenever it is needed, and the
 * model's can... checks decide which actions are enabled. Init loads the data, rebuilds the tree
 * and sets the focus, and Refresh repeats it while keeping the user's place. Most changes end in a
 * reload, while a deletion removes just the node. While m_locating is set, changes of the current
 * node update no actions and emit no nodeChanged.
 */
#include "budgets/TfBJTree.h"

#include "accounts/TAccCard_v2.h"
#include "accounts/TBalance_v2.h"
#include "budgets/TBJItemProp.h"
#include "budgets/TBJSort.h"
#include "budgets/TBJTreeProp1.h"
#include "budgets/TBJdet.h"
#include "budgets/TMultiSelectAcc.h"
#include "budgets/TMultiSelectCA.h"
#include "budgets/model/BJRules.h"
#include "budgets/model/BudgetTexts.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/model/DataModule.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TParamBlnc.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/TreeList.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

using namespace ravel;

namespace {

// Sections and lines are found again by these keys; -13 is none.
constexpr qint64 NoKey = -13;

const QColor CorrectionColour(229, 229, 229);
const QColor PlanTotalColour(255, 255, 204);
const QColor FactTotalColour(255, 255, 170);
const QColor CheckRedColour(255, 0, 0);
const QColor CheckBalancedColour(0, 215, 215);

// The key does not depend on the budget, so trees that keep a layout share one, and the last one
// destroyed leaves what the next one restores.
QString treeLayoutKey() {
    return RegKeyPath() + QLatin1Char('\\') + bjtext::TreeKey + QStringLiteral("\\wwq") + bjtext::TreeName;
}

// Gives a Null key a number the caller picks, so that keys can be compared as plain integers.
qint64 keyOr(const Value& v, qint64 none) {
    return v.isNull() ? none : v.toInt();
}

} // namespace

// The order matters here: the actions exist before the menus that hold them, and the columns
// before the lookups by field name. updateActions comes last because it reads both the actions and
// the tree.
TfBJTree::TfBJTree(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fBJTree1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar1);
    dxDBTreeList1 = new TreeList(this);
    dxDBTreeList1->setObjectName(bjtext::TreeName);
    layout->addWidget(dxDBTreeList1, 1);

    addAction(&Actions::aNewBaseIn, "aNewBaseIn", QStringLiteral("Создать базовую группу в доходах"));
    addAction(&Actions::aNewBaseOut, "aNewBaseOut", QStringLiteral("Создать базовую группу в расходах"));
    addAction(&Actions::aNewGroup, "aNewGroup", QStringLiteral("Создать группу"));
    addAction(&Actions::aMarkDirect, "aMarkDirect",
              QStringLiteral("Пометить вложенные  элементы как ") + bjtext::quoted(bjtext::DirectFlag));
    addAction(&Actions::aMarkState, "aMarkState",
              QStringLiteral("Пометить вложенные  элементы как ") + bjtext::quoted(bjtext::StateFlag));
    addAction(&Actions::aAddDebtors, "aAddDebtors", QStringLiteral("Добавить дебиторов"));
    addAction(&Actions::aAddCreditors, "aAddCreditors", QStringLiteral("Добавить кредиторов"));
    addAction(&Actions::aAddCash, "aAddCash", QStringLiteral("Добавить остатки денежных средств"));
    addAction(&Actions::aAddItem, "aAddItem", QStringLiteral("Добавить статью"));
    addAction(&Actions::aAddAccounts, "aAddAccounts", QStringLiteral("Добавить счета"));
    addAction(&Actions::aAddCounterparties, "aAddCounterparties", QStringLiteral("Добавить контрагентов"));
    addAction(&Actions::aDelete, "aDelete", QStringLiteral("Удалить"));
    addAction(&Actions::aExpandBranch, "aExpandBranch", QStringLiteral("Открыть ветку"));
    addAction(&Actions::aCollapseBranch, "aCollapseBranch", QStringLiteral("Закрыть ветку"));
    addAction(&Actions::aExpandAll, "aExpandAll", QStringLiteral("Открыть все"));
    addAction(&Actions::aCollapseAll, "aCollapseAll", QStringLiteral("Закрыть все"));
    addAction(&Actions::aDetail, "aDetail", QStringLiteral("Детализация"));
    addAction(&Actions::aAccCard, "aAccCard", QStringLiteral("Карточка счета"));
    addAction(&Actions::aSettlements, "aSettlements", QStringLiteral("Взаиморасчеты"));
    addAction(&Actions::aExportBranch, "aExportBranch", QStringLiteral("Экспортировать ветку"));
    addAction(&Actions::aClear, "aClear", QStringLiteral("Очистить группу"));
    addAction(&Actions::aProperty, "aProperty", QStringLiteral("Редактировать"));
    addAction(&Actions::aRefreshe, "aRefreshe", QStringLiteral("Обновить"));
    addAction(&Actions::aExcel, "aExcel", QStringLiteral("В Excel"));
    addAction(&Actions::aSort, "aSort", QStringLiteral("Упорядочить"));
    buildMenus();

    btnServiceType = new QToolButton(ToolBar1);
    btnServiceType->setObjectName(QStringLiteral("btnServiceType"));
    btnServiceType->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnServiceType->setMenu(pmServiceType);
    btnServiceType->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(btnServiceType);
    for (QAction* a :
         {m_actions.aProperty, m_actions.aDelete, m_actions.aRefreshe, m_actions.aExcel, m_actions.aSort})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(new QLabel(QStringLiteral("Дата "), ToolBar1));
    chkDate = new QCheckBox(ToolBar1);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    ToolBar1->addWidget(chkDate);
    dtTo = new ravel::DateEdit(QDate::currentDate(), ToolBar1);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtTo->setCalendarPopup(true);
    ToolBar1->addWidget(dtTo);
    ToolButton10 = ToolBar1->addSeparator();
    Label32 = new QLabel(QStringLiteral("Операция № "), ToolBar1);
    Label32->setObjectName(QStringLiteral("Label32"));
    m_operLabel = ToolBar1->addWidget(Label32);
    ceOper = new QLineEdit(ToolBar1);
    ceOper->setObjectName(QStringLiteral("ceOper"));
    ceOper->setMaximumWidth(90);
    m_operBox = ToolBar1->addWidget(ceOper);

    TreeList& t = *dxDBTreeList1;
    t.addBand(QString());
    const int plan = t.addBand(QStringLiteral("План"));
    const int fact = t.addBand(QStringLiteral("Исполнение"));
    const int tail = t.addBand(QString());
    t.addColumn(QStringLiteral("Название"), QStringLiteral("Name"), 0, 260);
    for (const auto& [caption, field, band] :
         {std::tuple{"На начало периода", "PlanIn", plan}, std::tuple{"План", "PlanDelta", plan},
          std::tuple{"Коррекция", "PlanCorrect", plan}, std::tuple{"Итого", "APlan", plan},
          std::tuple{"Оплата", "S_Pay", fact}, std::tuple{"Зачет", "S_Off", fact},
          std::tuple{"Итого", "SSS", fact}, std::tuple{"Отклонение от плана", "Trez", tail},
          std::tuple{"% выполнения плана", "PRC", tail}})
        t.addColumn(QString::fromUtf8(caption), QString::fromLatin1(field), band, 100);
    for (const char* hidden :
         {"id_BJ_Tree", "PID", "id_BJ_Item", "id_Acc", "id_ContrAgent", "isDeb", "ExtID", "OrderNum"}) {
        const int col = t.addColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden), tail, 60);
        t.setColumnVisible(col, false);
    }
    t.setDataSet(&m_model.rows(), QStringLiteral("id_BJ_Tree"), QStringLiteral("PID"));
    t.view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The column numbers are looked up once, after the columns have been added, and captured by
    // value, so the look hook does not search by field name for each cell.
    const int colCorrect = t.columnByField(QStringLiteral("PlanCorrect"));
    const int colPlan = t.columnByField(QStringLiteral("APlan"));
    const int colFact = t.columnByField(QStringLiteral("SSS"));
    t.setCellLookHook([this, colCorrect, colPlan, colFact](const TreeListNode* node, int col, TreeListTarget,
                                                           TreeListCellLook& look) {
        const BJRow r = rowOf(node);
        if (r.isSection())
            look.bold = true;
        // A check row takes its colour across the whole row and returns before the column tints.
        // An unbalanced one is therefore red in the "APlan" column too, not pale yellow.
        switch (bjrules::checkLook(r.isCheckRow(), r.aPlan, r.trez)) {
        case bjrules::CheckLook::Unbalanced:
            look.background = CheckRedColour;
            return;
        case bjrules::CheckLook::Balanced:
            look.background = CheckBalancedColour;
            return;
        case bjrules::CheckLook::Plain:
            break;
        }
        if (col == colCorrect)
            look.background = CorrectionColour;
        else if (col == colPlan)
            look.background = PlanTotalColour;
        else if (col == colFact)
            look.background = FactTotalColour;
    });
    // The first matching test wins, so the order is part of the rule: a fixed row shows the
    // information icon even if it is also a section, and the totals are tested before sections. A
    // Null order number is read as 0.
    t.setRowPictureHook([this](const TreeListNode* node) {
        const BJRow r = rowOf(node);
        const int order = static_cast<int>(keyOr(r.orderNum, 0));
        if (r.isFixed())
            return style()->standardIcon(QStyle::SP_MessageBoxInformation);
        if (order == BJRow::IncomeTotal || order == BJRow::ExpenseTotal)
            return style()->standardIcon(QStyle::SP_FileDialogInfoView);
        if (r.isSection())
            return style()->standardIcon(QStyle::SP_DirIcon);
        if (order == BJRow::CheckRow)
            return QIcon();
        if (!r.ca.isNull())
            return style()->standardIcon(QStyle::SP_DirHomeIcon);
        if (!r.acc.isNull())
            return style()->standardIcon(QStyle::SP_DriveHDIcon);
        return style()->standardIcon(QStyle::SP_FileIcon);
    });
    t.view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Expanding or collapsing a node need not change the current one, so the branch actions can be
    // out of date. They are worked out again just before the menu opens.
    connectGuarded(t.view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        updateMenuActions();
        PopupMenu2->popup(dxDBTreeList1->view()->viewport()->mapToGlobal(at));
    });
    connectGuarded(pmServiceType, &QMenu::aboutToShow, this, &TfBJTree::updateMenuActions);
    // Rebuilding the tree and moving the focus in code change the current node as well; the flag
    // keeps those steps from reaching the actions and the listeners.
    connectGuarded(&t, &TreeList::currentNodeChanged, this, [this] {
        if (m_locating)
            return;
        updateActions();
        Q_EMIT nodeChanged();
    });
    connectGuarded(&t, &TreeList::nodeDoubleClicked, this, [this] {
        if (m_actions.aProperty->isEnabled())
            m_actions.aProperty->trigger();
    });

    const Actions& a = m_actions;
    // A Null parent makes a base section, and the flag is its side: true for income, false for
    // expenses. A nested group takes both its parent and its side from the selected row.
    connectGuarded(a.aNewBaseIn, &QAction::triggered, this, [this] { newSection(Value(), true); });
    connectGuarded(a.aNewBaseOut, &QAction::triggered, this, [this] { newSection(Value(), false); });
    connectGuarded(a.aNewGroup, &QAction::triggered, this,
                   [this] { newSection(GetSelectedTreeId(), GetSelectedIsDeb()); });
    connectGuarded(a.aProperty, &QAction::triggered, this, &TfBJTree::editCurrent);
    // An id of -1 asks editLine for a new line; editCurrent passes the id of an existing one.
    connectGuarded(a.aAddItem, &QAction::triggered, this, [this] { editLine(-1, BJRow::Item); });
    connectGuarded(a.aAddAccounts, &QAction::triggered, this,
                   [this] { addObjects(BJTreeModel::Shape::Account); });
    connectGuarded(a.aAddCounterparties, &QAction::triggered, this,
                   [this] { addObjects(BJTreeModel::Shape::Counterparty); });
    // The number is handed on to the balance picker: 1 for debtors, 2 for creditors, 4 for cash.
    // addBalance itself treats only 4 differently.
    connectGuarded(a.aAddDebtors, &QAction::triggered, this, [this] { addBalance(1); });
    connectGuarded(a.aAddCreditors, &QAction::triggered, this, [this] { addBalance(2); });
    connectGuarded(a.aAddCash, &QAction::triggered, this, [this] { addBalance(4); });
    connectGuarded(a.aDelete, &QAction::triggered, this, &TfBJTree::DeleteCurrent);
    connectGuarded(a.aClear, &QAction::triggered, this, &TfBJTree::clearSection);
    connectGuarded(a.aMarkDirect, &QAction::triggered, this, [this] { markNested(true); });
    connectGuarded(a.aMarkState, &QAction::triggered, this, [this] { markNested(false); });
    connectGuarded(a.aSort, &QAction::triggered, this, &TfBJTree::sortLevel);
    connectGuarded(a.aRefreshe, &QAction::triggered, this, &TfBJTree::Refresh);
    connectGuarded(a.aDetail, &QAction::triggered, this, &TfBJTree::showDetail);
    connectGuarded(a.aAccCard, &QAction::triggered, this, [this] { showCard(false); });
    connectGuarded(a.aSettlements, &QAction::triggered, this, [this] { showCard(true); });
    connectGuarded(a.aExcel, &QAction::triggered, this,
                   [this] { ExportDxTreeToExcel(*dxDBTreeList1, bjtext::ExportTitle); });
    connectGuarded(a.aExportBranch, &QAction::triggered, this, [this] {
        if (TreeListNode* n = dxDBTreeList1->currentNode())
            ExportDxTreeToExcel(*dxDBTreeList1, GetSelectedName(), n);
    });
    const auto branch = [this](bool expand) {
        dxDBTreeList1->setBranchExpanded(dxDBTreeList1->currentNode(), expand);
    };
    connectGuarded(a.aExpandBranch, &QAction::triggered, this, [branch] { branch(true); });
    connectGuarded(a.aCollapseBranch, &QAction::triggered, this, [branch] { branch(false); });
    connectGuarded(a.aExpandAll, &QAction::triggered, this, [this] { dxDBTreeList1->expandAll(); });
    connectGuarded(a.aCollapseAll, &QAction::triggered, this, [this] { dxDBTreeList1->collapseAll(); });
    updateActions();
}

// m_keepLayout is set by Init only for a tree that shows its payment column, so a picker with
// fewer columns does not overwrite the stored layout.
TfBJTree::~TfBJTree() {
    if (!m_keepLayout)
        return;
    // Registry errors must not leave the destructor, as that would end the program.
    try {
        RegistryKey key;
        if (key.openKey(treeLayoutKey(), true))
            key.writeString(QStringLiteral("Layout"), QString::fromUtf8(dxDBTreeList1->saveLayout()));
    } catch (const std::exception&) {
        // A lost layout is not worth an error while a window closes.
    }
}

QAction* TfBJTree::addAction(QAction* Actions::*member, const char* name, const QString& text) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    m_actions.*member = a;
    return a;
}

// The menus and the toolbar share the same QAction objects, so enabling or disabling an action
// once takes effect wherever it appears.
void TfBJTree::buildMenus() {
    const Actions& a = m_actions;
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addActions({a.aNewBaseIn, a.aNewBaseOut, a.aNewGroup});
    PopupMenu2->addSeparator();
    QMenu* marks = PopupMenu2->addMenu(QStringLiteral("Пометки"));
    marks->addActions({a.aMarkDirect, a.aMarkState});
    PopupMenu2->addSeparator();
    PopupMenu2->addActions({a.aAddDebtors, a.aAddCreditors, a.aAddCash});
    PopupMenu2->addSeparator();
    PopupMenu2->addActions({a.aAddItem, a.aAddAccounts, a.aAddCounterparties});
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(a.aDelete);
    PopupMenu2->addSeparator();
    PopupMenu2->addActions({a.aExpandBranch, a.aCollapseBranch, a.aExpandAll, a.aCollapseAll});
    PopupMenu2->addSeparator();
    PopupMenu2->addActions({a.aDetail, a.aAccCard, a.aSettlements});
    PopupMenu2->addSeparator();
    PopupMenu2->addActions({a.aExportBranch, a.aClear, a.aProperty});

    pmServiceType = new QMenu(this);
    pmServiceType->setObjectName(QStringLiteral("pmServiceType"));
    pmServiceType->addActions({a.aNewBaseIn, a.aNewBaseOut, a.aNewGroup});
    pmServiceType->addSeparator();
    pmServiceType->addActions({a.aAddDebtors, a.aAddCreditors, a.aAddCash});
    pmServiceType->addSeparator();
    pmServiceType->addActions({a.aAddItem, a.aAddAccounts, a.aAddCounterparties});
    pmServiceType->addSeparator();
    pmServiceType->addActions({a.aClear, a.aDelete});
}

// A missing node gives a default BJRow instead of an error. Callers rely on this and test the
// row's valid flag or a can... check, not the node.
BJRow TfBJTree::rowOf(const TreeListNode* node) const {
    return node ? m_model.rowByKey(Value(node->userData().toLongLong())) : BJRow();
}

BJRow TfBJTree::selectedRow() const {
    return rowOf(dxDBTreeList1->currentNode());
}

// -2 means that no row is selected. It differs from -1, which Init takes as "focus nothing", and
// from Null, which newSection uses for a base section.
Value TfBJTree::GetSelectedTreeId() const {
    const BJRow r = selectedRow();
    return r.valid ? r.treeId : Value(qint64(-2));
}

Value TfBJTree::GetSelectedItemId() const {
    const BJRow r = selectedRow();
    return r.valid ? r.itemId : Value(qint64(-2));
}

QString TfBJTree::GetSelectedName() const {
    return selectedRow().name;
}

int TfBJTree::GetSelectedKind() const {
    return selectedRow().kind();
}

bool TfBJTree::GetSelectedIsDeb() const {
    const BJRow r = selectedRow();
    return r.valid && r.isDeb;
}

// Runs after the current node or the data has changed. It also covers aSort, which
// updateMenuActions leaves alone because that action is in neither menu.
void TfBJTree::updateActions() {
    const BJRow r = selectedRow();
    m_actions.aProperty->setEnabled(m_model.canEdit(r));
    m_actions.aDelete->setEnabled(m_model.canDelete(r));
    m_actions.aSort->setEnabled(m_model.canSort(r));
    updateMenuActions();
}

void TfBJTree::updateMenuActions() {
    const BJRow r = selectedRow();
    const Actions& a = m_actions;
    // Base sections hang under no row, so this depends on the user's right and on a loaded budget,
    // not on the selection.
    a.aNewBaseIn->setEnabled(m_model.right104() && m_model.request().budget > 0);
    a.aNewBaseOut->setEnabled(a.aNewBaseIn->isEnabled());
    TreeListNode* n = dxDBTreeList1->currentNode();
    const bool children = n && n->childCount() > 0;
    a.aExpandBranch->setEnabled(children);
    // The test of children comes first and also guards the pointer, because it is false when there
    // is no current node.
    a.aCollapseBranch->setEnabled(children && n->isExpanded());
    a.aExportBranch->setEnabled(n != nullptr);
    a.aProperty->setEnabled(m_model.canEdit(r));
    a.aDelete->setEnabled(m_model.canDelete(r));
    a.aNewGroup->setEnabled(m_model.canCreateGroup(r));
    a.aMarkDirect->setEnabled(m_model.canMark(r));
    a.aMarkState->setEnabled(m_model.canMark(r));
    for (QAction* add : {a.aAddItem, a.aAddAccounts, a.aAddCounterparties, a.aAddDebtors, a.aAddCreditors,
                         a.aAddCash, a.aClear})
        add->setEnabled(m_model.canAdd(r));
    a.aDetail->setEnabled(BJTreeModel::canDetail(r));
    // The account card needs a line with an account and the settlements need one with a
    // counterparty; showCard relies on these conditions and does not test them again.
    a.aAccCard->setEnabled(r.valid && !r.acc.isNull());
    a.aSettlements->setEnabled(r.valid && !r.ca.isNull());
}

// Starts from the model's last request, so mode, budget and business carry over, and replaces the
// side, the operation number and the date with current values. A ticked date becomes the end of
// that day, while an unticked one gives Null, however the date box is set.
BJTreeRequest TfBJTree::request(const Value& side) const {
    BJTreeRequest q = m_model.request();
    q.isDeb = side;
    Value oper;
    DataModule::ParseOperNum(ceOper->text(), oper);
    q.oper = oper;
    q.dateRep = chkDate->isChecked() ? Value(DateTime::fromQDate(dtTo->date()).dayEnd()) : Value();
    return q;
}

// To leave the layout alone, hide the columns before the first Init. Once Init has seen "S_Pay"
// visible, m_keepLayout stays set and the tree writes its layout when destroyed.
void TfBJTree::setFactColumnsVisible(bool visible) {
    for (const char* f : {"S_Pay", "S_Off", "Trez"})
        dxDBTreeList1->setColumnVisible(dxDBTreeList1->columnByField(QString::fromLatin1(f)), visible);
}

// A widget placed in a QToolBar is shown and hidden through the QAction that addWidget returned;
// calling setVisible on the widget itself would not work reliably.
void TfBJTree::setOperBoxVisible(bool visible) {
    ToolButton10->setVisible(visible);
    m_operLabel->setVisible(visible);
    m_operBox->setVisible(visible);
}

// Only sets the controls and loads nothing. The date takes effect when request() is next called,
// by Init, Refresh or showDetail.
void TfBJTree::setReportDate(const QDate& day, bool ticked) {
    dtTo->setDate(day);
    chkDate->setChecked(ticked);
}

void TfBJTree::Init(const Value& focus, int mode, qint64 budget, bool hideToolbar, const Value& side,
                    const Value& business) {
    // The rights are read first because updateActions, at the end of Init, bases its answers on
    // the model's checks.
    m_model.readRights(business);
    // Only the tree with its fact columns (the list's) keeps a layout; the pickers hide them first.
    if (!m_keepLayout &&
        dxDBTreeList1->isColumnVisible(dxDBTreeList1->columnByField(QStringLiteral("S_Pay")))) {
        m_keepLayout = true;
        RegistryKey key;
        if (key.openKey(treeLayoutKey(), false) && key.valueExists(QStringLiteral("Layout")))
            dxDBTreeList1->restoreLayout(key.readString(QStringLiteral("Layout")).toUtf8());
    }
    // Kept so that Refresh can call Init again with the same toolbar setting.
    m_hideToolbar = hideToolbar;
    ToolBar1->setVisible(!hideToolbar);
    BJTreeRequest q = request(side);
    q.mode = mode;
    q.budget = budget;
    q.business = business;
    // Without a positive budget id there is nothing to load, so the model is cleared, and the
    // steps below then work on an empty tree in the same way.
    if (budget > 0) {
        WaitCursor wait;
        m_model.load(q);
    } else {
        m_model.clear(q);
    }
    // Set only after loading, so a failed load does not leave the tree silent. LocateNode puts
    // back the value it found, so the flag stays set until Init clears it. Listeners therefore get
    // no nodeChanged from Init and have to read the selection themselves.
    m_locating = true;
    dxDBTreeList1->rebuild();
    dxDBTreeList1->collapseAll();
    // The sign tells sections from lines: 25 focuses section 25, -40 focuses the line with item id
    // 40, and -1 or Null leaves no current node.
    const qint64 f = focus.isNull() ? -1 : focus.toInt();
    if (f > 0)
        LocateNode(NoKey, f);
    else if (f != -1)
        LocateNode(-f, NoKey);
    else
        dxDBTreeList1->setCurrentNode(nullptr);
    m_locating = false;
    updateActions();
}

// Describes the selected row by at most one real key, with the item id taking precedence. A
// section with tree id 7 and no item id gives (NoKey, 7); a line with item id 40 gives (40,
// NoKey). A tree id of -1 counts as none, and without a selection both stay NoKey.
void TfBJTree::focusKeys(qint64& itemKey, qint64& treeKey) const {
    itemKey = NoKey;
    treeKey = NoKey;
    const BJRow r = selectedRow();
    if (!r.valid)
        return;
    itemKey = keyOr(r.itemId, NoKey);
    treeKey = keyOr(r.treeId, NoKey);
    if (treeKey == -1)
        treeKey = NoKey;
    if (itemKey != NoKey)
        treeKey = NoKey;
}

// A row matches on either key, and the first match becomes current and is scrolled into view. Two
// negative keys, as focusKeys gives for no selection, choose the first top node. If the wanted row
// is gone, the tree is left without a current node.
void TfBJTree::LocateNode(qint64 itemKey, qint64 treeKey) {
    // The old value is restored at the end because Init calls this with the flag already set. Only
    // an outermost call updates the actions.
    const bool wasLocating = m_locating;
    m_locating = true;
    dxDBTreeList1->view()->clearSelection();
    TreeListNode* found = nullptr;
    if (itemKey < 0 && treeKey < 0) {
        found = dxDBTreeList1->topNodeCount() > 0 ? dxDBTreeList1->topNode(0) : nullptr;
    } else {
        found = dxDBTreeList1->findNode([&](const TreeListNode* n) {
            const BJRow r = rowOf(n);
            return (!r.itemId.isNull() && r.itemId.toInt() == itemKey) ||
                   (!r.treeId.isNull() && r.treeId.toInt() == treeKey);
        });
    }
    if (found) {
        dxDBTreeList1->makeVisible(found);
        dxDBTreeList1->setCurrentNode(found);
        found->setSelected(true);
    } else {
        dxDBTreeList1->setCurrentNode(nullptr);
    }
    m_locating = wasLocating;
    if (!m_locating)
        updateActions();
}

void TfBJTree::Refresh() {
    qint64 itemKey = NoKey;
    qint64 treeKey = NoKey;
    // The keys and the expanded state have to be taken before Init, which rebuilds the tree; node
    // pointers from before must not be used afterwards.
    focusKeys(itemKey, treeKey);
    TreeListNode* n = dxDBTreeList1->currentNode();
    const bool expanded = n && n->isExpanded();
    const BJTreeRequest q = m_model.request();
    // A tree opened for one side shows both after a refresh.
    Init(GetSelectedTreeId(), q.mode, q.budget, m_hideToolbar, Value(), q.business);
    // This call settles the focus, whatever Init chose. Init has collapsed the tree, so only the
    // current node is opened again, and other branches the user had open stay closed.
    LocateNode(itemKey, treeKey);
    if (expanded)
        if (TreeListNode* again = dxDBTreeList1->currentNode())
            dxDBTreeList1->setExpanded(again, true);
}

// The id starts at -1 for a new section and is used after the dialog to find that section in the
// reloaded tree, where it is focused and opened. Cancelling leaves the tree untouched.
void TfBJTree::newSection(const Value& parent, bool side) {
    qint64 id = -1;
    if (!EditBJTreeSection(id, m_model.request().budget, parent, side, m_model.lineBusiness()))
        return;
    Refresh();
    LocateNode(NoKey, id);
    if (TreeListNode* n = dxDBTreeList1->currentNode())
        dxDBTreeList1->setExpanded(n, true);
}

void TfBJTree::editCurrent() {
    const BJRow r = selectedRow();
    if (!m_model.canEdit(r))
        return;
    // Sections and lines have separate dialogs. For an existing section the parent is passed as -1
    // and the side as false, since its own id already identifies it.
    if (r.kind() == BJRow::Section) {
        qint64 id = r.treeId.toInt();
        if (EditBJTreeSection(id, m_model.request().budget, Value(qint64(-1)), false, m_model.lineBusiness()))
            Refresh();
        return;
    }
    editLine(r.itemId.toInt(), r.kind());
}

void TfBJTree::editLine(qint64 id, int kind) {
    const BJRow r = selectedRow();
    // For a new line the selected row is the section it goes into; for an existing one it is the
    // line itself, so its parent is taken. Adding under section 7 and editing a line whose parent
    // is 7 both give 7.
    const qint64 section = id == -1 ? keyOr(r.treeId, -1) : keyOr(r.pid, -1);
    if (!EditBJItem(id, m_model.lineBusiness(), kind, section, r.isDeb))
        return;
    {
        // Repeats the model's last request as it was, so the side filter is kept and a date or
        // operation number typed since then is not applied. Refresh does the opposite on both
        // points.
        WaitCursor wait;
        m_model.load(m_model.request());
    }
    // Rebuilding moves the current node. The flag is cleared before LocateNode, so that call
    // updates the actions once, for the line that was edited.
    m_locating = true;
    dxDBTreeList1->rebuild();
    dxDBTreeList1->collapseAll();
    m_locating = false;
    LocateNode(id, NoKey);
}

// Expects the names of the objects that failed and shows them in one message; with no failures it
// stays silent, so callers need not check first.
void TfBJTree::reportFailures(const QString& prefix, const BJOutcome& outcome) {
    if (!outcome.ok())
        DialogService::error(prefix + outcome.failed.join(QStringLiteral(", ")), bjtext::CapSaveFailed, this);
}

void TfBJTree::addObjects(BJTreeModel::Shape shape) {
    const BJRow r = selectedRow();
    if (!m_model.canAdd(r))
        return;
    const qint64 section = r.treeId.toInt();
    BJOutcome out;
    // A failed object is noted and the rest go on. If the second of three accounts fails, done is
    // 2 and the message names that account. The references are valid because the picker calls add
    // before it returns.
    const auto add = [&](qint64 id, const QString& name) {
        if (m_model.addLine(section, shape, id, name, Value()))
            ++out.done;
        else
            out.failed.append(name);
    };
    const Value bsn = m_model.lineBusiness();
    const bool chosen = shape == BJTreeModel::Shape::Account ? SelectAccountsForBJ(bsn.toInt(), add)
                                                             : SelectCounterpartiesForBJ(bsn.toInt(), add);
    if (!chosen)
        return;
    // The reload follows the message even when some objects failed, because the others have
    // already been added.
    reportFailures(bjtext::NotAdded, out);
    Refresh();
}

void TfBJTree::addBalance(int mode) {
    const BJRow r = selectedRow();
    // The balance picker is reached through a hook that may not be set; the command then does
    // nothing.
    if (!m_model.canAdd(r) || !Openers::get().SelectBalanceObjects)
        return;
    const qint64 section = r.treeId.toInt();
    const Value start = m_model.startDate();
    // Mode 4 adds account balances, while 1 and 2 both add counterparty balances. Unlike
    // addObjects, which passes Null, this stores the amount that the picker reports with each
    // line.
    const BJTreeModel::Shape shape =
        mode == 4 ? BJTreeModel::Shape::AccountBalance : BJTreeModel::Shape::CounterpartyBalance;
    BJOutcome out;
    const auto add = [&](qint64 id, const QString& name, const Value& amount) {
        if (m_model.addLine(section, shape, id, name, amount))
            ++out.done;
        else
            out.failed.append(name);
    };
    if (!Openers::get().SelectBalanceObjects(m_model.lineBusiness().toInt(), start, mode, add))
        return;
    reportFailures(bjtext::NotAdded, out);
    Refresh();
}

// The default answer is No, so pressing Enter by habit deletes nothing. The data goes first and
// the node after it, so a failed deletion leaves the tree as it was.
void TfBJTree::DeleteCurrent() {
    const BJRow r = selectedRow();
    TreeListNode* node = dxDBTreeList1->currentNode();
    if (!node || !m_model.canDelete(r))
        return;
    const QString ask = r.kind() == BJRow::Section ? bjtext::AskDeleteSection
                        : r.kind() == BJRow::Item  ? bjtext::AskDeleteItem
                                                   : bjtext::AskDeleteObject;
    if (DialogService::show(
            MessageKind::Warning, bjtext::CapConfirmDelete, ask + bjtext::quoted(r.name) + QLatin1Char('?'),
            MessageButton::Yes | MessageButton::No, MessageButton::No, this) != MessageButton::Yes)
        return;
    if (!m_model.remove(r)) {
        DialogService::error(bjtext::DeleteFailed, QString(), this);
        return;
    }
    // The parent, the position and the number of siblings have to be read while the node still
    // exists, since the choice of the next focus depends on them.
    TreeListNode* parent = node->parentNode();
    const int index = parent ? parent->indexOfChild(node) : dxDBTreeList1->view()->indexOfTopLevelItem(node);
    const int siblings = parent ? parent->childCount() : dxDBTreeList1->topNodeCount();
    const bjrules::FocusAfter next = bjrules::focusAfterDeletion(index, siblings, parent != nullptr);
    m_locating = true;
    // The node leaves the shown tree alone: the figures above it stay as loaded until the next refresh.
    dxDBTreeList1->deleteNode(node);
    TreeListNode* focus = nullptr;
    switch (next.target) {
    // The later siblings have moved up by one, so the same index now holds the next node: after
    // deleting index 2 of five, index 2 is the former index 3.
    case bjrules::FocusAfter::NextSibling:
        focus = parent ? parent->childNode(index)
                       : static_cast<TreeListNode*>(dxDBTreeList1->view()->topLevelItem(index));
        break;
    case bjrules::FocusAfter::ParentLastChild:
        focus = parent->childNode(parent->childCount() - 1);
        break;
    case bjrules::FocusAfter::Parent:
        focus = parent;
        break;
    case bjrules::FocusAfter::FirstTop:
        focus = dxDBTreeList1->topNodeCount() > 0 ? dxDBTreeList1->topNode(0) : nullptr;
        break;
    }
    // Cleared before the new node is made current, so listeners get nodeChanged here, unlike with
    // a focus set by LocateNode.
    m_locating = false;
    dxDBTreeList1->view()->clearSelection();
    if (focus) {
        dxDBTreeList1->makeVisible(focus);
        dxDBTreeList1->setCurrentNode(focus);
        focus->setSelected(true);
    }
    updateActions();
}

// Uses the same check as adding, so a section that takes no new lines cannot be emptied either.
// The section itself stays.
void TfBJTree::clearSection() {
    const BJRow r = selectedRow();
    TreeListNode* node = dxDBTreeList1->currentNode();
    if (!node || !m_model.canAdd(r))
        return;
    if (DialogService::show(MessageKind::Warning, bjtext::CapConfirmClear,
                            bjtext::AskClear + bjtext::quoted(r.name) + QLatin1Char('?'),
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    // Only the direct children are handed to the model. They are copied as rows, so the later
    // steps do not depend on the nodes.
    QVector<BJRow> children;
    for (int i = 0; i < node->childCount(); ++i)
        children.append(rowOf(node->childNode(i)));
    BJOutcome out;
    {
        WaitCursor wait;
        out = m_model.clear(children);
    }
    reportFailures(bjtext::NotDeleted, out);
    Refresh();
}

// Marks the lines at any depth under the selected node, not the node itself. The tree is not
// reloaded afterwards, so it goes on showing the figures it had.
void TfBJTree::markNested(bool direct) {
    const BJRow r = selectedRow();
    TreeListNode* node = dxDBTreeList1->currentNode();
    if (!node || !m_model.canMark(r))
        return;
    const QString ask = bjtext::AskMarkPrefix + bjtext::quoted(r.name) +
                        (direct ? bjtext::AskMarkDirect : bjtext::AskMarkState);
    if (DialogService::show(MessageKind::Warning, bjtext::CapConfirmAction, ask,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    QVector<BJRow> lines;
    // A std::function is used because the lambda has to call itself. A nested section is not
    // collected, having no positive item id, but it is still walked, so a line two levels down is
    // included.
    std::function<void(TreeListNode*)> walk = [&](TreeListNode* n) {
        for (int i = 0; i < n->childCount(); ++i) {
            const BJRow c = rowOf(n->childNode(i));
            if (!c.itemId.isNull() && c.itemId.toInt() > 0)
                lines.append(c);
            walk(n->childNode(i));
        }
    };
    walk(node);
    BJOutcome out;
    {
        WaitCursor wait;
        out = m_model.mark(lines, direct);
    }
    // The number of marked lines is reported even when it is 0, and the failures follow in a
    // message of their own.
    DialogService::information(bjtext::Marked + QString::number(out.done) + bjtext::MarkedTail, QString(),
                               this);
    reportFailures(bjtext::NotMarked, out);
}

void TfBJTree::sortLevel() {
    const BJRow r = selectedRow();
    if (!m_model.canSort(r))
        return;
    const bool section = r.kind() == BJRow::Section;
    // Exactly one of the two ids is real: section 7 gives (-1, 7), and a line with item id 40
    // gives (40, -1).
    if (ShowBJSort(section ? -1 : r.itemId.toInt(), section ? r.treeId.toInt() : -1))
        Refresh();
}

void TfBJTree::showDetail() {
    const BJRow r = selectedRow();
    if (!BJTreeModel::canDetail(r))
        return;
    // The operation number and the date come from the toolbar as it stands now, the rest from the
    // loaded request and the selected row. The window opened here deletes itself on close, so its
    // pointer is not kept.
    BJTreeRequest q = request(m_model.request().isDeb);
    BJDetRequest d = m_model.detailRequest(r);
    d.oper = q.oper;
    d.dateRep = q.dateRep;
    ShowBJdet(d, m_model.lineBusiness());
}

void TfBJTree::showCard(bool settlements) {
    const BJRow r = selectedRow();
    TParamBlnc p;
    InitParamBlnc(p);
    // A ticked date limits the card to that single day, with both ends of the period set to it.
    // Otherwise the period stays as InitParamBlnc set it.
    if (chkDate->isChecked()) {
        const Value day(DateTime::fromQDate(dtTo->date()));
        p.DateFrom = day;
        p.DateTo = day;
    }
    if (settlements) {
        p.id_ContrAgent = r.ca;
        ShowBalance_v2(p);
    } else {
        p.id_Acc = r.acc;
        ShowAccCard_v2(p);
    }
}

#include "moc_TfBJTree.cpp"
