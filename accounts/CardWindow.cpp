/*
 * Shows the movements of one account, one counterparty or a business's list of accounts in a
 * window whose make-up is read from a CardKind record. The constructor creates the one model that
 * the kind's grid needs, and later code tests which model pointer is set to choose its path. setUp
 * builds the controls, restores kept settings and connects the commands. A load turns FParams, the
 * pickers and the boxes into a request, after which FillGrid lays the result out and refills
 * m_opers, the row-to-operation table behind opening and reselecting. The destructor writes the
 * settings back.
 */
#include "accounts/CardWindow.h"

#include "accounts/BalanceClientSheet.h"
#include "accounts/BalanceView.h"
#include "accounts/CurrencyCardGrid.h"
#include "accounts/FirstCardGrid.h"
#include "accounts/TCardProp.h"
#include "accounts/model/ACardAdvModel.h"
#include "accounts/model/ACardModel.h"
#include "accounts/model/AccCardModel.h"
#include "catalogs/admin/TfObjList.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/grid/TASGProp.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/ArcDates.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/EscapeCloses.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/grid/StringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace ravel;

namespace cardkinds {

using enum CardFeature;

// clang-format off
// Name, caption, owner, grid; the keys of the place, the settings, "По группам"; the title's prefix.
const CardKind AccountCard{"AccCard", "Карточка счета", CardOwnerKind::Account, CardGrid::Sides,
    "TAccCard", "TAccCard", nullptr, nullptr,
    HideColumns | OwnerWithBusiness, {798, 572}};
// The settings key may be null here: key() is asked for it only by the cards with sides or with a
// list, and this kind is neither.
const CardKind AccountCardV2{"AccCard_v2", "Карточка счета", CardOwnerKind::Account, CardGrid::Currencies,
    "qz26TAccCard_v2", nullptr, nullptr, "Движение по счету ",
    DateMenu | ColumnSet | OperationMenu | OpensEmpty, {775, 436}};
const CardKind Settlements{"Balance", "Расчет с контрагентом", CardOwnerKind::Counterparty, CardGrid::Sides,
    "TBalance", "TBalance", "Balance", nullptr,
    HideColumns | ClientExport | OpensEmpty | CaptionNamesOwner, {798, 572}};
const CardKind SettlementsV2{"Balance_v2", "Расчет с контрагентом", CardOwnerKind::Counterparty,
    CardGrid::Currencies, "qz26TBalance_v2", nullptr, "Balance_v2", "Взаиморасчеты с контрагентом ",
    DateMenu | ColumnSet | OpensEmpty, {775, 436}};
// The list's height is kept under the class's key, the place under the window's.
const CardKind AccountsCard{"AccCard_Adv", "Движение по счетам", CardOwnerKind::AccountList,
    CardGrid::Postings, "AccCard_Adv", "TAccCard_Adv", nullptr, nullptr, GridExport, {926, 600}};
// One key serves both the window's place and the list's height, unlike the first extended card,
// which keeps them apart.
const CardKind AccountsCardV2{"AccCard_adv_v2", "Расширенное движение по счетам", CardOwnerKind::AccountList,
    CardGrid::Currencies, "TAccCard_adv_v2", "TAccCard_adv_v2", nullptr, nullptr,
    ColumnSet | OperationMenu | OpensEmpty, {815, 436}};
// clang-format on

} // namespace cardkinds

namespace {

// The request's owner, its representative and "По группам", as the owner's kind asks.
template <class Params>
void setOwner(Params& p, CardOwnerKind owner, const TParamBlnc& record, bool byNumber) {
    // A list of accounts does not come through here: loadListed sends p.list instead. For an
    // account det is left as the request has it, since "По группам" exists only for the
    // settlements.
    if (owner == CardOwnerKind::Counterparty) {
        p.id_ContrAgent = record.id_ContrAgent;
        p.id_Repr = record.id_Repr;
        p.det = byNumber;
    } else {
        p.id_Acc = record.id_Acc;
    }
}

} // namespace

// Exactly one of the three models is created and the other two pointers stay null, which is how
// the methods below tell the layouts apart. The controls do not exist yet; setUp makes them.
CardWindow::CardWindow(const CardKind& kind, QWidget* parent) : QWidget(parent, Qt::Window), m_kind(kind) {
    switch (kind.grid) {
    case CardGrid::Sides:
        m_sides = std::make_unique<ACardModel>(*DM, kind.owner);
        break;
    case CardGrid::Currencies:
        m_currencies = std::make_unique<AccCardModel>(*DM, kind.owner);
        break;
    case CardGrid::Postings:
        m_postings = std::make_unique<ACardAdvModel>(*DM);
        break;
    }
    InitParamBlnc(FParams);
}

// The child controls are still alive here, because QWidget deletes its children after this body
// has run, so their state can be read. setUp must have been called before: the controls are used
// without a test.
CardWindow::~CardWindow() {
    try {
        // Only a side card has cbDoc and keeps its grid widths this way; a currency card's columns
        // go through saveLayout.
        if (m_sides) {
            WriteRegVariant(acccard::docValue(*cbDoc), key(m_kind.settingsKey), QStringLiteral("DOC"));
            SaveGridColWidths(sgCard, key(m_kind.settingsKey));
        }
        saveLayout();
        if (listed()) {
            acccard::saveListHeight(*fObjList1, key(m_kind.settingsKey));
            fObjList1->SaveList();
        }
        SaveFormPlacement(this, key(m_kind.placementKey));
        if (cbGrp)
            balanceview::saveGroupBox(*cbGrp, key(m_kind.optionsKey));
    } catch (const std::exception&) {
        // The window closes whether or not its settings could be kept.
    }
}

// Joins the user's branch and the given name with one backslash, so "TBalance" becomes a key
// directly under that branch.
QString CardWindow::key(const char* name) const {
    return RegKeyPath() + QLatin1Char('\\') + QString::fromUtf8(name);
}

// The order matters: the controls come first, then the kept settings that fill them, then a listed
// card's business, and the commands last. addDateRow has to run before the pickers and cbDoc are
// touched.
void CardWindow::setUp() {
    setObjectName(QString::fromUtf8(m_kind.name));
    setWindowTitle(QString::fromUtf8(m_kind.caption));
    // Closing the window then destroys it, and the destructor is where the settings are kept.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = acccard::addToolBar(*this, *layout, m_actions.aPreview, m_actions.aPrint, m_actions.aProp,
                                        m_actions.aExport);
    if (has(CardFeature::ClientExport))
        m_actions.aExportClient = bar->addAction(QStringLiteral("Экспорт для клиента"));
    if (has(CardFeature::HideColumns) || has(CardFeature::ColumnSet))
        m_actions.aSettings = bar->addAction(QStringLiteral("Настройка"));
    // A listed card gets a business chooser and leaves edObjName and BitBtn1 null; the others get
    // the owner's name, its button and the currency box. Shared code has to ask listed() before
    // using either set.
    if (listed())
        fBsnSelector1 = acccard::addBusinessRow(*this, *layout);
    else
        acccard::addOwnerRow(*this, *layout, edObjName, lcCur,
                             m_kind.owner == CardOwnerKind::Counterparty ? QStringLiteral("Контрагент:")
                                                                         : QStringLiteral("Счет:"),
                             &BitBtn1);
    addDateRow(*layout);

    // The kind's own size is set before LoadFormPlacement at the end, so that a kept place has the
    // last word.
    resize(m_kind.size);
    if (listed())
        acccard::addListAndGrid(*this, *layout, fObjList1, sgCard, key(m_kind.settingsKey));
    else
        sgCard = acccard::addGrid(*this, *layout);
    // Qt does not let a section be narrower than the header's minimum, so without this a column
    // could not shrink to the one pixel that stands for hidden.
    if (has(CardFeature::HideColumns))
        sgCard->view()->horizontalHeader()->setMinimumSectionSize(1);
    if (!m_postings)
        acccard::showKindIcons(*sgCard, m_opers);
    acccard::addBottomRow(*this, *layout, Edit1, btnClose);
    addGridMenu();

    // The first period is a week back up to today, both ends included: on the 15th it runs from
    // the 8th to the 15th, eight days.
    const QDate today = QDate::currentDate();
    dtFrom->setDate(today.addDays(-7));
    dtTo->setDate(today);
    // The box is filled before the kept choice is selected, because there must be entries to
    // select from.
    if (m_sides) {
        acccard::fillDocs(*cbDoc, *m_sides);
        Value doc;
        ReadRegVariant(doc, key(m_kind.settingsKey), QStringLiteral("DOC"));
        acccard::selectDoc(*cbDoc, *m_sides, doc);
        LoadGridColWidths(sgCard, key(m_kind.settingsKey));
    }
    // Columns count from 0, so the last lead column is one less than their number. The grid has to
    // be attached before the columns are added.
    if (m_currencies) {
        m_cols.Grid = sgCard;
        m_cols.LastLeadCol = acccard::CurrencyLeadCols - 1;
        acccard::addColumns(m_cols, m_currencies->columns());
    }
    // A listed card starts on the chooser's business (the user's only one); the first shows its header.
    if (listed())
        setBusiness(fBsnSelector1->GetID_Bsn());
    if (m_postings)
        FillGrid();
    // Connected last, because connectCommands uses the grid, the buttons and most actions without
    // a test, and filling the controls above should not start a command.
    connectCommands();
    LoadFormPlacement(this, key(m_kind.placementKey));
}

// Besides the pickers this makes the controls that depend on the kind: btnDate, a listed currency
// card's lcCur, cbDoc, cbGrp and lbCrn. Those a kind lacks stay null, and later code tests the
// pointer or the model before using them.
void CardWindow::addDateRow(QVBoxLayout& layout) {
    auto* dates = new QHBoxLayout;
    if (has(CardFeature::DateMenu)) {
        btnDate = new QToolButton(this);
        btnDate->setObjectName(QStringLiteral("btnDate"));
        btnDate->setText(QStringLiteral("Дата"));
        btnDate->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(btnDate);
        // The item is captured by value, since the loop variable is gone by the time the menu is
        // used.
        for (ArcDates::Item item : ArcDates::cardItems()) {
            connectGuarded(menu->addAction(ArcDates::caption(item)), &QAction::triggered, this,
                           [this, item] { applyDateItem(static_cast<int>(item)); });
        }
        btnDate->setMenu(menu);
        dates->addWidget(btnDate);
    }
    dates->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    dtFrom = acccard::newDatePicker(*this, QStringLiteral("dtFrom"));
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(m_postings ? QStringLiteral("Дата по") : QStringLiteral("по"), this));
    dtTo = acccard::newDatePicker(*this, QStringLiteral("dtTo"));
    dates->addWidget(dtTo);
    if (has(CardFeature::DateMenu)) {
        dtFrom->setMinimumDate(ArcDates::earliest());
        dtTo->setMinimumDate(ArcDates::earliest());
    }
    // The other cards get their currency box from addOwnerRow. "все" has to stay at index 0,
    // because the loads read an index above 0 as a chosen currency.
    if (listed() && m_currencies) {
        dates->addWidget(new QLabel(QStringLiteral("Валюта:"), this));
        lcCur = new QComboBox(this);
        lcCur->setObjectName(QStringLiteral("lcCur"));
        lcCur->addItem(QStringLiteral("все"));
        dates->addWidget(lcCur);
    }
    BitBtn2 = acccard::newRefreshButton(*this);
    dates->addWidget(BitBtn2);
    if (m_sides) {
        dates->addWidget(new QLabel(QStringLiteral("Доп. инф."), this));
        cbDoc = new QComboBox(this);
        cbDoc->setObjectName(QStringLiteral("cbDoc"));
        dates->addWidget(cbDoc, 1);
    }
    if (m_kind.optionsKey) {
        cbGrp = balanceview::newGroupBox(*this, key(m_kind.optionsKey));
        dates->addWidget(cbGrp);
        lbCrn = new QLabel(this);
        lbCrn->setObjectName(QStringLiteral("lbCrn"));
        dates->addWidget(lbCrn);
    }
    // With sides, cbDoc has the stretch and takes the spare width; the other cards need an empty
    // stretch to keep the controls to the left.
    if (!m_sides)
        dates->addStretch(1);
    layout.addLayout(dates);
}

// With ActionsContextMenu Qt builds the pop-up from the view's own actions. aProp is the same
// object as on the tool bar, so enabling or disabling it changes both places at once.
void CardWindow::addGridMenu() {
    QTableView* view = sgCard->view();
    if (cbGrp) {
        balanceview::addGridMenu(*sgCard, m_actions.aProp, *cbGrp, m_actions.aExpandAll,
                                 m_actions.aCollapseAll);
    } else if (has(CardFeature::OperationMenu)) {
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addAction(m_actions.aProp);
    }
    // Tested apart from the chain above, so a kind could offer this item together with "Операция".
    if (has(CardFeature::GridExport)) {
        m_actions.aGridExport = new QAction(QStringLiteral("Экспорт в Excel"), sgCard);
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addAction(m_actions.aGridExport);
    }
}

void CardWindow::connectCommands() {
    if (BitBtn1) {
        // The button exists only on the cards of one owner, so two choices are enough: a
        // counterparty or an account.
        connectGuarded(BitBtn1, &QToolButton::clicked, this, [this] {
            m_kind.owner == CardOwnerKind::Counterparty ? chooseCounterparty() : chooseAccount();
        });
    }
    if (fBsnSelector1)
        connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, &CardWindow::businessChanged);
    connectGuarded(BitBtn2, &QToolButton::clicked, this, &CardWindow::refresh);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    escapeClicks(this, btnClose);
    connectGuarded(m_actions.aProp, &QAction::triggered, this, &CardWindow::openOperation);
    if (m_actions.aSettings)
        connectGuarded(m_actions.aSettings, &QAction::triggered, this, &CardWindow::settings);
    connectGuarded(m_actions.aExport, &QAction::triggered, this,
                   [this] { ExportAdvGridToExcel(*sgCard, title(), QStringLiteral("0.##")); });
    if (m_actions.aExportClient) {
        connectGuarded(m_actions.aExportClient, &QAction::triggered, this,
                       [this] { ExportBalanceForClient(*sgCard, printTitle()); });
    }
    if (m_actions.aGridExport) {
        connectGuarded(m_actions.aGridExport, &QAction::triggered, this,
                       [this] { ExportAdvGridToExcel(*sgCard, windowTitle(), QStringLiteral("0.##")); });
    }
    connectGuarded(m_actions.aPreview, &QAction::triggered, this,
                   [this] { acccard::preview(*sgCard, this, printTitle()); });
    connectGuarded(m_actions.aPrint, &QAction::triggered, this,
                   [this] { acccard::print(*sgCard, this, printTitle()); });
    // The command follows the clicked row: a header, state or turnover row has no operation and
    // turns it off.
    connectGuarded(sgCard, &StringGrid::cellClicked, this,
                   [this](int, int row) { m_actions.aProp->setEnabled(operationOfRow(row) != nullptr); });
    // Opening or closing a group turns the command off until an operation row is clicked or a load
    // enables it again.
    connect(sgCard, &StringGrid::groupToggled, this, [this] { m_actions.aProp->setEnabled(false); });
    connectGuarded(sgCard, &StringGrid::cellDoubleClicked, this, [this](int col, int row) {
        // Column 0 holds the groups' buttons.
        if (col > 0 && row >= fixedRows())
            openOperation();
    });
    // This listens to the view's present selection model. Giving the view another model would
    // bring a new selection model, and the sum would no longer follow the selection.
    connectGuarded(sgCard->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { acccard::updateSum(*sgCard, *Edit1); });
}

const acccard::SideGrid& CardWindow::sideGrid() const {
    return m_kind.owner == CardOwnerKind::Counterparty ? acccard::counterpartySides()
                                                       : acccard::accountSides();
}

// The number of header rows, which is also the index of the first data row. It differs between the
// layouts, so code that tests for a data row has to ask here.
int CardWindow::fixedRows() const {
    if (m_sides)
        return sideGrid().fixedRows;
    return m_currencies ? acccard::CurrencyFixedRows : acccard::PostingsFixedRows;
}

// Returns a reference into FParams, so that an owner found by loadOne is stored in the record the
// request is built from.
Value& CardWindow::ownerId() {
    return m_kind.owner == CardOwnerKind::Counterparty ? FParams.id_ContrAgent : FParams.id_Acc;
}

void CardWindow::Open(const TParamBlnc& params) {
    // The first extended card keeps its own period.
    Load(m_postings ? params : acccard::wholeDays(params, *dtFrom, *dtTo));
}

// Does not touch the pickers. A currency card writes the pickers' dates into its opening and
// closing rows and its titles while it asks for the record's dates, so a caller has to make the
// two agree first, as Open does.
void CardWindow::Load(const TParamBlnc& params) {
    if (!listed()) {
        loadOne(params);
        return;
    }
    {
        // Setting the chooser can report a business change. The flag makes businessChanged return
        // at once, so it does not save and restore lists in the middle of this load; the rollback
        // clears it even after an exception.
        const QScopedValueRollback<bool> applying(m_applying, true);
        fBsnSelector1->SetID_Bsn(params.id_business);
    }
    // The business is read back from the chooser instead of the record, so the currencies and the
    // list follow what the chooser shows.
    setBusiness(fBsnSelector1->GetID_Bsn());
    acccard::initAccountList(*fObjList1, fBsnSelector1->GetID_Bsn());
    fObjList1->FillFromParamBlnc(params);
    // The record's accounts win. The kept list is restored only when the record put nothing into
    // the list.
    if (fObjList1->Count() == 0)
        fObjList1->RestoreList();
    FParams = params;
    loadListed();
}

// Completes the owner, builds the request for the model in use, loads it and lays it out. The
// order counts: setBusiness can refill the currency box and change the columns, and the request
// reads both.
void CardWindow::loadOne(const TParamBlnc& params) {
    WaitCursor wait;
    DisabledWidgets disabled({this});
    // refresh and the choosers pass FParams itself, so params may be the same object. From here on
    // only FParams is read.
    FParams = params;
    Value& id = ownerId();
    // With no owner given and the option on, the model is asked for the user's only owner. If
    // there is none, the id stays Null and the load still runs.
    if (Options().ReadOneObj && id.isNull()) {
        Value one;
        QString name;
        QString business;
        const bool found =
            m_sides
                ? m_sides->singleOwner(&one, &name, has(CardFeature::OwnerWithBusiness) ? &business : nullptr)
                : m_currencies->singleOwner(&one, &name);
        if (found) {
            id = one;
            edObjName->setText(has(CardFeature::OwnerWithBusiness) ? business + QLatin1Char('\\') + name
                                                                   : name);
        }
    }
    // A side card takes the name from its result in FillGrid; a currency card has to look it up. A
    // name already in the box is kept, so code that changes the owner writes the name first, as
    // both choosers do.
    if (m_currencies && edObjName->text().isEmpty() && !id.isNull()) {
        QString name;
        Value business;
        if (m_currencies->accountInfo(id.toInt(), &name, &business)) {
            edObjName->setText(name);
            setBusiness(business);
        }
    }
    const bool byNumber = cbGrp && cbGrp->isChecked();
    // Index 0 ("все") and an empty box (-1) both send a Null currency; index 2 sends the data of
    // the third entry.
    const Value currency = lcCur->currentIndex() > 0 ? Value::fromVariant(lcCur->currentData()) : Value();
    if (m_sides) {
        ACardParams p;
        setOwner(p, m_kind.owner, FParams, byNumber);
        p.dateFrom = acccard::dateOf(FParams.DateFrom);
        p.dateTo = acccard::dateOf(FParams.DateTo);
        p.id_Currency = currency;
        p.doc = acccard::docValue(*cbDoc);
        m_sides->load(p);
    } else {
        AccCardParams p;
        setOwner(p, m_kind.owner, FParams, byNumber);
        p.dateFrom = acccard::dateOf(FParams.DateFrom);
        p.dateTo = acccard::dateOf(FParams.DateTo);
        p.id_Currency = currency;
        // The switches come from the columns visible at this moment, so the column set must be
        // settled before the request is built.
        p.switches = AccCardSwitches::from([this](const QString& f) { return m_cols.IsColumnVisible(f); });
        m_currencies->load(p);
    }
    FillGrid();
    // This looks at the whole card, not at the current row; the next click on a cell narrows it to
    // that row.
    m_actions.aProp->setEnabled(holdsOperation());
}

// The postings card asks for the pickers' dates directly, while the currency card asks for those
// in FParams, which refresh has copied from the pickers beforehand.
void CardWindow::loadListed() {
    WaitCursor wait;
    DisabledWidgets disabled({this});
    if (m_postings) {
        ACardAdvParams p;
        p.list = acccard::accountListOf(*fObjList1, *fBsnSelector1);
        p.dateFrom = dtFrom->date();
        p.dateTo = dtTo->date();
        m_postings->load(p);
    } else {
        AccCardParams p;
        p.list = acccard::accountListOf(*fObjList1, *fBsnSelector1);
        p.dateFrom = acccard::dateOf(FParams.DateFrom);
        p.dateTo = acccard::dateOf(FParams.DateTo);
        p.id_Currency = lcCur->currentIndex() > 0 ? Value::fromVariant(lcCur->currentData()) : Value();
        p.switches = AccCardSwitches::from([this](const QString& f) { return m_cols.IsColumnVisible(f); });
        m_currencies->load(p);
    }
    FillGrid();
    m_actions.aProp->setEnabled(holdsOperation());
}

// Has to run after FillGrid, which refills m_opers. The test for a result is needed too: a
// currency card without one leaves m_opers as the previous fill made it.
bool CardWindow::holdsOperation() const {
    const bool result =
        m_sides ? m_sides->hasResult() : (m_currencies ? m_currencies->hasResult() : m_postings->hasResult());
    return result && std::any_of(m_opers.cbegin(), m_opers.cend(),
                                 [](const TAccCardOperDate& op) { return op.id_Oper != -1; });
}

// Also called without a new load, after the column settings and on a change of business, so it may
// use only what the model already holds.
void CardWindow::FillGrid() {
    if (m_postings) {
        acccard::fillPostingsCard(*sgCard, *m_postings, m_opers);
        return;
    }
    const bool byNumber = cbGrp && cbGrp->isChecked();
    if (m_currencies) {
        acccard::fillCurrencyCard(*sgCard, m_cols, *m_currencies, dtFrom->date(), dtTo->date(), byNumber,
                                  m_opers);
        return;
    }
    // The caption is built anew from the kind each time, so names do not pile up when the owner
    // changes. An empty name leaves the box as it was.
    if (m_sides->hasResult()) {
        const QString name = m_sides->accountName();
        if (has(CardFeature::CaptionNamesOwner))
            setWindowTitle(QString::fromUtf8(m_kind.caption) + QStringLiteral(" - ") + name);
        if (!name.isEmpty())
            edObjName->setText(name);
        if (lbCrn)
            lbCrn->setText(QStringLiteral("Валюта: ") + m_sides->currencyName());
        if (!m_sides->resultBusiness().isNull())
            setBusiness(m_sides->resultBusiness());
    }
    acccard::fillSideCard(*sgCard, sideGrid(), *m_sides, byNumber, key(m_kind.settingsKey), m_opers);
}

const TAccCardOperDate* CardWindow::operationOfRow(int row) const {
    return acccard::operationOf(m_opers, row);
}

// Only the pickers change; the rows stay until the next refresh. For items other than "Все время"
// the model is not asked and range gets a null first day.
void CardWindow::applyDateItem(int item) {
    const auto chosen = static_cast<ArcDates::Item>(item);
    // "Все время" starts at the business's first operation, so that it asks for no empty years.
    const QDate first =
        chosen == ArcDates::Item::AllTime && m_currencies ? m_currencies->firstOperationDay() : QDate();
    const auto [from, to] = ArcDates::range(chosen, QDate::currentDate(), first);
    dtFrom->setDate(from);
    dtTo->setDate(to);
}

void CardWindow::saveLayout() {
    if (m_currencies)
        acccard::saveLayout(*m_currencies, m_cols);
}

// Brings the currency box, and for a card of one owner what else hangs on the business, into line
// with it. The postings card matches no branch, so for it the call does nothing.
void CardWindow::setBusiness(const Value& business) {
    if (m_sides) {
        acccard::setBusiness(*m_sides, *lcCur, *cbDoc, business);
    } else if (m_currencies && !listed()) {
        acccard::setBusiness(*m_currencies, m_cols, *lcCur, business);
    } else if (m_currencies && m_currencies->setBusiness(business)) {
        // The listed card's columns are the standard ones whatever the business: only its currencies change.
        if (m_currencies->currencies().active()) {
            acccard::fillCurrencies(*lcCur, m_currencies->currencies());
        } else {
            // clear and addItem both change the current index, and the blocker keeps the box
            // silent meanwhile. Afterwards "все" is current, which means no currency filter.
            const QSignalBlocker block(lcCur);
            lcCur->clear();
            lcCur->addItem(QStringLiteral("все"));
        }
    }
}

// A cancelled choice returns before anything is changed. The name, the record and the business are
// all set before the load, because loadOne reads them.
void CardWindow::chooseAccount() {
    try {
        TSelectedObj chosen;
        if (!acccard::chooseAccount(this, FParams.id_Acc, chosen))
            return;
        edObjName->setText(chosen.Name);
        FParams = acccard::chosenAccount(chosen, *dtFrom, *dtTo);
        setBusiness(chosen.id_Bsn);
        // Read at once: rows of the former owner, or none, under the new owner's name would be printed and
        // exported as the chosen one's.
        loadOne(FParams);
    } catch (const std::exception&) {
        GuardedApplication::reportCurrentException(this);
    }
}

void CardWindow::chooseCounterparty() {
    try {
        Value id = FParams.id_ContrAgent;
        QString name;
        if (!balanceview::chooseCounterparty(id, name))
            return;
        edObjName->setText(name);
        // The record starts anew so that nothing of the former counterparty, such as its
        // representative, goes into the request. The new id was copied out above and is put in
        // last.
        InitParamBlnc(FParams);
        FParams = acccard::pickerDays(FParams, *dtFrom, *dtTo);
        FParams.id_ContrAgent = id;
        QString known;
        Value business;
        // The picker's name stays in the box; known is not used, only the business. A counterparty
        // the model does not know keeps the present business.
        const bool seen = m_sides ? m_sides->ownerInfo(id.toInt(), &known, &business)
                                  : m_currencies->accountInfo(id.toInt(), &known, &business);
        if (seen)
            setBusiness(business);
        loadOne(FParams);
    } catch (const std::exception&) {
        GuardedApplication::reportCurrentException(this);
    }
}

// Asks again for the pickers' period and tries to leave the user on the same operation. A listed
// card goes no further when the check of its account list fails.
void CardWindow::refresh() {
    if (listed() && !acccard::checkAccountListed(*fObjList1, this))
        return;
    try {
        // Stored first, because laying out the new result reads the layout back and would
        // otherwise undo the widths and order the user has just changed.
        saveLayout();
        // cur points into m_opers, which the load refills, so the id is copied out now. Rows may
        // move too, which is why the id is kept and not the row number.
        const TAccCardOperDate* cur = operationOfRow(sgCard->currentRow());
        const qint64 keep = cur ? cur->id_Oper : -1;
        // The period is the pickers' as the user left them (or the date menu put them), not the last
        // request's.
        FParams = acccard::pickerDays(FParams, *dtFrom, *dtTo);
        if (listed())
            loadListed();
        else
            loadOne(FParams);
        acccard::selectOperation(*sgCard, m_opers, fixedRows(), keep);
    } catch (const std::exception&) {
        GuardedApplication::reportCurrentException(this);
    }
}

void CardWindow::businessChanged() {
    if (m_applying)
        return;
    const Value business = fBsnSelector1->GetID_Bsn();
    // Choosing the business the list already has changes nothing, so the list is neither saved nor
    // read again.
    if (acccard::sameBusiness(business, fObjList1->business()))
        return;
    // An error in here is reported and the method goes on, so the account list still turns to the
    // business the chooser shows.
    try {
        // The rows stay on screen until the next refresh.
        FillGrid();
        setBusiness(business);
    } catch (const std::exception&) {
        GuardedApplication::reportCurrentException(this);
    }
    // The former business's list is kept before the list turns to the new one.
    fObjList1->SaveList();
    acccard::initAccountList(*fObjList1, business);
    fObjList1->RestoreList();
}

// A row without an operation opens nothing. The command can be enabled on such a row right after a
// load, so the test is needed here.
void CardWindow::openOperation() {
    if (const TAccCardOperDate* op = operationOfRow(sgCard->currentRow()))
        acccard::openOperation(this, *op, has(CardFeature::OpensEmpty));
}

void CardWindow::settings() {
    if (has(CardFeature::HideColumns)) {
        ShowCardProp(*sgCard, QString());
        return;
    }
    if (!ShowASGProp(&m_cols, QString()))
        return;
    // Saved before FillGrid, which reads the layout back: in the other order the old layout would
    // replace the choice just made.
    saveLayout();
    FillGrid();
}

// Sides and postings take the title from their model. A currency card of one owner joins its
// prefix, the name in the box and the pickers' period; a listed one has no prefix and uses the
// window's title.
QString CardWindow::title() const {
    if (m_sides)
        return m_sides->printTitle();
    if (m_postings)
        return m_postings->printTitle();
    const QString period = dtFrom->date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('-') +
                           dtTo->date().toString(QStringLiteral("dd.MM.yyyy"));
    if (listed())
        return windowTitle() + QLatin1Char(' ') + period;
    return QString::fromUtf8(m_kind.titlePrefix) + edObjName->text() + QStringLiteral(" за период ") + period;
}

// Differs from title() only for the listed currency card, whose pages also name the accounts in
// the list.
QString CardWindow::printTitle() const {
    if (!listed() || !m_currencies)
        return title();
    return windowTitle() + QLatin1Char(' ') + acccard::listedNames(*fObjList1) +
           QStringLiteral(" за период ") + dtFrom->date().toString(QStringLiteral("dd.MM.yyyy")) +
           QLatin1Char('-') + dtTo->date().toString(QStringLiteral("dd.MM.yyyy"));
}

#include "moc_CardWindow.cpp"
