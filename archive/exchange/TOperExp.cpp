/*
 * Collects operations taken from another dataset in a window of their own and saves them as an
 * export file. ShowOperExp creates the window and fills it through AddRows, which copies rows into
 * the model, renames the extra columns for the business and refreshes the counters. The grid works
 * directly on the model's cdsExp, so row numbers from the grid are passed to the model as they
 * are. AddRows, DeleteClick and SaveClick end in updateActions, which sets the status texts and
 * enables the commands only while there are operation rows.
 */
#include "archive/exchange/TOperExp.h"

#include "archive/exchange/ExchangeDialogs.h"
#include "archive/exchange/GridColumns.h"
#include "archive/exchange/model/ExchangeTexts.h"
#include "core/TDM.h"
#include "core/grid/ArcRowLook.h"
#include "core/grid/GridServices.h"
#include "core/input/TPrgForm.h"
#include "core/model/RegKeyPath.h"
#include "core/model/TOperParamz.h"
#include "core/settings/GridLayout.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EscapeCloses.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QColor>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// A grid column as plain literals: the dataset field and its title in UTF-8.
struct Column {
    const char* field;
    const char* title;
};

// The order here is the order in the grid, with the extra fields added after them. A title's part
// before the bar names a group, so columns of one group stand side by side. CurrencyBsnName
// appears twice on purpose of display, once under each group of sums it belongs to, so a field
// name does not identify a single column.
const Column Columns[] = {
    {"OperState", "Виза"},
    {"OperVid", "Тип"},
    {"OperNum", "Номер"},
    {"TypeName", "Приход/ Расход"},
    {"DateCreate", "Дата"},
    {"Correct", "Корр."},
    {"CtgName", "Товар/услуга|Категория"},
    {"WareName", "Товар/услуга|Наименование"},
    {"AmountOper", "Количество|Кол-во"},
    {"MeasureName", "Количество|Ед. изм."},
    {"PriceOper", "Сумма|Цена"},
    {"SummOper", "Сумма|Сумма"},
    {"CurrencyOperShortName", "Сумма|Валюта"},
    {"PriceInv", "Себестоимость|Цена ед."},
    {"CRN_OperSum_Inv", "Себестоимость|Сумма"},
    {"CurrencyInvShortName", "Себестоимость|Валюта"},
    {"SummSys", "Зачтено|Cумма"},
    {"CurrencySysShortName", "Зачтено|Валюта"},
    {"SrcName", "Участники|Свой объект"},
    {"ReprName", "Участники|Чужой объект"},
    {"ContrAgentName", "Участники|Контрагент"},
    {"OperDeltaCrn", "Прибыль|По операции"},
    {"OperRateDeltaCrn", "Прибыль|Курсовая"},
    {"OperTotalDeltaCrn", "Прибыль|Итого"},
    {"CurrencyBsnName", "Прибыль|Валюта"},
    {"OperSumCalced", "В валюте бизнеса|Сумма"},
    {"OperSum_OfferCalced", "В валюте бизнеса|Зачтено"},
    {"CurrencyBsnName", "В валюте бизнеса|Валюта"},
    {"BusinessName", "Бизнес"},
    {"KoeffName", "Суть"},
    {"FormalDistribName", "Распределение|Формальное"},
    {"FuncDistribName", "Распределение|Функциональное"},
    {"CreatorFIO", "Создал"},
    {"CheckerFIO", "Проверка|Проверил"},
    {"CheckDate", "Проверка|Дата"},
    {"Imp_PayBasic", "Документ|Осн. платежа/накладная"},
    {"AccInv_PayAssignment", "Документ|Пл. поручение/Счет фактура"},
    {"Contract", "Документ|Договор"},
    {"OpComment", "Комментарий"},
};

} // namespace

// The model is built from *DM->rsCA in the initialiser list, so DM must exist before the window is
// made.
TOperExp::TOperExp(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM->rsCA) {
    setObjectName(QStringLiteral("OperExp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ExchangeTexts::CapExp);
    // Room for a screenful of rows and the first columns until the user's own placement is kept.
    resize(1000, 600);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The toolbar's actions are reused below for the context menu and row activation, so enabling
    // or disabling one takes effect in each place.
    m_actions.aEdit = ToolBar1->addAction(QStringLiteral("Редактировать"), this, [this] { EditClick(); });
    m_actions.aEdit->setObjectName(QStringLiteral("aEdit"));
    m_actions.aDelete = ToolBar1->addAction(QStringLiteral("Удалить"), this, [this] { DeleteClick(); });
    m_actions.aDelete->setObjectName(QStringLiteral("aDelete"));
    m_actions.aSave = ToolBar1->addAction(QStringLiteral("Сохранить"), this, [this] { SaveClick(); });
    m_actions.aSave->setObjectName(QStringLiteral("aSave"));
    m_actions.aExit = ToolBar1->addAction(QStringLiteral("Выход"), this, &QWidget::close);
    m_actions.aExit->setObjectName(QStringLiteral("aExit"));
    escapeTriggers(this, m_actions.aExit);
    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    // Figures as every window writes them, dates in the one form of the windows outside the archive.
    for (int i = 0; i < m_model.cdsExp.fieldCount(); ++i) {
        Field* f = m_model.cdsExp.field(i);
        // Integer fields keep their plain form, since grouping and two decimals would suit amounts
        // but not ids or numbers.
        if (f->isNumeric() && f->dataType() != FieldType::Integer)
            f->setDisplayFormat(QStringLiteral("### ### ##0.00"));
        else if (f->dataType() == FieldType::DateTime)
            f->setDisplayFormat(f->fieldName() == u"DateCreate" ? QStringLiteral("dd.mm.yyyy hh:nn")
                                                                : QStringLiteral("dd.mm.yyyy"));
    }
    // The columns come before the dataset, whose fields the grid would otherwise show under their names.
    setupColumns();
    RxDBGrid1->setDataSet(&m_model.cdsExp);
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setMultiSelect(true);
    // The rows look as they did in the archive they came from.
    RxDBGrid1->setRowStyleFunction([this](int row, DataGridRowStyle& style) {
        // Built from the dataset for each row drawn, so the look follows rows added or deleted
        // later.
        const ArcRowLook look(m_model.cdsExp);
        style.bold = look.bold(row);
        if (!look.complete(row))
            style.background = QColor(254, 211, 219);
    });
    // With this policy Qt builds the context menu from the actions added to the grid.
    RxDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    RxDBGrid1->addActions({m_actions.aDelete, m_actions.aEdit});
    connectGuarded(RxDBGrid1, &DataGrid::rowActivated, this, [this] {
        // Activating a row does not pass through the action, so its enabled state has to be
        // checked here.
        if (m_actions.aEdit->isEnabled())
            EditClick();
    });
    // The category and the comment have no sorting title.
    RxDBGrid1->setAutoSort(false);
    connectGuarded(RxDBGrid1, &DataGrid::titleClicked, this, [this](int column, Qt::KeyboardModifiers) {
        Field* f = RxDBGrid1->columnField(column);
        if (!f || f->fieldName() == QLatin1String("CtgName") || f->fieldName() == QLatin1String("OpComment"))
            return;
        // Automatic sorting is off, so the sort is done here and the title markers are then
        // refreshed from the resulting index.
        SortByFieldClick(f);
        RxDBGrid1->sortMarkersFromIndex();
    });
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar2 = new QLabel(this);
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    auto* status = new QHBoxLayout;
    status->addWidget(StatusBar1);
    status->addWidget(StatusBar2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addWidget(RxDBGrid1, 1);
    layout->addLayout(status);
    // Resets of the dataset from elsewhere also refresh the counters and commands.
    connectGuarded(&m_model.cdsExp, &ClientDataSet::dataReset, this, &TOperExp::updateActions);
    // Comes after setupColumns, since a saved layout can only be applied to columns that exist.
    LoadGridLayout(RxDBGrid1, layoutKey());
    updateActions();
}

TOperExp::~TOperExp() {
    try {
        SaveGridLayout(RxDBGrid1, layoutKey());
    } catch (...) {
        // A store that cannot be written loses the layout, never the window's closing.
    }
}

// The class name is the last part of the key, so renaming the class would lose the stored layouts.
QString TOperExp::layoutKey() const {
    return RegKeyPath() + QStringLiteral("\\OperExp\\") + QString::fromLatin1(staticMetaObject.className());
}

QString TOperExp::placementKey() {
    return RegKeyPath() + QStringLiteral("\\2OperExp");
}

// Runs in two ways: the first call creates the columns, and later calls only touch those already
// there. This lets AddRows call it again for another business without undoing the user's widths.
void TOperExp::setupColumns() {
    // Once made, the columns keep their widths: only the extra fields' titles and visibility change.
    if (RxDBGrid1->columnCount() > 0) {
        for (int i = 0; i < RxDBGrid1->columnCount(); ++i) {
            // The column is a copy; without setColumn below the new title and visibility would be
            // lost.
            DataGridColumn col = RxDBGrid1->column(i);
            const QString& f = col.fieldName;
            // The extra fields are recognised by their prefix, so a fixed column whose name began
            // with Str or Dig would also be retitled.
            if (!f.startsWith(QLatin1String("Str")) && !f.startsWith(QLatin1String("Dig")))
                continue;
            col.title = m_model.extTitle(col.fieldName);
            col.visible = m_model.extVisible(col.fieldName);
            RxDBGrid1->setColumn(i, col);
        }
        return;
    }
    QVector<DataGridColumn> cols;
    for (const Column& c : Columns)
        cols.push_back(titledColumn(QLatin1String(c.field), QString::fromUtf8(c.title)));
    for (const char* prefix : {"Str", "Dig"})
        for (int n = 1; n <= 15; ++n) {
            const QString field = QLatin1String(prefix) + QString::number(n);
            // All thirty extra columns, Str1 to Str15 and Dig1 to Dig15, are created at once; the
            // ones not in use are merely hidden, and a later call can show them.
            DataGridColumn col = titledColumn(field, m_model.extTitle(field));
            col.visible = m_model.extVisible(field);
            cols.push_back(col);
        }
    RxDBGrid1->setColumns(cols);
}

// Adds the given rows of src, or counts the whole of src for the progress form when rows is empty.
// The wait cursor and the progress form are tied to local objects, so they also end when the
// copying throws.
void TOperExp::AddRows(const ClientDataSet& src, const QVector<int>& rows) {
    WaitCursor wait;
    PrgFormCloser closer;
    ShowPrgForm(this, 0, static_cast<int>(rows.isEmpty() ? src.recordCount() : rows.size()),
                ExchangeTexts::ProgressFill);
    m_model.AddRows(src, rows);
    const int bsn = src.fieldIndex(QStringLiteral("id_business"));
    const int current = src.currentRow();
    // The extra fields' titles follow the business of the source's current row; without a current
    // row the earlier titles stay.
    if (bsn >= 0 && current >= 0)
        m_model.SetupExtDataColumns(src.valueAt(current, bsn).toInt());
    // Must follow SetupExtDataColumns, because the titles and visibility are read from the model.
    setupColumns();
    updateActions();
}

// Counts operation rows rather than dataset rows, so header rows for the extra fields do not by
// themselves enable the commands.
void TOperExp::updateActions() {
    const int n = m_model.operationRowCount();
    StatusBar1->setText(ExchangeTexts::ExpRows.arg(n));
    QString operations = ExchangeTexts::ExpOperations.arg(m_model.operationCount());
    if (const QVector<qint64>& left = m_model.rateDifferencesLeftOut(); !left.isEmpty()) {
        // At most ten numbers are written out to keep the line short, while the total stays exact:
        // with 12 left out, it names ten, adds the ellipsis and gives 12 as the count.
        constexpr int Shown = 10;
        QStringList names;
        for (qint64 id : left.mid(0, Shown))
            names << QStringLiteral("№ %1").arg(id);
        if (left.size() > Shown)
            names << QStringLiteral("…");
        operations += ExchangeTexts::ExpRateDiffs.arg(left.size()).arg(names.join(QStringLiteral(", ")));
    }
    StatusBar2->setText(operations);
    for (QAction* a : {m_actions.aEdit, m_actions.aDelete, m_actions.aSave})
        a->setEnabled(n > 0);
}

// Saves under the given path or, when it is empty, under one the user chooses; cancelling writes
// nothing. Rows of more than one business are refused before any file name is asked for.
void TOperExp::SaveClick(const QString& path) {
    m_model.AddExtHeaderRows();
    if (!m_model.OneBusiness()) {
        DialogService::error(ExchangeTexts::ExpMixed, ExchangeTexts::CapExpMixed, this);
        return;
    }
    const QString file =
        path.isEmpty()
            ? ExchangeDialogs::askSaveFile(this, ExchangeTexts::CapExp, ExchangeTexts::ExpFilter,
                                           QStringLiteral("ads"),
                                           OperExpModel::defaultFileName(QDateTime::currentDateTime()))
            : path;
    if (file.isEmpty())
        return;
    {
        // The inner block ends the progress form before the closing message appears, and also when
        // Save throws.
        PrgFormCloser closer;
        ShowPrgForm(this, -1, 0, ExchangeTexts::ProgressSave);
        m_model.Save(file);
    }
    updateActions();
    // As the archive's export ends: the user knows the file is written.
    DialogService::information(ExchangeTexts::ArcExportDone, QString(), this);
}

void TOperExp::DeleteClick() {
    // No is the default button, so a hasty Enter deletes nothing.
    if (DialogService::show(MessageKind::Confirmation, OperTexts::CapAskDelete, ExchangeTexts::AskDelete,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    QVector<int> rows = RxDBGrid1->selectedRows();
    // With no rows selected, the command applies to the current row.
    if (rows.isEmpty() && m_model.cdsExp.currentRow() >= 0)
        rows.push_back(m_model.cdsExp.currentRow());
    m_model.DeleteRows(rows);
    // The selection holds row numbers, which no longer match the same operations after the
    // deletion.
    RxDBGrid1->clearSelection();
    updateActions();
}

// Opens the current row's operation read only; its OperVid decides which kind of window is shown,
// and is_Mirr is passed along with the id.
void TOperExp::EditClick() {
    ClientDataSet& ds = m_model.cdsExp;
    if (!ds.active() || ds.isEmpty())
        return;
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = static_cast<int>(ds.fieldByName(QStringLiteral("id_Oper"))->value().toInt());
    p.is_Mirr = ds.fieldByName(QStringLiteral("is_Mirr"))->value().toBool();
    p.ReadOnly = true;
    ShowOperOfKind(this, static_cast<int>(ds.fieldByName(QStringLiteral("OperVid"))->value().toInt()), p);
}

// The caller gets a window that is already shown and deletes itself on closing, so the pointer
// must not be deleted or kept beyond that. If filling fails, the half-made window is removed and
// the error goes on to the caller.
TOperExp* ShowOperExp(const ClientDataSet& src, const QVector<int>& rows) {
    auto* w = new TOperExp(nullptr);
    w->show();
    try {
        w->AddRows(src, rows);
    } catch (...) {
        delete w;
        throw;
    }
    return w;
}

// The maker receives the grid so that it can parent the delegate to it; Qt's setItemDelegate does
// not take ownership.
void TOperExp::setRowDelegate(const std::function<QAbstractItemDelegate*(DataGrid& grid)>& make) {
    RxDBGrid1->view()->setItemDelegate(make(*RxDBGrid1));
}

#include "moc_TOperExp.cpp"
