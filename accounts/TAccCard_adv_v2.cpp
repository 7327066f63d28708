#include "accounts/TAccCard_adv_v2.h"

#include "accounts/CurrencyCardGrid.h"
#include "catalogs/admin/TfObjList.h"
#include "core/ExcelExport.h"
#include "core/FormPlacement.h"
#include "core/TASGProp.h"
#include "core/TDM.h"
#include "core/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

TAccCard_adv_v2::TAccCard_adv_v2(QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(*DM, CardOwnerKind::AccountList) {
    setObjectName(QStringLiteral("AccCard_adv_v2"));
    setWindowTitle(QStringLiteral("Расширенное движение по счетам"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = acccard::addToolBar(*this, *layout, m_actions.aPreview, m_actions.aPrint, m_actions.aProp,
                                        m_actions.aExport);
    m_actions.aSettings = bar->addAction(QStringLiteral("Настройка"));
    fBsnSelector1 = acccard::addBusinessRow(*this, *layout);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    dtFrom = acccard::newDatePicker(*this, QStringLiteral("dtFrom"));
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral(" по"), this));
    dtTo = acccard::newDatePicker(*this, QStringLiteral("dtTo"));
    dates->addWidget(dtTo);
    dates->addWidget(new QLabel(QStringLiteral("Валюта:"), this));
    lcCur = new QComboBox(this);
    lcCur->setObjectName(QStringLiteral("lcCur"));
    lcCur->addItem(QStringLiteral("все"));
    dates->addWidget(lcCur);
    BitBtn3 = acccard::newRefreshButton(*this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    dates->addWidget(BitBtn3);
    dates->addStretch(1);
    layout->addLayout(dates);

    resize(815, 436);
    acccard::addListAndGrid(*this, *layout, fObjList1, sgCard, KeyPath());
    acccard::showKindIcons(*sgCard, m_opers);
    acccard::addBottomRow(*this, *layout, Edit1, btnClose);
    sgCard->addAction(m_actions.aProp);
    sgCard->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_cols.Grid = sgCard;
    m_cols.LastLeadCol = acccard::CurrencyLeadCols - 1;
    AddStdColumns();
    const QDate today = QDate::currentDate();
    dtFrom->setDate(today.addDays(-7));
    dtTo->setDate(today);
    InitParamBlnc(FParams);
    SetBusiness(fBsnSelector1->GetID_Bsn());

    connect(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TAccCard_adv_v2::BusinessChanged);
    connect(BitBtn3, &QToolButton::clicked, this, &TAccCard_adv_v2::RefreshClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_actions.aProp, &QAction::triggered, this, &TAccCard_adv_v2::OpenOperation);
    connect(m_actions.aSettings, &QAction::triggered, this, &TAccCard_adv_v2::Settings);
    connect(m_actions.aExport, &QAction::triggered, this,
            [this] { ExportAdvGridToExcel(*sgCard, title(), QStringLiteral("0.##")); });
    connect(m_actions.aPreview, &QAction::triggered, this,
            [this] { acccard::preview(*sgCard, this, printTitle()); });
    connect(m_actions.aPrint, &QAction::triggered, this,
            [this] { acccard::print(*sgCard, this, printTitle()); });
    connect(sgCard, &StringGrid::cellClicked, this,
            [this](int, int row) { m_actions.aProp->setEnabled(operationOfRow(row) != nullptr); });
    connect(sgCard, &StringGrid::groupToggled, this, [this] { m_actions.aProp->setEnabled(false); });
    connect(sgCard, &StringGrid::cellDoubleClicked, this, [this](int col, int row) {
        // Column 0 holds the groups' buttons.
        if (col > 0 && row >= acccard::CurrencyFixedRows)
            OpenOperation();
    });
    connect(sgCard->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TAccCard_adv_v2::UpdateSum);
    LoadFormPlacement(this, KeyPath());
}

TAccCard_adv_v2::~TAccCard_adv_v2() {
    try {
        saveLayout();
        acccard::saveListHeight(*fObjList1, KeyPath());
        fObjList1->SaveList();
        SaveFormPlacement(this, KeyPath());
    } catch (const std::exception&) {
        // The window closes whether or not its settings could be kept.
    }
}

QString TAccCard_adv_v2::KeyPath() {
    return RegKeyPath() + QStringLiteral("\\TAccCard_adv_v2");
}

void TAccCard_adv_v2::AddStdColumns() {
    acccard::addColumns(m_cols, AccCardModel::standardColumns());
}

void TAccCard_adv_v2::saveLayout() {
    m_cols.SaveLayout(m_model.layoutKey(RegKeyPath()));
}

void TAccCard_adv_v2::SetBusiness(const Value& business) {
    if (!m_model.setBusiness(business))
        return;
    if (m_model.currencies().active()) {
        acccard::fillCurrencies(*lcCur, m_model.currencies());
    } else {
        const QSignalBlocker block(lcCur);
        lcCur->clear();
        lcCur->addItem(QStringLiteral("все"));
    }
}

void TAccCard_adv_v2::Open(const TParamBlnc& params) {
    const TParamBlnc p = acccard::wholeDays(params, *dtFrom, *dtTo);
    {
        const QScopedValueRollback<bool> applying(m_applying, true);
        fBsnSelector1->SetID_Bsn(p.id_business);
    }
    SetBusiness(fBsnSelector1->GetID_Bsn());
    acccard::initAccountList(*fObjList1, fBsnSelector1->GetID_Bsn());
    fObjList1->FillFromParamBlnc(p);
    if (fObjList1->Count() == 0)
        fObjList1->RestoreList();
    FParams = p;
    Refresh();
}

void TAccCard_adv_v2::Refresh() {
    WaitCursor wait;
    DisabledWidgets disabled({this});
    AccCardParams p;
    p.list = acccard::accountListOf(*fObjList1, *fBsnSelector1);
    p.dateFrom = acccard::dateOf(FParams.DateFrom);
    p.dateTo = acccard::dateOf(FParams.DateTo);
    p.id_Currency = lcCur->currentIndex() > 0 ? Value::fromVariant(lcCur->currentData()) : Value();
    p.switches = AccCardSwitches::from([this](const QString& f) { return m_cols.IsColumnVisible(f); });
    m_model.load(p);
    m_actions.aProp->setEnabled(m_model.hasResult() && !m_model.rows().isEmpty());
    FillGrid();
}

void TAccCard_adv_v2::RefreshClick() {
    if (!acccard::checkAccountListed(*fObjList1, this))
        return;
    try {
        saveLayout();
        const TAccCardOperDate* cur = operationOfRow(sgCard->currentRow());
        const qint64 keep = cur ? cur->id_Oper : -1;
        FParams = acccard::pickerDays(FParams, *dtFrom, *dtTo);
        Refresh();
        acccard::selectOperation(*sgCard, m_opers, acccard::CurrencyFixedRows, keep);
    } catch (const std::exception& e) {
        DialogService::showException(QString::fromUtf8(e.what()), this);
    }
}

void TAccCard_adv_v2::BusinessChanged() {
    if (m_applying)
        return;
    const Value business = fBsnSelector1->GetID_Bsn();
    if (acccard::sameBusiness(business, fObjList1->business()))
        return;
    try {
        FillGrid();
        SetBusiness(business);
    } catch (const std::exception& e) {
        DialogService::showException(QString::fromUtf8(e.what()), this);
    }
    // The former business's list is kept before the list turns to the new one.
    fObjList1->SaveList();
    acccard::initAccountList(*fObjList1, business);
    fObjList1->RestoreList();
}

const TAccCardOperDate* TAccCard_adv_v2::operationOfRow(int row) const {
    return acccard::operationOf(m_opers, row);
}

void TAccCard_adv_v2::FillGrid() {
    acccard::fillCurrencyCard(*sgCard, m_cols, m_model, dtFrom->date(), dtTo->date(), false, m_opers);
}

void TAccCard_adv_v2::OpenOperation() {
    if (const TAccCardOperDate* op = operationOfRow(sgCard->currentRow()))
        acccard::openOperation(this, *op, true);
}

void TAccCard_adv_v2::UpdateSum() {
    acccard::updateSum(*sgCard, *Edit1);
}

void TAccCard_adv_v2::Settings() {
    if (!ShowASGProp(&m_cols, QString()))
        return;
    saveLayout();
    FillGrid();
}

QString TAccCard_adv_v2::title() const {
    return windowTitle() + QLatin1Char(' ') + dtFrom->date().toString(QStringLiteral("dd.MM.yyyy")) +
           QLatin1Char('-') + dtTo->date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString TAccCard_adv_v2::printTitle() const {
    return windowTitle() + QLatin1Char(' ') + acccard::listedNames(*fObjList1) +
           QStringLiteral(" за период ") + dtFrom->date().toString(QStringLiteral("dd.MM.yyyy")) +
           QLatin1Char('-') + dtTo->date().toString(QStringLiteral("dd.MM.yyyy"));
}

void ShowAccCardAdvV2(const TParamBlnc& params) {
    acccard::show<TAccCard_adv_v2>(params);
}

#include "moc_TAccCard_adv_v2.cpp"
