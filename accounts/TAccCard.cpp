#include "accounts/TAccCard.h"

#include "accounts/TCardProp.h"
#include "common/Funcs.h"
#include "core/ExcelExport.h"
#include "core/FormPlacement.h"
#include "core/GridLayout.h"
#include "core/GridServices.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

enum ACardStyle {
    ACardStyleValue = acccard::StyleValue,
    ACardStyleText = acccard::StyleText,
    ACardStyleHeader = acccard::StyleHeader,
    ACardStyleStrong = acccard::StyleStrong
};

constexpr int ACardCols = 11;
constexpr int ACardFixedRows = 2;
// The rows a column is fitted to: the widest of a long result's first screens is wide enough.
constexpr int ACardFitRows = 2000;
const QString ACardSumFormat = QStringLiteral("### ### ### ##0.00");

// Columns 2 to 10 of an operation row: the field, whether it is a sum, its style.
struct ACardCell {
    const char* field;
    bool sum;
    int style;
};
const ACardCell ACardCells[] = {
    {"OperNum", false, ACardStyleValue},
    {"OperSummABS_D", true, ACardStyleValue},
    {"CurrencyOperShortName_D", false, ACardStyleValue},
    {"SummSysCurABS_D", true, ACardStyleValue},
    {"TotalRez", true, ACardStyleStrong},
    {"Docz", false, ACardStyleStrong},
    {"OperSummABS_K", true, ACardStyleValue},
    {"CurrencyOperShortName_K", false, ACardStyleValue},
    {"SummSysCurABS_K", true, ACardStyleValue},
};

} // namespace

TAccCard::TAccCard(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(QStringLiteral("AccCard"));
    setWindowTitle(QStringLiteral("Карточка счета"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = acccard::addToolBar(*this, *layout, m_actions.aPreview, m_actions.aPrint, m_actions.aProp,
                                        m_actions.aExport);
    m_actions.aSettings = bar->addAction(QStringLiteral("Настройка"));

    acccard::addOwnerRow(*this, *layout, edObjName, lcCur, QStringLiteral("Счет:"), &BitBtn1);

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
    layout->addLayout(dates);

    sgCard = acccard::addGrid(*this, *layout);
    // "Настройка" hides a column by narrowing it to one pixel.
    sgCard->view()->horizontalHeader()->setMinimumSectionSize(1);
    acccard::showKindIcons(*sgCard, m_opers);
    acccard::addBottomRow(*this, *layout, Edit1, btnClose);
    resize(798, 572);

    FillDocList();
    Value doc;
    ReadRegVariant(doc, KeyPath(), QStringLiteral("DOC"));
    SelectDoc(doc);
    const QDate today = QDate::currentDate();
    dtFrom->setDate(today.addDays(-7));
    dtTo->setDate(today);
    InitParamBlnc(FParams);
    LoadGridColWidths(sgCard, KeyPath());

    connect(BitBtn1, &QToolButton::clicked, this, &TAccCard::ChooseAccount);
    connect(BitBtn2, &QToolButton::clicked, this, &TAccCard::Refresh);
    connect(m_actions.aSettings, &QAction::triggered, this, [this] { ShowCardProp(*sgCard, QString()); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_actions.aProp, &QAction::triggered, this, &TAccCard::OpenOperation);
    connect(m_actions.aExport, &QAction::triggered, this,
            [this] { ExportAdvGridToExcel(*sgCard, m_model.printTitle(), QStringLiteral("0.##")); });
    connect(m_actions.aPreview, &QAction::triggered, this,
            [this] { acccard::preview(*sgCard, this, m_model.printTitle()); });
    connect(m_actions.aPrint, &QAction::triggered, this,
            [this] { acccard::print(*sgCard, this, m_model.printTitle()); });
    connect(sgCard, &StringGrid::cellClicked, this,
            [this](int, int row) { m_actions.aProp->setEnabled(operationOfRow(row) != nullptr); });
    connect(sgCard, &StringGrid::groupToggled, this, [this] { m_actions.aProp->setEnabled(false); });
    connect(sgCard, &StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= ACardFixedRows)
            OpenOperation();
    });
    connect(sgCard->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TAccCard::UpdateSum);
    LoadFormPlacement(this, KeyPath());
}

TAccCard::~TAccCard() {
    try {
        WriteRegVariant(GetDocValue(), KeyPath(), QStringLiteral("DOC"));
        SaveGridColWidths(sgCard, KeyPath());
        SaveFormPlacement(this, KeyPath());
    } catch (const std::exception&) {
        // The window closes whether or not its settings could be kept.
    }
}

QString TAccCard::KeyPath() const {
    return RegKeyPath() + QStringLiteral("\\TAccCard");
}

void TAccCard::FillDocList() {
    acccard::fillDocs(*cbDoc, m_model);
}

Value TAccCard::GetDocValue() const {
    return acccard::docValue(*cbDoc);
}

void TAccCard::SelectDoc(const Value& value) {
    acccard::selectDoc(*cbDoc, m_model, value);
}

void TAccCard::SetBusiness(const Value& business) {
    acccard::setBusiness(m_model, *lcCur, *cbDoc, business);
}

void TAccCard::Open(const TParamBlnc& params) {
    Load(acccard::wholeDays(params, *dtFrom, *dtTo));
}

void TAccCard::Load(const TParamBlnc& params) {
    WaitCursor wait;
    DisabledWidgets disabled({this});
    FParams = params;
    if (Options().ReadOneObj && FParams.id_Acc.isNull()) {
        Value id;
        QString name, business;
        if (m_model.singleOwner(&id, &name, &business)) {
            FParams.id_Acc = id;
            edObjName->setText(business + QLatin1Char('\\') + name);
        }
    }
    ACardParams p;
    p.id_Acc = FParams.id_Acc;
    p.dateFrom = acccard::dateOf(FParams.DateFrom);
    p.dateTo = acccard::dateOf(FParams.DateTo);
    p.id_Currency = lcCur->currentIndex() > 0 ? Value::fromVariant(lcCur->currentData()) : Value();
    p.doc = GetDocValue();
    m_model.load(p);
    m_actions.aProp->setEnabled(m_model.hasResult() && !m_model.rows().isEmpty());
    FillGrid();
}

void TAccCard::SetCell(int col, int row, int style, const QString& text) {
    acccard::setCell(*sgCard, col, row, style, text);
}

const TAccCardOperDate* TAccCard::operationOfRow(int row) const {
    return acccard::operationOf(m_opers, row);
}

void TAccCard::FillGrid() {
    SaveGridColWidths(sgCard, KeyPath());
    sgCard->clearRowGroups();
    sgCard->clearMerges();
    sgCard->setRowCount(0);
    sgCard->setFixedRows(0);
    ClientDataSet& rows = m_model.rows();
    const bool any = m_model.hasResult() && !rows.isEmpty();
    const int count = any ? rows.recordCount() : 0;
    sgCard->setColCount(ACardCols);
    sgCard->setRowCount(any ? count + ACardFixedRows : 4);
    sgCard->setFixedRows(ACardFixedRows);
    sgCard->setDefaultRowHeight(21);
    m_opers.fill(TAccCardOperDate{}, sgCard->rowCount());

    const QStringList whole{QString(), QStringLiteral("Тип"), QStringLiteral("Номер")};
    for (int c = 0; c < whole.size(); ++c) {
        SetCell(c, 0, ACardStyleHeader, whole[c]);
        sgCard->mergeCells(c, 0, 1, 2);
    }
    SetCell(3, 0, ACardStyleHeader, QStringLiteral("Расход"));
    sgCard->mergeCells(3, 0, 3, 1);
    SetCell(6, 0, ACardStyleHeader, QStringLiteral("Баланс"));
    sgCard->mergeCells(6, 0, 1, 2);
    SetCell(7, 0, ACardStyleHeader, QStringLiteral("Доп. информация"));
    sgCard->mergeCells(7, 0, 1, 2);
    SetCell(8, 0, ACardStyleHeader, QStringLiteral("Приход"));
    sgCard->mergeCells(8, 0, 3, 1);
    const QStringList side{QStringLiteral("Сумма"), QStringLiteral("Валюта"), QStringLiteral("Эквивалент")};
    for (int i = 0; i < 3; ++i) {
        SetCell(3 + i, 1, ACardStyleHeader, side[i]);
        SetCell(8 + i, 1, ACardStyleHeader, side[i]);
    }
    if (!m_model.hasResult()) {
        LoadGridColWidths(sgCard, KeyPath());
        acccard::fitColumns(*sgCard, ACardFitRows);
        return;
    }
    if (!m_model.accountName().isEmpty())
        edObjName->setText(m_model.accountName());
    if (!m_model.resultBusiness().isNull())
        SetBusiness(m_model.resultBusiness());

    QVector<Field*> cells;
    for (const ACardCell& c : ACardCells)
        cells.append(rows.findField(QString::fromLatin1(c.field)));
    Field* fRes = rows.findField(QStringLiteral("isRes"));
    Field* fExt = rows.findField(QStringLiteral("ExtInfo"));
    Field* fId = rows.findField(QStringLiteral("id_Oper"));
    Field* fVid = rows.findField(QStringLiteral("OperVid"));
    Field* fMirr = rows.findField(QStringLiteral("is_Mirr"));
    int row = ACardFixedRows;
    for (rows.first(); !rows.eof(); rows.next(), ++row) {
        if (fRes && fRes->asBoolean()) {
            SetCell(1, row, ACardStyleText, fExt ? fExt->asString() : QString());
            sgCard->mergeCells(1, row, ACardCols - 1, 1);
            continue;
        }
        TAccCardOperDate& op = m_opers[row];
        op.id_Oper = fId ? fId->asInteger() : -1;
        op.OperVid = fVid ? static_cast<int>(fVid->asInteger()) : 0;
        op.is_Mirr = fMirr && fMirr->asBoolean();
        SetCell(1, row, ACardStyleValue, QString());
        sgCard->setObject(0, row, static_cast<qint64>(op.id_Oper));
        for (int i = 0; i < cells.size(); ++i) {
            Field* f = cells[i];
            if (!f)
                continue;
            SetCell(2 + i, row, ACardCells[i].style,
                    ACardCells[i].sum ? DisplayFormat::formatValue(f->value(), ACardSumFormat)
                                      : f->asString());
        }
    }
    rows.first();
    if (row > ACardFixedRows)
        sgCard->setRowHeight(row - 1, sgCard->defaultRowHeight() + 5);
    // The widths the user set survive the rebuild; none is narrower than its widest figure.
    LoadGridColWidths(sgCard, KeyPath());
    acccard::fitColumns(*sgCard, ACardFitRows);
    for (const CardRun& run : m_model.rateDifferenceGroups())
        sgCard->addRowGroup(ACardFixedRows + run.first, run.span);
    sgCard->setAllGroupsExpanded(false);
}

void TAccCard::ChooseAccount() {
    TSelectedObj chosen;
    if (!acccard::chooseAccount(this, FParams.id_Acc, chosen))
        return;
    // Nothing is asked until the refresh.
    edObjName->setText(chosen.Name);
    FParams = acccard::chosenAccount(chosen, *dtFrom, *dtTo);
    SetBusiness(chosen.id_Bsn);
}

void TAccCard::Refresh() {
    try {
        const TAccCardOperDate* cur = operationOfRow(sgCard->currentRow());
        const qint64 keep = cur ? cur->id_Oper : -1;
        Load(acccard::pickerDays(FParams, *dtFrom, *dtTo));
        acccard::selectOperation(*sgCard, m_opers, ACardFixedRows, keep);
    } catch (const std::exception& e) {
        DialogService::showException(QString::fromUtf8(e.what()), this);
    }
}

void TAccCard::OpenOperation() {
    if (const TAccCardOperDate* op = operationOfRow(sgCard->currentRow()))
        acccard::openOperation(this, *op, false);
}

void TAccCard::UpdateSum() {
    acccard::updateSum(*sgCard, *Edit1);
}

void ShowAccCard(const TParamBlnc& params) {
    acccard::show<TAccCard>(params);
}

#include "moc_TAccCard.cpp"
