/*
 * Shows computed sums in one window and writes them to a workbook. ShowArcSumm and ShowArcSummLite
 * each create a window, have it filled from a grid or a dataset, and show it only if the filling
 * succeeded. The filling stores its results in m_totals or m_lite, and the tables are drawn from
 * those members. ExportToExcel reads the same two members and not the tables, so it can write only
 * what an earlier fill has stored. The constructor must have built every table before a fill,
 * because the fill methods use the table pointers without testing them.
 */
#include "archive/TArcSumm.h"

#include "archive/model/ArcTexts.h"
#include "core/export/ExcelExport.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EscapeCloses.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// Starts with no rows; the fill methods set the row count later. The column count follows from the
// titles, so a caller adds a column by adding a title.
QTableWidget* readOnlyGrid(const QStringList& titles, QWidget* parent) {
    auto* grid = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    return grid;
}

// Adding the grid to the layout makes the group box its parent, so the parent the grid was created
// with holds only until this call.
QWidget* box(const QString& title, QWidget* grid, QWidget* parent) {
    auto* b = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(b);
    layout->addWidget(grid);
    return b;
}

// The item has no owner until the caller passes it to setItem, where the table takes it over and
// deletes any item it replaces.
QTableWidgetItem* item(const QString& text, bool number = false) {
    auto* i = new QTableWidgetItem(text);
    if (number)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// Quantities show at most two decimals, unlike the sums, which take the shared money shape.
// Trimming removes blanks at the ends so that right-aligned cells line up at the last character.
QString amountText(double v) {
    return DisplayFormat::formatFloat(v, "### ### ### ##0.##").trimmed();
}

QString sumText(double v) {
    return DisplayFormat::formatFloat(v, DisplayFormat::MoneyShape).trimmed();
}

// The tab grids and the workbook blocks both take their headers from here. The order is fixed by
// use: column 0 holds the sum and column 1 the currency.
const QStringList SumTitles{QStringLiteral("Сумма"), QStringLiteral("Валюта")};

} // namespace

// The Qt::Window flag keeps this a separate top-level window even when a parent is given.
TArcSumm::TArcSumm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TArcSumm"));
    // Closing destroys the object, so a pointer returned by ShowArcSumm or ShowArcSummLite is
    // valid only until the user closes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(CapArcAnaliz);
    auto* layout = new QVBoxLayout(this);
    grdTotals = new QTableWidget(0, 2, this);
    grdTotals->setObjectName(QStringLiteral("grdTotals"));
    grdTotals->setHorizontalHeaderLabels({QStringLiteral("Столбец"), QStringLiteral("Сумма")});
    grdTotals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTotals->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdTotals, 1);
    pcTabs = new QTabWidget(this);
    pcTabs->setObjectName(QStringLiteral("pcTabs"));
    pcTabs->setTabPosition(QTabWidget::South);
    // The loop index serves as tab number, as index into m_sumsGrids and as argument of
    // m_lite.sums, so pages must be added in the order of the Tab values. The two quantity grids
    // are created only when the loop reaches their tabs, and showLite relies on both.
    for (int t = 0; t < ArcSummLiteModel::TabCount; ++t) {
        const auto tab = static_cast<ArcSummLiteModel::Tab>(t);
        auto* page = new QWidget(pcTabs);
        auto* pageLayout = new QHBoxLayout(page);
        m_sumsGrids[t] = readOnlyGrid(SumTitles, page);
        m_sumsGrids[t]->setObjectName(QStringLiteral("grdSums%1").arg(t));
        if (tab == ArcSummLiteModel::Warehouse) {
            grdWareAmounts = readOnlyGrid({QStringLiteral("Наименование"), QStringLiteral("Количество"),
                                           QStringLiteral("Единица измерения")},
                                          page);
            grdWareAmounts->setObjectName(QStringLiteral("grdWareAmounts"));
            pageLayout->addWidget(box(QStringLiteral("Суммы"), m_sumsGrids[t], page));
            pageLayout->addWidget(box(QStringLiteral("Количества"), grdWareAmounts, page));
        } else if (tab == ArcSummLiteModel::Services) {
            grdServiceAmounts =
                readOnlyGrid({QStringLiteral("Наименование"), QStringLiteral("Количество")}, page);
            grdServiceAmounts->setObjectName(QStringLiteral("grdServiceAmounts"));
            pageLayout->addWidget(box(QStringLiteral("Суммы"), m_sumsGrids[t], page));
            pageLayout->addWidget(box(QStringLiteral("Количества"), grdServiceAmounts, page));
        } else {
            pageLayout->addWidget(m_sumsGrids[t]);
        }
        pcTabs->addTab(page, ArcSummLiteModel::tabCaption(tab));
    }
    layout->addWidget(pcTabs, 2);
    auto* buttons = new QHBoxLayout;
    auto* excel = new QPushButton(QStringLiteral("В Excel"), this);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(excel);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connectGuarded(close, &QPushButton::clicked, this, &QWidget::close);
    escapeClicks(this, close);
    // ExportToExcel raises its failures, so the button turns them into a message here. SilentAbort
    // is caught first, since its reason has already been shown and a second message would repeat
    // it.
    connectGuarded(excel, &QPushButton::clicked, this, [this] {
        try {
            ExportToExcel();
        } catch (const SilentAbort&) {
            // The refusal has said why.
        } catch (const std::exception&) {
            // This has to run inside the catch block, because the current exception exists only
            // while it is being handled.
            GuardedApplication::reportCurrentException([this](const QString& message) {
                DialogService::error(
                    DialogService::joined(TxtExcelExportError + QStringLiteral("\r\n"), message), QString(),
                    this);
            });
        }
    });
    resize(760, 560);
}

void TArcSumm::FillLite(ClientDataSet& ds, int kinds) {
    {
        // The inner block ends the disabler's life right after the calculation, before the tables
        // are drawn from the stored result.
        ControlsDisabler disabled(ds);
        m_lite.calculate(ds, kinds);
    }
    showLite();
    pcTabs->setCurrentIndex(0);
}

// Redraws all tabs from m_lite and can run again after a new calculation. Row counts are set
// before the items, because QTableWidget does not accept an item outside its current rows.
void TArcSumm::showLite() {
    QFont bold = font();
    bold.setBold(true);
    const QBrush heading = palette().brush(QPalette::Button);
    for (int t = 0; t < ArcSummLiteModel::TabCount; ++t) {
        const QVector<ArcSummLiteModel::SumRow>& rows = m_lite.sums(static_cast<ArcSummLiteModel::Tab>(t));
        QTableWidget* grid = m_sumsGrids[t];
        grid->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const ArcSummLiteModel::SumRow& r = rows[i];
            // A total row carries a caption instead of a figure: its name stands in the sum
            // column, left-aligned, and the currency cell stays blank. Both cells still get an
            // item so that the bold font and background cover the whole row.
            QTableWidgetItem* sum = item(r.isTotal ? r.totalName : sumText(r.sum), !r.isTotal);
            QTableWidgetItem* currency = item(r.isTotal ? QString() : r.currencyName);
            for (QTableWidgetItem* cell : {sum, currency}) {
                if (r.isTotal) {
                    cell->setFont(bold);
                    cell->setBackground(heading);
                }
            }
            grid->setItem(i, 0, sum);
            grid->setItem(i, 1, currency);
        }
    }
    const QVector<ArcSummLiteModel::WareAmount>& wares = m_lite.wareAmounts();
    grdWareAmounts->setRowCount(static_cast<int>(wares.size()));
    for (int i = 0; i < wares.size(); ++i) {
        grdWareAmounts->setItem(i, 0, item(wares[i].wareName));
        grdWareAmounts->setItem(i, 1, item(amountText(wares[i].amount), true));
        grdWareAmounts->setItem(i, 2, item(wares[i].measureName));
    }
    const QVector<ArcSummLiteModel::ServiceAmount>& services = m_lite.serviceAmounts();
    grdServiceAmounts->setRowCount(static_cast<int>(services.size()));
    for (int i = 0; i < services.size(); ++i) {
        grdServiceAmounts->setItem(i, 0, item(services[i].wareName));
        grdServiceAmounts->setItem(i, 1, item(amountText(services[i].amount), true));
    }
}

// Passes each column's title with its field name, so the totals can be read by field and labelled
// as in the grid. Without a dataset m_totals keeps its earlier content, which in a new window is
// empty.
void TArcSumm::FillFromGrid(DataGrid& grid) {
    QVector<ArcSummModel::SourceColumn> columns;
    for (int c = 0; c < grid.columnCount(); ++c)
        columns.append({grid.columnTitle(c), grid.column(c).fieldName});
    if (ClientDataSet* ds = grid.dataSet()) {
        ControlsDisabler disabled(*ds);
        m_totals = ArcSummModel::columnTotals(*ds, columns);
    }
    grdTotals->setRowCount(static_cast<int>(m_totals.size()));
    for (int i = 0; i < m_totals.size(); ++i) {
        grdTotals->setItem(i, 0, new QTableWidgetItem(m_totals[i].title));
        auto* sum = new QTableWidgetItem(ArcSummModel::totalText(m_totals[i].sum));
        sum->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdTotals->setItem(i, 1, sum);
    }
}

QString TArcSumm::ExportToExcel() {
    // The check runs before the wait cursor and the workbook exist, so an exception from it leaves
    // nothing to undo.
    CheckExcel();
    WaitCursor wait;
    WorkbookWriter wb;
    CellFormat head;
    head.bold = true;
    head.border = true;
    CellFormat cell;
    cell.border = true;
    CellFormat number = cell;
    number.numberFormat = QStringLiteral("0.00");
    wb.setCell(1, 1, Value(QStringLiteral("Столбец")), head);
    wb.setCell(1, 2, Value(QStringLiteral("Сумма")), head);
    // Workbook cells count from 1 and row 1 is the header, so total 0 goes to row 2.
    for (int i = 0; i < m_totals.size(); ++i) {
        wb.setCell(i + 2, 1, Value(m_totals[i].title), cell);
        // The raw value is written, not the text shown in the window, so the cell stays numeric
        // and the format only sets its two decimals.
        wb.setCell(i + 2, 2, Value(m_totals[i].sum), number);
    }
    // The tabs' blocks under the column totals: each with rows, its title, its header, its rows.
    CellFormat title;
    title.bold = true;
    CellFormat total = head;
    total.fillColor = QColor(192, 192, 192);
    // With 3 totals in rows 2 to 4, row 5 stays blank and the first block's title goes to row 6.
    int row = m_totals.isEmpty() ? 1 : static_cast<int>(m_totals.size()) + 3;
    for (int t = 0; t < ArcSummLiteModel::TabCount; ++t) {
        const auto tab = static_cast<ArcSummLiteModel::Tab>(t);
        const QVector<ArcSummLiteModel::SumRow>& rows = m_lite.sums(tab);
        if (rows.isEmpty())
            continue;
        QString caption = ArcSummLiteModel::tabCaption(tab);
        if (tab == ArcSummLiteModel::Warehouse || tab == ArcSummLiteModel::Services)
            caption += QStringLiteral(" - суммы");
        wb.setCell(row, 1, Value(caption), title);
        wb.setCell(row + 1, 1, Value(SumTitles[0]), head);
        wb.setCell(row + 1, 2, Value(SumTitles[1]), head);
        for (int i = 0; i < rows.size(); ++i) {
            const ArcSummLiteModel::SumRow& r = rows[i];
            const int at = row + 2 + i;
            wb.setCell(at, 1, r.isTotal ? Value(r.totalName) : Value(r.sum), r.isTotal ? total : number);
            wb.setCell(at, 2, Value(r.isTotal ? QString() : r.currencyName), r.isTotal ? total : cell);
        }
        // A block takes its title, its header and its rows. One starting at row 6 with 4 rows
        // fills rows 6 to 11, and the next title goes to row 12 with no gap.
        row += static_cast<int>(rows.size()) + 2;
    }
    wb.autoFitColumns(1, 2, 100);
    const QString path = SpreadsheetOpener::newWorkbookPath(CapArcAnaliz);
    // The file must be saved before it is opened, since the opener receives only the path.
    wb.save(path);
    SpreadsheetOpener::open(path);
    return path;
}

TArcSumm* ShowArcSumm(DataGrid& grid) {
    auto* window = new TArcSumm;
    try {
        window->FillFromGrid(grid);
    } catch (const std::exception&) {
        // The window was never shown, so nothing else would delete it. It goes before the message,
        // which therefore takes the grid's window as its owner.
        delete window;
        // A window that cannot be filled says why instead of vanishing.
        GuardedApplication::reportCurrentException(
            [&grid](const QString& message) { DialogService::error(message, CapArcAnaliz, grid.window()); });
        return nullptr;
    }
    window->show();
    return window;
}

TArcSumm* ShowArcSummLite(ClientDataSet& ds, int kinds) {
    auto* window = new TArcSumm;
    try {
        // The cursor object lives inside the try block, so unwinding has already destroyed it when
        // the error message appears.
        WaitCursor wait;
        window->FillLite(ds, kinds);
    } catch (const std::exception&) {
        delete window;
        GuardedApplication::reportCurrentException([](const QString& message) {
            // A dataset has no window of its own, so the active one becomes the owner of the
            // message.
            DialogService::error(message, CapArcAnaliz, QApplication::activeWindow());
        });
        return nullptr;
    }
    window->show();
    return window;
}

#include "moc_TArcSumm.cpp"
