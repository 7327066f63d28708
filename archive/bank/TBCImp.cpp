/*
 * Takes warehouse report files to loaded rows in two steps per box: parsing reads the named file
 * into the model and shows it in the data grid, loading sends the model's table for the chosen
 * business and then fills the report tab. The four boxes share one model. A box is found by its
 * report kind, whose number also ends its object names and its name in the saved settings. A box's
 * load button stays off until a parse from that box succeeds. File names are restored at
 * construction and written back on close.
 */
#include "archive/bank/TBCImp.h"

#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileDialogLook.h"
#include "platform/ui/GuardedSlot.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// The four report files are kept from one run of the program to the next, one value per box.
QString filesKey() {
    return RegKeyPath() + QStringLiteral("\\BCImp");
}

// The number is the report kind cast to int, so box 2 is kept as "File2". Renumbering the kinds
// would put saved paths into the wrong boxes.
QString fileValue(int box) {
    return QStringLiteral("File%1").arg(box);
}

QString money(double v) {
    return DisplayFormat::formatFloat(v, QStringLiteral("### ##0.00"));
}

// Column c shows fields[c] under titles[c], so both lists need the same length and order. The walk
// moves the dataset's own cursor and leaves it at the end. A closed dataset gives the titles over
// an empty grid.
void fillGrid(QTableWidget* grid, ClientDataSet& ds, const QStringList& fields, const QStringList& titles) {
    grid->clear();
    grid->setColumnCount(static_cast<int>(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setRowCount(ds.active() ? ds.recordCount() : 0);
    if (!ds.active())
        return;
    int row = 0;
    for (ds.first(); !ds.eof(); ds.next(), ++row) {
        QStringList cells;
        for (const QString& f : fields) {
            const Field* field = ds.fieldByName(f);
            const Value v = field->value();
            // Only currency and floating values get the two-decimal format; other kinds keep their
            // own text.
            cells << (v.kind() == Value::Kind::Currency || v.kind() == Value::Kind::Float
                          ? money(v.toDouble())
                          : v.toString());
        }
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    // Each column as wide as its title and texts, within reason: a long comment is not to push the sums
    // out of sight.
    constexpr int widest = 320;
    grid->resizeColumnsToContents();
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, qMin(grid->columnWidth(c), widest));
}

} // namespace

// The model takes a reference to the connection behind DM, so DM and its rsCA must exist before
// this window is made. The boxes are built before restoreFiles, which writes into all four of
// them.
TBCImp::TBCImp(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM->rsCA) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Импорт данных из программы StoreHouse"));
    fBsnSelector = new TfBsnSelector(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    cbReconcile = new QCheckBox(QStringLiteral("Режим сверки"), this);
    cbReconcile->setObjectName(QStringLiteral("cbReconcile"));
    // Hidden and unticked from the start, yet loadClick still reads it: as long as it stays
    // unticked, the model gets reconcile = false.
    cbReconcile->setVisible(false);

    auto* files = new QWidget(tabs);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->addWidget(
        new QLabel(QStringLiteral("Заливка данных по продажам и внутренним перемещениям"), files));
    filesLayout->addWidget(makeBox(BCImpModel::Kind::Movement, QStringLiteral("Движение")));
    filesLayout->addWidget(makeBox(BCImpModel::Kind::SalesCards, QStringLiteral("Марочный КАРТЫ")));
    filesLayout->addWidget(makeBox(BCImpModel::Kind::SalesCash, QStringLiteral("Марочный НАЛ")));
    filesLayout->addStretch();
    auto* revisions = new QWidget(tabs);
    auto* revLayout = new QVBoxLayout(revisions);
    revLayout->addWidget(new QLabel(QStringLiteral("Обновление остатков по результатам ревизий"), revisions));
    revLayout->addWidget(makeBox(BCImpModel::Kind::Revision, QStringLiteral("Остатки")));
    revLayout->addStretch();
    gridData = new QTableWidget(tabs);
    gridData->setObjectName(QStringLiteral("gridData"));
    auto* report = new QWidget(tabs);
    auto* repLayout = new QVBoxLayout(report);
    gridSelRep = new QTableWidget(report);
    gridSelRep->setObjectName(QStringLiteral("gridSelRep"));
    gridBCRep = new QTableWidget(report);
    gridBCRep->setObjectName(QStringLiteral("gridBCRep"));
    repLayout->addWidget(gridSelRep, 1);
    repLayout->addWidget(gridBCRep, 2);
    for (QTableWidget* g : {gridData, gridSelRep, gridBCRep})
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order of these calls fixes the tab indexes; loadClick opens the report tab by its index,
    // 3.
    tabs->addTab(files, QStringLiteral("Файлы"));
    tabs->addTab(revisions, QStringLiteral("Ревизии"));
    tabs->addTab(gridData, QStringLiteral("Данные"));
    tabs->addTab(report, QStringLiteral("Отчет"));

    auto* main = new QVBoxLayout(this);
    main->addWidget(fBsnSelector);
    main->addWidget(tabs, 1);
    main->addWidget(cbReconcile);
    resize(900, 600);
    restoreFiles();
    // A line restored as empty emits no textChanged, so without this call its parse button would
    // stay enabled, as buttons are by default.
    updateParseButtons();
}

// If the key can't be opened, as when no names were saved yet, the lines just stay empty.
void TBCImp::restoreFiles() {
    RegistryKey key;
    if (!key.openKey(filesKey(), false))
        return;
    for (int i = 0; i < 4; ++i)
        boxes[i].file->setText(key.readString(fileValue(i)));
}

// The base handler runs even after a failed save, because a standard exception is swallowed before
// it.
void TBCImp::closeEvent(QCloseEvent* event) {
    try {
        RegistryKey key(filesKey(), true);
        for (int i = 0; i < 4; ++i)
            key.writeString(fileValue(i), boxes[i].file->text());
    } catch (const std::exception&) {
        // A lost file name is not worth an error while the window closes.
    }
    QWidget::closeEvent(event);
}

// Fills the entry of boxes that belongs to this kind and returns the group for the caller to put
// in a layout, which moves it from this window to the tab page. Call it once per kind: a second
// call would overwrite the pointers to the first set of widgets.
QWidget* TBCImp::makeBox(BCImpModel::Kind kind, const QString& title) {
    auto* group = new QGroupBox(title, this);
    Box& b = boxes[static_cast<int>(kind)];
    b.file = new QLineEdit(group);
    b.browse = new QPushButton(QStringLiteral("..."), group);
    b.parse = new QPushButton(QStringLiteral("Разобрать"), group);
    b.load = new QPushButton(QStringLiteral("Загрузить"), group);
    // Enabled by parseClick once there is a table to send.
    b.load->setEnabled(false);
    const QString number = QString::number(static_cast<int>(kind));
    b.file->setObjectName(QStringLiteral("file") + number);
    b.browse->setObjectName(QStringLiteral("browse") + number);
    b.parse->setObjectName(QStringLiteral("parse") + number);
    b.load->setObjectName(QStringLiteral("load") + number);
    auto* row = new QHBoxLayout(group);
    row->addWidget(b.file, 1);
    row->addWidget(b.browse);
    row->addWidget(b.parse);
    row->addWidget(b.load);
    const QString dialogTitle =
        kind == BCImpModel::Kind::Revision ? QStringLiteral("Ревизия-остатки") : title;
    // Capturing b by reference is sound because it names an element of the member array, which
    // lives as long as the window, not a local of makeBox. An empty answer leaves the line as it
    // was.
    connectGuarded(b.browse, &QPushButton::clicked, this, [this, &b, dialogTitle] {
        const QString name = FileDialogLook::askOpenFile(
            this, dialogTitle, b.file->text(), QStringLiteral("Файлы Excel (*.xls* *.xml);;Все файлы (*)"));
        if (!name.isEmpty())
            b.file->setText(name);
    });
    // A new text also brings back the parse button that a successful parse has switched off.
    connectGuarded(b.file, &QLineEdit::textChanged, this, &TBCImp::updateParseButtons);
    connectGuarded(b.parse, &QPushButton::clicked, this, [this, kind] { parseClick(kind); });
    connectGuarded(b.load, &QPushButton::clicked, this, [this, kind] { loadClick(kind); });
    return group;
}

// Goes over all the boxes, whichever line changed. The null check matters while the constructor is
// still making them: a box not yet built has no widgets. A line of blanks counts as empty, in step
// with parseClick, which trims the path.
void TBCImp::updateParseButtons() {
    for (Box& b : boxes)
        if (b.parse)
            b.parse->setEnabled(!b.file->text().trimmed().isEmpty());
}

// Shows the parsed table as it stands in the model. Column 0 holds the table's own record number,
// so field c lands in grid column c + 1 and the column count is one more than the number of
// fields.
void TBCImp::fillData() {
    const ReportTable& t = m_model.table();
    const QStringList fields = t.fieldNames();
    gridData->clear();
    gridData->setColumnCount(static_cast<int>(fields.size()) + 1);
    gridData->setHorizontalHeaderLabels(QStringList{QStringLiteral("RecNo")} + fields);
    gridData->setRowCount(t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r) {
        gridData->setItem(r, 0, new QTableWidgetItem(QString::number(t.recNo(r))));
        for (int c = 0; c < fields.size(); ++c)
            gridData->setItem(r, c + 1, new QTableWidgetItem(t.cell(r, fields[c])));
    }
    // Only narrows: columns of 120 pixels or less keep their width.
    for (int c = 0; c < gridData->columnCount(); ++c)
        if (gridData->columnWidth(c) > 120)
            gridData->setColumnWidth(c, 120);
}

// On an Error the preview and the buttons stay as they were, and they still match the model, since
// its parse replaces the table only after reading and cleaning have succeeded.
void TBCImp::parseClick(BCImpModel::Kind kind) {
    Box& b = boxes[static_cast<int>(kind)];
    try {
        // Scoped to the try block, so it is destroyed before the handler shows an error and before
        // the grid is filled.
        PrgFormCloser closer;
        ShowPrgForm(this, 0, 0, QStringLiteral("Идет открытие файла..."));
        m_model.parse(kind, b.file->text().trimmed());
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(this);
        return;
    }
    fillData();
    b.parse->setEnabled(false);
    b.load->setEnabled(true);
}

// Copies the business and the mode into the model just before sending, so the choices at the
// moment of the click count. After an Error the load button stays enabled and the report tab is
// not refilled.
void TBCImp::loadClick(BCImpModel::Kind kind) {
    Box& b = boxes[static_cast<int>(kind)];
    m_model.business = fBsnSelector->GetID_Bsn();
    m_model.reconcile = cbReconcile->isChecked();
    QElapsedTimer timer;
    timer.start();
    ReportLoader::Result r;
    try {
        PrgFormCloser closer;
        m_model.progress = [this](int row, int n) {
            // Redraws on the first row of each hundred and on the last: with n = 250 that is rows
            // 1, 101, 201 and 250. Updating on every row would slow a long load.
            if (row % 100 == 1 || row == n)
                ShowPrgForm(this, row, n,
                            QStringLiteral("Идет загрузка ") + QString::number(row) + QStringLiteral(" из ") +
                                QString::number(n));
        };
        r = m_model.load(kind);
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(this);
        return;
    }
    // Keeps the same parsed table from being sent twice by a second click; a new parse enables the
    // button again.
    b.load->setEnabled(false);
    fillReport();
    tabs->setCurrentIndex(3);
    const qint64 ms = timer.elapsed();
    // Minutes and seconds, two digits each: 125000 ms gives 125000 / 60000 = 2 and 125 % 60 = 5,
    // shown as 02.05. The time includes filling the report.
    QString text = QStringLiteral("Операция завершена. Затрачено времени %1.%2")
                       .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                       .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
    text += QStringLiteral("\nЗагружено строк: %1 из %2.").arg(r.loaded).arg(r.sent);
    if (!r.refused.isEmpty())
        text += QStringLiteral(" Не загружено: %1 (причины на вкладке «Отчет»).").arg(r.refused.size());
    DialogService::information(text, QString(), this);
}

// Relies on the datasets that the model's load has just opened. The cells must follow the order of
// the titles: warehouse, then base, file and difference for the amount, then the same three for
// the sum.
void TBCImp::fillReport() {
    const QStringList titles{QStringLiteral("Склад"),          QStringLiteral("Кол-во|В базе"),
                             QStringLiteral("Кол-во|В файле"), QStringLiteral("Кол-во|Разность"),
                             QStringLiteral("Сумма|В базе"),   QStringLiteral("Сумма|В файле"),
                             QStringLiteral("Сумма|Разность")};
    const QVector<BCImpModel::Reconciliation> rows = m_model.reconciliation();
    gridSelRep->clear();
    gridSelRep->setColumnCount(static_cast<int>(titles.size()));
    gridSelRep->setHorizontalHeaderLabels(titles);
    gridSelRep->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const BCImpModel::Reconciliation& w = rows[r];
        const QStringList cells{
            w.warehouse,      money(w.baseAmount), money(w.fileAmount),     money(w.amountDifference()),
            money(w.baseSum), money(w.fileSum),    money(w.sumDifference())};
        for (int c = 0; c < cells.size(); ++c)
            gridSelRep->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    fillGrid(gridBCRep, m_model.cdsBCRep,
             {"comment", "WHName", "GoodsName", "TotalAmount", "Name", "TotalSum"},
             {QStringLiteral("Событие"), QStringLiteral("Склад"), QStringLiteral("Товар"),
              QStringLiteral("Кол-во"), QStringLiteral("Ед. изм"), QStringLiteral("Сумма")});
}

// The window has no parent and deletes itself on close, so the returned pointer is good only until
// then. If showing it throws, it is deleted here, as no one else owns it yet.
TBCImp* ShowBCImp() {
    auto* w = new TBCImp;
    try {
        w->show();
    } catch (...) {
        delete w;
        throw;
    }
    return w;
}

#include "moc_TBCImp.cpp"
