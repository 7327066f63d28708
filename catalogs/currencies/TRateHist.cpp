/*
 * Shows in its own window how one currency's rates changed over a period, as a grid that can be
 * previewed, printed or exported to Excel. Load refills the currency list, reads the history for
 * the dates in the editors and hands the dataset to FillGrid, which pivots its rows into dates by
 * businesses. m_currency, not the combo box, decides which currency is read: it survives a refill
 * of the list and is carried from one window to the next through the registry.
 */
#include "catalogs/currencies/TRateHist.h"

#include "catalogs/currencies/model/CrnTexts.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/StringGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

using namespace ravel;

namespace {

// Midnight counts as no time of day: 05.03.2024 00:00:00 becomes 05.03.2024, while 14:30 on that
// day becomes 05.03.2024 14:30:00.
QString dateText(const DateTime& dt) {
    const QDateTime q = dt.toQDateTime();
    return q.time() == QTime(0, 0) ? q.toString(QStringLiteral("dd.MM.yyyy"))
                                   : q.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

// The window destroys itself on close, so it must be created with new. The currency list and the
// grid stay empty until Load runs.
TRateHist::TRateHist(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(QStringLiteral("RateHist"));
    setWindowTitle(crn::CapRateHist);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    QAction* aPreview = bar->addAction(QStringLiteral("Просмотр"));
    aPreview->setToolTip(QStringLiteral("Print Preview"));
    QAction* aPrint = bar->addAction(QStringLiteral("Печать"));
    aPrint->setToolTip(QStringLiteral("Print"));
    QAction* aExcel = bar->addAction(QStringLiteral("В Excel"));
    QAction* aClose = bar->addAction(QStringLiteral("Закрыть"));
    layout->addWidget(bar);
    auto* params = new QHBoxLayout;
    params->addWidget(new QLabel(QStringLiteral("Валюта"), this));
    cbCurrency = new QComboBox(this);
    cbCurrency->setObjectName(QStringLiteral("cbCurrency"));
    params->addWidget(cbCurrency, 1);
    params->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    deFrom = new ravel::DateEdit(this);
    deFrom->setObjectName(QStringLiteral("deFrom"));
    deFrom->setCalendarPopup(true);
    params->addWidget(deFrom);
    params->addWidget(new QLabel(QStringLiteral("Дата по"), this));
    deTo = new ravel::DateEdit(this);
    deTo->setObjectName(QStringLiteral("deTo"));
    deTo->setCalendarPopup(true);
    params->addWidget(deTo);
    btnLoad = new QToolButton(this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnLoad->setText(QStringLiteral("Показать"));
    params->addWidget(btnLoad);
    layout->addLayout(params);
    sgHist = new StringGrid(this);
    sgHist->setObjectName(QStringLiteral("sgHist"));
    layout->addWidget(sgHist, 1);
    resize(800, 500);

    m_model.bind(cdsCrnNames, cdsRateHist);
    // The id is stored as text; a null or empty value leaves m_currency null. The combo box has no
    // items yet, so the id waits in m_currency until FillCurrencies selects it.
    Value stored;
    ReadRegVariant(stored, RegistryKey(), crn::RegOldCrnId);
    if (!stored.isNull() && !stored.toString().isEmpty())
        m_currency = Value(stored.toString().toLongLong());
    const QDate today = QDate::currentDate();
    // The first period covers the last week: opened on 15 March, it starts on 8 March.
    deFrom->setDate(today.addDays(-7));
    deTo->setDate(today);

    connectGuarded(aPreview, &QAction::triggered, this, &TRateHist::Preview);
    connectGuarded(aPrint, &QAction::triggered, this, &TRateHist::Print);
    connectGuarded(aExcel, &QAction::triggered, this, &TRateHist::ExportToExcel);
    connectGuarded(aClose, &QAction::triggered, this, &QWidget::close);
    connectGuarded(btnLoad, &QToolButton::clicked, this, &TRateHist::Load);
    connectGuarded(cbCurrency, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            m_currency = Value::fromVariant(cbCurrency->itemData(i));
    });
}

// Saves the id as text, the form the constructor parses, under the same key.
TRateHist::~TRateHist() {
    WriteRegVariant(m_currency.isNull() ? Value() : Value(m_currency.toString()), RegistryKey(),
                    crn::RegOldCrnId);
}

QString TRateHist::RegistryKey() const {
    return RegKeyPath() + QStringLiteral("\\RateHist");
}

Value TRateHist::CurrencyId() const {
    return m_currency;
}

// The id is kept even when the list lacks it; findData then gives -1 and the combo box shows no
// selection.
void TRateHist::SetCurrencyId(const Value& id) {
    m_currency = id;
    const int i = cbCurrency->findData(id.toVariant());
    QSignalBlocker block(cbCurrency);
    cbCurrency->setCurrentIndex(i);
}

QString TRateHist::CurrencyName() const {
    return cbCurrency->currentIndex() >= 0 ? cbCurrency->currentText() : QString();
}

void TRateHist::FillCurrencies() {
    m_model.openCurrencies(cdsCrnNames);
    // clear and the first addItem move the current index, and the index handler would then replace
    // m_currency with the first currency in the list. The nested blocker in SetCurrencyId restores
    // the blocked state it found, so signals stay off until this method ends.
    QSignalBlocker block(cbCurrency);
    cbCurrency->clear();
    for (cdsCrnNames.first(); !cdsCrnNames.eof(); cdsCrnNames.next())
        cbCurrency->addItem(cdsCrnNames.fieldByName(QStringLiteral("Name"))->asString(),
                            cdsCrnNames.fieldByName(QStringLiteral("id_Currency"))->value().toVariant());
    SetCurrencyId(m_currency);
}

void TRateHist::Load() {
    // Both guards undo themselves on leaving, also when a read throws.
    WaitCursor wait;
    DisabledWidgets disabled({this});
    FillCurrencies();
    m_model.openHistory(cdsRateHist, deFrom->date(), deTo->date(), m_currency);
    FillGrid(cdsRateHist, *sgHist);
}

// Each rate stands beside its own date: a business's n-th entry need not share the first business's n-th
// date.
void TRateHist::FillGrid(ClientDataSet& history, StringGrid& grid) {
    QVector<qint64> businesses;
    QStringList names;
    // Ordered by the date's milliseconds, so rows come out in date order whatever the order of the
    // dataset. A second entry for the same date and business replaces the first.
    std::map<qint64, std::map<qint64, Value>> rates; // date -> business -> rate
    for (history.first(); !history.eof(); history.next()) {
        const qint64 bsn = history.fieldByName(QStringLiteral("Id_business"))->asInteger();
        // Businesses are told apart by id, so two with the same name get separate columns; names
        // stays parallel to businesses.
        if (!businesses.contains(bsn)) {
            businesses.append(bsn);
            names.append(history.fieldByName(QStringLiteral("BsnName"))->asString());
        }
        rates[history.fieldByName(QStringLiteral("DateAssign"))->asDateTime().ms][bsn] =
            history.fieldByName(QStringLiteral("RealRate"))->value();
    }
    grid.clearMerges();
    // Column 0 is a narrow fixed strip, column 1 holds the dates, businesses start at column 2,
    // and row 0 holds the captions. Three businesses and four dates give 5 columns and 5 rows; an
    // empty history still gives 2 by 2.
    grid.setColCount(2 + static_cast<int>(businesses.size()));
    grid.setRowCount(qMax<int>(2, static_cast<int>(rates.size()) + 1));
    grid.setFixedCols(1);
    grid.setFixedRows(1);
    grid.clearCells();
    grid.setColWidth(0, 8);
    grid.setDefaultRowHeight(21);
    if (!businesses.isEmpty())
        grid.setCell(1, 0, QStringLiteral("Дата"));
    for (int b = 0; b < businesses.size(); ++b)
        grid.setCell(2 + b, 0, names.at(b));
    int row = 1;
    for (const auto& [date, byBusiness] : rates) {
        grid.setCell(1, row, dateText(DateTime{date}));
        for (int b = 0; b < businesses.size(); ++b) {
            // A business with no rate or a null one on this date gets a blank cell, which keeps it
            // apart from a rate of zero.
            auto it = byBusiness.find(businesses.at(b));
            if (it != byBusiness.end() && !it->second.isNull())
                grid.setCell(2 + b, row,
                             DisplayFormat::formatFloat(it->second.toDouble(), QStringLiteral("0.0000")));
        }
        ++row;
    }
    // The width follows the longest text, caption included, plus 10 pixels. Column 0 is skipped
    // and keeps its width of 8.
    for (int c = 1; c < grid.colCount(); ++c) {
        int width = 0;
        for (int r = 0; r < grid.rowCount(); ++r)
            width = qMax(width, grid.fontMetrics().horizontalAdvance(grid.cell(c, r)));
        grid.setColWidth(c, width + 10);
    }
    for (int c = 0; c < grid.colCount(); ++c)
        grid.setColAlignment(c, Qt::AlignVCenter | Qt::AlignLeft);
}

// Changes the grid's own settings through a reference, so the values outlast the call; Print
// therefore reads the orientation beforehand and puts it back.
void TRateHist::PreparePrint() {
    StringGridPrintSettings& s = sgHist->printSettings();
    s.orientation = QPageLayout::Landscape;
    s.pageHeader = QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    s.title = CurrencyName();
}

void TRateHist::Preview() {
    PreparePrint();
    std::unique_ptr<QPrintPreviewDialog> preview(sgHist->createPrintPreview(this));
    preview->setWindowTitle(QStringLiteral("Предварительный просмотр"));
    runModal(*preview);
}

void TRateHist::Print() {
    const QPageLayout::Orientation kept = sgHist->printSettings().orientation;
    PreparePrint();
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (runModal(dialog) == QDialog::Accepted) {
        // The orientation picked in the dialog wins over the landscape preset, for this print
        // only.
        sgHist->printSettings().orientation = printer.pageLayout().orientation();
        sgHist->print(&printer);
    }
    sgHist->printSettings().orientation = kept;
}

void TRateHist::ExportToExcel() {
    ExportAdvGridToExcel(*sgHist, CurrencyName(), QStringLiteral("0.0000"));
}

void TRateHist::keyPressEvent(QKeyEvent* event) {
    // Closing also destroys the window, through WA_DeleteOnClose, and so saves the currency.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void ShowRateHist() {
    DM->CheckRight(func::AccountsWarehouses, Value());
    auto* w = new TRateHist;
    try {
        // Shown and painted first, so the user sees the window while Load is still reading.
        w->show();
        w->repaint();
        w->Load();
    } catch (...) {
        // No window without its rows; the error is told as every other.
        delete w;
        ravel::GuardedApplication::reportCurrentException();
    }
}

#include "moc_TRateHist.cpp"
