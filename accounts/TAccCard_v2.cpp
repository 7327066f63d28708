#include "accounts/TAccCard_v2.h"

#include "accounts/CurrencyCardGrid.h"
#include "common/Funcs.h"
#include "core/ExcelExport.h"
#include "core/FormPlacement.h"
#include "core/GridServices.h"
#include "core/TASGProp.h"
#include "core/TDM.h"
#include "core/model/ArcDates.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

constexpr int AccCardFixedRows = acccard::CurrencyFixedRows;

} // namespace

TAccCard_v2::TAccCard_v2(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(QStringLiteral("AccCard_v2"));
    setWindowTitle(QStringLiteral("Карточка счета"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = acccard::addToolBar(*this, *layout, m_actions.aPreview, m_actions.aPrint, m_actions.aProp,
                                        m_actions.aExport);
    m_actions.aSettings = bar->addAction(QStringLiteral("Настройка"));

    acccard::addOwnerRow(*this, *layout, edObjName, lcCur, QStringLiteral("Счет:"), &BitBtn1);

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
    dates->addStretch(1);
    layout->addLayout(dates);

    sgCard = acccard::addGrid(*this, *layout);
    acccard::addBottomRow(*this, *layout, Edit1, btnClose);
    sgCard->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    sgCard->view()->addAction(m_actions.aProp);
    acccard::showKindIcons(*sgCard, m_opers);
    resize(775, 436);

    m_cols.Grid = sgCard;
    m_cols.LastLeadCol = acccard::CurrencyLeadCols - 1;
    AddStdColumns();
    const QDate today = QDate::currentDate();
    dtFrom->setDate(today.addDays(-7));
    dtTo->setDate(today);
    InitParamBlnc(FParams);

    connect(BitBtn1, &QToolButton::clicked, this, &TAccCard_v2::ChooseAccount);
    connect(BitBtn2, &QToolButton::clicked, this, &TAccCard_v2::Refresh);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_actions.aProp, &QAction::triggered, this, &TAccCard_v2::OpenOperation);
    connect(m_actions.aSettings, &QAction::triggered, this, &TAccCard_v2::Settings);
    connect(m_actions.aExport, &QAction::triggered, this, &TAccCard_v2::Export);
    connect(m_actions.aPreview, &QAction::triggered, this,
            [this] { acccard::preview(*sgCard, this, title()); });
    connect(m_actions.aPrint, &QAction::triggered, this, [this] { acccard::print(*sgCard, this, title()); });
    connect(sgCard, &StringGrid::cellClicked, this,
            [this](int, int row) { m_actions.aProp->setEnabled(operationOfRow(row) != nullptr); });
    connect(sgCard, &StringGrid::groupToggled, this, [this] { m_actions.aProp->setEnabled(false); });
    connect(sgCard, &StringGrid::cellDoubleClicked, this, [this](int col, int row) {
        // Column 0 holds the groups' buttons.
        if (col > 0 && row >= AccCardFixedRows)
            OpenOperation();
    });
    connect(sgCard->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TAccCard_v2::UpdateSum);
    LoadFormPlacement(this, RegKeyPath() + QStringLiteral("\\qz26TAccCard_v2"));
}

TAccCard_v2::~TAccCard_v2() {
    try {
        saveLayout();
        SaveFormPlacement(this, RegKeyPath() + QStringLiteral("\\qz26TAccCard_v2"));
    } catch (const std::exception&) {
        // The window closes whether or not its layout could be kept.
    }
}

void TAccCard_v2::AddStdColumns() {
    acccard::addColumns(m_cols, m_model.columns());
}

void TAccCard_v2::SetBusiness(const Value& business) {
    acccard::setBusiness(m_model, m_cols, *lcCur, business);
}

void TAccCard_v2::saveLayout() {
    acccard::saveLayout(m_model, m_cols);
}

void TAccCard_v2::Load(const TParamBlnc& params) {
    WaitCursor wait;
    DisabledWidgets disabled({this});
    FParams = params;
    if (Options().ReadOneObj && FParams.id_Acc.isNull()) {
        Value id;
        QString name;
        if (m_model.singleOwner(&id, &name)) {
            FParams.id_Acc = id;
            edObjName->setText(name);
        }
    }
    if (edObjName->text().isEmpty() && !FParams.id_Acc.isNull()) {
        QString name;
        Value business;
        if (m_model.accountInfo(FParams.id_Acc.toInt(), &name, &business)) {
            edObjName->setText(name);
            SetBusiness(business);
        }
    }
    AccCardParams p;
    p.id_Acc = FParams.id_Acc;
    p.dateFrom = acccard::dateOf(FParams.DateFrom);
    p.dateTo = acccard::dateOf(FParams.DateTo);
    p.id_Currency = lcCur->currentIndex() > 0 ? Value::fromVariant(lcCur->currentData()) : Value();
    p.switches = AccCardSwitches::from([this](const QString& f) { return m_cols.IsColumnVisible(f); });
    m_model.load(p);
    m_actions.aProp->setEnabled(m_model.hasResult() && !m_model.rows().isEmpty());
    FillGrid();
}

void TAccCard_v2::SetCell(int col, int row, int style, const QString& text) {
    acccard::setCell(*sgCard, col, row, style, text);
}

const TAccCardOperDate* TAccCard_v2::operationOfRow(int row) const {
    return acccard::operationOf(m_opers, row);
}

void TAccCard_v2::FillGrid() {
    acccard::fillCurrencyCard(*sgCard, m_cols, m_model, dtFrom->date(), dtTo->date(), false, m_opers);
}

void TAccCard_v2::applyDateItem(int item) {
    const auto chosen = static_cast<ArcDates::Item>(item);
    // "Все время" starts at the business's first operation, so that it asks for no empty years.
    const QDate first = chosen == ArcDates::Item::AllTime ? m_model.firstOperationDay() : QDate();
    const auto [from, to] = ArcDates::range(chosen, QDate::currentDate(), first);
    dtFrom->setDate(from);
    dtTo->setDate(to);
}

void TAccCard_v2::ChooseAccount() {
    TSelectedObj chosen;
    if (!acccard::chooseAccount(this, FParams.id_Acc, chosen))
        return;
    // Nothing is asked until the refresh.
    edObjName->setText(chosen.Name);
    FParams = acccard::chosenAccount(chosen, *dtFrom, *dtTo);
    SetBusiness(chosen.id_Bsn);
}

void TAccCard_v2::Refresh() {
    try {
        saveLayout();
        const TAccCardOperDate* cur = operationOfRow(sgCard->currentRow());
        const qint64 keep = cur ? cur->id_Oper : -1;
        Load(acccard::pickerDays(FParams, *dtFrom, *dtTo));
        acccard::selectOperation(*sgCard, m_opers, AccCardFixedRows, keep);
    } catch (const std::exception& e) {
        DialogService::showException(QString::fromUtf8(e.what()), this);
    }
}

void TAccCard_v2::OpenOperation() {
    if (const TAccCardOperDate* op = operationOfRow(sgCard->currentRow()))
        acccard::openOperation(this, *op, true);
}

void TAccCard_v2::UpdateSum() {
    acccard::updateSum(*sgCard, *Edit1);
}

void TAccCard_v2::Settings() {
    if (!ShowASGProp(&m_cols, QString()))
        return;
    saveLayout();
    FillGrid();
}

QString TAccCard_v2::title() const {
    return QStringLiteral("Движение по счету ") + edObjName->text() + QStringLiteral(" за период ") +
           dtFrom->date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('-') +
           dtTo->date().toString(QStringLiteral("dd.MM.yyyy"));
}

void TAccCard_v2::Export() {
    ExportAdvGridToExcel(*sgCard, title(), QStringLiteral("0.##"));
}

void TAccCard_v2::Open(const TParamBlnc& params) {
    Load(acccard::wholeDays(params, *dtFrom, *dtTo));
}

void ShowAccCard_v2(const TParamBlnc& params) {
    acccard::show<TAccCard_v2>(params);
}

#include "moc_TAccCard_v2.cpp"
