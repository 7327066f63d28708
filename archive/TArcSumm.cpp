#include "archive/TArcSumm.h"

#include "archive/ArcTexts.h"
#include "core/ExcelExport.h"
#include "platform/data/Error.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ravel;

TArcSumm::TArcSumm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TArcSumm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(CapArcAnaliz);
    auto* layout = new QVBoxLayout(this);
    grdTotals = new QTableWidget(0, 2, this);
    grdTotals->setHorizontalHeaderLabels({QStringLiteral("Столбец"), QStringLiteral("Сумма")});
    grdTotals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTotals->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdTotals, 1);
    auto* buttons = new QHBoxLayout;
    auto* excel = new QPushButton(QStringLiteral("В Excel"), this);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(excel);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(excel, &QPushButton::clicked, this, [this] {
        try {
            ExportToExcel();
        } catch (const std::exception& e) {
            DialogService::error(TxtExcelExportError + QStringLiteral("\r\n") + QString::fromUtf8(e.what()),
                                 QString(), this);
        }
    });
    resize(420, 360);
}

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
    for (int i = 0; i < m_totals.size(); ++i) {
        wb.setCell(i + 2, 1, Value(m_totals[i].title), cell);
        wb.setCell(i + 2, 2, Value(m_totals[i].sum), number);
    }
    wb.autoFitColumns(1, 2, 100);
    const QString path = SpreadsheetOpener::newWorkbookPath(CapArcAnaliz);
    wb.save(path);
    SpreadsheetOpener::open(path);
    return path;
}

TArcSumm* ShowArcSumm(DataGrid& grid) {
    auto* window = new TArcSumm;
    try {
        window->FillFromGrid(grid);
    } catch (const std::exception& e) {
        delete window;
        // A window that cannot be filled says why instead of vanishing.
        DialogService::error(QString::fromUtf8(e.what()), CapArcAnaliz, grid.window());
        return nullptr;
    }
    window->show();
    return window;
}
