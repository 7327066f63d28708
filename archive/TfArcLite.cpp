/*
 * Shows a list of operations in a grid with its commands, filter menus and a three-part status
 * row. The model owns the data side: it loads, filters, counts and decides which actions are
 * enabled, while the frame passes it row numbers and menu choices. Whatever changes the rows ends
 * in currentRowChanged, which brings the status row and the actions up to date. Filter menu
 * entries write into the model's menu state and then refilter. Grid layout, frozen columns and
 * menu checks are kept in the registry under the class name of the form that hosts the frame.
 */
#include "archive/TfArcLite.h"

#include "archive/ArcCellDelegate.h"
#include "archive/ArcLiteActions.h"
#include "archive/TArcAnaliz.h"
#include "archive/TArcProp.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/ExcelExport.h"
#include "core/GridLayout.h"
#include "core/GridServices.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "operations/TBuffSelector.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>
#include <tuple>

using namespace ravel;

namespace {

const QString LiteFrameKey = QStringLiteral("TfArcLite");
// One registry key holds the checks of all three filter menus together with the frozen column
// count, although it bears the name of just one of the menus.
const QString MenuKey = QStringLiteral("pmOperFilter");
const QString ValFrozen = QStringLiteral("FrozenColCnt");
const QString BudgetGroup = QStringLiteral("Бюджет|");

struct ColumnDef {
    const char* field;
    const char* title;
    bool vertical;
    bool hidden;
};
// The order here is the initial order of the grid's columns. A field may occur twice:
// CurrencyBsnName stands under both the profit and the business currency headings, and WorkSum has
// a second, hidden and untitled entry that buildGrid marks with a tag. Code that looks for a
// column by field name must therefore expect more than one match.
const ColumnDef Columns[] = {
    {"OperState", "Виза", true, false},
    {"OperVidName", "Тип", true, false},
    {"OperNum", "Номер", false, false},
    {"TypeName", "Приход/ Расход", false, false},
    {"DateCreate", "Дата/время создания", false, false},
    {"OnlyDate", "Дата", false, false},
    {"Correct", "Корр.", true, false},
    {"WareName", "Наименование товара/услуги", false, false},
    {"WorkSum", "Сумма для расчета", false, false},
    {"WorkSum", "", false, true},
    {"AmountOper", "Количество|Кол-во", false, false},
    {"MeasureName", "Количество|Ед. изм.", false, false},
    {"PriceOper", "Сумма|Цена", false, false},
    {"SummOper", "Сумма|Сумма", false, false},
    {"CurrencyOperShortName", "Сумма|Валюта", false, false},
    {"PriceInv", "Себестоимость|Цена ед.", false, false},
    {"CRN_OperSum_Inv", "Себестоимость|Сумма", false, false},
    {"CurrencyInvShortName", "Себестоимость|Валюта", false, false},
    {"SummSys", "Зачтено|C\u0443\u043c\u043c\u0430", false, false},
    {"CurrencySysShortName", "Зачтено|Валюта", false, false},
    {"SrcName", "Участники|Свой объект", false, false},
    {"ReprName", "Участники|Чужой объект", false, false},
    {"ContrAgentName", "Участники|Контрагент", false, false},
    {"OperDeltaCrn", "Прибыль|По операции", false, false},
    {"OperRateDeltaCrn", "Прибыль|Курсовая", false, false},
    {"OperTotalDeltaCrn", "Прибыль|Итого", false, false},
    {"CurrencyBsnName", "Прибыль|Валюта", false, false},
    {"OperSumCalced", "В валюте бизнеса|Сумма", false, false},
    {"OperSum_OfferCalced", "В валюте бизнеса|Зачтено", false, false},
    {"CurrencyBsnName", "В валюте бизнеса|Валюта", false, false},
    {"BusinessName", "Бизнес", false, false},
    {"KoeffName", "Суть", false, false},
    {"FormalDistribName", "Распределение|Формальное", false, false},
    {"FuncDistribName", "Распределение|Функциональное", false, false},
    {"CreatorFIO", "Создал", false, false},
    {"CheckerFIO", "Проверка|Проверил", false, false},
    {"CheckDate", "Проверка|Дата", false, false},
    {"OperTypeSIGN", "Бюджет|Знак", false, true},
    {"Imp_PayBasic", "Документ|Осн. платежа/накладная", false, false},
    {"AccInv_PayAssignment", "Документ|Пл. поручение/Счет фактура", false, false},
    {"Contract", "Документ|Договор", false, false},
    {"OpComment", "Комментарий", false, false},
};

struct LiteFrameAction {
    const char* name;
    const char* caption;
    bool visible;
};
// An action with false is created and can be looked up and triggered from code, but menus and
// toolbars do not show it until something calls setVisible(true). The names are used as lookup
// keys all over the frame, so renaming one here means changing those places too.
const LiteFrameAction LiteFrameActions[] = {
    {"aProperty", "Открыть", true},
    {"aNewWH", "Создать складскую операцию", true},
    {"aNewFin", "Создать финансовую операцию", true},
    {"aNewZac", "Создать взаимозачет", true},
    {"aNewEmpty", "Создать пустую операцию", true},
    {"aGetMi", "Взять в обработку", true},
    {"aCancelSeted", "Отказаться от обработки", true},
    {"aUnViza", "Снять визу", true},
    {"aBuffAdd", "Поместить в буфер", true},
    {"aBuffDel", "Убрать из буфера", true},
    {"aValList", "Перечень значений столбца", true},
    {"aCopySel", "Копировать значения", true},
    {"aSelectAll", "Выделить все", true},
    {"aGreedToExcel", "В Excel", true},
    {"aStng", "Настройка", true},
    {"aShowArcAnaliz", "Анализ", true},
    {"aAccCard", "Карточка счета", true},
    {"aBalance", "Взаиморасчеты с контрагентом", true},
    {"aWHRep", "Движение по складу", true},
    {"aBackToCA", "Возврат контрагенту", true},
    {"aBackFromCA", "Возврат отгрузки", true},
    {"aRefreshe", "Обновить", false},
    {"aDelete", "Удалить", false},
    {"aNewCor", "Создать корректирующую операцию", false},
    {"aNewCopyOper", "Копировать операцию", false},
    {"aDoChangeOper", "Изменения", false},
    {"aSetError", "Пометить", false},
    {"aUnSetError", "Снять метку", false},
    {"aSetViza", "Завизировать", false},
    {"aSetUser", "Назначить", false},
    {"aUnSetUser", "Снять назначение", false},
    {"aLCBuffAdd", "Поместить во временный буфер", false},
    {"Action1", "Посчитать", false},
};

} // namespace

// The order of the steps matters. Menus and toolbars look actions up by name, so buildActions
// comes first; the status labels are created last of the parts, so nothing before them may reach
// currentRowChanged, which writes to them.
TfArcLite::TfArcLite(QWidget* parent) : WindowMessageTarget<QWidget>(parent), m_model(*DM) {
    setObjectName(LiteFrameKey);
    buildActions();
    buildMenus();
    buildGrid();
    // Built after the actions, menus and grid, so that it is handed a frame in which these already
    // exist.
    m_serverActions = new ArcLiteActions(*this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Hidden actions such as aNewCopyOper are added as well: they keep their place in the order
    // and appear there if they are made visible later.
    for (const char* name : {"aNewCopyOper", "aProperty", "aDelete", "aRefreshe", "Action1", "aGreedToExcel",
                             "aStng", "aShowArcAnaliz"})
        ToolBar1->addAction(action(QString::fromLatin1(name)));
    ToolBar2 = new QToolBar(this);
    ToolBar2->hide();
    auto* status = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 0, 2, 0);
    // These are minimum widths. The middle label, which shows the cell value, has the stretch
    // factor and takes the remaining space.
    const int widths[] = {120, 400, 120};
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(status);
        m_status[i]->setMinimumWidth(widths[i]);
        statusLayout->addWidget(m_status[i], i == 1 ? 1 : 0);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ToolBar2);
    layout->addWidget(RxDBGrid1, 1);
    layout->addWidget(status);

    // Creation by the rights in any business; the processing assignment is the full archive's.
    action("aNewWH")->setVisible(m_model.holdsRight(ravel::func::WareOps));
    action("aNewFin")->setVisible(m_model.holdsRight(ravel::func::FinanceOps));
    action("aNewZac")->setVisible(m_model.holdsRight(ravel::func::OffsetOps));
    action("aSetUser")->setVisible(false);
    action("aUnSetUser")->setVisible(false);
    // Column numbers in FColIndex count from 1. A value of 0 or less means that no cell has been
    // chosen, so the value panel stays empty and aValList does nothing.
    FColIndex = -1;
    UpdateActions();
}

TfArcLite::~TfArcLite() {
    try {
        SaveGridLayout();
    } catch (...) {
        // A store that cannot be written loses the layout, never the window's closing.
    }
    m_model.setDataSet(nullptr);
}

// Hides QWidget::addAction, so attaching an action to the frame itself needs the qualified call.
// The name becomes both the lookup key and the object name, and for filter menu entries the object
// name is also the registry value name. It must therefore be unique in the frame.
QAction* TfArcLite::addAction(const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    m_actions.insert(a->objectName(), a);
    return a;
}

// Creates the actions from the table and connects those handled in the frame itself. The handlers
// read the data set from the model when they run, since SetDataSet may have replaced it after they
// were connected.
void TfArcLite::buildActions() {
    for (const LiteFrameAction& d : LiteFrameActions)
        addAction(d.name, d.caption)->setVisible(d.visible);
    action("aCopySel")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    action("aSelectAll")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    for (const char* shortcut : {"aCopySel", "aSelectAll"}) {
        // The shortcut works while the focus is in the frame or one of its children, so Ctrl+C in
        // another part of the window keeps its own meaning. For this the action has to be attached
        // to the frame, which the next line does.
        action(QString::fromLatin1(shortcut))->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QWidget::addAction(action(QString::fromLatin1(shortcut)));
    }
    // An operation with a CheckDate opens read-only; one whose CheckDate is null opens for
    // editing.
    connect(action("aProperty"), &QAction::triggered, this, [this] {
        ClientDataSet* ds = m_model.dataSet();
        if (ds->active() && !ds->isEmpty())
            OpenOperation(!ds->fieldByName("CheckDate")->value().isNull(), false, false, false);
    });
    // The four flags are readOnly, deleteMode, copy and correction, in that order. A correction is
    // opened as a copy with the last flag added, which is the sole difference between aNewCor and
    // aNewCopyOper.
    connect(action("aDelete"), &QAction::triggered, this,
            [this] { OpenOperation(false, true, false, false); });
    connect(action("aNewCor"), &QAction::triggered, this,
            [this] { OpenOperation(false, false, true, true); });
    connect(action("aNewCopyOper"), &QAction::triggered, this,
            [this] { OpenOperation(false, false, true, false); });
    // The numbers are operation kinds passed on to ShowOperOfKind: 1 warehouse, 2 financial, 4
    // offset and 0 empty.
    connect(action("aNewWH"), &QAction::triggered, this, [this] { createOperation(1); });
    connect(action("aNewFin"), &QAction::triggered, this, [this] { createOperation(2); });
    connect(action("aNewZac"), &QAction::triggered, this, [this] { createOperation(4); });
    connect(action("aNewEmpty"), &QAction::triggered, this, [this] { createOperation(0); });
    connect(action("aUnViza"), &QAction::triggered, this, [this] { unViza(); });
    connect(action("aRefreshe"), &QAction::triggered, this, [this] { Reopen(-1); });
    // Gives the rows a buffer command works on: the selected ones, or the current row if none is
    // selected. With no selection and the cursor on row 7 the result is {7}; with no selection in
    // an inactive or empty set it is an empty list. The lambda is copied into the handlers, as
    // they outlive this method.
    const auto rows = [this] {
        ClientDataSet* ds = m_model.dataSet();
        QVector<int> chosen = RxDBGrid1->selectedRows();
        if (chosen.isEmpty() && ds->active() && !ds->isEmpty())
            chosen.append(ds->currentRow());
        return chosen;
    };
    connect(action("aLCBuffAdd"), &QAction::triggered, this,
            [this, rows] { m_model.addToBuffer(rows(), names::id::LocalBuffer); });
    // The buffer is chosen first; if SelectBuff returns false, nothing is added and the selection
    // is left alone.
    connect(action("aBuffAdd"), &QAction::triggered, this, [this, rows] {
        qint64 id = -1;
        QString name;
        if (SelectBuff(id, name))
            m_model.addToBuffer(rows(), id);
    });
    connect(action("aBuffDel"), &QAction::triggered, this, [this, rows] {
        m_model.deleteFromBuffer(rows());
        RxDBGrid1->clearSelection();
    });
    connect(action("aGreedToExcel"), &QAction::triggered, this, [this] {
        DisabledWidgets off({this});
        ExportEhGridToExcel(*RxDBGrid1, QStringLiteral("Архив операций"));
    });
    connect(action("aShowArcAnaliz"), &QAction::triggered, this,
            [this] { ShowArcAnaliz(*RxDBGrid1, QString()); });
    // The dialog receives the frozen column count and the extra columns flag and may change them.
    // The grid is updated when it returns true, with a negative count taken as 0.
    connect(action("aStng"), &QAction::triggered, this, [this] {
        if (ShowArcGridSettings(*RxDBGrid1, FFrozenCols, FShowExtColumns, QString(), true, true))
            RxDBGrid1->setFrozenColumns(qMax(0, FFrozenCols));
    });
    // FColIndex counts from 1 and the grid's columns from 0, so a chosen column 3 is read as
    // columnField(2). The range check is needed because the last pressed column may be 0, -1 or
    // beyond the present column count.
    connect(action("aValList"), &QAction::triggered, this, [this] {
        if (FColIndex <= 0 || FColIndex > RxDBGrid1->columnCount())
            return;
        if (Field* f = RxDBGrid1->columnField(FColIndex - 1))
            ShowColumnValues(f, QStringLiteral("Значения \"") + RxDBGrid1->columnTitle(FColIndex - 1) +
                                    QLatin1Char('"'));
    });
    connect(action("aCopySel"), &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(GridToWideText(RxDBGrid1)); });
    connect(action("aSelectAll"), &QAction::triggered, this, [this] { RxDBGrid1->selectAllRows(); });
}

// Builds the three filter menus and the grid's context menu. Defaults are set before the signals
// are connected, so building the menus does not run ApplyLocalFilter, which needs a grid and
// status labels that do not exist yet.
void TfArcLite::buildMenus() {
    pmOperFilter = new QMenu(this);
    const QList<std::tuple<const char*, const char*, bool ArcMenuState::*>> types{
        {"miWH", "Складские операции", &ArcMenuState::miWH},
        {"miFin", "Финансовые операции", &ArcMenuState::miFin},
        {"miOffer", "Взаимозачетные операции", &ArcMenuState::miOffer},
        {"miEmpty", "Пустые операции", &ArcMenuState::miEmpty},
        {"miRateCH", "Курсовые изменения", &ArcMenuState::miRateCH},
    };
    for (const auto& [name, caption, member] : types) {
        QAction* a = addAction(name, caption);
        a->setCheckable(true);
        a->setChecked(true);
        pmOperFilter->addAction(a);
        // The pointer to member lets one handler serve all five types. It is copied by an
        // init-capture, because the loop's bindings are gone by the time the signal fires.
        connect(a, &QAction::toggled, this, [this, m = member](bool on) {
            m_model.menus.*m = on;
            ApplyLocalFilter();
        });
    }
    // Fills a menu with mutually exclusive entries and checks the last one, which in both uses is
    // the entry for everything. The callback gets the entry's position in the list, so the
    // callers' lists must follow the order of the enum they cast it to.
    const auto radio = [this](QMenu* menu, const QList<QPair<const char*, const char*>>& items,
                              const std::function<void(int)>& chosen) {
        auto* group = new QActionGroup(menu);
        for (int i = 0; i < items.size(); ++i) {
            QAction* a = addAction(items[i].first, items[i].second);
            a->setCheckable(true);
            a->setChecked(i == items.size() - 1);
            group->addAction(a);
            menu->addAction(a);
            // Changing the choice emits toggled twice, off for the old entry and on for the new
            // one. Ignoring the first makes the filter run once per change.
            connect(a, &QAction::toggled, this, [this, i, chosen](bool on) {
                if (!on)
                    return;
                chosen(i);
                ApplyLocalFilter();
            });
        }
    };
    pmUser = new QMenu(this);
    // Positions 0 to 3 are cast straight to ArcMenuState::User. Inserting or moving an entry
    // without the same change in the enum would silently select another filter.
    radio(pmUser,
          {{"miSelf", "Только свои"},
           {"miNonUser", "Неназначеные"},
           {"miSeted", "Назначенные"},
           {"miAllUser", "Все операции"}},
          [this](int i) { m_model.menus.user = static_cast<ArcMenuState::User>(i); });
    pmViza = new QMenu(this);
    radio(pmViza, {{"miViza", "Завизированные"}, {"miNonViza", "Незавизированные"}, {"miAll", "Все"}},
          [this](int i) { m_model.menus.visa = static_cast<ArcMenuState::Visa>(i); });

    mpGrid = new QMenu(this);
    QMenu* create = mpGrid->addMenu(QStringLiteral("Создать"));
    for (const char* name : {"aNewWH", "aNewFin", "aNewZac", "aNewEmpty"})
        create->addAction(action(QString::fromLatin1(name)));
    mpGrid->addAction(action("aDoChangeOper"));
    mpGrid->addSeparator();
    for (const char* name : {"aAccCard", "aBalance", "aWHRep"})
        mpGrid->addAction(action(QString::fromLatin1(name)));
    mpGrid->addSeparator();
    QMenu* work = mpGrid->addMenu(QStringLiteral("Обработка"));
    for (const char* name : {"aGetMi", "aCancelSeted", "aSetUser", "aUnSetUser"})
        work->addAction(action(QString::fromLatin1(name)));
    // A dash stands for a separator. The cast to void gives both branches of the conditional the
    // same type, since addSeparator returns an action and addAction with an existing action
    // returns nothing.
    for (const char* name : {"-", "aLCBuffAdd", "aBuffAdd", "aBuffDel", "-", "aNewCor", "aBackToCA",
                             "aBackFromCA", "-", "aNewCopyOper", "-"})
        *name == '-' ? void(mpGrid->addSeparator()) : mpGrid->addAction(action(QString::fromLatin1(name)));
    QMenu* marks = mpGrid->addMenu(QStringLiteral("Метки"));
    marks->addAction(action("aSetError"));
    marks->addAction(action("aUnSetError"));
    for (const char* name :
         {"-", "aUnViza", "-", "aValList", "aCopySel", "-", "aDelete", "aSelectAll", "aProperty"})
        *name == '-' ? void(mpGrid->addSeparator()) : mpGrid->addAction(action(QString::fromLatin1(name)));
}

// Sets up the columns and binds the model's data set before connecting the grid's signals. Binding
// may move the current row, and the handlers write to status labels that are created after this
// method.
void TfArcLite::buildGrid() {
    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setKeyField(QStringLiteral("id_Oper"));
    RxDBGrid1->setMultiSelect(true);
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setAutoSort(true);
    QVector<DataGridColumn> columns;
    for (const ColumnDef& d : Columns) {
        DataGridColumn c;
        c.fieldName = QString::fromLatin1(d.field);
        c.title = QString::fromUtf8(d.title);
        c.visible = !d.hidden;
        c.verticalTitle = d.vertical;
        // Of the table's two hidden columns, this matches the untitled WorkSum and not
        // OperTypeSIGN, which has a title. The tag tells the second WorkSum column from the
        // visible one.
        if (d.hidden && c.title.isEmpty())
            c.tag = -1;
        columns.append(c);
    }
    // Every budget column shows at creation; the dictionary then decides for those it names.
    for (const char* kind : {"Str", "Dig"}) {
        const QString word = QString::fromUtf8(*kind == 'S' ? "Строка " : "Число ");
        // Adds Str1 to Str15 and then Dig1 to Dig15, 30 columns in all. SetupExtDataColumns finds
        // them again by these field names.
        for (int i = 1; i <= 15; ++i) {
            DataGridColumn c;
            c.fieldName = QString::fromLatin1(kind) + QString::number(i);
            c.title = BudgetGroup + word + QString::number(i);
            c.width = 60;
            c.visible = true;
            columns.append(c);
        }
    }
    RxDBGrid1->setColumns(columns);
    RxDBGrid1->setDataSet(m_model.dataSet());
    RxDBGrid1->view()->setItemDelegate(new ArcCellDelegate(RxDBGrid1, RxDBGrid1));
    RxDBGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, because the view is a scroll area. Mapping it
    // through the view itself would shift the menu by the size of the headers.
    connect(RxDBGrid1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mpGrid->popup(RxDBGrid1->view()->viewport()->mapToGlobal(p)); });
    connect(RxDBGrid1, &DataGrid::currentRowChanged, this, [this] { currentRowChanged(); });
    connect(RxDBGrid1, &DataGrid::rowActivated, this, [this] { action("aProperty")->trigger(); });
    // The view counts columns from 0 and showCellValue from 1, hence the added one.
    connect(RxDBGrid1->view(), &QAbstractItemView::pressed, this,
            [this](const QModelIndex& index) { showCellValue(index.column() + 1); });
    // The sum follows the selection and not the current row, so it has its own handler. A null sum
    // clears the panel instead of showing a zero.
    connect(RxDBGrid1, &DataGrid::selectionChanged, this, [this] {
        Value sum;
        EhGridColumnSum(RxDBGrid1, false, sum);
        m_status[2]->setText(sum.isNull()
                                 ? QString()
                                 : QStringLiteral("Сумма: ") +
                                       DisplayFormat::formatFloat(sum.toDouble(), QStringLiteral("0.##")));
    });
}

// Panel 0 holds the record count, 1 the cell value and 2 the sum of the selection. Any other
// number gives an empty string.
QString TfArcLite::statusText(int panel) const {
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

// The grid is bound to what the model reports after the change rather than to ds, so that both
// work on the same set. currentRowChanged then replaces the count and cell value of the former
// set.
void TfArcLite::SetDataSet(ClientDataSet* ds) {
    m_model.setDataSet(ds);
    RxDBGrid1->setDataSet(m_model.dataSet());
    currentRowChanged();
}

// Applies the dictionary of the given business to the columns it names. The grid's field names are
// put in upper case before comparing, so an entry for Str3 has to arrive as STR3. A hidden column
// keeps its former title, and columns the dictionary does not mention stay as they were.
void TfArcLite::SetupExtDataColumns(const Value& business) {
    const QVector<ArcLiteModel::ExtColumn> dict = m_model.ReadDictionary(business);
    for (int i = 0; i < RxDBGrid1->columnCount(); ++i) {
        const QString field = RxDBGrid1->column(i).fieldName.toUpper();
        for (const ArcLiteModel::ExtColumn& c : dict) {
            if (c.field != field)
                continue;
            DataGridColumn col = RxDBGrid1->column(i);
            col.visible = c.visible;
            if (c.visible)
                col.title = BudgetGroup + c.title;
            RxDBGrid1->setColumn(i, col);
        }
    }
    // Loaded last, so that the user's saved layout is applied over what the dictionary has set.
    LoadGridLayout();
}

void TfArcLite::LoadBlnDetail(const TBlnDetailData& record) {
    WaitCursor wait;
    m_model.LoadBlnDetail(record);
    currentRowChanged();
}

// Loads the rows again and puts the local filter back on them. The model's filter is called
// directly, so that the status row and the actions are refreshed once, after both steps.
void TfArcLite::Reopen(qint64 id_Oper) {
    WaitCursor wait(Qt::BusyCursor);
    DisabledWidgets off({this});
    m_model.Reopen(id_Oper);
    m_model.ApplyLocalFilter();
    currentRowChanged();
}

// The single way for menu changes to take effect: the model filters by its menu state, and the
// frame then follows the new rows. Returns the filter text from the model.
QString TfArcLite::ApplyLocalFilter() {
    const QString text = m_model.ApplyLocalFilter();
    currentRowChanged();
    return text;
}

// The class name of the hosting form is part of the registry path, so frames in different kinds of
// form keep separate layouts. An empty result, when there is no form, makes loading and saving do
// nothing.
QString TfArcLite::formClassName() const {
    QWidget* form = OwnerForm(parentWidget());
    return form ? QString::fromLatin1(form->metaObject()->className()) : QString();
}

// Restores the grid layout, the frozen columns and the menu checks. Values that are absent leave
// the present state as it is, so a first start runs on the defaults.
void TfArcLite::LoadGridLayout() {
    const QString form = formClassName();
    if (form.isEmpty())
        return;
    LoadEhGridLayout(RxDBGrid1, RegKeyPath() + QLatin1Char('\\') + form + QLatin1Char('\\') + LiteFrameKey);
    RegistryKey key;
    if (key.openKey(RegKeyPath() + QLatin1Char('\\') + form + QLatin1Char('\\') + MenuKey, false)) {
        if (key.valueExists(ValFrozen))
            FFrozenCols = qMax(0, static_cast<int>(key.readInteger(ValFrozen)));
        // setChecked emits toggled when the state changes, so the stored choice reaches the model
        // through the menu handlers and the rows are filtered again. If miSelf is stored as true,
        // checking it unchecks miAllUser through the action group, and the stored false values
        // after it change nothing.
        for (QMenu* menu : {pmOperFilter, pmUser, pmViza})
            for (QAction* a : menu->actions())
                if (key.valueExists(a->objectName()))
                    a->setChecked(key.readBool(a->objectName()));
    }
    RxDBGrid1->setFrozenColumns(FFrozenCols);
}

// Writes the same values that LoadGridLayout reads, each menu entry under its object name.
// Renaming an entry therefore loses the choice stored for it.
void TfArcLite::SaveGridLayout() {
    const QString form = formClassName();
    if (form.isEmpty())
        return;
    SaveEhGridLayout(RxDBGrid1, RegKeyPath() + QLatin1Char('\\') + form + QLatin1Char('\\') + LiteFrameKey);
    RegistryKey key(RegKeyPath() + QLatin1Char('\\') + form + QLatin1Char('\\') + MenuKey, true);
    key.writeInteger(ValFrozen, FFrozenCols);
    for (QMenu* menu : {pmOperFilter, pmUser, pmViza})
        for (QAction* a : menu->actions())
            key.writeBool(a->objectName(), a->isChecked());
    key.closeKey();
}

// Opens the current operation in the editor for its kind, with the mode given by the flags. Does
// nothing without a current row. InitOperParamz has to run first, as the fields set after it would
// otherwise be overwritten.
void TfArcLite::OpenOperation(bool readOnly, bool deleteMode, bool copy, bool correction) {
    ClientDataSet* ds = m_model.dataSet();
    if (!ds->active() || ds->isEmpty())
        return;
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = static_cast<int>(ds->fieldByName("id_Oper")->value().toInt());
    p.is_Mirr = ds->fieldByName("is_Mirr")->value().toBool();
    p.ReadOnly = readOnly;
    p.DelMode = deleteMode;
    p.IsCopy = copy;
    p.Correct = correction;
    p.OwnerTag = 0;
    // Reservations and services open nothing here.
    if (const int kind = static_cast<int>(ds->fieldByName("OperVid")->value().toInt());
        kind != ravel::operkind::Reservation)
        ShowOperOfKind(this, kind, p);
}

// Leaves the parameters as InitOperParamz set them. Unlike OpenOperation it needs no current row,
// so it also works on an empty list.
void TfArcLite::createOperation(int kind) {
    TOperParamz p;
    InitOperParamz(p);
    ShowOperOfKind(this, kind, p);
}

void TfArcLite::unViza() {
    ClientDataSet* ds = m_model.dataSet();
    if (!ds->active() || ds->isEmpty())
        return;
    if (DialogService::show(MessageKind::Warning, OperTexts::CapAskUnvisa, OperTexts::TxtAskUnvisa,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            this) != MessageButton::Yes)
        return;
    // The visa is removed for the current row, not for the selection. Success reloads the list, so
    // that the row shows its new state; on failure the rows are left as they were and an error is
    // shown.
    if (m_model.unVisaCurrent())
        Reopen(-1);
    else
        DialogService::show(MessageKind::Error, OperTexts::CapUnvisaError, OperTexts::TxtUnvisaError,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes, this);
}

// The common last step after a change of row, data or filter. The last pressed column is kept, so
// moving from row to row shows the value of the same column in the new row.
void TfArcLite::currentRowChanged() {
    m_status[0]->setText(m_model.recordCountText());
    if (FColIndex > 0)
        showCellValue(FColIndex);
    UpdateActions();
}

// Remembers the column even when there is nothing to show, so that the value appears as soon as a
// row is available. A column out of range or an empty set clears the panel.
void TfArcLite::showCellValue(int column) {
    FColIndex = column;
    QString text;
    if (column > 0 && column <= RxDBGrid1->columnCount() && m_model.dataSet()->active() &&
        !m_model.dataSet()->isEmpty())
        if (Field* f = RxDBGrid1->columnField(column - 1))
            text = QStringLiteral("Значение: ") + f->displayText();
    m_status[1]->setText(text);
}

// The model is told whether at most one row is selected: 0 or 1 selected rows give true, 2 or more
// give false. The names it returns must be those of actions created in this frame.
void TfArcLite::UpdateActions() {
    for (const auto& [name, enabled] : m_model.actionStates(RxDBGrid1->selectedRows().size() <= 1))
        action(name)->setEnabled(enabled);
}

void TfArcLite::windowMessage(WindowMessage& message) {
    // The host decides what is loaded: an editor's save changes nothing here.
    Q_UNUSED(message);
}
