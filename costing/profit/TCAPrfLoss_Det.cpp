/*
 * Lists the operations behind a profit report's figure in a read-only grid, from which an
 * operation can be opened, copied or deleted and the list sent to Excel. The opening function may
 * first ask which kinds to include, then builds the window, shows it and loads it. First load and
 * reread take the same path: the columns are set up for the business, then the model fills the
 * rows that the grid displays. The m_finOff flag ties the set of columns to the layout key, so
 * columns are removed before the first load.
 */
#include "costing/profit/TCAPrfLoss_Det.h"

#include "archive/frame/ArcCellDelegate.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/grid/TEhGridFilter.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "costing/profit/TCAPrfLoss_Det_Prop.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/Error.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// The grid's columns as the window first shows them; the user's layout is restored over them.
struct PrfDetColumn {
    // Not unique in the table: CurrencyBsnName stands under three headings and OperSumCalced under
    // two, so a search by field has to decide which one it means.
    const char* field;
    const char* title;
    // Turns on both the two-decimal format and the footer total. A column with false, such as
    // CRN_OperSum_Inv, gets neither.
    bool sum;
    // The starting state only: SetupExtDataColumns may change it for a business.
    bool visible;
};

// A row's position here is also its column index in the grid when the footer is set, so the loop
// that adds these columns must run first and skip none.
const PrfDetColumn PrfDetColumns[] = {
    {"OperState", "Виза", false, true},
    {"OperVidName", "Тип", false, true},
    {"AutoGen", "Автомат.", false, true},
    {"WareProff", "Товары|Прибыль", true, true},
    {"WareLoss", "Товары|Затраты", true, true},
    {"FinProff", "Финансы|Прибыль", true, true},
    {"FinLoss", "Финансы|Затраты", true, true},
    {"OffProff", "Зачеты|Прибыль", true, true},
    {"OffLoss", "Зачеты|Затраты", true, true},
    {"CurProff", "Курсовые|Прибыль", true, true},
    {"CurLoss", "Курсовые|Затраты", true, true},
    {"OperNum", "Номер", false, true},
    {"TypeName", "Приход/ Расход", false, true},
    {"DateCreate", "Дата/время создания", false, true},
    {"OnlyDate", "Дата создания", false, true},
    {"Correct", "Корр.", false, true},
    {"WareName", "Наименование товара/услуги", false, true},
    {"AmountOper", "Количество|Кол-во", true, true},
    {"MeasureName", "Количество|Ед. изм.", false, true},
    {"PriceOper", "Сумма|Цена", true, true},
    {"SummOper", "Сумма|Сумма", true, true},
    {"SummOperIn", "Сумма|Приход", false, false},
    {"SummOperOut", "Сумма|Расход", false, false},
    {"CurrencyOperShortName", "Сумма|Валюта", false, true},
    {"PriceInv", "Себестоимость|Себест. ед.", true, true},
    {"CRN_OperSum_Inv", "Себестоимость|Сумма", false, true},
    {"CurrencyInvShortName", "Себестоимость|Валюта", false, true},
    {"SummSys", "Зачтено|Cумма", true, true}, // a Latin C: the title is kept letter for letter
    {"SummSysIn", "Зачтено|Приход", false, false},
    {"SummSysOut", "Зачтено|Расход", false, false},
    {"CurrencySysShortName", "Зачтено|Валюта", false, true},
    {"SrcName", "Участники|Свой объект", false, true},
    {"ReprName", "Участники|Чужой объект", false, true},
    {"ContrAgentName", "Участники|Контрагент", false, true},
    {"OperDeltaCrn", "Прибыль|По операции", true, true},
    {"OperRateDeltaCrn", "Прибыль|Курсовая", true, true},
    {"OperTotalDeltaCrn", "Прибыль|Итого", true, true},
    {"CurrencyBsnName", "Прибыль|Валюта", false, true},
    {"OperSumCalced", "В валюте бизнеса|Сумма", true, true},
    {"OperSum_OfferCalced", "В валюте бизнеса|Зачтено", true, true},
    {"CRN_OperSumRez", "В валюте бизнеса|Итого", false, true},
    {"CurrencyBsnName", "В валюте бизнеса|Валюта", false, true},
    {"BusinessName", "Бизнес", false, true},
    {"KoeffName", "Суть", false, true},
    {"FormalDistribName", "Распределение|Формальное", false, true},
    {"FuncDistribName", "Распределение|Функциональное", false, true},
    {"CreatorFIO", "Создал", false, true},
    {"CheckerFIO", "Проверка|Проверил", false, true},
    {"CheckDate", "Проверка|Дата", false, true},
    {"Imp_PayBasic", "Документ|Осн. платежа/накладная", false, true},
    {"AccInv_PayAssignment", "Документ|Пл. поручение/Счет фактура", false, true},
    {"Contract", "Документ|Договор", false, true},
    {"OperTypeSIGN", "Бюджет|Знак", false, false},
    {"OperSumCalced", "Бюджет|Сумма", true, false},
    {"OperSum_OfferCalced", "Бюджет|Зачтено", true, false},
    {"CRN_OperSumRez", "Бюджет|Итого", false, true},
    {"CurrencyBsnName", "Бюджет|Валюта", false, false},
    {"OpComment", "Комментарий", false, true},
};

// Figures as the window writes them: grouped by threes, two decimals.
const QString PrfDetFormat = QStringLiteral("### ### ### ### ##0.00");

} // namespace

TCAPrfLoss_Det::TCAPrfLoss_Det(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(QStringLiteral("CAPrfLoss_Det"));
    // ShowCAPrfLossDet keeps no pointer once the window is loaded; closing it is what frees it,
    // and the destructor then saves the layout.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    top->addWidget(fBsnSelector1, 1);
    btnReread = new QPushButton(QStringLiteral("Перечитать"), this);
    btnReread->setObjectName(QStringLiteral("btnReread"));
    top->addWidget(btnReread);
    layout->addLayout(top);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    const auto action = [&](QAction*& member, const char* name, const char* text) {
        member = bar->addAction(QString::fromUtf8(text));
        member->setObjectName(QString::fromLatin1(name));
    };
    action(m_actions.aCopy, "aCopy", "Копировать");
    action(m_actions.aOpen, "aOpen", "Открыть");
    m_actions.aOpen->setToolTip(QStringLiteral("Редактировать"));
    action(m_actions.aDelete, "aDelete", "Удалить");
    action(m_actions.aExcel, "aExcel", "В Excel");
    layout->addWidget(bar);

    EhGridFilter1 = new TEhGridFilter(this);
    EhGridFilter1->setObjectName(QStringLiteral("EhGridFilter1"));
    layout->addWidget(EhGridFilter1);
    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    // Operations are changed through openOperation, not by typing into cells.
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setDataSet(&m_model.rows());
    for (const PrfDetColumn& c : PrfDetColumns) {
        DataGridColumn col;
        col.fieldName = QString::fromLatin1(c.field);
        col.title = QString::fromUtf8(c.title);
        col.visible = c.visible;
        col.displayFormat = c.sum ? PrfDetFormat : QString();
        // The flags' columns are narrow: their titles read upwards.
        col.verticalTitle =
            col.fieldName == QLatin1String("OperState") || col.fieldName == QLatin1String("OperVidName") ||
            col.fieldName == QLatin1String("AutoGen") || col.fieldName == QLatin1String("Correct");
        RxDBGrid1->addColumn(col);
    }
    // Adds thirty hidden spare columns in pairs: n = 3 gives Str3 titled "Бюджет|Строка 3" and
    // Dig3 titled "Бюджет|Число 3". SetupExtDataColumns shows and renames those that a business
    // uses. They come after the table's columns, which keeps the table's indexes valid for the
    // footer below.
    for (int n = 1; n <= 15; ++n) {
        for (const auto& [prefix, title] :
             {std::pair{"Str", "Бюджет|Строка %1"}, std::pair{"Dig", "Бюджет|Число %1"}}) {
            DataGridColumn col;
            col.fieldName = QString::fromLatin1(prefix) + QString::number(n);
            col.title = QString::fromUtf8(title).arg(n);
            col.visible = false;
            RxDBGrid1->addColumn(col);
        }
    }
    RxDBGrid1->setFooterRowCount(1);
    // Uses the table index as the grid column: WareProff is row 3 of the table, counting from
    // zero, so its total goes under column 3.
    for (int i = 0; i < int(std::size(PrfDetColumns)); ++i)
        if (PrfDetColumns[i].sum)
            RxDBGrid1->setFooter(i, 0, {DataGridFooterCell::Kind::Sum, QString(), Value(), PrfDetFormat});
    // Drawn as the archive draws its rows: visa and kind icons, red frames round missing references.
    RxDBGrid1->view()->setItemDelegate(new ArcCellDelegate(RxDBGrid1, RxDBGrid1));
    // The filter is bound once the columns exist, and bound again wherever they are changed later.
    EhGridFilter1->SetDBGrid(RxDBGrid1);
    layout->addWidget(RxDBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connectGuarded(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
                   &QWidget::close);
    connectGuarded(btnReread, &QPushButton::clicked, this, &TCAPrfLoss_Det::reread);
    connectGuarded(m_actions.aOpen, &QAction::triggered, this,
                   [this] { openOperation(PrfDetailModel::Action::Open); });
    connectGuarded(m_actions.aCopy, &QAction::triggered, this,
                   [this] { openOperation(PrfDetailModel::Action::Copy); });
    connectGuarded(m_actions.aDelete, &QAction::triggered, this,
                   [this] { openOperation(PrfDetailModel::Action::Delete); });
    connectGuarded(m_actions.aExcel, &QAction::triggered, this, &TCAPrfLoss_Det::exportGrid);
    connectGuarded(RxDBGrid1, &DataGrid::rowActivated, this,
                   [this] { openOperation(PrfDetailModel::Action::Open); });
    // Both signals are needed: a reset may empty the list or fill it, while a move to another row
    // may change whether deletion is allowed.
    connectGuarded(&m_model.rows(), &ClientDataSet::dataReset, this, &TCAPrfLoss_Det::updateActions);
    connectGuarded(RxDBGrid1, &DataGrid::currentRowChanged, this, &TCAPrfLoss_Det::updateActions);
    updateActions();
}

// The grid is still alive here, because child widgets are destroyed later, in the QWidget
// destructor. Nothing may be thrown out of a destructor, since that would end the program, so
// every exception stops here.
TCAPrfLoss_Det::~TCAPrfLoss_Det() {
    try {
        SaveEhGridLayout(RxDBGrid1, layoutKey());
    } catch (...) {
        // A store that cannot be written keeps the old layout.
    }
}

QString TCAPrfLoss_Det::layoutKey() const {
    // A window without the finance and offset columns keeps a layout of its own: one key for both kinds
    // would carry the columns of one into the other.
    return RegKeyPath() +
           (m_finOff ? QStringLiteral("\\TCAPrfLoss_Det") : QStringLiteral("\\TCAPrfLoss_DetWare"));
}

// Rebuilds the column list without the four finance and offset fields, matched by name and not by
// position. Call it before LoadDetail: it also switches the layout key, and a layout read earlier
// would have come from the other key.
void TCAPrfLoss_Det::RemoveFinOffColumns() {
    static const QStringList FinOff{QStringLiteral("FinProff"), QStringLiteral("FinLoss"),
                                    QStringLiteral("OffProff"), QStringLiteral("OffLoss")};
    QVector<DataGridColumn> kept;
    for (int i = 0; i < RxDBGrid1->columnCount(); ++i)
        if (!FinOff.contains(RxDBGrid1->column(i).fieldName))
            kept.append(RxDBGrid1->column(i));
    RxDBGrid1->setColumns(kept);
    // The columns have been replaced as a whole, so the filter is bound to the new set.
    EhGridFilter1->SetDBGrid(RxDBGrid1);
    m_finOff = false;
}

void TCAPrfLoss_Det::loadLayout() {
    // Which columns show is the window's (the extra-data set-up's and its own), never the user's: a
    // stored layout gives back widths and places only.
    QVector<bool> shown;
    // Visibility is noted before the load, because the stored layout may overwrite it; afterwards
    // only the columns that differ are set back.
    for (int i = 0; i < RxDBGrid1->columnCount(); ++i)
        shown.append(RxDBGrid1->isColumnVisible(i));
    LoadEhGridLayout(RxDBGrid1, layoutKey());
    for (int i = 0; i < RxDBGrid1->columnCount(); ++i)
        if (RxDBGrid1->isColumnVisible(i) != shown[i])
            RxDBGrid1->setColumnVisible(i, shown[i]);
}

// Applies the business's set-up of extra columns to the grid, then the stored layout. When the
// model returns no set-up, the columns and the layout stay as they are.
void TCAPrfLoss_Det::SetupExtDataColumns(int business) {
    const std::optional<QVector<PrfExtColumn>> columns = m_model.extColumns(business);
    if (!columns)
        return;
    for (const PrfExtColumn& c : *columns) {
        // Searching from the end picks the last column with the field. For OperSumCalced that is
        // the one under "Бюджет", not the earlier one under "В валюте бизнеса". The break leaves
        // the earlier one untouched.
        for (int i = RxDBGrid1->columnCount() - 1; i >= 0; --i) {
            DataGridColumn col = RxDBGrid1->column(i);
            if (col.fieldName.compare(c.field, Qt::CaseInsensitive) != 0)
                continue;
            // A hidden column keeps its old title; the set-up's title is taken only for a column
            // that will be seen.
            col.visible = c.visible;
            if (c.visible)
                col.title = c.title;
            // The column was edited as a copy, so it takes effect only when written back.
            RxDBGrid1->setColumn(i, col);
            break;
        }
    }
    // Comes after the set-up, so that loadLayout notes the new visibility and keeps it over the
    // stored one.
    loadLayout();
    EhGridFilter1->SetDBGrid(RxDBGrid1);
}

// Columns come first, then the business in the selector, then the rows. The model is given the
// selector's value, so the selector must already hold the record's business by the time of the
// read.
void TCAPrfLoss_Det::LoadDetail(const TPL_DetailData& data) {
    SetupExtDataColumns(data.id_business);
    // Skipped when the selector already shows this business, as on a reread that returns the
    // chosen one.
    if (fBsnSelector1->GetID_Bsn().toInt() != data.id_business)
        fBsnSelector1->SetID_Bsn(Value(data.id_business));
    WaitCursor wait;
    m_model.load(data, fBsnSelector1->GetID_Bsn());
    updateActions();
}

// The model makes a new record for the business now chosen, and LoadDetail treats it like a first
// load. On an error the window stays open and the message is shown over it.
void TCAPrfLoss_Det::reread() {
    try {
        LoadDetail(m_model.rereadRecord(fBsnSelector1->GetID_Bsn()));
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(this);
    }
}

// Open, copy and delete all hand the current operation to ShowOperOfKind and differ only in the
// parameters the model prepares. When the model gives none, nothing happens.
void TCAPrfLoss_Det::openOperation(PrfDetailModel::Action action) {
    const std::optional<TOperParamz> p = m_model.operParams(action);
    if (p)
        ShowOperOfKind(this, m_model.currentKind(), *p);
}

// Copying, opening and export need only some rows, while deletion has a condition of its own that
// the model decides.
void TCAPrfLoss_Det::updateActions() {
    const bool rows = m_model.hasRows();
    m_actions.aCopy->setEnabled(rows);
    m_actions.aOpen->setEnabled(rows);
    m_actions.aExcel->setEnabled(rows);
    m_actions.aDelete->setEnabled(m_model.canDelete());
}

void TCAPrfLoss_Det::exportGrid() {
    // The whole window is disabled so that a second export or a reread cannot be started from it
    // meanwhile. The repaint draws this state at once, before the export occupies the thread.
    setEnabled(false);
    m_actions.aExcel->setEnabled(false);
    repaint();
    try {
        ExportEhGridToExcel(*RxDBGrid1, windowTitle());
    } catch (const SilentAbort&) {
        // The refusal has said why.
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(this);
    }
    // Reached after a success, a refusal and a reported error alike, so the window becomes usable
    // again in each of these cases.
    setEnabled(true);
    m_actions.aExcel->setEnabled(true);
}

// Takes the record by value, so the kinds chosen in the dialog go into this copy and the caller's
// record stays as it was. Refusing the dialog opens no window.
void ShowCAPrfLossDet(const QString& caption, TPL_DetailData data, bool skipKindDialog) {
    if (!skipKindDialog && !SelectPrfLossTypes(data))
        return;
    auto* w = new TCAPrfLoss_Det;
    try {
        // Skipping the dialog also means a window without the finance and offset columns. They go
        // before LoadDetail, which may already read the layout under the key for that set.
        if (skipKindDialog)
            w->RemoveFinOffColumns();
        w->setWindowTitle(caption);
        // The window is shown and painted before the read, so the user sees it while the rows are
        // still being fetched.
        w->show();
        w->repaint();
        w->LoadDetail(data);
    } catch (...) {
        // A window that failed to load is freed here, and the error goes on to the caller, unlike
        // in reread, which reports it and keeps the window.
        delete w;
        throw;
    }
}

#include "moc_TCAPrfLoss_Det.cpp"
