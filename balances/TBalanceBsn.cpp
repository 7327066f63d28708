/*
 * Shows one business's balance as a tree and leads from its rows to cards, details, settlements
 * and the closing of the period. Loads, whether asked for by ShowBalanceBsn(), the selector or the
 * reload button, go through LoadBalance(), which sets the controls, turns them into one
 * BalanceRequest and hands it to m_model. The tree's nodes carry a row number, and rowOf() leads
 * from a node to its data. What may be done at a given moment is decided in updateActions(),
 * mainly from the current row, m_loadedFinancial and m_closeArmed. Layout and ticks are read in
 * the constructor and written back in the destructor.
 */
#include "balances/TBalanceBsn.h"

#include "accounts/TBalance_v2.h"
#include "balances/BalanceTreeLook.h"
#include "balances/MomentPicker.h"
#include "balances/TBlnDetail_2.h"
#include "balances/TBlnDetail_3.h"
#include "balances/model/BalanceRules.h"
#include "balances/model/BalanceTexts.h"
#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EscapeCloses.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/NumberSpinBox.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using namespace ravel;

namespace {

QString balanceKey() {
    return RegKeyPath() + QLatin1Char('\\') + baltext::BalanceBsnKey;
}

// The parts are joined without a separator here, so any backslash needed must come with the
// constants. The constructor reads the layout from this key and the destructor writes it there, so
// both have to use this function.
QString balanceTreeKey() {
    return balanceKey() + baltext::BalanceTreeKey + baltext::BalanceTreeName;
}

bool balGiven(const Value& v) {
    return !v.isNull() && !v.isUnassigned();
}

// The parameters of a card opened from a row: the as-of day, when ticked, as the whole period.
TParamBlnc balanceCardParams(const Value& moment) {
    TParamBlnc p;
    // The defaults go in first so that the dates set below stand over them. With a null moment the
    // period stays as InitParamBlnc() left it.
    InitParamBlnc(p);
    if (!moment.isNull()) {
        p.DateFrom = moment;
        p.DateTo = moment;
    }
    return p;
}

} // namespace

// The order matters. The tree must exist before buildActions(), which hooks its context menu; the
// actions must exist before the buttons are connected to them; and the saved ticks, the pickers'
// start values and the layout are put in before the signals are connected, so opening the window
// starts no load by itself.
TBalanceBsn::TBalanceBsn(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(baltext::BalanceBsnKey);
    setWindowTitle(baltext::BalanceCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    fBsnSelector = new TfBsnSelector(this);
    fBsnSelector->setObjectName(QStringLiteral("fBsnSelector"));
    fBsnSelector->SetUID(func::AccountsWarehouses);
    layout->addWidget(fBsnSelector);

    m_firstRow = new QHBoxLayout;
    lbForm = new QLabel(QStringLiteral("Вид"), this);
    cbForm = new QComboBox(this);
    cbForm->setObjectName(QStringLiteral("cbForm"));
    cbForm->addItems({baltext::ProductionForm, baltext::FinancialForm});
    cbForm->setCurrentIndex(1);
    dpFrom = new MomentPicker(QStringLiteral("From"), QStringLiteral("Дата c"), false, this);
    m_firstRow->addWidget(lbForm);
    m_firstRow->addWidget(cbForm);
    m_firstRow->addWidget(dpFrom);
    m_firstRow->addStretch(1);
    layout->addLayout(m_firstRow);

    m_secondRow = new QHBoxLayout;
    dpTo = new MomentPicker(QStringLiteral("To"), QStringLiteral("Дата"), true, this);
    btnReload = new QPushButton(QStringLiteral("Перечитать"), this);
    btnReload->setObjectName(QStringLiteral("btnReload"));
    btnClosePeriod = new QPushButton(QStringLiteral("Закрыть период"), this);
    btnClosePeriod->setObjectName(QStringLiteral("btnClosePeriod"));
    cbDeltaz = new QCheckBox(QStringLiteral("Изменение"), this);
    cbDeltaz->setObjectName(QStringLiteral("cbDeltaz"));
    cbCurRez = new QCheckBox(QStringLiteral("Повалютные остатки"), this);
    cbCurRez->setObjectName(QStringLiteral("cbCurRez"));
    m_secondRow->addWidget(dpTo);
    m_secondRow->addWidget(btnReload);
    m_secondRow->addWidget(btnClosePeriod);
    m_secondRow->addWidget(cbDeltaz);
    m_secondRow->addWidget(cbCurRez);
    m_secondRow->addStretch(1);
    layout->addLayout(m_secondRow);

    auto* third = new QHBoxLayout;
    third->addWidget(
        new QLabel(QStringLiteral("Помещать в \"Незначительные суммы\" при задолженности до"), this));
    edMinCA = new NumberSpinBox(this);
    edMinCA->setObjectName(QStringLiteral("edMinCA"));
    edMinCA->setRange(-1e12, 1e12);
    edMinCA->setDecimals(2);
    edMinCA->setValue(0);
    third->addWidget(edMinCA);
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setPlaceholderText(baltext::SearchHint);
    third->addWidget(edFind, 1);
    layout->addLayout(third);

    lbInfo = new QLabel(this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    QFont bold = lbInfo->font();
    bold.setBold(true);
    lbInfo->setFont(bold);
    layout->addWidget(lbInfo);

    dxDBTreeList1 = new TreeList(this);
    dxDBTreeList1->setObjectName(baltext::BalanceTreeName);
    dxDBTreeList1->addColumn(QStringLiteral("Название"), QStringLiteral("RowName"), -1, 259);
    dxDBTreeList1->addColumn(QStringLiteral("Сумма"), QStringLiteral("OperSummSysCur"), -1, 91);
    dxDBTreeList1->addColumn(QStringLiteral("Пред. значение"), QStringLiteral("OperSummSysCurOLD"), -1, 105);
    dxDBTreeList1->addColumn(QStringLiteral("Изменение"), QStringLiteral("Delta"), -1, 89);
    // A pair of columns for each possible currency is made once and kept hidden; the captions are
    // just the field names until showCurrencyColumns() puts in the currency's name. The numbers
    // run from 1, and CurrencyColumn::number has to fit them. With all pairs in place, the saved
    // layout is restored over the full set of columns.
    for (int n = 1; n <= balcode::MaxCurrencies; ++n) {
        for (const QString& field : {QStringLiteral("Val%1").arg(n), QStringLiteral("Delta%1").arg(n)}) {
            TreeListColumn c;
            c.caption = field;
            c.fieldName = field;
            c.width = 120;
            c.visible = false;
            c.displayFormat = QString::fromLatin1(BalanceRules::AmountFormat);
            dxDBTreeList1->addColumn(c);
        }
    }
    layout->addWidget(dxDBTreeList1, 1);

    auto* bottom = new QHBoxLayout;
    btnPreview = new QPushButton(QStringLiteral("Просмотр"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnPreview);
    bottom->addWidget(btnExcel);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    resize(900, 640);

    buildActions();
    BalanceTreeLook::install(
        *dxDBTreeList1, [this](const TreeListNode* n) { return rowOf(n); }, [this] { return m_precise; });

    // At creation: the financial form, the pickers at now with the as-of date unticked.
    dpFrom->setMoment(Value(DateTime::now()), false, false);
    MomentPickerState start = dpFrom->state();
    start.timeTicked = false;
    dpFrom->setState(start);
    MomentPickerState asOf = dpTo->state();
    asOf.dateTicked = false;
    asOf.timeTicked = false;
    dpTo->setState(asOf);
    {
        RegistryKey key;
        if (key.openKey(balanceTreeKey(), false) && key.valueExists(QStringLiteral("Layout")))
            dxDBTreeList1->restoreLayout(key.readString(QStringLiteral("Layout")).toUtf8());
    }
    Value deltaz, curRez;
    ReadRegVariant(deltaz, balanceKey(), baltext::ValDeltaz);
    ReadRegVariant(curRez, balanceKey(), baltext::ValCurRez);
    cbDeltaz->setChecked(balGiven(deltaz) && deltaz.toBool());
    cbCurRez->setChecked(balGiven(curRez) && curRez.toBool());
    btnReload->setEnabled(fBsnSelector->GetID_Bsn().toInt() > -1);
    dpFrom->setDateEnabled(true);

    // LoadBalance() sets the selector itself under m_applying. Without this test that could start
    // a second load from inside the first.
    connectGuarded(fBsnSelector, &TfBsnSelector::businessChanged, this, [this] {
        if (!m_applying)
            Reload();
    });
    connectGuarded(cbForm, &QComboBox::currentIndexChanged, this,
                   [this](int i) { dpFrom->setDateEnabled(i == 1); });
    // Another as-of moment no longer matches the rows on screen, so closing is disarmed. A
    // finished load or a move to another row arms it again.
    connectGuarded(dpTo, &MomentPicker::changed, this, [this] {
        m_closeArmed = false;
        updateActions();
    });
    connectGuarded(cbDeltaz, &QCheckBox::toggled, this, &TBalanceBsn::applyChangeColumns);
    connectGuarded(edMinCA, &NumberSpinBox::editingFinished, this, [this] {
        if (edMinCA->value() < 0)
            edMinCA->setValue(0);
    });
    connectGuarded(edFind, &QLineEdit::returnPressed, this, [this] { FindByName(edFind->text()); });
    connectGuarded(btnReload, &QPushButton::clicked, this, &TBalanceBsn::reloadAndRelocate);
    // The buttons just trigger their actions, so the work is connected once, and a disabled action
    // ignores the click.
    connect(btnClosePeriod, &QPushButton::clicked, m_actions.aClosePeriod, &QAction::trigger);
    connect(btnPreview, &QPushButton::clicked, m_actions.aPreview, &QAction::trigger);
    connect(btnExcel, &QPushButton::clicked, m_actions.aExcel, &QAction::trigger);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    escapeClicks(this, btnClose);
    connectGuarded(dxDBTreeList1, &TreeList::currentNodeChanged, this, [this] {
        m_closeArmed = true;
        updateActions();
    });
    updateActions();
    LoadFormPlacement(this, RegKeyPath() + baltext::BalancePlacementKey + baltext::BalanceBsnKey);
}

TBalanceBsn::~TBalanceBsn() {
    // The child widgets can still be read here, because QWidget deletes them after this body has
    // run. An exception that left a destructor would end the program, so it is stopped inside.
    try {
        SaveFormPlacement(this, RegKeyPath() + baltext::BalancePlacementKey + baltext::BalanceBsnKey);
        WriteRegVariant(fBsnSelector->GetID_Bsn(), balanceKey(), baltext::ValBsn);
        WriteRegVariant(Value(cbDeltaz->isChecked()), balanceKey(), baltext::ValDeltaz);
        WriteRegVariant(Value(cbCurRez->isChecked()), balanceKey(), baltext::ValCurRez);
        RegistryKey key;
        if (key.openKey(balanceTreeKey(), true))
            key.writeString(QStringLiteral("Layout"), QString::fromUtf8(dxDBTreeList1->saveLayout()));
    } catch (const std::exception&) {
        // A lost preference is not worth an error while a window closes.
    }
}

void TBalanceBsn::buildActions() {
    pmTree = new QMenu(this);
    // Makes one action, names it and stores it in the Actions field that `member` points to. The
    // order of the calls below is the order in the menu; with `inMenu` false the action is reached
    // by a button or a shortcut.
    const auto add = [this](QAction* Actions::*member, const char* name, const QString& text, bool inMenu) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        m_actions.*member = a;
        if (inMenu)
            pmTree->addAction(a);
        return a;
    };
    add(&Actions::aDetail, "aDetail", QStringLiteral("Детализация"), true);
    add(&Actions::aArticleDetail, "aArticleDetail", QStringLiteral("Детализация статьи"), true);
    pmTree->addSeparator();
    add(&Actions::aAccCard, "aAccCard", QStringLiteral("Карточка счета"), true);
    add(&Actions::aAccGroupCard, "aAccGroupCard", QStringLiteral("Карточка группы счетов"), true);
    add(&Actions::aSettlements, "aSettlements", QStringLiteral("Взаиморасчеты"), true);
    add(&Actions::aSettleDebt, "aSettleDebt", baltext::SettleDebt, true);
    add(&Actions::aOffPayment, "aOffPayment", baltext::OffPayment, true);
    add(&Actions::aMovWH, "aMovWH", QStringLiteral("Склад товаров"), true);
    pmTree->addSeparator();
    add(&Actions::aToRoot, "aToRoot", QStringLiteral("На первый уровень"), true);
    add(&Actions::aFromRoot, "aFromRoot", QStringLiteral("Убрать с первого уровня"), true);
    pmTree->addSeparator();
    add(&Actions::aExpandBranch, "aExpandBranch", QStringLiteral("Открыть ветку"), true);
    add(&Actions::aCollapseBranch, "aCollapseBranch", QStringLiteral("Закрыть ветку"), true);
    pmTree->addSeparator();
    add(&Actions::aExpandAll, "aExpandAll", QStringLiteral("Открыть все"), true);
    add(&Actions::aCollapseAll, "aCollapseAll", QStringLiteral("Закрыть все"), true);
    pmTree->addSeparator();
    add(&Actions::aExportBranch, "aExportBranch", QStringLiteral("Экспортировать ветку"), true);
    add(&Actions::aClosePeriod, "aClosePeriod", QStringLiteral("Закрыть период"), false);
    add(&Actions::aPreview, "aPreview", QStringLiteral("Просмотр"), false);
    add(&Actions::aExcel, "aExcel", QStringLiteral("В Excel"), false);
    add(&Actions::aPrecise, "aPrecise", QString(), false);
    m_actions.aPrecise->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1));
    m_actions.aPrecise->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action that belongs to a widget, and this one is in no menu.
    addAction(m_actions.aPrecise);

    dxDBTreeList1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(dxDBTreeList1->view(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) {
                       // The menu is brought up to date for the current row just before it opens.
                       // Qt gives this position in viewport coordinates for a scroll area, so it
                       // is mapped from the viewport; mapped from the view itself, the menu would
                       // be off by the height of the header.
                       updateActions();
                       pmTree->popup(dxDBTreeList1->view()->viewport()->mapToGlobal(at));
                   });

    connectGuarded(m_actions.aClosePeriod, &QAction::triggered, this, &TBalanceBsn::closePeriod);
    connectGuarded(m_actions.aDetail, &QAction::triggered, this, &TBalanceBsn::openDetail);
    connectGuarded(m_actions.aArticleDetail, &QAction::triggered, this, &TBalanceBsn::openArticleDetail);
    connectGuarded(m_actions.aAccCard, &QAction::triggered, this, &TBalanceBsn::openAccCard);
    connectGuarded(m_actions.aAccGroupCard, &QAction::triggered, this, &TBalanceBsn::openAccGroupCard);
    connectGuarded(m_actions.aSettlements, &QAction::triggered, this, &TBalanceBsn::openSettlements);
    connectGuarded(m_actions.aSettleDebt, &QAction::triggered, this, [this] { openSettling(false); });
    connectGuarded(m_actions.aOffPayment, &QAction::triggered, this, [this] { openSettling(true); });
    connectGuarded(m_actions.aMovWH, &QAction::triggered, this, &TBalanceBsn::openMovWH);
    connectGuarded(m_actions.aToRoot, &QAction::triggered, this, [this] { setShowInRoot(true); });
    connectGuarded(m_actions.aFromRoot, &QAction::triggered, this, [this] { setShowInRoot(false); });
    // Collapsing is offered for an open branch only, so the actions are checked again after the
    // branch changes.
    const auto branch = [this](bool expand) {
        dxDBTreeList1->setBranchExpanded(dxDBTreeList1->currentNode(), expand);
        updateActions();
    };
    connectGuarded(m_actions.aExpandBranch, &QAction::triggered, this, [branch] { branch(true); });
    connectGuarded(m_actions.aCollapseBranch, &QAction::triggered, this, [branch] { branch(false); });
    connectGuarded(m_actions.aExpandAll, &QAction::triggered, this, [this] { dxDBTreeList1->expandAll(); });
    connectGuarded(m_actions.aCollapseAll, &QAction::triggered, this,
                   [this] { dxDBTreeList1->collapseAll(); });
    connectGuarded(m_actions.aExportBranch, &QAction::triggered, this, [this] {
        if (TreeListNode* n = dxDBTreeList1->currentNode())
            ExportDxTreeToExcel(*dxDBTreeList1, fBsnSelector->GetBsnName(), n);
    });
    connectGuarded(m_actions.aExcel, &QAction::triggered, this,
                   [this] { ExportDxTreeToExcel(*dxDBTreeList1, fBsnSelector->GetBsnName()); });
    connectGuarded(m_actions.aPreview, &QAction::triggered, this, &TBalanceBsn::preview);
    connectGuarded(m_actions.aPrecise, &QAction::triggered, this, [this] {
        // Goes one way: the longer format stays until the window closes. No reload is needed,
        // because the cell hook asks m_precise when it draws, and a repaint is enough.
        m_precise = true;
        dxDBTreeList1->view()->viewport()->update();
    });
}

bool TBalanceBsn::financial() const {
    // Tied to the order in which the constructor fills cbForm: 0 is the production form, 1 the
    // financial one.
    return cbForm->currentIndex() == 1;
}

// The node's user data holds the number that m_model.row() takes, so a node is of no use once the
// model has loaded other rows. Without a node the result is a default-built row, which is why
// updateActions() tests the node as well as the row's ids.
BalanceRow TBalanceBsn::rowOf(const TreeListNode* node) const {
    return node ? m_model.row(Value::fromVariant(node->userData()).toInt()) : BalanceRow{};
}

BalanceRow TBalanceBsn::currentRow() const {
    return rowOf(dxDBTreeList1->currentNode());
}

Value TBalanceBsn::GetDateTo() const {
    return dpTo->moment(true);
}

Value TBalanceBsn::GetDateFrom() const {
    return dpFrom->moment(false);
}

void TBalanceBsn::SetDateTo(const Value& moment) {
    dpTo->setMoment(moment, true, false);
}

// Runs at each LoadBalance(), before the request is built. A mode other than 0 switches to the
// production form, so financial() is false and the request gets no start date. The move of dpTo to
// the first row is guarded by indexOf(), so a repeated call leaves it where it is.
void TBalanceBsn::setupForMode() {
    const bool balance = m_model.mode() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{lbForm, cbForm, dpFrom, cbDeltaz})
        w->setVisible(balance);
    m_actions.aClosePeriod->setVisible(balance && DM->HasRight(func::PeriodClosing, Value()));
    btnClosePeriod->setVisible(m_actions.aClosePeriod->isVisible());
    if (balance)
        return;
    cbForm->setCurrentIndex(0);
    setWindowTitle(baltext::CAStateCaption);
    // The as-of pickers take the place of the hidden form.
    if (m_firstRow->indexOf(dpTo) < 0) {
        m_secondRow->removeWidget(dpTo);
        m_firstRow->insertWidget(0, dpTo);
    }
}

// Puts the arguments into the controls first and then builds the request from the controls, so
// what is asked for is what the window shows. Without a business the mode is still applied, but
// nothing is loaded and the rows stay as they were.
void TBalanceBsn::LoadBalance(const Value& business, const Value& moment, bool closePeriod, int mode) {
    if (business.isNull() || business.isUnassigned()) {
        m_model.setMode(mode);
        setupForMode();
        updateActions();
        return;
    }
    m_model.setMode(mode);
    setupForMode();
    if (fBsnSelector->GetID_Bsn().toInt() != business.toInt()) {
        const QScopedValueRollback<bool> applying(m_applying, true);
        fBsnSelector->SetID_Bsn(business);
    }
    SetDateTo(moment);

    const Value bsn = fBsnSelector->GetID_Bsn();
    BalanceRequest rq;
    rq.business = bsn;
    rq.moment = GetDateTo();
    // The form other than the financial one is sent with a null start, and m_loadedFinancial is
    // later taken from this same value.
    rq.from = financial() ? GetDateFrom() : Value();
    rq.minCA = edMinCA->value();
    rq.deltaz = cbDeltaz->isChecked();
    rq.curRez = cbCurRez->isChecked();
    // Its destructor runs on each way out from here, a failed load and the early return for
    // closing included, so the reload button does not stay disabled by accident. It runs after
    // m_closeArmed is set at the end, and so updateActions() sees the new value.
    struct Restore {
        TBalanceBsn* w;
        Value bsn;
        ~Restore() {
            w->btnReload->setEnabled(bsn.toInt() > -1);
            w->updateActions();
        }
    } restore{this, bsn};
    WaitCursor wait;
    btnReload->setEnabled(false);
    // Closing sends the same request but reads nothing back: the tree and the info line stay as
    // they are until the next ordinary load.
    if (closePeriod) {
        m_model.closePeriod(rq);
        return;
    }
    lbInfo->setText(m_model.readInfo(bsn, rq.moment));
    // The tree is emptied before the model loads. Its nodes point to rows by number, and a repaint
    // or a change of the current node halfway could otherwise look up rows that are being
    // replaced.
    dxDBTreeList1->setDataSet(nullptr, QString(), QString());
    dxDBTreeList1->clear();
    m_model.load(rq);
    // Kept from the request and not read from cbForm later, because the form can be switched
    // without a reload while the columns and details must fit the rows on screen.
    // applyChangeColumns() below depends on it, so it is set first.
    m_loadedFinancial = !rq.from.isNull();
    dxDBTreeList1->setDataSet(&m_model.rows(), QStringLiteral("ID"), QStringLiteral("id_Rr"));
    showCurrencyColumns();
    applyChangeColumns();
    if (dxDBTreeList1->topNodeCount() > 0) {
        dxDBTreeList1->setCurrentNode(dxDBTreeList1->topNode(0));
        dxDBTreeList1->collapseAll();
    }
    m_closeArmed = true;
}

void TBalanceBsn::showCurrencyColumns() {
    // The pairs are all hidden first, since the last load may have had more currencies: after
    // three and now two, Val3 and Delta3 would stay on screen with an old caption.
    for (int n = 1; n <= balcode::MaxCurrencies; ++n) {
        dxDBTreeList1->setColumnVisible(dxDBTreeList1->columnByField(QStringLiteral("Val%1").arg(n)), false);
        dxDBTreeList1->setColumnVisible(dxDBTreeList1->columnByField(QStringLiteral("Delta%1").arg(n)),
                                        false);
    }
    for (const BalanceBsnModel::CurrencyColumn& c : m_model.currencyColumns()) {
        const int val = dxDBTreeList1->columnByField(QStringLiteral("Val%1").arg(c.number));
        const int delta = dxDBTreeList1->columnByField(QStringLiteral("Delta%1").arg(c.number));
        dxDBTreeList1->setColumnCaption(val, c.name);
        dxDBTreeList1->setColumnCaption(delta, baltext::ChangePrefix + c.name);
        dxDBTreeList1->setColumnVisible(val, cbCurRez->isChecked());
        dxDBTreeList1->setColumnVisible(delta, cbDeltaz->isChecked());
    }
}

void TBalanceBsn::applyChangeColumns() {
    // The total's previous value and change are shown for a financial load whatever the tick says,
    // while the currency changes go by the tick alone. A financial load with the box unticked
    // therefore shows Delta but not Delta1.
    const bool on = m_loadedFinancial || cbDeltaz->isChecked();
    dxDBTreeList1->setColumnVisible(dxDBTreeList1->columnByField(QStringLiteral("Delta")), on);
    dxDBTreeList1->setColumnVisible(dxDBTreeList1->columnByField(QStringLiteral("OperSummSysCurOLD")), on);
    for (const BalanceBsnModel::CurrencyColumn& c : m_model.currencyColumns())
        dxDBTreeList1->setColumnVisible(dxDBTreeList1->columnByField(QStringLiteral("Delta%1").arg(c.number)),
                                        cbDeltaz->isChecked());
}

void TBalanceBsn::Reload() {
    LoadBalance(fBsnSelector->GetID_Bsn(), GetDateTo(), false, 0);
}

void TBalanceBsn::reloadAndRelocate() {
    // The least debt typed as no number is named, not read as the one before it.
    if (!NumberField::checkAll(this))
        return;
    // Taken as copies because Reload() drops the nodes. Without a current node the names stay
    // empty, `find` returns null at once and the -1 is not compared with anything.
    TreeListNode* cur = dxDBTreeList1->currentNode();
    const QString name = cur ? rowOf(cur).name : QString();
    const int ord = cur ? rowOf(cur).ord : -1;
    const QString parentName = cur && cur->parentNode() ? rowOf(cur->parentNode()).name : QString();
    Reload();
    const auto find = [&](const QString& wanted) -> TreeListNode* {
        if (wanted.isEmpty())
            return nullptr;
        return dxDBTreeList1->findNode([&](const TreeListNode* n) {
            const BalanceRow r = rowOf(n);
            return r.ord == ord && r.name.compare(wanted, Qt::CaseInsensitive) == 0;
        });
    };
    // The same name may occur under several articles, so `ord` has to match too. When the former
    // parent is found instead of the row, it is opened but not selected; the current row stays the
    // one LoadBalance() chose, the first at the top.
    if (TreeListNode* same = find(name)) {
        dxDBTreeList1->setCurrentNode(same);
    } else if (TreeListNode* parent = find(parentName)) {
        dxDBTreeList1->setExpanded(parent, true);
    }
}

// Looks from the current row to the end and then, if that fails, once more from the top. With 10
// nodes and the current one at index 6 that is 6 to 9, then 0 to 9. The current row is part of the
// search, so a match there stays current, and an empty text matches the row it starts from.
void TBalanceBsn::FindByName(const QString& text) {
    const QVector<TreeListNode*> nodes = dxDBTreeList1->allNodes();
    TreeListNode* selected = dxDBTreeList1->currentNode();
    const auto seek = [&](qsizetype from) -> TreeListNode* {
        for (qsizetype i = from; i < nodes.size(); ++i)
            if (rowOf(nodes[i]).name.contains(text, Qt::CaseInsensitive))
                return nodes[i];
        return nullptr;
    };
    const qsizetype start = selected ? nodes.indexOf(selected) : 0;
    TreeListNode* found = seek(qMax<qsizetype>(0, start));
    if (!found && start > 0)
        found = seek(0);
    if (!found) {
        DialogService::show(MessageKind::Error, baltext::NotFoundCaption, baltext::NotFoundText.arg(text),
                            MessageButton::Ok, MessageButton::None, this);
        return;
    }
    dxDBTreeList1->setCurrentNode(found);
}

// Has to be called after something it reads has changed: the current node, the rows, the as-of
// moment, the business or the state of a branch. Card commands whose id the row lacks are hidden,
// while most others are greyed.
void TBalanceBsn::updateActions() {
    TreeListNode* node = dxDBTreeList1->currentNode();
    const BalanceRow r = rowOf(node);
    const bool has = node != nullptr;
    const bool rows = m_model.hasRows();
    // Closing needs all four: the armed state, loaded rows, no as-of moment and a business with an
    // id of 0 or more. A moment that is set, even today's, rules it out.
    m_actions.aClosePeriod->setEnabled(m_closeArmed && rows && GetDateTo().isNull() &&
                                       fBsnSelector->GetID_Bsn().toInt() > -1);
    btnClosePeriod->setEnabled(m_actions.aClosePeriod->isEnabled());
    m_actions.aDetail->setVisible(!m_loadedFinancial);
    m_actions.aDetail->setEnabled(has && BalanceRules::categoryDetailOffered(r.ord));
    m_actions.aArticleDetail->setVisible(m_loadedFinancial);
    m_actions.aArticleDetail->setEnabled(has && BalanceRules::articleDetailOffered(r));
    m_actions.aAccCard->setVisible(has && balGiven(r.acc));
    m_actions.aAccGroupCard->setVisible(has && balGiven(r.accGroup));
    m_actions.aSettlements->setVisible(has && balGiven(r.ca));
    m_actions.aMovWH->setVisible(has && balGiven(r.goods) && balGiven(r.wh));
    // Offered where the main window's command is: the run's rights are the server's.
    const bool settling = has && BalanceRules::settlingOffered(r) && Openers::get().ShowWizNoDeptCA.isSet();
    m_actions.aSettleDebt->setEnabled(settling);
    m_actions.aOffPayment->setEnabled(settling);
    m_actions.aToRoot->setEnabled(has && BalanceRules::firstLevelOffered(r, false));
    m_actions.aFromRoot->setEnabled(has && BalanceRules::firstLevelOffered(r, true));
    m_actions.aExpandBranch->setEnabled(has && node->childCount() > 0);
    m_actions.aCollapseBranch->setEnabled(has && node->childCount() > 0 && node->isExpanded());
    m_actions.aExpandAll->setEnabled(rows);
    m_actions.aCollapseAll->setEnabled(rows);
    m_actions.aExportBranch->setEnabled(has);
}

void TBalanceBsn::closePeriod() {
    // No is the preset answer, and anything other than Yes leaves the period as it is.
    if (DialogService::show(MessageKind::Warning, baltext::ClosePeriodQuestion, baltext::ClosePeriodQuestion,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    // Two calls, since the one that closes does not refresh the tree. If it throws, the second is
    // not reached and the old rows stay on screen.
    LoadBalance(fBsnSelector->GetID_Bsn(), GetDateTo(), true, 0);
    LoadBalance(fBsnSelector->GetID_Bsn(), GetDateTo(), false, 0);
}

void TBalanceBsn::setShowInRoot(bool onTop) {
    if (m_model.showInRoot(currentRow(), onTop) == -1)
        DialogService::show(MessageKind::Error, QString(), baltext::ShowInRootFailed, MessageButton::Ok,
                            MessageButton::None, this);
}

void TBalanceBsn::openDetail() {
    if (!dxDBTreeList1->currentNode())
        return;
    ShowBlnDetail2(BalanceRules::categoryRecord(fBsnSelector->GetID_Bsn(), GetDateTo(), currentRow()));
}

void TBalanceBsn::openArticleDetail() {
    TreeListNode* node = dxDBTreeList1->currentNode();
    if (!node)
        return;
    const BalanceRow r = rowOf(node);
    // Whether the row has children is known from the tree, so it is passed in beside the row.
    ShowBlnDetail3(BalanceRules::articleTitle(r, node->childCount() > 0),
                   BalanceRules::articleRecord(fBsnSelector->GetID_Bsn(), GetDateTo(), GetDateFrom(), r));
}

void TBalanceBsn::openAccCard() {
    TParamBlnc p = balanceCardParams(GetDateTo());
    p.id_Acc = currentRow().acc;
    if (Openers::get().ShowAccCard_v2)
        Openers::get().ShowAccCard_v2(p);
}

void TBalanceBsn::openAccGroupCard() {
    TParamBlnc p = balanceCardParams(GetDateTo());
    p.id_business = fBsnSelector->GetID_Bsn();
    p.id_AccGroup = currentRow().accGroup;
    if (Openers::get().ShowAccCard_Adv)
        Openers::get().ShowAccCard_Adv(p);
}

void TBalanceBsn::openSettlements() {
    TParamBlnc p = balanceCardParams(GetDateTo());
    p.id_ContrAgent = currentRow().ca;
    ShowBalance_v2(p);
}

void TBalanceBsn::openSettling(bool offPayment) {
    const BalanceRow r = currentRow();
    // The conditions of updateActions() are tested again at the moment of the call. `offPayment`
    // tells the two commands that share this method apart: false for aSettleDebt, true for
    // aOffPayment.
    if (!BalanceRules::settlingOffered(r) || !Openers::get().ShowWizNoDeptCA)
        return;
    Openers::get().ShowWizNoDeptCA(BalanceRules::settlingRecord(fBsnSelector->GetID_Bsn(), r), offPayment);
}

void TBalanceBsn::openMovWH() {
    TParamBlnc p = balanceCardParams(GetDateTo());
    p.id_Warehouse = currentRow().wh;
    if (Openers::get().ShowMovWH)
        Openers::get().ShowMovWH(p, true);
}

QString TBalanceBsn::printTitle() const {
    // The picker's date is used whether or not it is ticked, so the title has a day even for a
    // balance without an as-of moment.
    const MomentPickerState s = dpTo->state();
    return fBsnSelector->GetBsnName() + QStringLiteral(" (") + s.date.toString(QStringLiteral("dd-MM-yyyy")) +
           QLatin1Char(')');
}

void TBalanceBsn::preview() {
    dxDBTreeList1->printSettings().title = printTitle();
    // The unique_ptr frees the dialog when this method ends; left to its parent alone, each
    // preview would stay in memory until the window is deleted.
    std::unique_ptr<QPrintPreviewDialog> dlg(dxDBTreeList1->createPrintPreview(this));
    runModal(*dlg);
}

void ShowBalanceBsn(const Value& business, const Value& moment, int mode) {
    DM->CheckRight(mode == -1 ? func::AccountsWarehouses : func::Balance, Value());
    auto* w = new TBalanceBsn;
    try {
        w->show();
        // Painted at once, because the load that follows runs before the event loop gets a chance
        // to do it.
        w->repaint();
        // The installation's business stands in only for one the caller left open.
        Value bsn = business;
        // If there is no default either, LoadBalance() leaves the window open without rows.
        if ((bsn.isNull() || bsn.isUnassigned()) && DM->settings.DefB > 0)
            bsn = Value(DM->settings.DefB);
        w->LoadBalance(bsn, moment, false, mode);
    } catch (...) {
        // Qt::WA_DeleteOnClose acts on closing alone, so a window whose load failed is deleted by
        // hand before the error goes on to the caller.
        delete w;
        throw;
    }
}

#include "moc_TBalanceBsn.cpp"
