#include "accounts/TBalance_v2.h"

#include "accounts/BalanceView.h"
#include "accounts/CurrencyCardGrid.h"
#include "core/ExcelExport.h"
#include "core/FormPlacement.h"
#include "core/TASGProp.h"
#include "core/TDM.h"
#include "core/model/ArcDates.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

QString Balance2PlacementKey() {
    return RegKeyPath() + QStringLiteral("\\qz26TBalance_v2");
}

QString Balance2OptionsKey() {
    return RegKeyPath() + QStringLiteral("\\Balance_v2");
}

} // namespace

TBalance_v2::TBalance_v2(QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(*DM, CardOwnerKind::Counterparty) {
    setObjectName(QStringLiteral("Balance_v2"));
    setWindowTitle(QStringLiteral("Расчет с контрагентом"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = acccard::addToolBar(*this, *layout, m_actions.aPreview, m_actions.aPrint, m_actions.aProp,
                                        m_actions.aExport);
    m_actions.aSettings = bar->addAction(QStringLiteral("Настройка"));

    acccard::addOwnerRow(*this, *layout, edObjName, lcCur, QStringLiteral("Контрагент:"), &BitBtn1);

    auto* dates = new QHBoxLayout;
    btnDate = new QToolButton(this);
    btnDate->setObjectName(QStringLiteral("btnDate"));
    btnDate->setText(QStringLiteral("Дата"));
    btnDate->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnDate);
    for (ArcDates::Item item : ArcDates::cardItems()) {
        connect(menu->addAction(ArcDates::caption(item)), &QAction::triggered, this,
                [this, item] { applyDateItem(static_cast<int>(item)); });
    }
    btnDate->setMenu(menu);
    dates->addWidget(btnDate);
    dates->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    dtFrom = acccard::newDatePicker(*this, QStringLiteral("dtFrom"));
    dtFrom->setMinimumDate(ArcDates::earliest());
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral("по"), this));
    dtTo = acccard::newDatePicker(*this, QStringLiteral("dtTo"));
    dtTo->setMinimumDate(ArcDates::earliest());
    dates->addWidget(dtTo);
    BitBtn2 = acccard::newRefreshButton(*this);
    dates->addWidget(BitBtn2);
    cbGrp = balanceview::newGroupBox(*this, Balance2OptionsKey());
    dates->addWidget(cbGrp);
    lbCrn = new QLabel(this);
    lbCrn->setObjectName(QStringLiteral("lbCrn"));
    dates->addWidget(lbCrn);
    dates->addStretch(1);
    layout->addLayout(dates);

    sgCard = acccard::addGrid(*this, *layout);
    acccard::addBottomRow(*this, *layout, Edit1, btnClose);
    balanceview::addGridMenu(*sgCard, m_actions.aProp, *cbGrp, m_actions.aExpandAll, m_actions.aCollapseAll);
    acccard::showKindIcons(*sgCard, m_opers);
    resize(775, 436);

    m_cols.Grid = sgCard;
    m_cols.LastLeadCol = acccard::CurrencyLeadCols - 1;
    AddStdColumns();
    const QDate today = QDate::currentDate();
    dtFrom->setDate(today.addDays(-7));
    dtTo->setDate(today);
    InitParamBlnc(FParams);

    connect(BitBtn1, &QToolButton::clicked, this, &TBalance_v2::ChooseCounterparty);
    connect(BitBtn2, &QToolButton::clicked, this, &TBalance_v2::Refresh);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(m_actions.aProp, &QAction::triggered, this, &TBalance_v2::OpenOperation);
    connect(m_actions.aSettings, &QAction::triggered, this, &TBalance_v2::Settings);
    connect(m_actions.aExport, &QAction::triggered, this,
            [this] { ExportAdvGridToExcel(*sgCard, title(), QStringLiteral("0.##")); });
    connect(m_actions.aPreview, &QAction::triggered, this,
            [this] { acccard::preview(*sgCard, this, title()); });
    connect(m_actions.aPrint, &QAction::triggered, this, [this] { acccard::print(*sgCard, this, title()); });
    connect(sgCard, &StringGrid::cellClicked, this,
            [this](int, int row) { m_actions.aProp->setEnabled(operationOfRow(row) != nullptr); });
    connect(sgCard, &StringGrid::groupToggled, this, [this] { m_actions.aProp->setEnabled(false); });
    connect(sgCard, &StringGrid::cellDoubleClicked, this, [this](int col, int row) {
        // Column 0 holds the groups' buttons.
        if (col > 0 && row >= acccard::CurrencyFixedRows)
            OpenOperation();
    });
    connect(sgCard->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { acccard::updateSum(*sgCard, *Edit1); });
    LoadFormPlacement(this, Balance2PlacementKey());
}

TBalance_v2::~TBalance_v2() {
    try {
        saveLayout();
        SaveFormPlacement(this, Balance2PlacementKey());
        balanceview::saveGroupBox(*cbGrp, Balance2OptionsKey());
    } catch (const std::exception&) {
        // The window closes whether or not its settings could be kept.
    }
}

void TBalance_v2::AddStdColumns() {
    acccard::addColumns(m_cols, m_model.columns());
}

void TBalance_v2::SetBusiness(const Value& business) {
    acccard::setBusiness(m_model, m_cols, *lcCur, business);
}

void TBalance_v2::saveLayout() {
    acccard::saveLayout(m_model, m_cols);
}

void TBalance_v2::Load(const TParamBlnc& params) {
    WaitCursor wait;
    DisabledWidgets disabled({this});
    FParams = params;
    if (Options().ReadOneObj && FParams.id_ContrAgent.isNull()) {
        Value id;
        QString name;
        if (m_model.singleOwner(&id, &name)) {
            FParams.id_ContrAgent = id;
            edObjName->setText(name);
        }
    }
    if (edObjName->text().isEmpty() && !FParams.id_ContrAgent.isNull()) {
        QString name;
        Value business;
        if (m_model.accountInfo(FParams.id_ContrAgent.toInt(), &name, &business)) {
            edObjName->setText(name);
            SetBusiness(business);
        }
    }
    AccCardParams p;
    p.id_ContrAgent = FParams.id_ContrAgent;
    p.id_Repr = FParams.id_Repr;
    p.det = cbGrp->isChecked();
    p.dateFrom = acccard::dateOf(FParams.DateFrom);
    p.dateTo = acccard::dateOf(FParams.DateTo);
    p.id_Currency = lcCur->currentIndex() > 0 ? Value::fromVariant(lcCur->currentData()) : Value();
    p.switches = AccCardSwitches::from([this](const QString& f) { return m_cols.IsColumnVisible(f); });
    m_model.load(p);
    // The summary rows come first: the result holds an operation when its last row is one.
    ClientDataSet& rows = m_model.rows();
    bool operations = false;
    if (m_model.hasResult() && !rows.isEmpty()) {
        rows.last();
        operations = rows.fieldByName(QStringLiteral("NNN"))->asInteger() >= 0;
        rows.first();
    }
    m_actions.aProp->setEnabled(operations);
    FillGrid();
}

const TAccCardOperDate* TBalance_v2::operationOfRow(int row) const {
    return acccard::operationOf(m_opers, row);
}

void TBalance_v2::FillGrid() {
    acccard::fillCurrencyCard(*sgCard, m_cols, m_model, dtFrom->date(), dtTo->date(), cbGrp->isChecked(),
                              m_opers);
}

void TBalance_v2::applyDateItem(int item) {
    const auto chosen = static_cast<ArcDates::Item>(item);
    // "Все время" starts at the business's first operation, so that it asks for no empty years.
    const QDate first = chosen == ArcDates::Item::AllTime ? m_model.firstOperationDay() : QDate();
    const auto [from, to] = ArcDates::range(chosen, QDate::currentDate(), first);
    dtFrom->setDate(from);
    dtTo->setDate(to);
}

void TBalance_v2::ChooseCounterparty() {
    try {
        Value id = FParams.id_ContrAgent;
        QString name;
        if (!balanceview::chooseCounterparty(id, name))
            return;
        edObjName->setText(name);
        InitParamBlnc(FParams);
        // The pickers keep the period.
        FParams.DateFrom = Value();
        FParams.DateTo = Value();
        FParams.id_ContrAgent = id;
        QString known;
        Value business;
        if (m_model.accountInfo(id.toInt(), &known, &business))
            SetBusiness(business);
        Open(FParams);
    } catch (const std::exception& e) {
        balanceview::showOpenError(e, this);
    }
}

void TBalance_v2::Refresh() {
    try {
        saveLayout();
        const TAccCardOperDate* cur = operationOfRow(sgCard->currentRow());
        const qint64 keep = cur ? cur->id_Oper : -1;
        // The period is the pickers' as the user left them (or the date menu put them), not the last
        // request's.
        Load(acccard::pickerDays(FParams, *dtFrom, *dtTo));
        acccard::selectOperation(*sgCard, m_opers, acccard::CurrencyFixedRows, keep);
    } catch (const std::exception& e) {
        balanceview::showOpenError(e, this);
    }
}

void TBalance_v2::OpenOperation() {
    if (const TAccCardOperDate* op = operationOfRow(sgCard->currentRow()))
        acccard::openOperation(this, *op, true);
}

void TBalance_v2::Settings() {
    if (!ShowASGProp(&m_cols, QString()))
        return;
    saveLayout();
    FillGrid();
}

QString TBalance_v2::title() const {
    return QStringLiteral("Взаиморасчеты с контрагентом ") + edObjName->text() +
           QStringLiteral(" за период ") + dtFrom->date().toString(QStringLiteral("dd.MM.yyyy")) +
           QLatin1Char('-') + dtTo->date().toString(QStringLiteral("dd.MM.yyyy"));
}

void TBalance_v2::Open(const TParamBlnc& params) {
    Load(acccard::wholeDays(params, *dtFrom, *dtTo));
}

void ShowBalance_v2(const TParamBlnc& params) {
    balanceview::show<TBalance_v2>(params);
}

#include "moc_TBalance_v2.cpp"
