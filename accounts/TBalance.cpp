#include "accounts/TBalance.h"

#include "accounts/BalanceClientSheet.h"
#include "accounts/BalanceView.h"
#include "accounts/TCardProp.h"
#include "core/ExcelExport.h"
#include "core/FormPlacement.h"
#include "core/GridLayout.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

enum BalanceStyle {
    BalanceStyleValue = acccard::StyleValue,
    BalanceStyleText = acccard::StyleText,
    BalanceStyleHeader = acccard::StyleHeader,
    BalanceStyleStrong = acccard::StyleStrong
};

constexpr int BalanceCols = 17;
constexpr int BalanceFixedRows = 3;
// The rows a column is fitted to: the widest of a long result's first screens is wide enough.
constexpr int BalanceFitRows = 2000;
const QString BalanceSumFormat = QStringLiteral("### ### ### ##0.00");

// Columns 2 to 16 of an operation row: the field, whether it is a sum, its style, and the sum whose
// presence it waits for (the settled currency shows only beside a settled amount).
struct BalanceCell {
    const char* field;
    bool sum;
    int style;
    const char* onlyWith;
};
const BalanceCell BalanceCells[] = {
    {"OperNum", false, BalanceStyleValue, nullptr},
    {"OperSummABS_D", true, BalanceStyleValue, nullptr},
    {"CurrencyOperShortName_D", false, BalanceStyleValue, nullptr},
    {"SummSysCurABS_D", true, BalanceStyleValue, nullptr},
    {"CurrencyShortName_D", false, BalanceStyleValue, "SummSysCurABS_D"},
    {"OperSummSysCurABS_D", true, BalanceStyleValue, nullptr},
    {"OperSum_InvCur_D", true, BalanceStyleValue, nullptr},
    {"DeltaInv_D", true, BalanceStyleValue, nullptr},
    {"TotalRez", true, BalanceStyleStrong, nullptr},
    {"Docz", false, BalanceStyleValue, nullptr},
    {"OperSummABS_K", true, BalanceStyleValue, nullptr},
    {"CurrencyOperShortName_K", false, BalanceStyleValue, nullptr},
    {"SummSysCurABS_K", true, BalanceStyleValue, nullptr},
    {"CurrencyShortName_K", false, BalanceStyleValue, "SummSysCurABS_K"},
    {"OperSummSysCurABS_K", true, BalanceStyleValue, nullptr},
};

// A header cell: its text, place and span (columns × rows).
struct BalanceHeaderCell {
    int col;
    int row;
    const char* text;
    int width;
    int height;
};
const BalanceHeaderCell BalanceHeader[] = {
    {0, 0, "", 1, 3},
    {1, 0, "Тип", 1, 3},
    {2, 0, "Номер", 1, 3},
    {3, 0, "Расход", 7, 1},
    {3, 1, "Операция", 2, 1},
    {5, 1, "Зачтено", 2, 1},
    {7, 1, "Эквивалент", 3, 1},
    {3, 2, "Сумма", 1, 1},
    {4, 2, "Валюта", 1, 1},
    {5, 2, "Сумма", 1, 1},
    {6, 2, "Валюта", 1, 1},
    {7, 2, "Сумма", 1, 1},
    {8, 2, "Себестоимость", 1, 1},
    {9, 2, "Прибыль", 1, 1},
    {10, 0, "Баланс", 1, 3},
    {11, 0, "Доп. информация", 1, 3},
    {12, 0, "Приход", 5, 1},
    {12, 1, "Операция", 2, 1},
    {14, 1, "Зачтено", 2, 1},
    {16, 1, "Эквивалент", 1, 2},
    {12, 2, "Сумма", 1, 1},
    {13, 2, "Валюта", 1, 1},
    {14, 2, "Сумма", 1, 1},
    {15, 2, "Валюта", 1, 1},
};

QString BalanceKeyPath() {
    return RegKeyPath() + QStringLiteral("\\TBalance");
}

QString BalanceOptionsKey() {
    return RegKeyPath() + QStringLiteral("\\Balance");
}

} // namespace

TBalance::TBalance(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM, CardOwnerKind::Counterparty) {
    setObjectName(QStringLiteral("Balance"));
    setWindowTitle(QStringLiteral("Расчет с контрагентом"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = acccard::addToolBar(*this, *layout, m_actions.aPreview, m_actions.aPrint, m_actions.aProp,
                                        m_actions.aExport);
    m_actions.aExportClient = bar->addAction(QStringLiteral("Экспорт для клиента"));
    m_actions.aSettings = bar->addAction(QStringLiteral("Настройка"));

    acccard::addOwnerRow(*this, *layout, edObjName, lcCur, QStringLiteral("Контрагент:"), &BitBtn1);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    dtFrom = acccard::newDatePicker(*this, QStringLiteral("dtFrom"));
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral("по"), this));
    dtTo = acccard::newDatePicker(*this, QStringLiteral("dtTo"));
    dates->addWidget(dtTo);
    BitBtn2 = acccard::newRefreshButton(*this);
    dates->addWidget(BitBtn2);
    dates->addWidget(new QLabel(QStringLiteral("Доп. инф."), this));
    cbDoc = new QComboBox(this);
    cbDoc->setObjectName(QStringLiteral("cbDoc"));
    dates->addWidget(cbDoc, 1);
    cbGrp = balanceview::newGroupBox(*this, BalanceOptionsKey());
    dates->addWidget(cbGrp);
    lbCrn = new QLabel(this);
    lbCrn->setObjectName(QStringLiteral("lbCrn"));
    dates->addWidget(lbCrn);
    layout->addLayout(dates);

    sgCard = acccard::addGrid(*this, *layout);
    // "Настройка" hides a column by narrowing it to one pixel.
    sgCard->view()->horizontalHeader()->setMinimumSectionSize(1);
    acccard::addBottomRow(*this, *layout, Edit1, btnClose);
    balanceview::addGridMenu(*sgCard, m_actions.aProp, *cbGrp, m_actions.aExpandAll, m_actions.aCollapseAll);
    acccard::showKindIcons(*sgCard, m_opers);
    resize(798, 572);

    FillDocList();
    Value doc;
    ReadRegVariant(doc, BalanceKeyPath(), QStringLiteral("DOC"));
    SelectDoc(doc);
    const QDate today = QDate::currentDate();
    dtFrom->setDate(today.addDays(-7));
    dtTo->setDate(today);
    InitParamBlnc(FParams);
    LoadGridColWidths(sgCard, BalanceKeyPath());

    connect(BitBtn1, &QToolButton::clicked, this, &TBalance::ChooseCounterparty);
    connect(BitBtn2, &QToolButton::clicked, this, &TBalance::Refresh);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(m_actions.aProp, &QAction::triggered, this, &TBalance::OpenOperation);
    connect(m_actions.aSettings, &QAction::triggered, this, &TBalance::Settings);
    connect(m_actions.aExport, &QAction::triggered, this,
            [this] { ExportAdvGridToExcel(*sgCard, m_model.printTitle(), QStringLiteral("0.##")); });
    connect(m_actions.aExportClient, &QAction::triggered, this,
            [this] { ExportBalanceForClient(*sgCard, m_model.printTitle()); });
    connect(m_actions.aPreview, &QAction::triggered, this,
            [this] { acccard::preview(*sgCard, this, m_model.printTitle()); });
    connect(m_actions.aPrint, &QAction::triggered, this,
            [this] { acccard::print(*sgCard, this, m_model.printTitle()); });
    connect(sgCard, &StringGrid::cellClicked, this,
            [this](int, int row) { m_actions.aProp->setEnabled(operationOfRow(row) != nullptr); });
    connect(sgCard, &StringGrid::groupToggled, this, [this] { m_actions.aProp->setEnabled(false); });
    connect(sgCard, &StringGrid::cellDoubleClicked, this, [this](int col, int row) {
        // Column 0 holds the groups' buttons.
        if (col > 0 && row >= BalanceFixedRows)
            OpenOperation();
    });
    connect(sgCard->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { acccard::updateSum(*sgCard, *Edit1); });
    LoadFormPlacement(this, BalanceKeyPath());
}

TBalance::~TBalance() {
    try {
        WriteRegVariant(GetDocValue(), BalanceKeyPath(), QStringLiteral("DOC"));
        SaveGridColWidths(sgCard, BalanceKeyPath());
        SaveFormPlacement(this, BalanceKeyPath());
        balanceview::saveGroupBox(*cbGrp, BalanceOptionsKey());
    } catch (const std::exception&) {
        // The window closes whether or not its settings could be kept.
    }
}

void TBalance::FillDocList() {
    acccard::fillDocs(*cbDoc, m_model);
}

Value TBalance::GetDocValue() const {
    return acccard::docValue(*cbDoc);
}

void TBalance::SelectDoc(const Value& value) {
    acccard::selectDoc(*cbDoc, m_model, value);
}

void TBalance::SetBusiness(const Value& business) {
    acccard::setBusiness(m_model, *lcCur, *cbDoc, business);
}

void TBalance::Open(const TParamBlnc& params) {
    Load(acccard::wholeDays(params, *dtFrom, *dtTo));
}

void TBalance::Load(const TParamBlnc& params) {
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
    ACardParams p;
    p.id_ContrAgent = FParams.id_ContrAgent;
    p.id_Repr = FParams.id_Repr;
    p.det = cbGrp->isChecked();
    p.dateFrom = acccard::dateOf(FParams.DateFrom);
    p.dateTo = acccard::dateOf(FParams.DateTo);
    p.id_Currency = lcCur->currentIndex() > 0 ? Value::fromVariant(lcCur->currentData()) : Value();
    p.doc = GetDocValue();
    m_model.load(p);
    m_actions.aProp->setEnabled(m_model.hasResult() && !m_model.rows().isEmpty());
    FillGrid();
}

void TBalance::SetCell(int col, int row, int style, const QString& text) {
    acccard::setCell(*sgCard, col, row, style, text);
}

const TAccCardOperDate* TBalance::operationOfRow(int row) const {
    return acccard::operationOf(m_opers, row);
}

void TBalance::FillGrid() {
    SaveGridColWidths(sgCard, BalanceKeyPath());
    sgCard->clearRowGroups();
    sgCard->clearMerges();
    sgCard->setRowCount(0);
    sgCard->setFixedRows(0);
    ClientDataSet& rows = m_model.rows();
    const bool any = m_model.hasResult() && !rows.isEmpty();
    const int count = any ? rows.recordCount() : 0;
    sgCard->setColCount(BalanceCols);
    // Sized once: every growth of the grid resets its model.
    sgCard->setRowCount(any ? count + BalanceFixedRows : BalanceFixedRows + 1);
    sgCard->setFixedRows(BalanceFixedRows);
    sgCard->setDefaultRowHeight(21);
    m_opers.fill(TAccCardOperDate{}, sgCard->rowCount());
    for (const BalanceHeaderCell& h : BalanceHeader) {
        SetCell(h.col, h.row, BalanceStyleHeader, QString::fromUtf8(h.text));
        if (h.width > 1 || h.height > 1)
            sgCard->mergeCells(h.col, h.row, h.width, h.height);
    }
    if (!m_model.hasResult()) {
        LoadGridColWidths(sgCard, BalanceKeyPath());
        acccard::fitColumns(*sgCard, BalanceFitRows);
        return;
    }
    setWindowTitle(QStringLiteral("Расчет с контрагентом - ") + m_model.accountName());
    if (!m_model.accountName().isEmpty())
        edObjName->setText(m_model.accountName());
    lbCrn->setText(QStringLiteral("Валюта: ") + m_model.currencyName());
    if (!m_model.resultBusiness().isNull())
        SetBusiness(m_model.resultBusiness());

    QVector<Field*> cells;
    QVector<Field*> onlyWith;
    for (const BalanceCell& c : BalanceCells) {
        cells.append(rows.findField(QString::fromLatin1(c.field)));
        onlyWith.append(c.onlyWith ? rows.findField(QString::fromLatin1(c.onlyWith)) : nullptr);
    }
    Field* fRes = rows.findField(QStringLiteral("isRes"));
    Field* fExt = rows.findField(QStringLiteral("ExtInfo"));
    Field* fId = rows.findField(QStringLiteral("id_Oper"));
    Field* fVid = rows.findField(QStringLiteral("OperVid"));
    Field* fMirr = rows.findField(QStringLiteral("is_Mirr"));
    int row = BalanceFixedRows;
    for (rows.first(); !rows.eof(); rows.next(), ++row) {
        if (fRes && fRes->asBoolean()) {
            SetCell(0, row, BalanceStyleValue, QString());
            SetCell(1, row, BalanceStyleText, fExt ? fExt->asString() : QString());
            sgCard->mergeCells(1, row, BalanceCols - 1, 1);
            continue;
        }
        TAccCardOperDate& op = m_opers[row];
        op.id_Oper = fId ? fId->asInteger() : -1;
        op.OperVid = fVid ? static_cast<int>(fVid->asInteger()) : 0;
        op.is_Mirr = fMirr && fMirr->asBoolean();
        SetCell(1, row, BalanceStyleValue, QString());
        sgCard->setCellAlignment(1, row, Qt::AlignCenter);
        sgCard->setObject(0, row, static_cast<qint64>(op.id_Oper));
        for (int i = 0; i < cells.size(); ++i) {
            Field* f = cells[i];
            if (!f || (onlyWith[i] && onlyWith[i]->isNull()))
                continue;
            SetCell(2 + i, row, BalanceCells[i].style,
                    BalanceCells[i].sum ? DisplayFormat::formatValue(f->value(), BalanceSumFormat)
                                        : f->asString());
        }
    }
    rows.first();
    // Only a text on several lines makes its row taller; asking every row of a long result is slow.
    for (int r = BalanceFixedRows; r < row; ++r) {
        if (sgCard->cell(1, r).contains(QLatin1Char('\n')) || sgCard->cell(11, r).contains(QLatin1Char('\n')))
            sgCard->view()->resizeRowToContents(r);
    }
    // The widths the user set survive the rebuild; none is narrower than its widest figure.
    LoadGridColWidths(sgCard, BalanceKeyPath());
    acccard::fitColumns(*sgCard, BalanceFitRows);

    QVector<CardRun> runs;
    if (cbGrp->isChecked())
        runs = m_model.numberGroups();
    runs += m_model.rateDifferenceGroups();
    for (const CardRun& run : runs) {
        const int head = BalanceFixedRows + run.first;
        sgCard->addRowGroup(head, run.span);
        for (int r = head + 1; r < head + run.span; ++r) {
            for (int c = 0; c < BalanceCols; ++c)
                sgCard->setCellColor(c, r, QColor(0xEE, 0xEE, 0xEE));
        }
    }
    sgCard->setAllGroupsExpanded(false);
}

void TBalance::ChooseCounterparty() {
    try {
        Value id = FParams.id_ContrAgent;
        QString name;
        if (!balanceview::chooseCounterparty(id, name))
            return;
        edObjName->setText(name);
        InitParamBlnc(FParams);
        const TParamBlnc days = acccard::wholeDays(TParamBlnc{}, *dtFrom, *dtTo);
        FParams.DateFrom = days.DateFrom;
        FParams.DateTo = days.DateTo;
        FParams.id_ContrAgent = id;
        QString known;
        Value business;
        if (m_model.ownerInfo(id.toInt(), &known, &business))
            SetBusiness(business);
    } catch (const std::exception& e) {
        balanceview::showOpenError(e, this);
    }
}

void TBalance::Refresh() {
    try {
        const TAccCardOperDate* cur = operationOfRow(sgCard->currentRow());
        const qint64 keep = cur ? cur->id_Oper : -1;
        // The period is the pickers' as the user left them, not the last request's.
        Load(acccard::pickerDays(FParams, *dtFrom, *dtTo));
        acccard::selectOperation(*sgCard, m_opers, BalanceFixedRows, keep);
    } catch (const std::exception& e) {
        balanceview::showOpenError(e, this);
    }
}

void TBalance::OpenOperation() {
    if (const TAccCardOperDate* op = operationOfRow(sgCard->currentRow()))
        acccard::openOperation(this, *op, true);
}

void TBalance::Settings() {
    ShowCardProp(*sgCard, QString());
}

void ShowBalance(const TParamBlnc& params) {
    balanceview::show<TBalance>(params);
}

#include "moc_TBalance.cpp"
