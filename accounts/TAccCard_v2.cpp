#include "accounts/TAccCard_v2.h"

#include "common/Funcs.h"
#include "core/ExcelExport.h"
#include "core/FormPlacement.h"
#include "core/GridServices.h"
#include "core/TASGProp.h"
#include "core/TDM.h"
#include "core/model/ArcDates.h"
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

// The cells' style codes, as the painting reads them.
enum AccCardStyle {
    AccStyleValue = acccard::StyleValue,
    AccStyleText = acccard::StyleText,
    AccStyleHeader = acccard::StyleHeader,
    AccStyleStrong = acccard::StyleStrong
};

constexpr int AccCardLeadCols = 4; // column 0 and "Тип", "Дата", "Номер"
constexpr int AccCardFixedRows = 3;
// The rows a column is fitted to: the widest of a long card's first screens is wide enough.
constexpr int AccCardFitRows = 2000;

} // namespace

TAccCard_v2::TAccCard_v2(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(QStringLiteral("AccCard_v2"));
    setWindowTitle(QStringLiteral("Карточка счета"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = acccard::addToolBar(*this, *layout, m_actions.aPreview, m_actions.aPrint, m_actions.aProp,
                                        m_actions.aExport);
    m_actions.aSettings = bar->addAction(QStringLiteral("Настройка"));

    acccard::addOwnerRow(*this, *layout, edObjName, lcCur);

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
    resize(775, 436);

    m_cols.Grid = sgCard;
    m_cols.LastLeadCol = AccCardLeadCols - 1;
    AddStdColumns();
    const QDate today = QDate::currentDate();
    dtFrom->setDate(today.addDays(-7));
    dtTo->setDate(today);
    InitParamBlnc(FParams);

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
    for (const AccCardColumn& c : m_model.columns())
        m_cols.AddColumn(-1, c.caption, c.field, true);
}

void TAccCard_v2::SetBusiness(const Value& business) {
    if (!m_model.setBusiness(business))
        return;
    m_cols.Clear();
    AddStdColumns();
    acccard::fillCurrencies(*lcCur, m_model.currencies());
}

void TAccCard_v2::saveLayout() {
    if (m_model.mayStoreLayout())
        m_cols.SaveLayout(m_model.layoutKey(RegKeyPath()));
}

void TAccCard_v2::Load(const TParamBlnc& params) {
    WaitCursor wait;
    DisabledWidgets disabled({this});
    FParams = params;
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
    m_cols.ClearCurrencies();
    if (!m_model.hasResult())
        return;
    for (const AccCardCurrency& c : m_model.resultCurrencies())
        m_cols.AddCurrency(c.id, c.name, c.s1, c.s2, c.sumIn, c.sumOut);
    const int ncur = m_cols.CurrencyCount();

    sgCard->clearRowGroups();
    sgCard->clearMerges();
    sgCard->setRowCount(0);
    sgCard->setFixedRows(0);
    sgCard->setColCount(m_cols.ColumnCount() + AccCardLeadCols);
    sgCard->setRowCount(AccCardFixedRows + 1);
    sgCard->setFixedRows(AccCardFixedRows);
    sgCard->setDefaultRowHeight(21);
    m_cols.DetachColumns();
    if (m_cols.LoadLayout(m_model.layoutKey(RegKeyPath())))
        m_model.layoutRead();
    sgCard->setColCount(m_cols.ColumnCount() + AccCardLeadCols);
    const int lastCol = sgCard->colCount() - 1;

    ClientDataSet& rows = m_model.rows();
    QVector<Field*> bound;
    for (int k = 0; k < m_cols.VisibleColumnCount(); ++k) {
        TColObj* c = m_cols.VisibleColumn(k);
        c->GridColumn = AccCardLeadCols + 2 * ncur + k;
        c->Field = rows.findField(c->Name);
        bound.append(c->Field);
    }
    m_cols.LoadLayout(m_model.layoutKey(RegKeyPath()));

    // The header.
    SetCell(0, 0, AccStyleHeader, QString());
    sgCard->mergeCells(0, 0, 1, AccCardFixedRows);
    const QStringList lead{QStringLiteral("Тип"), QStringLiteral("Дата"), QStringLiteral("Номер")};
    for (int i = 0; i < lead.size(); ++i) {
        SetCell(i + 1, 0, AccStyleHeader, lead[i]);
        sgCard->mergeCells(i + 1, 0, 1, AccCardFixedRows);
    }
    if (ncur > 0) {
        SetCell(AccCardLeadCols, 0, AccStyleHeader, QStringLiteral("Движение денежных средств"));
        sgCard->mergeCells(AccCardLeadCols, 0, 2 * ncur, 1);
    }
    for (int k = 0; k < ncur; ++k) {
        const int in = m_cols.CurrencyColIndex(m_cols.GetCurrency(k)->ID, true);
        SetCell(AccCardLeadCols + 2 * k, 1, AccStyleHeader, m_cols.GetCurrency(k)->Name);
        sgCard->mergeCells(AccCardLeadCols + 2 * k, 1, 2, 1);
        SetCell(in, 2, AccStyleHeader, QStringLiteral("Приход"));
        SetCell(in + 1, 2, AccStyleHeader, QStringLiteral("Расход"));
    }
    for (int k = 0; k < m_cols.VisibleColumnCount(); ++k) {
        const TColObj* c = m_cols.VisibleColumn(k);
        SetCell(c->GridColumn, 0, AccStyleHeader, c->Caption);
        sgCard->mergeCells(c->GridColumn, 0, 1, AccCardFixedRows);
    }

    const QVector<AccCardLine> lines = m_model.lines();
    // Sized once: every growth of the grid resets its model.
    sgCard->setRowCount(AccCardFixedRows + qMax<int>(1, lines.size()));
    m_opers.fill(TAccCardOperDate{}, AccCardFixedRows + lines.size());
    Field* fVid = rows.findField(QStringLiteral("OperVid"));
    Field* fId = rows.findField(QStringLiteral("id_Oper"));
    Field* fMirr = rows.findField(QStringLiteral("is_Mirr"));
    Field* fIn = rows.findField(QStringLiteral("OperTypeIn"));
    Field* fCur = rows.findField(QStringLiteral("Id_Currency_Offer"));
    Field* fSum = rows.findField(QStringLiteral("OperSum_Offer"));
    Field* fDate = rows.findField(QStringLiteral("DateCreate"));
    Field* fNum = rows.findField(QStringLiteral("OperNum"));
    auto byCurrency = [&](int row, const QString& caption, auto amountIn, auto amountOut) {
        SetCell(1, row, AccStyleHeader, caption);
        sgCard->mergeCells(1, row, 3, 1);
        for (int k = 0; k < ncur; ++k) {
            const TCur_obj* c = m_cols.GetCurrency(k);
            const int in = AccCardLeadCols + 2 * k;
            SetCell(in, row, AccStyleHeader, amountIn(*c));
            if (const QString out = amountOut(*c); !out.isNull())
                SetCell(in + 1, row, AccStyleHeader, out);
        }
    };
    int row = AccCardFixedRows;
    for (const AccCardLine& line : lines) {
        switch (line.kind) {
        case AccCardLine::Kind::Opening:
            SetCell(1, row, AccStyleText,
                    AccCardModel::openingTitle(dtFrom->date(), m_model.baseOpening(),
                                               m_model.baseCurrencyName()));
            sgCard->mergeCells(1, row, lastCol, 1);
            break;
        case AccCardLine::Kind::OpeningByCurrency:
            byCurrency(
                row, QStringLiteral("Входящее состояние повалютно"),
                [](const TCur_obj& c) { return AccCardModel::amountText(c.S1); },
                [](const TCur_obj&) { return QString(); });
            break;
        case AccCardLine::Kind::Turnover:
            byCurrency(
                row, QStringLiteral("Оборот"),
                [](const TCur_obj& c) { return AccCardModel::turnoverText(c.SumIN); },
                [](const TCur_obj& c) { return AccCardModel::turnoverText(c.SumOUT); });
            break;
        case AccCardLine::Kind::ClosingByCurrency:
            byCurrency(
                row, QStringLiteral("Исходящее состояние повалютно"),
                [](const TCur_obj& c) { return AccCardModel::amountText(c.S2); },
                [](const TCur_obj&) { return QString(); });
            break;
        case AccCardLine::Kind::Closing:
            SetCell(
                1, row, AccStyleText,
                AccCardModel::closingTitle(dtTo->date(), m_model.baseClosing(), m_model.baseCurrencyName()));
            sgCard->mergeCells(1, row, lastCol, 1);
            break;
        case AccCardLine::Kind::Operation: {
            rows.setRecNo(line.record);
            TAccCardOperDate& op = m_opers[row];
            op.id_Oper = fId ? fId->asInteger() : -1;
            op.OperVid = fVid ? static_cast<int>(fVid->asInteger()) : 0;
            op.is_Mirr = fMirr && fMirr->asBoolean();
            op.OperTypeIn = fIn && fIn->asBoolean();
            op.Id_Currency_Offer = fCur ? fCur->value() : Value();
            for (int c = 0; c <= 3; ++c)
                SetCell(c, row, AccStyleValue, QString());
            if (fDate && !fDate->isNull())
                SetCell(2, row, AccStyleValue,
                        acccard::dateOf(fDate->value()).toString(QStringLiteral("dd.MM.yyyy")));
            if (fNum)
                SetCell(3, row, AccStyleValue, fNum->asString());
            if (const int k = m_model.currencyIndex(op.Id_Currency_Offer);
                k >= 0 && fSum && !fSum->isNull()) {
                Currency sum = fSum->asCurrency();
                sum.units = std::abs(sum.units);
                SetCell(AccCardLeadCols + 2 * k + (op.OperTypeIn ? 0 : 1), row, AccStyleValue,
                        AccCardModel::amountText(sum));
            }
            for (int k = 0; k < m_cols.VisibleColumnCount(); ++k) {
                const TColObj* c = m_cols.VisibleColumn(k);
                Field* f = bound[k];
                if (!f)
                    continue;
                const bool strong = c->Name.compare(QStringLiteral("TotalRez"), Qt::CaseInsensitive) == 0;
                if (isNumeric(f->dataType())) {
                    if (!f->isNull())
                        SetCell(c->GridColumn, row, strong ? AccStyleStrong : AccStyleValue,
                                AccCardModel::amountText(f->asCurrency()));
                } else {
                    SetCell(c->GridColumn, row, AccStyleValue, f->asString());
                }
            }
            break;
        }
        }
        ++row;
    }
    sgCard->setRowCount(qMax(row, AccCardFixedRows + 1));

    for (const CardRun& run : m_model.rateDifferenceGroups(lines)) {
        const int head = AccCardFixedRows + run.first;
        sgCard->addRowGroup(head, run.span);
        for (int r = head + 1; r < head + run.span; ++r) {
            for (int c = 0; c <= lastCol; ++c)
                sgCard->setCellColor(c, r, QColor(0xEE, 0xEE, 0xEE));
        }
    }
    sgCard->setAllGroupsExpanded(false);
    sgCard->autoSizeColumns(20, 600, AccCardFitRows);
}

void TAccCard_v2::applyDateItem(int item) {
    const auto [from, to] = ArcDates::range(static_cast<ArcDates::Item>(item), QDate::currentDate());
    dtFrom->setDate(from);
    dtTo->setDate(to);
}

void TAccCard_v2::Refresh() {
    try {
        saveLayout();
        const TAccCardOperDate* cur = operationOfRow(sgCard->currentRow());
        const qint64 keep = cur ? cur->id_Oper : -1;
        Open(FParams);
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
