/*
 * Builds the archive's list of operations: actions, menus, tool bars, grid and status panels
 * around one ArcModel, which holds the filter state and the rows. The user's choices go through
 * the filter menus and date editors into the model, and Refresh or Reopen has the model read the
 * rows. The model's afterRefresh signal then brings control back to update the refresh button, the
 * status panels and the action states. Column layouts are stored by owning form and business, menu
 * marks by form alone.
 */
#include "archive/frame/TfArc.h"

#include "archive/TArcAnaliz.h"
#include "archive/TArcProp.h"
#include "archive/TArcSumm.h"
#include "archive/frame/ActionItems.h"
#include "archive/frame/ArcActions.h"
#include "archive/frame/ArcBudgetMenu.h"
#include "archive/frame/ArcBuffActions.h"
#include "archive/frame/ArcCellDelegate.h"
#include "archive/frame/ArcColumns.h"
#include "archive/frame/ArcExchangeActions.h"
#include "archive/frame/ArcGridCommands.h"
#include "archive/model/ArcTexts.h"
#include "common/Funcs.h"
#include "common/OperKinds.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/WindowMessages.h"
#include "core/export/ExcelExport.h"
#include "core/grid/GridServices.h"
#include "core/grid/TCDSDatasetFeaturesEh.h"
#include "core/grid/TEhGridFilter.h"
#include "core/model/ArcDates.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/DisplayFormat.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/FlowToolBar.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/grid/DataGrid.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

using namespace ravel;

namespace {

// Private messages counted from WM_USER; windowMessage turns each into a call on the model, so a
// sender has to use the same offsets.
constexpr int MsgStopBatch = WM_USER + 14;
constexpr int MsgClearChanged = WM_USER + 15;
constexpr int MsgRefresh = WM_USER + 16;

// Serves as the frame's object name, as the key of the parameter panel's width and as the last
// part of layoutKey, so another text here would lose the stored widths and layouts.
const QString ArcFrameKey = QStringLiteral("TfArc");
// Names the kind filter menu and also the key that holds the marks of all three filter menus and
// the frozen column count.
const QString MenuKeyName = QStringLiteral("pmOperFilter");
const QString ValPnParamWidth = QStringLiteral("pnParamWidth");

// The actions of the frame; those the archive does not offer yet stay disabled.
struct ArcFrameAction {
    // A pointer to member lets one loop make each action and put it into its own field of Actions.
    QAction* TfArc::Actions::*member;
    const char* name;
    const char* caption;
};
// The name becomes the action's object name, and the caption is decoded from UTF-8 in
// buildActions. A new action needs a field in Actions and a row here; it stays disabled unless
// Offered or later code enables it.
const ArcFrameAction ArcFrameActions[] = {
    {&TfArc::Actions::aNewWH, "aNewWH", "Создать складскую операцию"},
    {&TfArc::Actions::aNewFin, "aNewFin", "Создать финансовую операцию"},
    {&TfArc::Actions::aNewService, "aNewService", "Создать операцию по услугам"},
    {&TfArc::Actions::aNewZac, "aNewZac", "Создать взаимозачет"},
    {&TfArc::Actions::aNewEmpty, "aNewEmpty", "Создать пустую операцию"},
    {&TfArc::Actions::aNewCorHW, "aNewCorHW", "Создать коррекционную складскую операцию"},
    {&TfArc::Actions::aNewCorFin, "aNewCorFin", "Создать коррекционную финансовую операцию"},
    {&TfArc::Actions::aNewCorOffset, "aNewCorOffset", "Создать коррекционную взаимозачетную операцию"},
    {&TfArc::Actions::aNewRez, "aNewRez", "Создать резерв"},
    {&TfArc::Actions::aProperty, "aProperty", "Открыть"},
    {&TfArc::Actions::aRefreshe, "aRefreshe", "Обновить"},
    {&TfArc::Actions::aDelete, "aDelete", "Удалить"},
    {&TfArc::Actions::aNewCopyOper2, "aNewCopyOper2", "Копировать"},
    {&TfArc::Actions::aNewCor, "aNewCor", "Создать корректирующую операцию"},
    {&TfArc::Actions::aMakeRez, "aMakeRez", "Резервировать по операции"},
    {&TfArc::Actions::aOperByRez, "aOperByRez", "Отгрузить"},
    {&TfArc::Actions::aCrOff, "aCrOff", "Зачесть сумму тем днем"},
    {&TfArc::Actions::Action2, "Action2", "Отоварить"},
    {&TfArc::Actions::aDoChangeOper, "aDoChangeOper", "Изменения"},
    {&TfArc::Actions::aSetViza, "aSetViza", "Визировать"},
    {&TfArc::Actions::aVizaSelected, "aVizaSelected", "Визировать выделенное"},
    {&TfArc::Actions::aUnViza, "aUnViza", "Снять визу"},
    {&TfArc::Actions::aUnVizaSel, "aUnVizaSel", "Развизировать выделенные"},
    {&TfArc::Actions::ADelSel, "ADelSel", "Удалить выделенные"},
    {&TfArc::Actions::aSetError, "aSetError", "Пометить"},
    {&TfArc::Actions::aUnSetError, "aUnSetError", "Снять метку"},
    {&TfArc::Actions::aGetMi, "aGetMi", "Взять в обработку"},
    {&TfArc::Actions::aCancelSeted, "aCancelSeted", "Отказаться от обработки"},
    {&TfArc::Actions::aSetUser, "aSetUser", "Назначить"},
    {&TfArc::Actions::aUnSetUser, "aUnSetUser", "Снять назначение"},
    {&TfArc::Actions::aLCBuffAdd, "aLCBuffAdd", "Поместить во временный буфер"},
    {&TfArc::Actions::aBuffAdd, "aBuffAdd", "Поместить в буфер"},
    {&TfArc::Actions::aBuffDel, "aBuffDel", "Убрать из буфера"},
    {&TfArc::Actions::aKoeff0, "aKoeff0", "Расчет с контрагентом"},
    {&TfArc::Actions::aKoeff1, "aKoeff1", "Прибыль"},
    {&TfArc::Actions::aKoeffn1, "aKoeffn1", "Затрата"},
    {&TfArc::Actions::aSetBJItem, "aSetBJItem", "Выбрать статью бюджета"},
    {&TfArc::Actions::aShowOperRepl, "aShowOperRepl", "Перенести операции"},
    {&TfArc::Actions::aBackToCA, "aBackToCA", "Возврат контрагенту"},
    {&TfArc::Actions::aBackFromCA, "aBackFromCA", "Возврат отгрузки"},
    {&TfArc::Actions::aReplaceWare, "aReplaceWare", "Перевод остатков на другой склад"},
    {&TfArc::Actions::aA2, "aA2", "Карточка счета"},
    {&TfArc::Actions::aB2, "aB2", "Взаиморасчеты с контрагентом"},
    {&TfArc::Actions::aWHRep, "aWHRep", "Движение по складу"},
    {&TfArc::Actions::aExportAll, "aExportAll", "Экспортировать все"},
    {&TfArc::Actions::aExportSelected, "aExportSelected", "Экспортировать выделенное"},
    {&TfArc::Actions::aImport, "aImport", "Импорт"},
    {&TfArc::Actions::aShowArcAnaliz, "aShowArcAnaliz", "Анализ"},
    {&TfArc::Actions::aGreedToExcel, "aGreedToExcel", "В Excel"},
    {&TfArc::Actions::aValList, "aValList", "Перечень значений столбца"},
    {&TfArc::Actions::aCopySel, "aCopySel", "Копировать значения"},
    {&TfArc::Actions::aSelectAll, "aSelectAll", "Выделить все"},
    {&TfArc::Actions::aSettings, "aSettings", "Настройка"},
    {&TfArc::Actions::Action1, "Action1", "Посчитать"},
    {&TfArc::Actions::aParams, "aParams", "Параметры"},
    {&TfArc::Actions::aFirst, "aFirst", "В начало"},
    {&TfArc::Actions::aGen, "aGen", "ГЕНЕРАЦИЯ"},
};

// What this frame does today: open, create, refresh, and the grid's own actions.
QAction* TfArc::Actions::*const Offered[] = {
    &TfArc::Actions::aNewWH,         &TfArc::Actions::aNewFin,       &TfArc::Actions::aNewZac,
    &TfArc::Actions::aNewEmpty,      &TfArc::Actions::aNewCorHW,     &TfArc::Actions::aNewCorFin,
    &TfArc::Actions::aNewCorOffset,  &TfArc::Actions::aProperty,     &TfArc::Actions::aRefreshe,
    &TfArc::Actions::aShowArcAnaliz, &TfArc::Actions::aGreedToExcel, &TfArc::Actions::aValList,
    &TfArc::Actions::aCopySel,       &TfArc::Actions::aSelectAll,    &TfArc::Actions::aSettings,
    &TfArc::Actions::Action1,        &TfArc::Actions::aParams,       &TfArc::Actions::aFirst,
};

} // namespace

// The order of the steps matters. Menus and bars take action pointers, so buildActions comes
// first; the drop-down buttons take the menus and the filter strip takes the grid, so
// buildToolBars comes after both. The helpers follow because they add to mpGrid, miRates and
// ToolBar1. Stored marks are read last, when the menus and their handlers exist.
TfArc::TfArc(QWidget* parent) : WindowMessageTarget<QWidget>(parent), m_model(*DM) {
    setObjectName(ArcFrameKey);
    buildActions();
    buildMenus();
    buildGrid();
    // FColIndex is read at the click: ShowCellValue sets it and a change of the current row puts
    // it back to -1, after which the value list does nothing until a cell is pressed again.
    connectArcGridCommands(this, RxDBGrid1, m_actions.aValList, m_actions.aCopySel, m_actions.aSelectAll,
                           [this] { return FColIndex; });
    buildToolBars();
    m_operActions = new ArcActions(*this, *RxDBGrid1);
    m_operActions->buildMenus(*mpGrid, *miRates, *ToolBar1);
    ArcBuffActions::install(*this, *mpGrid);
    ArcExchangeActions::install(*this);
    m_budgetMenu = new ArcBudgetMenu(*DM, m_actions.aSetBJItem, RxDBGrid1, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bars wrap onto a second row rather than hide their last commands behind an overflow arrow.
    auto* top = new FlowLayout;
    top->addWidget(ToolBar1);
    top->addWidget(pnDate);
    top->addWidget(ToolBar2);
    top->addWidget(EhGridFilter1);
    layout->addLayout(top);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    pnParam = new QWidget(m_splitter);
    pnParam->setObjectName(QStringLiteral("pnParam"));
    pnParam->hide();
    m_splitter->addWidget(pnParam);
    m_splitter->addWidget(RxDBGrid1);
    // Index 1 is the grid, which takes the extra width when the window grows, while the parameter
    // panel keeps its own.
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);
    StatusBar1 = new QWidget(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* status = new QHBoxLayout(StatusBar1);
    status->setContentsMargins(2, 1, 2, 1);
    // The labels are stored from 0, but setStatus and statusText number them from 1. The middle
    // one also takes the spare width.
    const int widths[] = {120, 400, 120};
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(StatusBar1);
        m_status[i]->setMinimumWidth(widths[i]);
        status->addWidget(m_status[i], i == 1 ? 1 : 0);
    }
    layout->addWidget(StatusBar1);

    Value width;
    ReadRegVariant(width, RegKeyPath() + QLatin1Char('\\') + ArcFrameKey, ValPnParamWidth);
    // With no stored width the value stays null and the panel keeps the size it was made with.
    if (!width.isNull())
        pnParam->resize(static_cast<int>(width.toInt()), pnParam->height());
    // Either right is enough to show the action, and both are asked with a null Value in place of
    // a business.
    m_actions.aGen->setVisible(m_model.holdsRight(ravel::func::AutoPosting, Value()) ||
                               m_model.holdsRight(ravel::func::OperationGeneration, Value()));
    applyExtColumnsVisible();
    const QDate today = QDate::currentDate();
    // Setting the editors also sets the model's period, through the dateChanged handlers connected
    // in buildToolBars.
    dtFrom->setDate(today);
    dtTo->setDate(today);

    connectGuarded(&m_model, &ArcModel::afterRefresh, this, [this](qint64 id) { doAfterRefresh(id); });
    // The menus' marks of the owning window; read once, written with every layout save.
    if (OwnerForm(parentWidget())) {
        RegistryKey key;
        if (key.openKey(menuKey(), false)) {
            // An item with no stored value keeps the mark buildMenus gave it.
            for (QMenu* menu : {pmOperFilter, pmUser, pmViza})
                for (QAction* a : menu->actions())
                    if (!a->objectName().isEmpty() && key.valueExists(a->objectName()))
                        a->setChecked(key.readBool(a->objectName()));
        }
    }
    // buildMenus set the marks before connecting the handlers, and setting a mark to the value it
    // already has emits nothing. The signal is therefore sent by hand for each kind, on or off, or
    // m_model.menus could differ from what the menu shows.
    for (QAction* a : pmOperFilter->actions())
        Q_EMIT a->toggled(a->isChecked());
    // Here only the checked item is sent, as the handlers of the radio menus ignore an item going
    // off.
    for (QMenu* menu : {pmUser, pmViza})
        for (QAction* a : menu->actions())
            if (a->isChecked())
                Q_EMIT a->toggled(true);
    // Reads the state the two loops above have just put into the model, so it has to follow them.
    UpdateFilterButtons();
    dsArcDataChange();
}

// An exception leaving a destructor would end the program, hence the catch around the whole body.
// SaveGridLayout can still build its keys here because formClassName remembers the name from its
// first successful call.
TfArc::~TfArc() {
    try {
        WriteRegVariant(Value(qint64(pnParam->width())), RegKeyPath() + QLatin1Char('\\') + ArcFrameKey,
                        ValPnParamWidth);
        // setStatus sent its texts to ShowStatus in this frame's name; they are emptied before the
        // frame is gone.
        for (int panel = 1; panel <= 3; ++panel)
            ShowStatus(QString(), panel, this);
        SaveGridLayout();
    } catch (...) {
        // A store that cannot be written loses the layout, never the window's closing.
    }
}

// Makes an action owned by the frame and records it twice: in its named field and in
// m_actions.all. The object name is more than a label, since the marks of the filter menus are
// stored under it.
QAction* TfArc::addAction(QAction* Actions::*member, const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    m_actions.*member = a;
    m_actions.all.append(a);
    return a;
}

// Works in two passes: each action is made disabled, then those listed in Offered are enabled.
// Visibility is a separate matter: Action1 is enabled here and still hidden until other code shows
// it.
void TfArc::buildActions() {
    for (const ArcFrameAction& d : ArcFrameActions)
        addAction(d.member, d.name, QString::fromUtf8(d.caption))->setEnabled(false);
    const Actions& a = m_actions;
    for (QAction* Actions::*offered : Offered)
        (m_actions.*offered)->setEnabled(true);
    for (QAction* hidden : {a.aDoChangeOper, a.Action2, a.aBuffDel, a.aSetError, a.aUnSetError, a.aSetUser,
                            a.aUnSetUser, a.Action1})
        hidden->setVisible(false);
    a.aCopySel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    a.aSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    for (QAction* shortcut : {a.aCopySel, a.aSelectAll}) {
        // Limits the keys to focus inside this frame, so two frames in one window do not make
        // Ctrl+C ambiguous.
        shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut works only when its action belongs to a widget. The qualified name is needed
        // because TfArc::addAction hides the inherited method.
        QWidget::addAction(shortcut);
    }

    // The number is the operation kind handed to ShowOperOfKind, and the flag ends up in
    // TOperParamz::Correct: aNewWH and aNewCorHW share kind 1 and differ only in the flag.
    connectGuarded(m_actions.aNewWH, &QAction::triggered, this, [this] { createOperation(1, false); });
    connectGuarded(m_actions.aNewFin, &QAction::triggered, this, [this] { createOperation(2, false); });
    connectGuarded(m_actions.aNewZac, &QAction::triggered, this, [this] { createOperation(4, false); });
    connectGuarded(m_actions.aNewEmpty, &QAction::triggered, this, [this] { createOperation(0, false); });
    connectGuarded(m_actions.aNewCorHW, &QAction::triggered, this, [this] { createOperation(1, true); });
    connectGuarded(m_actions.aNewCorFin, &QAction::triggered, this, [this] { createOperation(2, true); });
    connectGuarded(m_actions.aNewCorOffset, &QAction::triggered, this, [this] { createOperation(4, true); });
    // All arguments come from the current row: a filled CheckDate opens the operation read-only,
    // and the kind Reservation sets the reservation flag. An empty list has no row to read, so the
    // handler returns first.
    connectGuarded(m_actions.aProperty, &QAction::triggered, this, [this] {
        ClientDataSet* ds = m_model.dataSet();
        if (!ds->active() || ds->isEmpty())
            return;
        const int kind = ds->fieldByName("OperVid")->value().toInt();
        OpenOperation(!ds->fieldByName("CheckDate")->value().isNull(), false, false, false,
                      ds->fieldByName("id_Oper")->value().toInt(),
                      ds->fieldByName("is_Mirr")->value().toBool(), kind == ravel::operkind::Reservation,
                      false);
    });
    connectGuarded(m_actions.aRefreshe, &QAction::triggered, this, [this] {
        ClientDataSet* ds = m_model.dataSet();
        // The fields are read only when rows is true; otherwise the refresh is asked for with -1
        // and false.
        const bool rows = ds->active() && !ds->isEmpty();
        Refresh(rows ? ds->fieldByName("id_Oper")->value().toInt() : -1,
                rows && ds->fieldByName("is_Mirr")->value().toBool());
    });
    connectGuarded(m_actions.aGreedToExcel, &QAction::triggered, this, [this] {
        // The frame takes no input during the export and comes back when the handler ends, also
        // after an exception.
        DisabledWidgets off({this});
        ExportEhGridToExcel(*RxDBGrid1, CapArc);
    });
    connectGuarded(m_actions.aShowArcAnaliz, &QAction::triggered, this,
                   [this] { ShowArcAnaliz(*RxDBGrid1, QString()); });
    connectGuarded(m_actions.Action1, &QAction::triggered, this, [this] { ShowArcSumm(*RxDBGrid1); });
    connectGuarded(m_actions.aSettings, &QAction::triggered, this, [this] {
        if (ShowArcGridSettings(*RxDBGrid1, FFrozenCols, FShowExtColumns, QString(), FSettingsLoadButton,
                                true)) {
            // Reached only when the settings dialog returns true. The layout is saved last, so
            // that the stored copy includes the frozen count just applied.
            frozenColumns(FFrozenCols);
            EhGridFilter1->SetDBGrid(RxDBGrid1);
            SaveGridLayout();
        }
    });
    connectGuarded(m_actions.aParams, &QAction::triggered, this,
                   [this] { pnParam->setVisible(!pnParam->isVisible()); });
    connectGuarded(m_actions.aFirst, &QAction::triggered, this, [this] {
        if (m_model.dataSet()->active())
            m_model.dataSet()->first();
    });
}

// In the filter menus two signals do different jobs. toggled, which setChecked fires as well,
// writes the model's state; triggered, which setChecked does not fire, repaints the filter
// buttons. Code that changes marks therefore has to see to UpdateFilterButtons itself, which
// Refresh and Reopen call at their start.
void TfArc::buildMenus() {
    // Fills a menu with one exclusive group. checked is the index, from 0, of the item marked at
    // the start; the items' table types differ, hence the auto parameter.
    auto radio = [this](QMenu* menu, const auto& items, int checked) {
        auto* group = new QActionGroup(menu);
        for (int i = 0; i < static_cast<int>(std::size(items)); ++i) {
            QAction* a = addAction(items[i].action, items[i].name, QString::fromUtf8(items[i].caption));
            a->setCheckable(true);
            a->setChecked(i == checked);
            group->addAction(a);
            menu->addAction(a);
            connectGuarded(a, &QAction::triggered, this, [this] { UpdateFilterButtons(); });
        }
    };
    pmOperFilter = new QMenu(this);
    pmOperFilter->setObjectName(MenuKeyName);
    // member points to the ArcMenuState flag this item controls, so one handler body serves each
    // kind. The first setChecked runs before the connection exists; the constructor sends the
    // state on later.
    const auto kind = [this](QAction* Actions::*action, const char* name, const char* caption,
                             bool ArcMenuState::*member) {
        QAction* a = addAction(action, name, QString::fromUtf8(caption));
        a->setCheckable(true);
        a->setChecked(true);
        pmOperFilter->addAction(a);
        connectGuarded(a, &QAction::toggled, this, [this, member](bool on) { m_model.menus.*member = on; });
        connectGuarded(a, &QAction::triggered, this, [this] { UpdateFilterButtons(); });
    };
    for (const ArcKindItem& k : ArcKindItems)
        kind(k.item.action, k.item.name, k.item.caption, k.shown);
    kind(&Actions::miOper201, "miOper201", "Резервирования", &ArcMenuState::miOper201);
    pmOperFilter->addSeparator()->setObjectName(QStringLiteral("N45"));
    kind(&Actions::miMirr, "miMirr", "Дополнительные операции", &ArcMenuState::miMirr);
    pmUser = new QMenu(this);
    // Index 3 is the item for All. The users array below has to list its states in the same order
    // as ArcUserItems, because they are paired by index.
    radio(pmUser, ArcUserItems, 3);
    const ArcMenuState::User users[] = {ArcMenuState::User::Self, ArcMenuState::User::NonUser,
                                        ArcMenuState::User::Seted, ArcMenuState::User::All};
    // A change of the radio mark fires toggled for both the item going off and the one coming on.
    // Only the latter writes, so the order of the two signals does not matter.
    for (int i = 0; i < 4; ++i)
        connectGuarded(pmUser->actions()[i], &QAction::toggled, this, [this, u = users[i]](bool on) {
            if (on)
                m_model.menus.user = u;
        });
    pmViza = new QMenu(this);
    // Index 2 is the item for All, and visas is paired with ArcVisaItems by index in the same way.
    radio(pmViza, ArcVisaItems, 2);
    const ArcMenuState::Visa visas[] = {ArcMenuState::Visa::Viza, ArcMenuState::Visa::NonViza,
                                        ArcMenuState::Visa::All};
    for (int i = 0; i < 3; ++i)
        connectGuarded(pmViza->actions()[i], &QAction::toggled, this, [this, v = visas[i]](bool on) {
            if (on)
                m_model.menus.visa = v;
        });

    pmSetDate = new QMenu(this);
    // The index is cast to ArcDates::Item in applyDateItem, so the captions and the enum have to
    // run in the same order.
    for (int i = 0; i < ArcDates::captions().size(); ++i)
        connectGuarded(pmSetDate->addAction(ArcDates::captions()[i]), &QAction::triggered, this,
                       [this, i] { applyDateItem(i); });

    PopupMenu1 = new QMenu(this);
    addActionItems(PopupMenu1, {m_actions.aNewWH, m_actions.aNewFin, m_actions.aNewZac, m_actions.aNewEmpty,
                                nullptr, m_actions.aNewCorHW, m_actions.aNewCorFin, m_actions.aNewCorOffset});

    mpGrid = new QMenu(this);
    QMenu* create = mpGrid->addMenu(QStringLiteral("Создать"));
    addActionItems(create, {m_actions.aNewWH, m_actions.aNewFin, m_actions.aNewRez, nullptr,
                            m_actions.aNewZac, m_actions.aNewEmpty});
    miRates = mpGrid->addMenu(CapRates);
    // The rates depend on the business and are therefore filled in when the grid's menu opens. A
    // hidden submenu, or one with no business set, is left as it is.
    connectGuarded(mpGrid, &QMenu::aboutToShow, this, [this] {
        if (miRates->menuAction()->isVisible() && !m_model.FBusiness.isNull() && DM)
            DM->FillRateMenu(m_model.FBusiness.toInt(), *miRates);
    });
    // The menu's own signal covers items put into it later, so one connection serves whatever
    // FillRateMenu adds.
    connectGuarded(miRates, &QMenu::triggered, this, [](QAction* a) {
        if (DM)
            DM->RateMenuAction(*a);
    });
    addActionItems(mpGrid, {nullptr,
                            m_actions.aA2,
                            m_actions.aB2,
                            m_actions.aWHRep,
                            nullptr,
                            m_actions.aNewCor,
                            m_actions.aBackToCA,
                            m_actions.aBackFromCA,
                            m_actions.aReplaceWare,
                            nullptr,
                            m_actions.aNewCopyOper2,
                            nullptr,
                            m_actions.aUnViza,
                            nullptr,
                            m_actions.aValList,
                            m_actions.aCopySel,
                            nullptr,
                            m_actions.aSetBJItem,
                            m_actions.aDelete,
                            m_actions.aSelectAll,
                            m_actions.aProperty});
}

// Binds the grid to the model's rows and routes its signals: activation to aProperty, a new row or
// selection to the status panels and action states, a pressed cell to ShowCellValue. The grid
// itself is read-only, and editing goes through the operation windows.
void TfArc::buildGrid() {
    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setKeyField(QStringLiteral("id_Oper"));
    RxDBGrid1->setMultiSelect(true);
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setColumns(ArcColumns());
    RxDBGrid1->setFooterRowCount(1);
    RxDBGrid1->setDataSet(m_model.dataSet());
    RxDBGrid1->view()->setItemDelegate(new ArcCellDelegate(RxDBGrid1, RxDBGrid1));
    RxDBGrid1->setFilterRowVisible(true);
    RxDBGrid1->setAutoSort(true);
    RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(RxDBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { mpGrid->popup(RxDBGrid1->mapToGlobal(at)); });
    RxDBGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(RxDBGrid1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A scroll area reports this point in its viewport's coordinates; mapping from the view
        // itself would shift the menu by the size of the headers.
        mpGrid->popup(RxDBGrid1->view()->viewport()->mapToGlobal(at));
    });
    // Goes through the action, so opening a row by activation and from the menu or tool bar runs
    // the same handler.
    connectGuarded(RxDBGrid1, &DataGrid::rowActivated, this, [this] { m_actions.aProperty->trigger(); });
    connectGuarded(RxDBGrid1, &DataGrid::currentRowChanged, this, [this] { currentRowChanged(); });
    connectGuarded(RxDBGrid1, &DataGrid::selectionChanged, this, [this] { selectionChanged(); });
    // Qt counts columns from 0, ShowCellValue and FColIndex from 1: the first column arrives as 0
    // and is passed on as 1.
    connectGuarded(RxDBGrid1->view(), &QAbstractItemView::pressed, this,
                   [this](const QModelIndex& index) { ShowCellValue(index.column() + 1); });
    // Dates and numbers as the archive shows them, whenever the rows arrive anew.
    connectGuarded(&m_model.cdsArc, &ClientDataSet::dataReset, this,
                   [this] { applyArcFormats(m_model.cdsArc, false); });
}

// Chooses a display format from each field's type and name. With keepOwn a field that already has
// a format is left alone, as for a host's rows; the archive's own rows pass false and are
// overwritten.
void TfArc::applyArcFormats(ClientDataSet& ds, bool keepOwn) {
    if (!ds.active())
        return;
    bool changed = false;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field* f = ds.field(i);
        if (keepOwn && !f->displayFormat().isEmpty())
            continue;
        QString format;
        // Integers get no format from this branch, so they keep their plain digits.
        if (f->isNumeric() && f->dataType() != FieldType::Integer) {
            format =
                ArcShowsUnitFigure(f->fieldName()) ? DisplayFormat::UnitShape : DisplayFormat::MoneyShape;
            f->setEditFormat(QStringLiteral("0"));
        } else if (f->dataType() == FieldType::DateTime) {
            format = DisplayFormat::DateShape;
        }
        // Comes after the tests by type so that the name wins: a DateTime field named there is
        // first given DateShape and then DateTimeShape.
        if (ArcShowsTimeOfDay(f->fieldName()))
            format = DisplayFormat::DateTimeShape;
        // A format already in place does not count as a change, so a second reset with the same
        // fields does not refit the columns and leaves widths the user has set.
        if (format.isEmpty() || f->displayFormat() == format)
            continue;
        f->setDisplayFormat(format);
        changed = true;
    }
    // The grid fitted its columns to the texts before these formats (a sort or filter keeps them).
    if (changed && RxDBGrid1->dataSet() == &ds)
        RxDBGrid1->refitColumns();
}

// Makes the bars, the date editors and the filter strip. The editors are also how other methods
// set the period: setDates and applyDateItem touch only them and rely on their signals to reach
// the model.
void TfArc::buildToolBars() {
    // Its buttons wrap onto a second row in a narrow window rather than hide behind an overflow arrow.
    ToolBar1 = new FlowToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* createButton = new QToolButton(ToolBar1);
    createButton->setText(QStringLiteral("Создать"));
    createButton->setMenu(PopupMenu1);
    createButton->setPopupMode(QToolButton::InstantPopup);
    createButton->setAutoRaise(true);
    ToolBar1->addWidget(createButton);
    m_createButton = createButton;
    // Stays hidden until SetReadOnly(false) is called, so a host has to ask for creation
    // explicitly.
    m_createButton->setVisible(false);
    addActionItems(ToolBar1,
                   {m_actions.aNewCopyOper2, m_actions.aProperty, nullptr, m_actions.aDelete, nullptr,
                    m_actions.aRefreshe, nullptr, m_actions.aGreedToExcel, m_actions.aExportAll,
                    m_actions.aShowArcAnaliz, m_actions.aSetViza, m_actions.aSettings, m_actions.Action1,
                    m_actions.aParams, m_actions.aFirst, m_actions.aGen});

    // UpdateRefreshButton looks the button up by this name; without it the button would never show
    // a pending period.
    if (auto* refresh = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(m_actions.aRefreshe)))
        refresh->setObjectName(QStringLiteral("btnRefreshe"));

    pnDate = new QWidget(this);
    pnDate->setObjectName(QStringLiteral("pnDate"));
    auto* dates = new QHBoxLayout(pnDate);
    dates->setContentsMargins(4, 0, 4, 0);
    auto* dateButton = new QToolButton(pnDate);
    dateButton->setText(CapDateMenu);
    dateButton->setMenu(pmSetDate);
    dateButton->setPopupMode(QToolButton::InstantPopup);
    dateButton->setObjectName(QStringLiteral("btnDate"));
    auto* from = new ravel::DateEdit(pnDate);
    from->setObjectName(QStringLiteral("dtFrom"));
    from->setFieldName(FldDateFrom);
    dtFrom = from;
    auto* to = new ravel::DateEdit(pnDate);
    to->setObjectName(QStringLiteral("dtTo"));
    to->setFieldName(FldDateTo);
    dtTo = to;
    for (QDateEdit* e : {dtFrom, dtTo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setMinimumDate(ArcDates::earliest());
    }
    // The new date reaches the model at once, but no rows are read: the refresh button only shows
    // whether the period is pending. The handlers are connected after the minimum date is set, so
    // that step does not touch the model.
    connectGuarded(dtFrom, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        m_model.dtFrom = d;
        UpdateRefreshButton();
    });
    connectGuarded(dtTo, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        m_model.dtTo = d;
        UpdateRefreshButton();
    });
    dates->addWidget(dateButton);
    dates->addWidget(dtFrom);
    dates->addWidget(dtTo);

    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    // The order fixes the indexes in m_filterButtons that UpdateFilterButtons relies on: 0 for
    // kinds, 1 for users, 2 for visas.
    const std::tuple<const char*, QString, QMenu*> filters[] = {
        {"btnOperFilter", CapOperFilter, pmOperFilter},
        {"btnUserFilter", CapUserFilter, pmUser},
        {"btnVisaFilter", CapVisaFilter, pmViza}};
    for (const auto& [name, caption, menu] : filters) {
        auto* b = new QToolButton(ToolBar2);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
        ToolBar2->addWidget(b);
        m_filterButtons.append(b);
    }

    // Beside the filter tool bar, not on it: a frame that only lists rows hides the bar, not the strip.
    EhGridFilter1 = new TEhGridFilter(this);
    EhGridFilter1->setObjectName(QStringLiteral("EhGridFilter1"));
    EhGridFilter1->LocateField = QStringLiteral("id_Oper");
    // The kind's picture says nothing a value could be typed for.
    EhGridFilter1->AddFieldEvent = [this](TBaseGridFilter*, int column, bool& allow) {
        allow = RxDBGrid1->column(column).fieldName != QLatin1String("OperVidName");
    };
    EhGridFilter1->SetDBGrid(RxDBGrid1);
}

void TfArc::reapplyFilterStrip() {
    EhGridFilter1->ApplyFilter();
}

// Panels are numbered 1 to 3; any other number gives an empty text.
QString TfArc::statusText(int panel) const {
    return panel >= 1 && panel <= 3 ? m_status[panel - 1]->text() : QString();
}

QVector<int> TfArc::selectedRows() const {
    return RxDBGrid1->selectedRows();
}

void TfArc::clearSelection() {
    RxDBGrid1->clearSelection();
}

// The model gets the period through the editors' signals, and the rows stay as they are until
// Refresh or Reopen.
void TfArc::setDates(const QDate& from, const QDate& to) {
    dtFrom->setDate(from);
    dtTo->setDate(to);
}

void TfArc::setToolBarVisible(bool visible) {
    ToolBar1->setVisible(visible);
}

void TfArc::setToolBar2Visible(bool visible) {
    ToolBar2->setVisible(visible);
}

void TfArc::setDatePanelVisible(bool visible) {
    pnDate->setVisible(visible);
}

void TfArc::setStatusBarVisible(bool visible) {
    StatusBar1->setVisible(visible);
}

// panel has to be 1, 2 or 3, as panel - 1 indexes m_status directly: panel 1 writes m_status[0].
// The text also goes to ShowStatus, so it is passed on even while the frame's own status bar is
// hidden.
void TfArc::setStatus(int panel, const QString& text) {
    m_status[panel - 1]->setText(text);
    ShowStatus(text, panel, this);
}

// The name is kept once a form is found; until then it stays empty and each call looks again.
// LoadGridLayout and SaveGridLayout take an empty name to mean that there is no place to store
// anything.
QString TfArc::formClassName() const {
    // The form as the frame first met it: a window later placed in the MDI area, or one being destroyed
    // (its class already gone), keeps its layout under the same key.
    if (m_formClass.isEmpty()) {
        QWidget* form = OwnerForm(parentWidget());
        m_formClass = form ? QString::fromLatin1(form->metaObject()->className()) : QString();
    }
    return m_formClass;
}

// A key in m_layoutKey wins over the built one. Otherwise the path ends in form class and
// business: for a class Form and business 7 in Form\TfArc7, and with no business in Form\TfArc.
QString TfArc::layoutKey() const {
    if (!m_layoutKey.isEmpty())
        return m_layoutKey;
    const Value& b = m_model.FBusiness;
    return RegKeyPath() + QLatin1Char('\\') + formClassName() + QLatin1Char('\\') + ArcFrameKey +
           (b.isNull() ? QString() : b.toString());
}

// Contains no business, so the menu marks and the frozen column count are shared by all businesses
// shown in one form, unlike the column layout.
QString TfArc::menuKey() const {
    return RegKeyPath() + QLatin1Char('\\') + formClassName() + QLatin1Char('\\') + MenuKeyName;
}

// Keeps the field and the grid in step. A negative count becomes 0, so -2 freezes nothing.
void TfArc::frozenColumns(int n) {
    FFrozenCols = qMax(0, n);
    RxDBGrid1->setFrozenColumns(FFrozenCols);
}

// Reads the stored layout and then applies on top of it what the layout must not decide: the
// visibility of the extension columns and the frozen count. Without a form name the reading is
// skipped, but these steps still run.
void TfArc::LoadGridLayout() {
    if (!formClassName().isEmpty()) {
        LoadEhGridLayout(RxDBGrid1, layoutKey());
        // Stays set while the data set is closed; doAfterRefresh clears it after the first refresh
        // that leaves the data set open.
        m_sortPending = !m_model.dataSet()->active();
        RegistryKey key;
        if (key.openKey(menuKey(), false) && key.valueExists(FrozenColCntValue))
            FFrozenCols = static_cast<int>(key.readInteger(FrozenColCntValue));
    }
    applyExtColumnsVisible();
    frozenColumns(FFrozenCols);
    // The strip's menu follows the layout; its column stays while the grid shows it.
    if (EhGridFilter1)
        EhGridFilter1->SetDBGrid(RxDBGrid1);
}

// Writes what LoadGridLayout and the constructor read back: the columns under layoutKey, the
// frozen count and the marks under menuKey. The key follows the current FBusiness, so a change of
// business has to call this before the model takes the new one.
void TfArc::SaveGridLayout() {
    if (formClassName().isEmpty())
        return;
    SaveEhGridLayout(RxDBGrid1, layoutKey());
    RegistryKey key(menuKey(), true);
    key.writeInteger(FrozenColCntValue, FFrozenCols);
    for (QMenu* menu : {pmOperFilter, pmUser, pmViza})
        for (QAction* a : menu->actions())
            if (!a->objectName().isEmpty())
                key.writeBool(a->objectName(), a->isChecked());
    key.closeKey();
}

// Going from business 3 to 5, the columns are first saved under TfArc3, since layoutKey still
// answers with 3; the model then takes 5, and businessApplied loads TfArc5 if the model reports a
// change. A call with the same business saves nothing.
void TfArc::SetParams(const TParamBlnc& params) {
    // The layout of the business being left is kept under its own key.
    if (m_model.businessSet() && params.id_business != m_model.FBusiness)
        SaveGridLayout();
    bool changed = false;
    {
        // The inner block ends the wait cursor before the editors and menus are updated.
        WaitCursor wait;
        changed = m_model.SetParams(params);
    }
    // Here the editors follow the model, the reverse of the usual direction; a date that differs
    // from the one shown comes back to the model through the editor's handler.
    dtFrom->setDate(m_model.dtFrom);
    dtTo->setDate(m_model.dtTo);
    businessApplied(changed);
}

// The same sequence as SetParams, without copying a period into the editors.
void TfArc::SetBusiness(const Value& business) {
    if (m_model.businessSet() && business != m_model.FBusiness)
        SaveGridLayout();
    bool changed = false;
    {
        WaitCursor wait;
        changed = m_model.SetBusiness(business);
    }
    businessApplied(changed);
}

// Brings the frame in line with the model's business. The dictionary and layout are applied only
// when changed is true, while rights, rates, budgets and the constants panel are gone through on
// each call. The second dsArcDataChange is needed because aSetBJItem depends on the budgets
// rebuilt in between.
void TfArc::businessApplied(bool changed) {
    if (changed)
        applyDictionary();
    dsArcDataChange();
    const Value& business = m_model.FBusiness;
    const Actions& a = m_actions;
    const std::pair<QAction*, int> rights[] = {{a.aNewWH, 1},  {a.aNewFin, 2},  {a.aNewService, 3},
                                               {a.aNewZac, 4}, {a.aNewRez, 25}, {a.aMakeRez, 25}};
    // The right decides only whether the action shows; being enabled is settled separately, so a
    // visible action may still be greyed out.
    for (const auto& [action, func] : rights)
        action->setVisible(m_model.holdsRight(func, business));
    // The correction actions follow the plain action of the same kind instead of asking for a
    // right of their own, so these lines have to stay after the loop.
    m_actions.aNewCorHW->setVisible(m_actions.aNewWH->isVisible());
    m_actions.aNewCorFin->setVisible(m_actions.aNewFin->isVisible());
    m_actions.aNewCorOffset->setVisible(m_actions.aNewZac->isVisible());
    UpdateRateMenu();
    m_budgetMenu->rebuild(business);
    // The panel is optional: with no opener set the step is skipped. A null business is passed as
    // -1.
    if (const auto& constants = Openers::get().ShowCnstPanel; constants)
        constants(pnParam, m_cnstFrame, business.isNull() ? -1 : business.toInt());
    dsArcDataChange();
}

// The dictionary's titles and visibility, then the business's own layout.
void TfArc::applyDictionary() {
    // Titles, visibility and the loaded layout form one bracketed change of the grid. The
    // dictionary goes first, so that the layout stored by the user is laid over it and not the
    // other way round.
    BeginGridLayout(RxDBGrid1);
    for (const ArcModel::ExtColumn& e : m_model.dictionary()) {
        // Names are compared without regard to case, and the first match from the right ends the
        // search, so one entry changes at most one column.
        for (int c = RxDBGrid1->columnCount() - 1; c >= 0; --c) {
            // This is a copy: a change to it reaches the grid only through setColumn below.
            DataGridColumn col = RxDBGrid1->column(c);
            if (col.fieldName.compare(e.field, Qt::CaseInsensitive) != 0)
                continue;
            col.visible = e.visible;
            // A hidden column keeps the title it had.
            if (e.visible)
                col.title = e.title;
            RxDBGrid1->setColumn(c, col);
            break;
        }
    }
    LoadGridLayout();
    EndGridLayout(RxDBGrid1);
}

void TfArc::SetShowExtColumns(bool value) {
    FShowExtColumns = value;
    applyExtColumnsVisible();
}

// An extension column shows when the flag is on and no dictionary entry hides it. With the flag
// on, an entry with visible false hides the column and a missing entry leaves it shown; with the
// flag off it is hidden whatever the entry says. Other columns are not touched.
void TfArc::applyExtColumnsVisible() {
    for (int c = 0; c < RxDBGrid1->columnCount(); ++c) {
        if (!IsExtColumn(RxDBGrid1->column(c)))
            continue;
        bool visible = FShowExtColumns;
        // A dictionary field the business hides stays hidden.
        for (const ArcModel::ExtColumn& e : m_model.dictionary())
            if (visible && e.field.compare(RxDBGrid1->column(c).fieldName, Qt::CaseInsensitive) == 0)
                visible = e.visible;
        RxDBGrid1->setColumnVisible(c, visible);
    }
}

// Has the model read the rows while the frame is disabled and the grid's layout bracketed.
// EndGridLayout has to run on both ways out, hence the catch that rethrows; the cursor and the
// disabled state end with their scope. Callers with no row to name pass -1.
void TfArc::Refresh(qint64 id_Oper, bool is_Mirr) {
    UpdateFilterButtons();
    BeginGridLayout(RxDBGrid1);
    DisabledWidgets off({this});
    WaitCursor wait;
    try {
        m_model.Refresh(id_Oper, is_Mirr);
    } catch (...) {
        EndGridLayout(RxDBGrid1);
        throw;
    }
    EndGridLayout(RxDBGrid1);
}

// Differs from Refresh in asking the model to reopen and in renewing the rate menu first, so a
// changed business, option or right shows there too.
void TfArc::Reopen(qint64 id_Oper, bool is_Mirr) {
    UpdateFilterButtons();
    UpdateRateMenu();
    BeginGridLayout(RxDBGrid1);
    DisabledWidgets off({this});
    WaitCursor wait;
    try {
        m_model.Reopen(id_Oper, is_Mirr);
    } catch (...) {
        EndGridLayout(RxDBGrid1);
        throw;
    }
    EndGridLayout(RxDBGrid1);
}

QString TfArc::ApplyLocalFilter() {
    return m_model.ApplyLocalFilter();
}

// Turns the button's text red while the model reports a pending period and otherwise gives it the
// application's colour again. Returns quietly when the bar or the button does not exist.
void TfArc::UpdateRefreshButton() {
    auto* refresh = ToolBar1 ? ToolBar1->findChild<QToolButton*>(QStringLiteral("btnRefreshe")) : nullptr;
    if (!refresh)
        return;
    const bool pending = m_model.periodPending();
    QPalette pal = refresh->palette();
    pal.setColor(QPalette::ButtonText,
                 pending ? QColor(Qt::red) : QApplication::palette().color(QPalette::ButtonText));
    refresh->setPalette(pal);
    refresh->setToolTip(pending ? HintPeriodPending : m_actions.aRefreshe->text());
}

// Runs on the model's afterRefresh signal. The host's OnAfterRefresh comes last, so it meets a
// frame whose layout, status panels and action states are already up to date.
void TfArc::doAfterRefresh(qint64 id_Oper) {
    UpdateRefreshButton();
    // A stored sort names a data field, and the fields come with the rows: the layout is read again then.
    if (m_sortPending && m_model.dataSet()->active()) {
        // Cleared before the load, so a refresh raised during it would not load the layout again.
        m_sortPending = false;
        LoadEhGridLayout(RxDBGrid1, layoutKey());
        EhGridFilter1->SetDBGrid(RxDBGrid1);
    }
    currentRowChanged();
    if (!OnAfterRefresh)
        return;
    try {
        OnAfterRefresh(id_Oper);
    } catch (...) {
        // The host's own work after a refresh never breaks the frame's.
    }
}

// The flag makes OpenOperation open operations read-only, copies excepted. Of the controls only
// the create button follows it; the other editing actions are hidden by HideEditActions.
void TfArc::SetReadOnly(bool value) {
    m_model.FReadOnly = value;
    m_createButton->setVisible(!value);
}

// Hides the actions without disabling them. businessApplied sets the visibility of several create
// and correction actions anew from the rights, so a frame that is to stay without them needs this
// call after its business is set.
void TfArc::HideEditActions() {
    const Actions& a = m_actions;
    for (QAction* edit : {a.aDelete, a.aNewWH, a.aNewFin, a.aNewService, a.aNewZac, a.aNewEmpty, a.aGetMi,
                          a.aCancelSeted, a.aSetUser, a.aUnSetUser, a.aNewCor, a.aNewCorHW, a.aNewCorFin,
                          a.aNewCorOffset, a.aUnSetError, a.aSetError, a.aDoChangeOper})
        edit->setVisible(false);
}

void TfArc::SetDataSet(ClientDataSet* ds) {
    // Ends the tie to the former host's rows, whose resets would otherwise go on being formatted
    // here. With no earlier connection this does nothing.
    disconnect(m_hostFormats);
    // A host's rows (a search's result) read as the archive's own do.
    if (ds && ds != &m_model.cdsArc) {
        m_hostFormats =
            connectGuarded(ds, &ClientDataSet::dataReset, this, [this, ds] { applyArcFormats(*ds, true); });
        // Rows that are already open may send no reset, so they are formatted now; on a closed
        // data set the call returns at once.
        applyArcFormats(*ds, true);
    }
    // The model goes first because the grid is given whatever m_model.dataSet() answers, not ds
    // itself.
    m_model.setDataSet(ds);
    RxDBGrid1->setDataSet(m_model.dataSet());
    EhGridFilter1->SetDBGrid(RxDBGrid1);
    currentRowChanged();
}

// Leaves a list to look at: the editing actions are hidden, operations open read-only through
// OpenOperation, and the frame offers no dates, filters or refresh command. The grid and the
// remaining tool bar commands still work.
void TfArc::SetViewOnly() {
    HideEditActions();
    SetReadOnly(true);
    pnDate->hide();
    m_actions.aRefreshe->setVisible(false);
    ToolBar2->hide();
}

// Fills the parameters and opens the operation's window. id_Oper names the operation, but
// deleteRequest and a kind of -1 are settled from the current row, so a caller opening some other
// operation should pass its kind.
void TfArc::OpenOperation(bool readOnly, bool correction, bool copy, bool deleteRequest, qint64 id_Oper,
                          bool is_Mirr, bool reservation, bool autoViza, int kind,
                          AutoVisaOutcome* visaOutcome) {
    ClientDataSet* ds = m_model.dataSet();
    const bool rows = ds->active() && !ds->isEmpty();
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = static_cast<int>(id_Oper);
    p.is_Mirr = is_Mirr;
    // A copy is a new operation and opens for editing even from a read-only list: readOnly true
    // with copy true gives false.
    p.ReadOnly = (readOnly || m_model.FReadOnly) && !copy;
    p.AutoViza = autoViza;
    p.VisaOutcome = visaOutcome;
    p.IsRez = reservation;
    // A delete request holds only while the current row's CheckDate is null; with a date there, or
    // with no rows, it is dropped.
    p.DelMode = deleteRequest && rows && ds->fieldByName("CheckDate")->value().isNull();
    p.Correct = correction;
    p.IsCopy = copy;
    p.OwnerTag = 0;
    // With -1 the kind is taken from the current row's OperVid, or becomes -2 when there are no
    // rows.
    if (kind == -1)
        kind = rows ? static_cast<int>(ds->fieldByName("OperVid")->value().toInt()) : -2;
    ShowOperOfKind(this, kind, p);
}

// Starts from the defaults of InitOperParamz and reads nothing from the current row. Operations
// other than Empty take FParentOper as their parent, which ShowRelatedArc sets and which is null
// when there is none.
void TfArc::createOperation(int kind, bool correct) {
    TOperParamz p;
    InitOperParamz(p);
    p.Correct = correct;
    if (kind != ravel::operkind::Empty)
        p.id_OperParent = m_model.FParentOper;
    ShowOperOfKind(this, kind, p);
}

// Translates messages into calls on the model and ignores those it does not know.
void TfArc::windowMessage(WindowMessage& m) {
    switch (m.message()) {
    case WM_SAVED:
        // The selection is kept unless OperChanged returns true.
        if (m_model.OperChanged(m.wParam(), m.lParam()))
            RxDBGrid1->clearSelection();
        break;
    case MsgStopBatch:
        m_model.StopBatch();
        break;
    case MsgClearChanged:
        m_model.ClearChanged();
        break;
    case MsgRefresh:
        m_model.RefreshRequested(m.wParam(), m.lParam());
        break;
    case WM_DELETED:
        m_model.OperDeleted(m.wParam());
        break;
    default:
        break;
    }
}

// Called by doAfterRefresh and SetDataSet as well as by the grid's signal. The pressed column
// belonged to the former row, so it is forgotten together with its text in panel 2.
void TfArc::currentRowChanged() {
    setStatus(1, m_model.recordCountText());
    FColIndex = -1;
    setStatus(2, QString());
    dsArcDataChange();
}

void TfArc::selectionChanged() {
    Value sum;
    EhGridColumnSum(RxDBGrid1, true, sum);
    // A null sum empties panel 3 instead of showing a zero.
    setStatus(3, sum.isNull() ? QString()
                              : TxtSelectionSum +
                                    DisplayFormat::formatFloat(sum.toDouble(), DisplayFormat::MoneyShape));
    dsArcDataChange();
}

// column counts from 1, so 3 reads columnField(2). It is remembered even when there is no text to
// show; a number outside the grid's columns just empties panel 2.
void TfArc::ShowCellValue(int column) {
    FColIndex = column;
    QString text;
    if (column > 0 && column <= RxDBGrid1->columnCount()) {
        Field* f = RxDBGrid1->columnField(column - 1);
        if (f && m_model.dataSet()->active())
            text = TxtCellValue + f->displayText();
    }
    setStatus(2, text);
}

// Settles anew which actions are enabled for the current rows. It runs after a change of row,
// selection or business, so it has to stay cheap and must not move the data set.
void TfArc::dsArcDataChange() {
    ClientDataSet* ds = m_model.dataSet();
    const bool rows = ds->active() && !ds->isEmpty();
    m_actions.aProperty->setEnabled(rows);
    ArcBuffActions::update(*this);
    // The helper is made late in the constructor, while the grid's signals are connected earlier
    // and may lead here before it exists; m_budgetMenu is tested below for the same reason.
    if (m_operActions)
        m_operActions->updateStates();
    m_actions.aSetBJItem->setEnabled(rows && m_budgetMenu && m_budgetMenu->hasBudgets());
}

// A red caption tells that the menu under the button narrows the list; for users and visas that is
// any choice but All. It needs the three buttons made by buildToolBars.
void TfArc::UpdateFilterButtons() {
    auto paint = [](QToolButton* b, bool red) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText,
                     red ? QColor(Qt::red) : QApplication::palette().color(QPalette::ButtonText));
        b->setPalette(pal);
    };
    paint(m_filterButtons[0], m_model.menus.typeNarrowed());
    paint(m_filterButtons[1], m_model.menus.user != ArcMenuState::User::All);
    paint(m_filterButtons[2], m_model.menus.visa != ArcMenuState::Visa::All);
}

// Emptying the submenu drops the rates of the former business. It shows only when a business is
// set, the option CrnInArc is on and the right to Currencies is held; the items come back when the
// grid's menu is next opened.
void TfArc::UpdateRateMenu() {
    miRates->clear();
    const bool shown = !m_model.FBusiness.isNull() && Options().CrnInArc &&
                       m_model.holdsRight(ravel::func::Currencies, m_model.FBusiness);
    miRates->menuAction()->setVisible(shown);
}

// The period is counted from today's date at the click. It goes into the editors, and their
// signals pass it to the model.
void TfArc::applyDateItem(int item) {
    const auto [from, to] = ArcDates::range(static_cast<ArcDates::Item>(item), QDate::currentDate());
    dtFrom->setDate(from);
    dtTo->setDate(to);
}

#include "moc_TfArc.cpp"
