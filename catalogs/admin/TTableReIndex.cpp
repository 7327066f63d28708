/*
 * Measures and rebuilds server tables one by one while showing progress. The rows belong to
 * TableReIndexModel; the dialog and the grid use its data set, and both loops work by moving that
 * data set's current record and then calling the model. FillTables has to run first, since the
 * constructor loads no rows. The calls run in the dialog's own thread and return when the last
 * table is done.
 */
#include "catalogs/admin/TTableReIndex.h"

#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace ravel;

TTableReIndex::TTableReIndex(QWidget* parent) : QDialog(parent), m_model(*DM->rsCA) {
    setObjectName(QStringLiteral("TTableReIndex"));
    setWindowTitle(QStringLiteral("Переиндексация таблиц"));
    // Points into m_model, so the dialog neither creates nor deletes the data set.
    cds = &m_model.tables();
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setDataSet(cds);
    grid->setColumns({CatalogColumn("Check", " "), CatalogColumn("TableDescr", "Таблица"),
                      CatalogColumn("ScanDensity", "Фрагментация (%)", "0.00")});
    connectGuarded(grid->view(), &QTableView::clicked, this,
                   [this](const QModelIndex& index) { toggleMark(index.row(), index.column()); });
    auto* run = new QPushButton(QStringLiteral("Произвести переиндексацию"), this);
    run->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    connectGuarded(run, &QPushButton::clicked, this, [this] { ReIndex(); });
    connectGuarded(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(run);
    buttons->addWidget(close);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
}

void TTableReIndex::FillTables() {
    // The rows must exist before CheckTables, which counts them and measures each.
    m_model.fill();
    CheckTables();
}

void TTableReIndex::CheckTables() {
    // A local object, so its destructor runs however the loop is left, even by an exception.
    PrgFormCloser closer;
    const int n = cds->recordCount();
    for (int i = 0; i < n; ++i) {
        // Record numbers start at 1, the loop at 0. The model's call takes no row argument and
        // works on the current record, so this must come first.
        cds->setRecNo(i + 1);
        ShowPrgForm(this, i + 1, n, QStringLiteral("Проверка таблиц..."));
        m_model.measureCurrent();
    }
}

void TTableReIndex::ReIndex() {
    {
        // The inner block ends this closer before CheckTables creates its own and before the final
        // message appears.
        PrgFormCloser closer;
        const int n = cds->recordCount();
        for (int i = 0; i < n; ++i) {
            cds->setRecNo(i + 1);
            ShowPrgForm(this, i + 1, n, QStringLiteral("Переиндексация таблиц..."));
            // Called for every row, marked or not; this loop does not look at the mark.
            m_model.reindexCurrent();
        }
    }
    // Measures again, so the grid shows the figures after the rebuild.
    CheckTables();
    DialogService::show(MessageKind::Information, QString(),
                        QStringLiteral("Переиндексация таблиц завершена"), MessageButton::Ok);
}

void TTableReIndex::toggleMark(int row, int column) {
    // Column 0 is the "Check" column; clicks elsewhere just move the selection.
    if (column == 0)
        m_model.toggleMark(row);
}

#include "moc_TTableReIndex.cpp"
