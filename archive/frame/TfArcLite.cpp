/*
 * Shows archive operations in a read-only grid that another window embeds, with commands, filter
 * menus and a status line around it. The constructor makes the actions first, because the menus
 * and tool bars take them ready made. A menu choice is written to m_model.menus and takes effect
 * through ApplyLocalFilter. Loading, filtering and moving to another row all meet in
 * currentRowChanged, which renews the status texts and the commands' states. Operations are opened
 * in separate editors that get their parameters from here, and their messages cause no reload.
 * Column layout and menu checks are kept per class of host window, loaded after the dictionary's
 * columns are set and saved on destruction.
 */
#include "archive/frame/TfArcLite.h"

#include "archive/TArcAnaliz.h"
#include "archive/TArcProp.h"
#include "archive/frame/ActionItems.h"
#include "archive/frame/ArcCellDelegate.h"
#include "archive/frame/ArcGridCommands.h"
#include "archive/frame/ArcLiteActions.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/grid/GridServices.h"
#include "core/grid/TEhGridFilter.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/GridLayout.h"
#include "operations/TBuffSelector.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>
#include <tuple>

using namespace ravel;

namespace {

// Both the frame's object name and the last part of the path its column layout is stored under, so
// a changed value leaves the layouts already saved unread.
const QString LiteFrameKey = QStringLiteral("TfArcLite");
// The stored key holds the checks of all three filter menus and the frozen column count, not just
// those of the menu it is named after.
const QString MenuKey = QStringLiteral("pmOperFilter");
// Put before a budget column's title both in buildGrid and when the dictionary renames it in
// SetupExtDataColumns; the two must agree or renamed columns would leave the group.
const QString BudgetGroup = QStringLiteral("Бюджет|");

// One fixed column. The field name is read as Latin-1 and the title as UTF-8; a hidden column with
// an empty title is also given the tag -1 in buildGrid.
struct ColumnDef {
    const char* field;
    const char* title;
    bool vertical;
    bool hidden;
};
// The order here is the order in the grid. WorkSum stands twice on purpose: the titled entry and
// the hidden untitled one are the two places ShowSumColumns fills, told apart by their tags. A
// field name alone therefore does not identify a column; CurrencyBsnName also occurs twice.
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

// The member says where the pointer is kept in Actions, while the name becomes the object name by
// which UpdateActions matches the model's states.
struct LiteFrameAction {
    QAction* TfArcLite::Actions::*member;
    const char* name;
    const char* caption;
    bool visible;
};
// Entries with false are created and wired like the others but start invisible, so their tool bar
// buttons and menu items stay away until something calls setVisible(true) on the action.
const LiteFrameAction LiteFrameActions[] = {
    {&TfArcLite::Actions::aProperty, "aProperty", "Открыть", true},
    {&TfArcLite::Actions::aNewWH, "aNewWH", "Создать складскую операцию", true},
    {&TfArcLite::Actions::aNewFin, "aNewFin", "Создать финансовую операцию", true},
    {&TfArcLite::Actions::aNewZac, "aNewZac", "Создать взаимозачет", true},
    {&TfArcLite::Actions::aNewEmpty, "aNewEmpty", "Создать пустую операцию", true},
    {&TfArcLite::Actions::aGetMi, "aGetMi", "Взять в обработку", true},
    {&TfArcLite::Actions::aCancelSeted, "aCancelSeted", "Отказаться от обработки", true},
    {&TfArcLite::Actions::aUnViza, "aUnViza", "Снять визу", true},
    {&TfArcLite::Actions::aBuffAdd, "aBuffAdd", "Поместить в буфер", true},
    {&TfArcLite::Actions::aBuffDel, "aBuffDel", "Убрать из буфера", true},
    {&TfArcLite::Actions::aValList, "aValList", "Перечень значений столбца", true},
    {&TfArcLite::Actions::aCopySel, "aCopySel", "Копировать значения", true},
    {&TfArcLite::Actions::aSelectAll, "aSelectAll", "Выделить все", true},
    {&TfArcLite::Actions::aGreedToExcel, "aGreedToExcel", "В Excel", true},
    {&TfArcLite::Actions::aStng, "aStng", "Настройка", true},
    {&TfArcLite::Actions::aShowArcAnaliz, "aShowArcAnaliz", "Анализ", true},
    {&TfArcLite::Actions::aAccCard, "aAccCard", "Карточка счета", true},
    {&TfArcLite::Actions::aBalance, "aBalance", "Взаиморасчеты с контрагентом", true},
    {&TfArcLite::Actions::aWHRep, "aWHRep", "Движение по складу", true},
    {&TfArcLite::Actions::aBackToCA, "aBackToCA", "Возврат контрагенту", true},
    {&TfArcLite::Actions::aBackFromCA, "aBackFromCA", "Возврат отгрузки", true},
    {&TfArcLite::Actions::aRefreshe, "aRefreshe", "Обновить", false},
    {&TfArcLite::Actions::aDelete, "aDelete", "Удалить", false},
    {&TfArcLite::Actions::aNewCor, "aNewCor", "Создать корректирующую операцию", false},
    {&TfArcLite::Actions::aNewCopyOper, "aNewCopyOper", "Копировать операцию", false},
    {&TfArcLite::Actions::aDoChangeOper, "aDoChangeOper", "Изменения", false},
    {&TfArcLite::Actions::aSetError, "aSetError", "Пометить", false},
    {&TfArcLite::Actions::aUnSetError, "aUnSetError", "Снять метку", false},
    {&TfArcLite::Actions::aSetViza, "aSetViza", "Завизировать", false},
    {&TfArcLite::Actions::aSetUser, "aSetUser", "Назначить", false},
    {&TfArcLite::Actions::aUnSetUser, "aUnSetUser", "Снять назначение", false},
    {&TfArcLite::Actions::aLCBuffAdd, "aLCBuffAdd", "Поместить во временный буфер", false},
    {&TfArcLite::Actions::Action1, "Action1", "Посчитать", false},
};

} // namespace

TfArcLite::TfArcLite(QWidget* parent) : WindowMessageTarget<QWidget>(parent), m_model(*DM) {
    setObjectName(LiteFrameKey);
    buildActions();
    buildMenus();
    buildGrid();
    // The column is handed over as a function, not a number, because FColIndex changes with each
    // cell pressed and the commands need its value at the time they run.
    connectArcGridCommands(this, RxDBGrid1, m_actions.aValList, m_actions.aCopySel, m_actions.aSelectAll,
                           [this] { return FColIndex; });
    m_serverActions = new ArcLiteActions(*this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addActionItems(ToolBar1,
                   {m_actions.aNewCopyOper, m_actions.aProperty, m_actions.aDelete, m_actions.aRefreshe,
                    m_actions.Action1, m_actions.aGreedToExcel, m_actions.aStng, m_actions.aShowArcAnaliz});
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->hide();
    EhGridFilter1 = new TEhGridFilter(ToolBar2);
    EhGridFilter1->setObjectName(QStringLiteral("EhGridFilter1"));
    EhGridFilter1->LocateField = QStringLiteral("id_Oper");
    ToolBar2->addWidget(EhGridFilter1);
    EhGridFilter1->SetDBGrid(RxDBGrid1);
    auto* status = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 0, 2, 0);
    const int widths[] = {120, 400, 120};
    // Only the middle panel has a stretch factor, so it takes the spare width for long cell values
    // while the record count and the sum stay narrow.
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
    m_actions.aNewWH->setVisible(m_model.holdsRight(ravel::func::WareOps));
    m_actions.aNewFin->setVisible(m_model.holdsRight(ravel::func::FinanceOps));
    m_actions.aNewZac->setVisible(m_model.holdsRight(ravel::func::OffsetOps));
    m_actions.aSetUser->setVisible(false);
    m_actions.aUnSetUser->setVisible(false);
    // No cell has been pressed yet; currentRowChanged shows a cell value only for an index above
    // 0.
    FColIndex = -1;
    UpdateActions();
}

// The layout is saved in this body because the grid still exists here: the child widgets are
// deleted later, by the base class destructor, after m_model and the other members are gone.
TfArcLite::~TfArcLite() {
    try {
        SaveGridLayout();
    } catch (...) {
        // A store that cannot be written loses the layout, never the window's closing.
    }
    m_model.setDataSet(nullptr);
}

// Makes an action owned by the frame and records it twice: in its named member for direct use and
// in the list that UpdateActions walks. The object name must stay stable and unique, since it is
// the key for the model's states and, for the filter menus, the name of the stored check.
QAction* TfArcLite::addAction(QAction* Actions::*member, const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    m_actions.*member = a;
    m_actions.all.append(a);
    return a;
}

void TfArcLite::buildActions() {
    for (const LiteFrameAction& d : LiteFrameActions)
        addAction(d.member, d.name, d.caption)->setVisible(d.visible);
    m_actions.aCopySel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_actions.aSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // With this context the keys work only while the focus is in the frame or one of its children,
    // so Ctrl+C elsewhere in the host window is left alone. It needs the action to be attached to
    // the frame widget itself.
    for (QAction* shortcut : {m_actions.aCopySel, m_actions.aSelectAll}) {
        shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Qualified because the frame's own addAction hides the QWidget one.
        QWidget::addAction(shortcut);
    }
    // A row whose CheckDate is filled opens read-only. The dataset is tested here as well as in
    // OpenOperation, because the field is read before that call.
    connectGuarded(m_actions.aProperty, &QAction::triggered, this, [this] {
        ClientDataSet* ds = m_model.dataSet();
        if (ds->active() && !ds->isEmpty())
            OpenOperation(!ds->fieldByName("CheckDate")->value().isNull(), false, false, false);
    });
    // Nothing is deleted here: the operation opens in its editor with DelMode set. The four flags
    // are, in order, read-only, delete mode, copy and correction.
    connectGuarded(m_actions.aDelete, &QAction::triggered, this,
                   [this] { OpenOperation(false, true, false, false); });
    // A correction is opened as a copy of the current operation with the correction flag added;
    // the plain copy below differs in that flag alone.
    connectGuarded(m_actions.aNewCor, &QAction::triggered, this,
                   [this] { OpenOperation(false, false, true, true); });
    connectGuarded(m_actions.aNewCopyOper, &QAction::triggered, this,
                   [this] { OpenOperation(false, false, true, false); });
    connectGuarded(m_actions.aNewWH, &QAction::triggered, this, [this] { createOperation(1); });
    connectGuarded(m_actions.aNewFin, &QAction::triggered, this, [this] { createOperation(2); });
    connectGuarded(m_actions.aNewZac, &QAction::triggered, this, [this] { createOperation(4); });
    connectGuarded(m_actions.aNewEmpty, &QAction::triggered, this, [this] { createOperation(0); });
    connectGuarded(m_actions.aUnViza, &QAction::triggered, this, [this] { unViza(); });
    connectGuarded(m_actions.aRefreshe, &QAction::triggered, this, [this] { Reopen(-1); });
    // The rows a buffer command works on: the selection, or the current row when nothing is
    // selected, or none when the dataset is closed or empty. The handlers capture this function by
    // value, as it is a local that ends with buildActions, and it reads the selection anew at each
    // call.
    const auto rows = [this] {
        ClientDataSet* ds = m_model.dataSet();
        QVector<int> chosen = RxDBGrid1->selectedRows();
        if (chosen.isEmpty() && ds->active() && !ds->isEmpty())
            chosen.append(ds->currentRow());
        return chosen;
    };
    connectGuarded(m_actions.aLCBuffAdd, &QAction::triggered, this,
                   [this, rows] { m_model.addToBuffer(rows(), names::id::LocalBuffer); });
    // A buffer has to be chosen first; when SelectBuff returns false nothing is added.
    connectGuarded(m_actions.aBuffAdd, &QAction::triggered, this, [this, rows] {
        qint64 id = -1;
        QString name;
        if (SelectBuff(id, name))
            m_model.addToBuffer(rows(), id);
    });
    // The selection is a list of row numbers, which may stand for other rows once some have been
    // removed, so it is cleared after the deletion and not before, when it is still needed.
    connectGuarded(m_actions.aBuffDel, &QAction::triggered, this, [this, rows] {
        m_model.deleteFromBuffer(rows());
        RxDBGrid1->clearSelection();
    });
    connectGuarded(m_actions.aGreedToExcel, &QAction::triggered, this, [this] {
        // Keeps the whole frame disabled until the handler returns, so the rows cannot be changed
        // from here during the export.
        DisabledWidgets off({this});
        ExportEhGridToExcel(*RxDBGrid1, QStringLiteral("Архив операций"));
    });
    connectGuarded(m_actions.aShowArcAnaliz, &QAction::triggered, this,
                   [this] { ShowArcAnaliz(*RxDBGrid1, QString()); });
    connectGuarded(m_actions.aStng, &QAction::triggered, this, [this] {
        if (ShowArcGridSettings(*RxDBGrid1, FFrozenCols, FShowExtColumns, QString(), true, true)) {
            // A negative FFrozenCols counts as no frozen columns. The filter strip is then
            // attached to the grid again, as it is after a new dataset or a loaded layout.
            RxDBGrid1->setFrozenColumns(qMax(0, FFrozenCols));
            EhGridFilter1->SetDBGrid(RxDBGrid1);
        }
    });
}

// Fills the three filter menus and the grid's context menu. Each check is set before its handler
// is connected, which matters because the handler ends in currentRowChanged, and the grid and
// status labels do not exist yet at this point of construction.
void TfArcLite::buildMenus() {
    pmOperFilter = new QMenu(this);
    for (const ArcKindItem& kind : ArcKindItems) {
        QAction* a = addAction(kind.item.action, kind.item.name, kind.item.caption);
        a->setCheckable(true);
        a->setChecked(true);
        pmOperFilter->addAction(a);
        // Kinds are independent of each other: each item holds a pointer to its own flag in
        // m_model.menus, so any combination can be shown.
        connectGuarded(a, &QAction::toggled, this, [this, m = kind.shown](bool on) {
            m_model.menus.*m = on;
            ApplyLocalFilter();
        });
    }
    // Fills a menu in which one item at a time is chosen. The last item starts checked without
    // calling the handler, so the model's starting value must already agree with it. The position
    // is passed on as a number and cast to the enum, hence the items must stand in the order of
    // the enum's values.
    const auto radio = [this](QMenu* menu, const auto& items, const std::function<void(int)>& chosen) {
        auto* group = new QActionGroup(menu);
        const int n = static_cast<int>(std::size(items));
        for (int i = 0; i < n; ++i) {
            QAction* a = addAction(items[i].action, items[i].name, items[i].caption);
            a->setCheckable(true);
            a->setChecked(i == n - 1);
            group->addAction(a);
            menu->addAction(a);
            connectGuarded(a, &QAction::toggled, this, [this, i, chosen](bool on) {
                // A change of choice signals twice, once for the item switched off and once for
                // the one switched on; ignoring the first makes the filter run once, with the new
                // value.
                if (!on)
                    return;
                chosen(i);
                ApplyLocalFilter();
            });
        }
    };
    pmUser = new QMenu(this);
    radio(pmUser, ArcUserItems, [this](int i) { m_model.menus.user = static_cast<ArcMenuState::User>(i); });
    pmViza = new QMenu(this);
    radio(pmViza, ArcVisaItems, [this](int i) { m_model.menus.visa = static_cast<ArcMenuState::Visa>(i); });

    // The menu holds the same action objects as the tool bar, so enabling or hiding an action once
    // changes both its button and its menu item.
    mpGrid = new QMenu(this);
    QMenu* create = mpGrid->addMenu(QStringLiteral("Создать"));
    addActionItems(create, {m_actions.aNewWH, m_actions.aNewFin, m_actions.aNewZac, m_actions.aNewEmpty});
    mpGrid->addAction(m_actions.aDoChangeOper);
    mpGrid->addSeparator();
    addActionItems(mpGrid, {m_actions.aAccCard, m_actions.aBalance, m_actions.aWHRep});
    mpGrid->addSeparator();
    QMenu* work = mpGrid->addMenu(QStringLiteral("Обработка"));
    addActionItems(work,
                   {m_actions.aGetMi, m_actions.aCancelSeted, m_actions.aSetUser, m_actions.aUnSetUser});
    addActionItems(mpGrid, {nullptr, m_actions.aLCBuffAdd, m_actions.aBuffAdd, m_actions.aBuffDel, nullptr,
                            m_actions.aNewCor, m_actions.aBackToCA, m_actions.aBackFromCA, nullptr,
                            m_actions.aNewCopyOper, nullptr});
    QMenu* marks = mpGrid->addMenu(QStringLiteral("Метки"));
    marks->addAction(m_actions.aSetError);
    marks->addAction(m_actions.aUnSetError);
    addActionItems(mpGrid, {nullptr, m_actions.aUnViza, nullptr, m_actions.aValList, m_actions.aCopySel,
                            nullptr, m_actions.aDelete, m_actions.aSelectAll, m_actions.aProperty});
}

// Turns the reserved WorkSum columns into visible sum columns with a footer total. An empty field
// name means that column is not wanted. As the field name is overwritten, a later call no longer
// finds a column already assigned, unless it was given WorkSum again.
void TfArcLite::ShowSumColumns(const QString& field0, const QString& title0, const QString& field1,
                               const QString& title1, const QString& footerFormat) {
    RxDBGrid1->setFooterRowCount(1);
    // These flags mean "nothing left to do", which is why an empty name starts as true. With
    // field0 set and field1 empty they start as false and true, and the loop ends right after the
    // column with tag 0 is filled.
    bool first = field0.isEmpty();
    bool second = field1.isEmpty();
    for (int i = 0; i < RxDBGrid1->columnCount() && !(first && second); ++i) {
        DataGridColumn c = RxDBGrid1->column(i);
        if (c.fieldName.compare(QStringLiteral("WorkSum"), Qt::CaseInsensitive) != 0)
            continue;
        const bool isFirst = !first && c.tag == 0;
        const bool isSecond = !second && c.tag == -1;
        if (!isFirst && !isSecond)
            continue;
        // The tag is left as it was, and any footer cells the column had are replaced by the
        // single sum.
        c.fieldName = isFirst ? field0 : field1;
        c.title = isFirst ? title0 : title1;
        c.visible = true;
        DataGridFooterCell sum;
        sum.kind = DataGridFooterCell::Kind::Sum;
        sum.displayFormat = footerFormat;
        c.footers = {sum};
        RxDBGrid1->setColumn(i, c);
        (isFirst ? first : second) = true;
    }
}

// Lays out the fixed columns followed by 30 budget columns, Str1 to Str15 and Dig1 to Dig15, then
// attaches the dataset and connects the signals.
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
        // Marks the second WorkSum column for ShowSumColumns. OperTypeSIGN is hidden too but has a
        // title, so it is not marked.
        if (d.hidden && c.title.isEmpty())
            c.tag = -1;
        columns.append(c);
    }
    // Every budget column shows at creation; the dictionary then decides for those it names.
    for (const char* kind : {"Str", "Dig"}) {
        // The first letter tells the two kinds apart: "Dig" with 3 gives the field Dig3 and the
        // title "Бюджет|Число 3".
        const QString word = QString::fromUtf8(*kind == 'S' ? "Строка " : "Число ");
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
    // The dataset is attached before the signals below are connected, so doing it does not run
    // currentRowChanged, which writes to status labels the constructor makes later.
    RxDBGrid1->setDataSet(m_model.dataSet());
    RxDBGrid1->view()->setItemDelegate(new ArcCellDelegate(RxDBGrid1, RxDBGrid1));
    RxDBGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(RxDBGrid1->view(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { mpGrid->popup(RxDBGrid1->view()->viewport()->mapToGlobal(p)); });
    connectGuarded(RxDBGrid1, &DataGrid::currentRowChanged, this, [this] { currentRowChanged(); });
    // Goes through the action and not straight to OpenOperation, so a disabled aProperty also
    // stops opening by row activation.
    connectGuarded(RxDBGrid1, &DataGrid::rowActivated, this, [this] { m_actions.aProperty->trigger(); });
    // FColIndex counts columns from 1, while the view counts from 0: a press in the third column
    // arrives as 2, is kept as 3, and showCellValue takes 1 off again.
    connectGuarded(RxDBGrid1->view(), &QAbstractItemView::pressed, this,
                   [this](const QModelIndex& index) { showCellValue(index.column() + 1); });
    // A null sum empties the panel, so the total of an earlier selection does not stay behind.
    connectGuarded(RxDBGrid1, &DataGrid::selectionChanged, this, [this] {
        Value sum;
        EhGridColumnSum(RxDBGrid1, false, sum);
        m_status[2]->setText(sum.isNull()
                                 ? QString()
                                 : QStringLiteral("Сумма: ") +
                                       DisplayFormat::formatFloat(sum.toDouble(), DisplayFormat::MoneyShape));
    });
}

QVector<int> TfArcLite::selectedRows() const {
    return RxDBGrid1->selectedRows();
}

// Panel 0 is the record count, 1 the value of the cell last pressed and 2 the sum for the
// selection; any other number gives an empty string.
QString TfArcLite::statusText(int panel) const {
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

// The grid is given the dataset the model reports afterwards and not the argument, so the two
// always show the same one, also when ds is null.
void TfArcLite::SetDataSet(ClientDataSet* ds) {
    m_model.setDataSet(ds);
    RxDBGrid1->setDataSet(m_model.dataSet());
    EhGridFilter1->SetDBGrid(RxDBGrid1);
    currentRowChanged();
}

// Applies the business's dictionary to the columns it names; the others keep their title and
// visibility. Names are compared in upper case on the grid's side only, so Str1 matches an entry
// spelled STR1 but not one spelled Str1. If two entries name the same field, the later one wins.
void TfArcLite::SetupExtDataColumns(const Value& business) {
    const QVector<ArcLiteModel::ExtColumn> dict = m_model.ReadDictionary(business);
    for (int i = 0; i < RxDBGrid1->columnCount(); ++i) {
        const QString field = RxDBGrid1->column(i).fieldName.toUpper();
        for (const ArcLiteModel::ExtColumn& c : dict) {
            if (c.field != field)
                continue;
            DataGridColumn col = RxDBGrid1->column(i);
            col.visible = c.visible;
            // A column the dictionary hides keeps its former title.
            if (c.visible)
                col.title = BudgetGroup + c.title;
            RxDBGrid1->setColumn(i, col);
        }
    }
    // Has to come last: the saved layout is laid over the dictionary's settings, and in the other
    // order the dictionary would overwrite it.
    LoadGridLayout();
}

void TfArcLite::LoadBlnDetail(const TBlnDetailData& record) {
    WaitCursor wait;
    m_model.LoadBlnDetail(record);
    currentRowChanged();
}

// Rereads the rows and puts the local filter on them again. The model's ApplyLocalFilter is called
// directly, because the frame's own would run currentRowChanged a second time. The frame stays
// disabled until the method returns.
void TfArcLite::Reopen(qint64 id_Oper) {
    WaitCursor wait(Qt::BusyCursor);
    DisabledWidgets off({this});
    m_model.Reopen(id_Oper);
    m_model.ApplyLocalFilter();
    currentRowChanged();
}

QString TfArcLite::ApplyLocalFilter() {
    const QString text = m_model.ApplyLocalFilter();
    currentRowChanged();
    return text;
}

// The class name of the window that holds the frame, used as a part of the storage path: windows
// of one class share a layout. Without such a window the result is empty, and loading and saving
// both do nothing.
QString TfArcLite::formClassName() const {
    QWidget* form = OwnerForm(parentWidget());
    return form ? QString::fromLatin1(form->metaObject()->className()) : QString();
}

// Restores columns, frozen count and menu checks; whatever has no stored value stays as it is. The
// menus must have been built and the status labels made, since restoring a check runs the menu
// handlers.
void TfArcLite::LoadGridLayout() {
    const QString form = formClassName();
    if (form.isEmpty())
        return;
    LoadEhGridLayout(RxDBGrid1, RegKeyPath() + QLatin1Char('\\') + form + QLatin1Char('\\') + LiteFrameKey);
    RegistryKey key;
    if (key.openKey(RegKeyPath() + QLatin1Char('\\') + form + QLatin1Char('\\') + MenuKey, false)) {
        // Negative stored counts are raised to 0, so a -1 written by SaveGridLayout comes back as
        // 0.
        if (key.valueExists(FrozenColCntValue))
            FFrozenCols = qMax(0, static_cast<int>(key.readInteger(FrozenColCntValue)));
        // setChecked fires the toggled handlers, and that is how a restored choice reaches
        // m_model.menus. The filter runs for each kind that changes and for each radio item
        // switched on; unchanged items signal nothing.
        for (QMenu* menu : {pmOperFilter, pmUser, pmViza})
            for (QAction* a : menu->actions())
                if (key.valueExists(a->objectName()))
                    a->setChecked(key.readBool(a->objectName()));
    }
    RxDBGrid1->setFrozenColumns(FFrozenCols);
    EhGridFilter1->SetDBGrid(RxDBGrid1);
}

void TfArcLite::setFilterStripVisible(bool visible) {
    ToolBar2->setVisible(visible);
}

// Writes to the same two paths LoadGridLayout reads, with the actions' object names as value
// names. Errors from the store are not caught here; the destructor catches them for its own call.
void TfArcLite::SaveGridLayout() {
    const QString form = formClassName();
    if (form.isEmpty())
        return;
    SaveEhGridLayout(RxDBGrid1, RegKeyPath() + QLatin1Char('\\') + form + QLatin1Char('\\') + LiteFrameKey);
    RegistryKey key(RegKeyPath() + QLatin1Char('\\') + form + QLatin1Char('\\') + MenuKey, true);
    key.writeInteger(FrozenColCntValue, FFrozenCols);
    for (QMenu* menu : {pmOperFilter, pmUser, pmViza})
        for (QAction* a : menu->actions())
            key.writeBool(a->objectName(), a->isChecked());
    key.closeKey();
}

// Opens the current row's operation, whatever rows are selected, and does nothing when there is
// none.
void TfArcLite::OpenOperation(bool readOnly, bool deleteMode, bool copy, bool correction) {
    ClientDataSet* ds = m_model.dataSet();
    if (!ds->active() || ds->isEmpty())
        return;
    TOperParamz p;
    // Comes before the assignments, which then override its defaults; called after them it could
    // undo them.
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

// Reads no row, so it also works on an empty or closed dataset: the editor gets just the initial
// parameters and the kind, which is 1, 2, 4 or 0 from the four creation commands.
void TfArcLite::createOperation(int kind) {
    TOperParamz p;
    InitOperParamz(p);
    ShowOperOfKind(this, kind, p);
}

// Removes the visa from the current operation after the user confirms. On success the rows are
// reread, so that the grid shows the new state; on failure they are left as they were and a
// message is shown.
void TfArcLite::unViza() {
    ClientDataSet* ds = m_model.dataSet();
    if (!ds->active() || ds->isEmpty())
        return;
    if (DialogService::show(MessageKind::Warning, OperTexts::CapAskUnvisa, OperTexts::TxtAskUnvisa,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            this) != MessageButton::Yes)
        return;
    if (m_model.unVisaCurrent())
        Reopen(-1);
    else
        DialogService::show(MessageKind::Error, OperTexts::CapUnvisaError, OperTexts::TxtUnvisaError,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes, this);
}

// The common last step after the rows or the position in them change. The value panel follows the
// new row in the column last pressed.
void TfArcLite::currentRowChanged() {
    m_status[0]->setText(m_model.recordCountText());
    if (FColIndex > 0)
        showCellValue(FColIndex);
    UpdateActions();
}

void TfArcLite::showCellValue(int column) {
    // Remembered before the checks below, so a column pressed in an empty grid shows its value
    // once rows arrive.
    FColIndex = column;
    QString text;
    // The column is checked against the present count because the index may date from an earlier
    // set of columns; a column without a field also leaves the text empty.
    if (column > 0 && column <= RxDBGrid1->columnCount() && m_model.dataSet()->active() &&
        !m_model.dataSet()->isEmpty())
        if (Field* f = RxDBGrid1->columnField(column - 1))
            text = QStringLiteral("Значение: ") + f->displayText();
    m_status[1]->setText(text);
}

void TfArcLite::UpdateActions() {
    // The model knows the commands by their names.
    QHash<QString, bool> states;
    // The argument is true for no or one selected row and false from two on, which lets the model
    // tell single-row commands from the rest.
    for (const auto& [name, enabled] : m_model.actionStates(RxDBGrid1->selectedRows().size() <= 1))
        states.insert(name, enabled);
    // Actions the model does not name keep their present state.
    for (QAction* a : m_actions.all)
        if (const auto it = states.constFind(a->objectName()); it != states.constEnd())
            a->setEnabled(*it);
    // Runs after the model's states, because these could enable again what it has just disabled.
    // The test covers calls made before the constructor has created the object.
    if (m_serverActions)
        m_serverActions->disableMissingReports();
}

void TfArcLite::windowMessage(WindowMessage& message) {
    // The host decides what is loaded: an editor's save changes nothing here.
    Q_UNUSED(message);
}

#include "moc_TfArcLite.cpp"
