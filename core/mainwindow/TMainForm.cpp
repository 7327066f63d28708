/*
 * Builds the main MDI window and routes commands, status texts and errors through it. Actions are
 * created from one table and shared by the menus and the tool bar; rights then hide some of them,
 * and the registered openers supply the routines the window lacks. Status texts are kept per
 * window and follow the child being worked in. The first showing restores the placement and may
 * start the periodic accrual, while closing first settles the unsaved work of the open windows. On
 * destruction the children go first, with m_closing silencing what they still report.
 */
#include "core/mainwindow/TMainForm.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OutsideKinds.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/WindowMessages.h"
#include "core/mainwindow/AppLook.h"
#include "core/mainwindow/ErrorLog.h"
#include "core/mainwindow/TSettings.h"
#include "core/mainwindow/TSplashForm.h"
#include "core/mainwindow/TTasks.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/FormPlacement.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/UnsavedWork.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <iterator>

// Set in the constructor once the area, menus and panels exist, and reset in the destructor. While
// it is null, ShowChildWindow opens forms as top-level windows.
TMainForm* MainWindowHandle = nullptr;

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

namespace {

// Panel 0 holds the text about the user and belongs to the main window; panels 1 to 3 change with
// the window being worked in.
constexpr int StatusPanels = 4;
// The part of the screen a main window without a usable stored placement takes.
constexpr double DefaultScreenShare = 0.8;
const QString PlacementKey = QStringLiteral("MainForm");

using Acts = TMainForm::Actions;
using CommandMember = QAction* Acts::*;

// One row of the command table. The name becomes the action's object name, is looked up among the
// registry's command names in bindOpeners, and yields the name of a tool button, so renaming a
// command here affects those places too. The caption is read as UTF-8.
struct CommandDef {
    CommandMember member;
    const char* name;
    const char* caption;
};

// Every command of the menus and drop-downs; nullptr in a menu list is a separator.
const CommandDef Commands[] = {
    {&Acts::aCatalogs, "aCatalogs", "Каталоги"},
    {&Acts::aMeasures, "aMeasures", "Единицы измерения"},
    {&Acts::aFormalDict, "aFormalDict", "Формальные распределения"},
    {&Acts::aFuncDict, "aFuncDict", "Функциональные распределения"},
    {&Acts::aExtData, "aExtData", "Справочник дополнительных параметров"},
    {&Acts::aCurrencyList, "aCurrencyList", "Валюты"},
    {&Acts::aURLList, "aURLList", "Настройка обновления курсов"},
    {&Acts::aRateHist, "aRateHist", "История изменения курсов"},
    {&Acts::aUpdateRates, "aUpdateRates", "Обновить курсы"},
    {&Acts::aBusinesses, "aBusinesses", "Справочник бизнесов"},
    {&Acts::aBsnImp, "aBsnImp", "Импорт данных в бизнес"},
    {&Acts::aMessages, "aMessages", "Сообщения"},
    {&Acts::aDocDict, "aDocDict", "НСИ"},
    {&Acts::aArcOper, "aArcOper", "Архивация данных"},
    {&Acts::aTasks, "aTasks", "Задачи"},
    {&Acts::aBCImp, "aBCImp", "Импорт данных из программы StoreHouse"},
    {&Acts::aExit, "aExit", "Выход"},

    {&Acts::aCreateWare, "aCreateWare", "Создать складскую операцию"},
    {&Acts::aCreateFin, "aCreateFin", "Создать финансовую операцию"},
    {&Acts::aCreateOffset, "aCreateOffset", "Создать взаимозачетную операцию"},
    {&Acts::aCreateReserve, "aCreateReserve", "Создать резерв"},
    {&Acts::aCreateEmpty, "aCreateEmpty", "Создать пустую операцию"},
    {&Acts::aCreateWareCorr, "aCreateWareCorr", "Создать коррекционную складскую операцию"},
    {&Acts::aCreateFinCorr, "aCreateFinCorr", "Создать коррекционную финансовую операцию"},
    {&Acts::aCreateOffsetCorr, "aCreateOffsetCorr", "Создать коррекционную взаимозачетную операцию"},
    {&Acts::aOperImp, "aOperImp", "Импорт операций"},
    {&Acts::aWizReVal, "aWizReVal", "Переоценка"},
    {&Acts::aWizNoDeptCA, "aWizNoDeptCA", "Списание задолженности с контрагентов"},
    {&Acts::aWizNoDeptAcc, "aWizNoDeptAcc", "Списание остатков со счета"},
    {&Acts::aWizReplaceWare, "aWizReplaceWare", "Перевод остатков на другой склад"},
    {&Acts::aOperImpSolmar, "aOperImpSolmar", "Импорт из Солмара"},
    {&Acts::aArc, "aArc", "&Архив"},
    {&Acts::aArc201, "aArc201", "Резервирования"},
    {&Acts::aOperBuff, "aOperBuff", "Буфер операций"},
    {&Acts::aOperFinFFF, "aOperFinFFF", "Операция по вводу финансовых остатков"},
    {&Acts::aOperWareFFF, "aOperWareFFF", "Операция по вводу складских остатков"},
    {&Acts::aDocList, "aDocList", "Документы"},
    {&Acts::aAPList, "aAPList", "Генерация"},
    {&Acts::aCnstItem, "aCnstItem", "Справочник параметров"},
    {&Acts::aAPNList, "aAPNList", "Начисление процентов"},
    {&Acts::aBJList, "aBJList", "Бюджет"},
    {&Acts::aUFForm, "aUFForm", "Поиск операций"},
    {&Acts::aFltList, "aFltList", "Сохраненные фильтры"},
    {&Acts::aInvList, "aInvList", "Список заказов"},
    {&Acts::aInvRepList, "aInvRepList", "Сравнительная таблица по себестоимости"},
    {&Acts::aInvRep, "aInvRep", "Отчет по убыточным заказам"},
    {&Acts::aInvDict, "aInvDict", "Справочник"},
    {&Acts::aNewObj, "aNewObj", "Визирование данных каталога"},
    {&Acts::aOperDay, "aOperDay", "Открытие/закрытие дня"},

    {&Acts::aBalanceBsn, "aBalanceBsn", "Баланс"},
    {&Acts::aCAState, "aCAState", "Состояние контрагентов"},
    {&Acts::aBalanceArc, "aBalanceArc", "Архив закрытия балансов"},
    {&Acts::aBalance_v2, "aBalance_v2", "Взаиморасчеты"},
    {&Acts::aAccCard_v2, "aAccCard_v2", "Карточка счета"},
    {&Acts::aAccCardAdvV2, "aAccCardAdvV2", "Расширенное движение по счетам"},
    {&Acts::aMovWH, "aMovWH", "Движение по складу"},
    {&Acts::aMovWH_Adv, "aMovWH_Adv", "Движение по складам - расширенное"},
    {&Acts::aMovCA, "aMovCA", "Движение по контрагенту"},
    {&Acts::aMovCA_Adv, "aMovCA_Adv", "Движение товаров по контрагентам - расширенное"},
    {&Acts::aOperListDel, "aOperListDel", "Удаленные операции"},
    {&Acts::aOperListCorr, "aOperListCorr", "Корректирующие операции"},
    {&Acts::aOperListEmpty, "aOperListEmpty", "Пустые операции"},
    {&Acts::aOperListHasViza, "aOperListHasViza", "Завизированные операции"},
    {&Acts::aOperListNotHasViza, "aOperListNotHasViza", "Не завизированные операции"},
    {&Acts::aOperListZatrata, "aOperListZatrata", "Операции - затраты"},
    {&Acts::aOperListPribil, "aOperListPribil", "Операции - прибыль"},
    {&Acts::aOperListRate, "aOperListRate", "Курсовые изменения"},
    {&Acts::aOperListMinus, "aOperListMinus", "Складские операции с отрицательной прибылью"},
    {&Acts::aOperListFoget, "aOperListFoget", "Операции не завизированные в день создания"},
    {&Acts::aOperListSelf, "aOperListSelf", "Внутренние операции"},
    {&Acts::aCAByDateLastBay, "aCAByDateLastBay", "Последние закупки клиентов"},
    {&Acts::aCAPrfLoss, "aCAPrfLoss", "Результат по контрагентам"},
    {&Acts::aWarePrfLoss, "aWarePrfLoss", "Результат по товарам и группам"},
    {&Acts::aInvPrft, "aInvPrft", "Рентабельность по отгрузкам и заказам"},
    {&Acts::aWHAvg, "aWHAvg", "Средние остатки на складах"},
    {&Acts::aCA_W, "aCA_W", "Отгрузки по контрагентам"},
    {&Acts::aPL_W, "aPL_W", "Отгрузки по товарам"},
    {&Acts::aPL_VSP, "aPL_VSP", "Расход вспомогательных материалов"},
    {&Acts::aPL_RR, "aPL_RR", "Расход расходных материалов."},
    {&Acts::aCust_DDD, "aCust_DDD", "Отчет по Ворсе"},
    {&Acts::aCust_V2, "aCust_V2", "Среднемесячные несырьевые затраты КРОНТ"},

    {&Acts::aUserGroups, "aUserGroups", "Группы"},
    {&Acts::aUsers, "aUsers", "Пользователи"},
    {&Acts::aReplicators, "aReplicators", "Репликаторы"},
    {&Acts::aTableReIndex, "aTableReIndex", "Переиндексация таблиц"},

    {&Acts::aTile, "aTile", "&Рядом"},
    {&Acts::aCascade, "aCascade", "&Каскадом"},
    {&Acts::aArrange, "aArrange", "&Упорядочить"},
    {&Acts::aMinimizeAll, "aMinimizeAll", "&Свернуть все"},
    {&Acts::aSettings, "aSettings", "Настройки"},
    {&Acts::aAbout, "aAbout", "О программе"},
};

// Commands the main window carries out itself; every other one waits for its subsystem's routine.
const CommandMember OwnCommands[] = {&Acts::aTasks,   &Acts::aExit,        &Acts::aTile,     &Acts::aCascade,
                                     &Acts::aArrange, &Acts::aMinimizeAll, &Acts::aSettings, &Acts::aAbout};

// applyRights copies the menu built from this list into the tool bar's drop-down, so an entry
// added here appears in both places.
const CommandMember ReportsMenu[] = {&Acts::aBalanceBsn,
                                     &Acts::aCAState,
                                     &Acts::aBalanceArc,
                                     nullptr,
                                     &Acts::aBalance_v2,
                                     nullptr,
                                     &Acts::aAccCard_v2,
                                     &Acts::aAccCardAdvV2,
                                     nullptr,
                                     &Acts::aMovWH,
                                     &Acts::aMovWH_Adv,
                                     nullptr,
                                     &Acts::aMovCA,
                                     &Acts::aMovCA_Adv,
                                     nullptr,
                                     &Acts::aOperListDel,
                                     &Acts::aOperListCorr,
                                     &Acts::aOperListEmpty,
                                     nullptr,
                                     &Acts::aOperListHasViza,
                                     &Acts::aOperListNotHasViza,
                                     &Acts::aOperListZatrata,
                                     &Acts::aOperListPribil,
                                     &Acts::aOperListRate,
                                     &Acts::aOperListMinus,
                                     &Acts::aOperListFoget,
                                     &Acts::aOperListSelf,
                                     nullptr,
                                     &Acts::aCAByDateLastBay,
                                     &Acts::aCAPrfLoss,
                                     &Acts::aWarePrfLoss,
                                     nullptr,
                                     &Acts::aInvPrft,
                                     &Acts::aWHAvg,
                                     &Acts::aCA_W,
                                     &Acts::aPL_W,
                                     &Acts::aPL_VSP,
                                     &Acts::aPL_RR,
                                     nullptr,
                                     &Acts::aCust_DDD,
                                     &Acts::aCust_V2};

const CommandMember CreateMenu[] = {
    &Acts::aCreateWare,       &Acts::aCreateFin, &Acts::aCreateOffset,   &Acts::aCreateReserve,
    &Acts::aCreateEmpty,      nullptr,           &Acts::aCreateWareCorr, &Acts::aCreateFinCorr,
    &Acts::aCreateOffsetCorr, nullptr,           &Acts::aOperImp,        nullptr,
    &Acts::aWizReVal};

// The entries of CreateMenu plus two write-offs, the warehouse transfer and a second import. Both
// menus hold the same QAction objects, so a right that hides a command hides it in both.
const CommandMember CreateDropDown[] = {&Acts::aCreateWare,
                                        &Acts::aCreateFin,
                                        &Acts::aCreateOffset,
                                        &Acts::aCreateReserve,
                                        &Acts::aCreateEmpty,
                                        nullptr,
                                        &Acts::aCreateWareCorr,
                                        &Acts::aCreateFinCorr,
                                        &Acts::aCreateOffsetCorr,
                                        nullptr,
                                        &Acts::aWizNoDeptCA,
                                        &Acts::aWizNoDeptAcc,
                                        &Acts::aWizReplaceWare,
                                        nullptr,
                                        &Acts::aOperImp,
                                        &Acts::aOperImpSolmar,
                                        nullptr,
                                        &Acts::aWizReVal};

// Without a data module the answer is false, so whatever depends on a right stays hidden or
// disabled.
bool hasRight(int func, const Value& bsn) {
    return DM && DM->HasRight(func, bsn);
}

// Form placement of the main window under RegKeyPath + "\MainForm". Bounds that no longer fit the screen
// give way to the default: most of the screen, centred.
void loadMainPlacement(QWidget* w) {
    ravel::RegistryKey reg;
    bool placed = false;
    // "Width" stands for the whole set of bounds: when it is missing the other values are not read
    // and the default placement applies.
    if (reg.openKey(RegKeyPath() + u'\\' + PlacementKey, false) && reg.valueExists(QStringLiteral("Width"))) {
        const QRect r(static_cast<int>(reg.readInteger(QStringLiteral("Left"))),
                      static_cast<int>(reg.readInteger(QStringLiteral("Top"))),
                      static_cast<int>(reg.readInteger(QStringLiteral("Width"))),
                      static_cast<int>(reg.readInteger(QStringLiteral("Height"))));
        placed = PlaceWindow(w, r);
    }
    // Also reached when PlaceWindow refuses the stored bounds. On a free area of 1920 by 1040 the
    // window becomes 1536 by 832, with 192 pixels left on either side and 104 above and below.
    if (!placed) {
        const QRect area = ravel::ScreenFit::areaFor(w, w->frameGeometry());
        const QSize size = (QSizeF(area.size()) * DefaultScreenShare).toSize();
        w->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
    }
    // The value 2 is what saveMainPlacement writes for a maximized window. The state is added
    // after the bounds are set, so that leaving the maximized state has a normal size to return
    // to.
    if (reg.isOpen() && reg.valueExists(QStringLiteral("WindowState")) &&
        reg.readInteger(QStringLiteral("WindowState")) == 2)
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

void saveMainPlacement(QWidget* w) {
    // The destructor calls this function, and an exception leaving a destructor would end the
    // program, so a failed write must not get out.
    try {
        ravel::RegistryKey reg;
        if (!reg.openKey(RegKeyPath() + u'\\' + PlacementKey, true))
            return;
        // For a maximized window the bounds it had before are stored, not the screen-filling ones;
        // otherwise the next run could not restore it to a smaller size.
        const QRect r = w->isMaximized() ? w->normalGeometry() : w->geometry();
        reg.writeInteger(QStringLiteral("Top"), r.top());
        reg.writeInteger(QStringLiteral("Left"), r.left());
        reg.writeInteger(QStringLiteral("Height"), r.height());
        reg.writeInteger(QStringLiteral("Width"), r.width());
        reg.writeInteger(QStringLiteral("WindowState"), w->isMaximized() ? 2 : 0);
    } catch (const std::exception&) {
        // The window closes whether or not its placement could be kept.
    }
}

} // namespace

// Swaps the product's name inside the standard caption for capt, whatever its letter case; an
// empty capt leaves the standard caption as it is.
QString TMainForm::CaptionFor(const QString& capt) {
    QString caption = MainCaption;
    if (!capt.isEmpty())
        caption.replace(ProductCaption, capt, Qt::CaseInsensitive);
    return caption;
}

// The order of the steps matters: the menus need the actions, the tool bar needs the drop-down
// made by buildMenus, applyRights needs the menus and the reports button, and the status sink
// needs the panels.
TMainForm::TMainForm(QWidget* parent) : WindowMessageTarget<QMainWindow>(parent) {
    setObjectName(QStringLiteral("MainForm"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdi);
    setWindowIcon(AppLook::applicationIcon());
    // The signal's argument is left aside and the area's current child asked for, because the
    // signal can carry null while a child is still the current one.
    connectGuarded(m_mdi, &QMdiArea::subWindowActivated, this, [this] { showStatusOf(activeStatusOwner()); });

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("MainStatusBar"));
    setStatusBar(bar);
    for (int i = 0; i < StatusPanels; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::StyledPanel);
        // The first panel stretches twice as much as the others: on a bar 1000 pixels wide, with
        // texts that fit, the four get about 400, 200, 200 and 200.
        bar->addWidget(label, i == 0 ? 2 : 1);
        m_panels.append(label);
    }

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("RxTimerEvent1"));
    m_timer->setInterval(AccrualInterval);
    connectGuarded(m_timer, &QTimer::timeout, this, &TMainForm::RxTimerEvent1Timer);

    buildCommands();
    buildMenus();
    buildToolBar();

    connectGuarded(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            AppActivate();
    });
    applyRights();
    bindOpeners();

    const QString caption = CaptionFor(DM ? DM->settings.Capt : QString());
    setWindowTitle(caption);
    ravel::setApplicationTitle(caption);
    MainWindowHandle = this;
    SetStatusSink([this](const QString& text, int panel, QObject* from) {
        if (from) {
            SetStatusTextFrom(from, panel, text);
            return;
        }
        // The message carries the address of the caller's string, not a copy, so it has to be
        // handled before this call returns. windowMessage turns the number back into a pointer.
        ravel::sendWindowMessage(this, WM_STATUS_TEXT, reinterpret_cast<qint64>(&text), panel);
    });
    SetStatusText(0, TxtStatusUser + (DM ? DM->FIO : QString()));

    // The handler captures this window, so the destructor has to take it back; otherwise an error
    // reported later would be passed to a deleted object.
    if (auto* app = qobject_cast<ravel::GuardedApplication*>(QCoreApplication::instance()))
        app->setExceptionHandler(
            [this](const std::exception& e, const ravel::GuardedApplication::Display& display) {
                AppException(e, display);
            });
}

TMainForm::~TMainForm() {
    // A window that was not shown has had no placement restored, and saving its bounds would
    // overwrite the stored ones.
    if (m_shown)
        saveMainPlacement(this);
    // QWidget's destructor deletes the children after this class's members are gone, and a dying child still
    // signals (the area's activation, `destroyed`, focus leaving an editor): the children go first, hidden,
    // while everything they may call is alive, and nothing of theirs reaches this window any more.
    m_closing = true;
    disconnect(m_mdi, nullptr, this, nullptr);
    hide();
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Deleting one child may delete another on the list. The QPointer of such a child then reads
    // null, and deleting null does nothing.
    for (const QPointer<QWidget>& child : QList<QPointer<QWidget>>(children.begin(), children.end()))
        delete child.data();
    // The labels were deleted together with the status bar. With the list empty, the range checks
    // of the status methods refuse any panel number, so no dead label is touched.
    m_panels.clear();
    m_statusTexts.clear();
    if (auto* app = qobject_cast<ravel::GuardedApplication*>(QCoreApplication::instance()))
        app->setExceptionHandler({});
    // When another main window has registered itself in the meantime, its handle and its status
    // sink are left alone.
    if (MainWindowHandle == this) {
        MainWindowHandle = nullptr;
        SetStatusSink({});
    }
}

QAction* TMainForm::addCommand(const char* name, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A menu given as parent gets a submenu; any other parent leads to an entry in the menu bar.
// Entries appear in the order of the calls, which is why buildMenus alternates between this method
// and fill.
QMenu* TMainForm::addMenu(QWidget* parent, const char* name, const QString& title) {
    auto* m = new QMenu(title, parent);
    m->setObjectName(QString::fromLatin1(name));
    if (auto* owner = qobject_cast<QMenu*>(parent))
        owner->addMenu(m);
    else
        menuBar()->addMenu(m);
    return m;
}

// The commands in their order; nullptr is a separator.
void TMainForm::fill(QMenu* menu, std::initializer_list<QAction * Actions::*> commands) {
    for (QAction* Actions::*c : commands) {
        if (c)
            menu->addAction(m_actions.*c);
        else
            menu->addSeparator();
    }
}

void TMainForm::buildCommands() {
    // The member pointer in the row decides which field of m_actions is filled. A new field needs
    // a row in Commands before the menus, rights or tool bar may use it, as the actions are
    // created in this loop.
    for (const CommandDef& c : Commands)
        m_actions.*c.member = addCommand(c.name, QString::fromUtf8(c.caption));
    m_actions.aCatalogs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_actions.aArc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    QAction* docDict = m_actions.aDocDict;
    docDict->setToolTip(QStringLiteral("Справочные данные для документов"));
    docDict->setStatusTip(docDict->toolTip());

    // Goes through closeEvent, so leaving by the menu asks about unsaved work and for confirmation
    // just as the window's close button does.
    connectGuarded(m_actions.aExit, &QAction::triggered, this, &QWidget::close);
    connectGuarded(m_actions.aTasks, &QAction::triggered, this, [] { ShowTasks(); });
    connectGuarded(m_actions.aTile, &QAction::triggered, this, &TMainForm::tileChildren);
    connectGuarded(m_actions.aCascade, &QAction::triggered, this, &TMainForm::cascadeChildren);
    connectGuarded(m_actions.aArrange, &QAction::triggered, this, &TMainForm::arrangeIcons);
    connectGuarded(m_actions.aMinimizeAll, &QAction::triggered, this, &TMainForm::minimizeAll);
    // DM is read when the command runs, not when it is connected. bindOpeners disables the command
    // if there is no data module at the start.
    connectGuarded(m_actions.aSettings, &QAction::triggered, this, [this] {
        if (DM)
            ShowSettings(false, DM->settings, this);
    });
    connectGuarded(m_actions.aAbout, &QAction::triggered, this, [this] { ShowAbout(this); });
}

void TMainForm::buildMenus() {
    QMenu* data = addMenu(this, "mnData", QStringLiteral("&Данные"));
    fill(data, {&Acts::aCatalogs, &Acts::aMeasures, &Acts::aFormalDict, &Acts::aFuncDict, &Acts::aExtData});
    m_currencyMenu = addMenu(data, "mnCurrency", QStringLiteral("Валюта"));
    fill(m_currencyMenu,
         {&Acts::aCurrencyList, &Acts::aURLList, nullptr, &Acts::aRateHist, nullptr, &Acts::aUpdateRates});
    QMenu* businesses = addMenu(data, "mnBusinesses", QStringLiteral("Бизнесы"));
    fill(businesses, {&Acts::aBusinesses, &Acts::aBsnImp});
    fill(data, {&Acts::aMessages, &Acts::aDocDict, &Acts::aArcOper, &Acts::aTasks, &Acts::aBCImp, nullptr,
                &Acts::aExit});

    QMenu* oper = addMenu(this, "mnOper", QStringLiteral("О&перации"));
    QMenu* create = addMenu(oper, "mnCreate", QStringLiteral("Создать"));
    // fill takes an initializer list, which an array cannot be turned into, so the entries are
    // passed one at a time; a nullptr among them still makes a separator.
    for (CommandMember c : CreateMenu)
        fill(create, {c});
    fill(oper, {&Acts::aArc, &Acts::aArc201, &Acts::aOperBuff});
    m_fffMenu = addMenu(oper, "mnFFF", QStringLiteral("&Ввод остатков"));
    fill(m_fffMenu, {&Acts::aOperFinFFF, &Acts::aOperWareFFF});
    fill(oper, {&Acts::aDocList});
    m_generationMenu = addMenu(oper, "mnGeneration", QStringLiteral("Генерация"));
    fill(m_generationMenu, {&Acts::aAPList, &Acts::aCnstItem});
    fill(oper, {&Acts::aAPNList, &Acts::aBJList, nullptr, &Acts::aUFForm, &Acts::aFltList, nullptr});
    m_costMenu = addMenu(oper, "mnCost", QStringLiteral("Себестоимость"));
    fill(m_costMenu, {&Acts::aInvList, &Acts::aInvRepList, &Acts::aInvRep, nullptr, &Acts::aInvDict});
    // The leading separator and the one that ended the group before stand on both sides of the
    // cost submenu. When applyRights hides that submenu, QMenu by default draws the two neighbours
    // as one.
    fill(oper, {nullptr, &Acts::aNewObj, nullptr, &Acts::aOperDay});

    m_reportsMenu = addMenu(this, "mnReports", QStringLiteral("О&тчеты"));
    for (CommandMember c : ReportsMenu)
        fill(m_reportsMenu, {c});

    QMenu* admin = addMenu(this, "mnAdmin", QStringLiteral("&Администрирование"));
    fill(admin, {&Acts::aUserGroups, &Acts::aUsers, &Acts::aReplicators, nullptr, &Acts::aTableReIndex});

    m_windowMenu = addMenu(this, "mnWindows", QStringLiteral("&Окна"));
    // fillWindowMenu takes the first action of the menu as the end of the window list and inserts
    // in front of it. This separator therefore has to stay the first fixed entry.
    m_windowMenu->addSeparator()->setObjectName(QStringLiteral("WindowListEnd"));
    fill(m_windowMenu, {&Acts::aTile, &Acts::aCascade, &Acts::aArrange, &Acts::aMinimizeAll});
    connectGuarded(m_windowMenu, &QMenu::aboutToShow, this, &TMainForm::fillWindowMenu);

    QMenu* settings = addMenu(this, "mnSettings", QStringLiteral("Настройки"));
    fill(settings, {&Acts::aSettings});
    QMenu* about = addMenu(this, "mnAbout", QStringLiteral("О программе"));
    fill(about, {&Acts::aAbout});

    m_createDropDown = new QMenu(this);
    m_createDropDown->setObjectName(QStringLiteral("pmCreate"));
    for (CommandMember c : CreateDropDown)
        fill(m_createDropDown, {c});
}

void TMainForm::buildToolBar() {
    m_toolBar = addToolBar(QStringLiteral("ToolBar1"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);

    auto* createButton = new QToolButton(m_toolBar);
    createButton->setObjectName(QStringLiteral("tbCreate"));
    createButton->setText(QStringLiteral("Создать"));
    createButton->setMenu(m_createDropDown);
    createButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(createButton);

    // Tool buttons with captions of their own that run a menu command and follow its state.
    const auto mirror = [this](QAction* cmd, const QString& caption) {
        auto* button = new QAction(caption, m_toolBar);
        // The leading "a" of the command's name is replaced: "aArc" gives "tbArc".
        button->setObjectName(QStringLiteral("tb") + cmd->objectName().mid(1));
        // The menu command is the master. Its changed signal runs this again, so the rights and
        // openers applied after the tool bar is built still reach the button; the direct call
        // below sets the state to begin with.
        const auto follow = [button, cmd] {
            button->setEnabled(cmd->isEnabled());
            button->setVisible(cmd->isVisible());
        };
        follow();
        connectGuarded(cmd, &QAction::changed, button, follow);
        // The click is passed on to the command, so its routine needs connecting in one place and
        // works the same from the menu and the tool bar.
        connect(button, &QAction::triggered, cmd, &QAction::trigger);
        m_toolBar->addAction(button);
    };
    mirror(m_actions.aArc, QStringLiteral("&Архив операций"));
    mirror(m_actions.aCatalogs, QStringLiteral("  Каталоги  "));
    mirror(m_actions.aArc201, QStringLiteral("Резервирования"));

    m_reportsButton = new QToolButton(m_toolBar);
    m_reportsButton->setObjectName(QStringLiteral("tbReports"));
    m_reportsButton->setText(QStringLiteral("Отчеты"));
    m_reportsButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(m_reportsButton);
}

// Decides which commands are visible. Whether a command is enabled is left to bindOpeners, except
// for the currency submenu. It has to run after the menus and the tool bar are built, since it
// reads the reports menu and fills the reports button.
void TMainForm::applyRights() {
    const auto show = [](std::initializer_list<QAction*> commands, bool visible) {
        for (QAction* c : commands)
            c->setVisible(visible);
    };

    // Creation order of the rights tests; each is asked once and holds for the whole run.
    m_actions.aCAState->setVisible(DM && DM->settings.DBName == CAStateDBName);
    // Of these two, aArc201 depends on no right, while the test of the Reservation right further
    // down settles aCreateReserve.
    show({m_actions.aArc201, m_actions.aCreateReserve}, true);
    // A submenu is hidden through menuAction(), its entry in the parent menu; hiding the QMenu
    // itself would merely close the popup.
    m_generationMenu->menuAction()->setVisible(hasRight(ravel::func::OperationGeneration, Value()));
    // One of the two rights is enough to see the submenu.
    m_costMenu->menuAction()->setVisible(hasRight(ravel::func::Costing, Value()) ||
                                         hasRight(ravel::func::CostComparison, Value()));
    if (!hasRight(ravel::func::WareResult, Value()))
        m_actions.aWarePrfLoss->setVisible(false);
    if (!hasRight(ravel::func::CounterpartyResult, Value()))
        m_actions.aCAPrfLoss->setVisible(false);
    if (!hasRight(ravel::func::Report2005, Value()))
        m_actions.aCust_DDD->setVisible(false);
    if (!hasRight(ravel::func::MonthlyCosts, Value()))
        m_actions.aCust_V2->setVisible(false);
    if (!hasRight(ravel::func::ShipmentReports, Value()))
        show({m_actions.aInvPrft, m_actions.aWHAvg, m_actions.aCA_W, m_actions.aPL_W, m_actions.aPL_VSP,
              m_actions.aPL_RR},
             false);

    // Without this right the submenu stays in sight but cannot be opened, unlike the generation,
    // cost and opening balance submenus, which disappear.
    m_currencyMenu->menuAction()->setEnabled(hasRight(ravel::func::Currencies, Value()));
    const bool ware = hasRight(ravel::func::WareOps, Value());
    const bool fin = hasRight(ravel::func::FinanceOps, Value());
    const bool offset = hasRight(ravel::func::OffsetOps, Value());
    show({m_actions.aCreateWare, m_actions.aCreateWareCorr}, ware);
    show({m_actions.aCreateFin, m_actions.aCreateFinCorr}, fin);
    show({m_actions.aCreateOffset, m_actions.aCreateOffsetCorr}, offset);
    m_actions.aCreateReserve->setVisible(hasRight(ravel::func::Reservation, Value()));
    const bool openingBalances = hasRight(ravel::func::OpeningBalances, Value());
    show({m_actions.aOperFinFFF, m_actions.aOperWareFFF}, openingBalances);
    // Both entries of this submenu depend on the same right, so it goes with them; otherwise it
    // would be left with nothing to show.
    m_fffMenu->menuAction()->setVisible(openingBalances);
    m_actions.aWizReVal->setVisible(hasRight(ravel::func::Revaluation, Value()));
    const bool documents = hasRight(ravel::func::Documents, Value());
    show({m_actions.aDocDict, m_actions.aDocList}, documents);
    m_actions.aMessages->setVisible(false);

    // The "Отчеты" drop-down repeats the reports menu item by item.
    QMenu* reports = m_reportsMenu;
    m_reportsButton->setVisible(reports->menuAction()->isVisible());
    m_reportsDropDown = new QMenu(this);
    m_reportsDropDown->setObjectName(QStringLiteral("pmReports"));
    // The drop-down receives the same QAction objects, not copies. Visibility set later, such as
    // that of the two balance commands below, and the enabling done in bindOpeners therefore show
    // in both menus.
    for (QAction* item : reports->actions()) {
        if (item->isSeparator())
            m_reportsDropDown->addSeparator();
        else
            m_reportsDropDown->addAction(item);
    }
    m_reportsButton->setMenu(m_reportsDropDown);

    const bool balance = hasRight(ravel::func::Balance, Value());
    show({m_actions.aBalanceBsn, m_actions.aBalanceArc}, balance);
}

void TMainForm::bindOpeners() {
    // The registry numbers its commands, while the table above knows them by name; this hash leads
    // from the name to the number.
    QHash<QString, MainCommand> keys;
    for (int i = 0; i < MainCommandCount; ++i)
        keys.insert(Openers::commandName(MainCommand(i)), MainCommand(i));
    for (const CommandDef& c : Commands) {
        // The window's own commands were connected in buildCommands and need no registered
        // routine. They are skipped before the lookup, which would disable a name it does not
        // find.
        if (std::find(std::begin(OwnCommands), std::end(OwnCommands), c.member) != std::end(OwnCommands))
            continue;
        const QString name = QString::fromLatin1(c.name);
        QAction* action = m_actions.*c.member;
        // Two cases end in a disabled command: a name the registry does not know, which is also
        // reported as a warning, and a known command whose routine has not been set, which is not
        // reported here.
        const auto key = keys.constFind(name);
        if (key == keys.cend()) {
            qWarning("%s", qUtf8Printable(Openers::missingText(name)));
            action->setEnabled(false);
            continue;
        }
        // The opener is examined once and its routine copied into the connection, so the routines
        // have to be registered before the main window is constructed; one set later would not be
        // picked up.
        const Opener<Openers::Command>& opener = Openers::get().command(*key);
        action->setEnabled(opener.isSet());
        if (opener.isSet())
            connectGuarded(action, &QAction::triggered, this,
                           [this, routine = opener.routine()] { routine(this); });
    }
    m_actions.aSettings->setEnabled(DM != nullptr);
}

// Passes on the display it is given, or one that shows the message over this window, so
// handleException does not fall back to a box without a parent. Without a data module the log
// entry gets an empty user name.
void TMainForm::AppException(const std::exception& error, const ravel::GuardedApplication::Display& display) {
    handleException(error, DM ? DM->FIO : QString(),
                    display ? display : ravel::GuardedApplication::Display([this](const QString& message) {
                        ravel::DialogService::showException(message, this);
                    }));
}

// Runs when the application becomes the active one again. If none of its windows is active at that
// moment, nothing is raised.
void TMainForm::AppActivate() {
    if (QWidget* active = QApplication::activeWindow())
        active->raise();
}

// Panel 0 is written directly. The other panels are booked to the current child, so that their
// text comes back when the user returns to it. A number outside 0 to 3 is dropped silently, as is
// a text that arrives during destruction.
void TMainForm::SetStatusText(int panel, const QString& text) {
    if (m_closing || panel < 0 || panel >= m_panels.size())
        return;
    if (panel == 0) {
        m_panels[0]->setText(text);
        // Draws at once instead of waiting for the event loop, so the text is seen even when the
        // caller goes straight on with long work.
        m_panels[0]->repaint();
        return;
    }
    storeStatusText(activeStatusOwner(), panel, text);
}

void TMainForm::SetStatusTextFrom(QObject* from, int panel, const QString& text) {
    if (m_closing)
        return;
    // Panel 0 has no owner and a number out of range is no panel; SetStatusText deals with both.
    // The other panels are booked to the window that `from` belongs to, even when a different
    // child is active.
    if (panel < 1 || panel >= m_panels.size()) {
        SetStatusText(panel, text);
        return;
    }
    storeStatusText(statusOwner(from), panel, text);
}

// The window a status text belongs to: the form inside a child window, or the top-level window holding
// `from`; null for the main window itself.
QWidget* TMainForm::statusOwner(QObject* from) const {
    // Climbs the parent chain and passes over objects that are not widgets. For a button on a form
    // in the MDI area the climb ends at the form, whose parent widget is the frame.
    for (QObject* o = from; o; o = o->parent()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return w;
        // A window without an MDI frame owns its texts itself. Reaching the main window gives
        // null, the same answer as for an object that belongs to no window.
        if (w->isWindow())
            return w == this ? nullptr : w;
    }
    return nullptr;
}

QWidget* TMainForm::activeStatusOwner() const {
    // While a dialog has the focus no child is active, yet the current one is still the one worked in.
    const QMdiSubWindow* sub = m_mdi->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

void TMainForm::ShowChildWindow(QWidget* window) {
    if (!MainWindowHandle) {
        window->showMaximized();
        return;
    }
    QMdiSubWindow* sub = MainWindowHandle->m_mdi->addSubWindow(window);
    // Closing the frame deletes it together with the form inside, so code that keeps the form for
    // later needs a pointer that notices the deletion.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
}

void TMainForm::BringChildToFront(QWidget* window) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    // In the MDI area the frame is what has to be maximized and raised, as the form merely fills
    // it. A form outside the area plays both parts and is activated as an ordinary window.
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : window;
    frame->showMaximized();
    frame->raise();
    if (sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        window->activateWindow();
}

// Answers false for null and for a form that has not been put into its frame yet. storeStatusText
// relies on the latter to hold back the texts of a form still being built.
bool TMainForm::isChildWindow(const QWidget* owner) const {
    const auto* sub = owner ? qobject_cast<const QMdiSubWindow*>(owner->parentWidget()) : nullptr;
    return sub && sub->mdiArea() == m_mdi;
}

// Stores the text first and then decides where it is shown: in the main panels, in the owner's own
// line, or nowhere for now. Both callers pass panels from 1 up, so the number is a valid index
// into the texts. A null owner means the main window.
void TMainForm::storeStatusText(QWidget* owner, int panel, const QString& text) {
    StatusTexts* entry = nullptr;
    for (qsizetype i = m_statusTexts.size() - 1; i >= 0; --i) {
        StatusTexts& t = m_statusTexts[i];
        // The owner pointer of a deleted window also reads null. ofWindow tells such a leftover
        // from the main window's own entry, so a dead window's texts are not taken for it.
        if (owner ? t.owner == owner : !t.ofWindow)
            entry = &t;
    }
    if (!entry) {
        // The list has a slot for panel 0 too, though it stays empty, so that panel numbers serve
        // as indexes without shifting. The address is taken after the append, since growing the
        // list may move its entries.
        m_statusTexts.append({owner, owner != nullptr, QStringList(m_panels.size(), QString())});
        entry = &m_statusTexts.last();
        // A dialog or top-level window that closes takes its texts along: the active child's come back.
        if (owner && !isChildWindow(owner)) {
            connectGuarded(owner, &QObject::destroyed, this, [this](QObject* gone) {
                if (!m_closing && m_statusShown == gone) {
                    m_statusShown = nullptr;
                    showStatusOf(activeStatusOwner());
                }
            });
        }
    }
    entry->texts[panel] = text;
    // A count belongs to the window it counts: a window of its own (an editor, a picker) shows its texts in
    // a line of its own, as under the child window its count read as the child's. A window still being
    // built keeps them for when it becomes a child.
    if (owner && !isChildWindow(owner)) {
        if (owner->isVisible()) {
            showInOwnLine(owner, *entry);
            return;
        }
        // Counted while it is built: shown once the window is, unless it has become a child by then.
        QTimer::singleShot(0, owner, [this, owner = QPointer<QWidget>(owner)] {
            // The situation is judged afresh after control has returned to the event loop: the
            // form may still be hidden, or ShowChildWindow may have framed it by now.
            if (!owner || !owner->isVisible() || isChildWindow(owner))
                return;
            // The entry is looked up again, because texts stored or cleared away in the meantime
            // may have moved or removed the one found before.
            for (const StatusTexts& t : std::as_const(m_statusTexts))
                if (t.owner == owner)
                    showInOwnLine(owner, t);
        });
        return;
    }
    // A child window that is not the active one keeps its texts for later.
    if (owner && owner != activeStatusOwner())
        return;
    // Noting the owner here lets showStatusOf skip the work when this same child is activated
    // next, since its texts are already on the panels.
    m_statusShown = owner;
    m_panels[panel]->setText(text);
    m_panels[panel]->repaint();
}

// Shows panels 1 to 3 of a separate window in a status bar at the foot of that window. The bar is
// made when first needed and found again later by its object name, so repeated texts update it and
// do not add another.
void TMainForm::showInOwnLine(QWidget* owner, const StatusTexts& texts) {
    auto* line = owner->findChild<QStatusBar*>(QStringLiteral("ownStatusLine"), Qt::FindDirectChildrenOnly);
    if (!line) {
        auto* column = qobject_cast<QBoxLayout*>(owner->layout());
        const bool any = std::any_of(texts.texts.begin() + 1, texts.texts.end(),
                                     [](const QString& t) { return !t.isEmpty(); });
        // A line is added to a top-to-bottom box layout only; a window laid out otherwise keeps
        // its texts unseen. Empty texts do not create a line either, but they do clear one that
        // exists.
        if (!column || column->direction() != QBoxLayout::TopToBottom || !any)
            return;
        line = new QStatusBar(owner);
        line->setObjectName(QStringLiteral("ownStatusLine"));
        line->setSizeGripEnabled(false);
        for (int panel = 1; panel < m_panels.size(); ++panel) {
            auto* label = new QLabel(line);
            label->setObjectName(QStringLiteral("ownStatus%1").arg(panel));
            line->addWidget(label, 1);
        }
        column->addWidget(line);
    }
    for (int panel = 1; panel < m_panels.size(); ++panel)
        if (auto* label = line->findChild<QLabel*>(QStringLiteral("ownStatus%1").arg(panel)))
            label->setText(texts.texts.value(panel));
}

void TMainForm::showStatusOf(QWidget* owner) {
    if (m_closing)
        return;
    // Windows gone take their texts with them.
    m_statusTexts.removeIf([](const StatusTexts& t) { return t.ofWindow && t.owner.isNull(); });
    // The texts of the child already shown were written to the panels as they arrived. A null
    // owner is not cut short, as the panels have to be emptied when no child is left.
    if (owner && owner == m_statusShown)
        return;
    const StatusTexts* found = nullptr;
    for (const StatusTexts& t : m_statusTexts)
        if (owner && t.owner == owner)
            found = &t;
    // Without an owner, or for one that has stored nothing, panels 1 to 3 go blank, so a count
    // from the former window does not linger. Panel 0 is left alone.
    for (int panel = 1; panel < m_panels.size(); ++panel)
        m_panels[panel]->setText(found ? found->texts.value(panel) : QString());
    m_statusShown = owner;
}

QString TMainForm::StatusText(int panel) const {
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void TMainForm::windowMessage(ravel::WindowMessage& message) {
    if (message.message() == WM_STATUS_TEXT) {
        try {
            // The first number is the address of the sender's string and the second the panel, as
            // packed by the status sink in the constructor. A null address is ignored.
            const auto* text = reinterpret_cast<const QString*>(message.wParam());
            if (text)
                SetStatusText(static_cast<int>(message.lParam()), *text);
        } catch (...) {
            // A status text never interrupts its sender.
        }
    } else if (message.message() == WM_SAVED) {
        // The hook is optional: without it the message has no effect, otherwise it receives the
        // number that came with the message.
        if (const auto& refresh = Openers::get().RefreshArc)
            refresh(message.wParam(), 0);
    }
}

// Lets the user choose an object of the kind given by objType. The kind names a picker, the picker
// is searched for among the registered ones, and its routine runs over the owner's window or,
// without an owner, over this one.
void TMainForm::SelectObjectHook(QWidget* owner, int& id, QString& name, bool& flag2, bool& selected,
                                 const Value& objType, const Value& bsn) {
    const Value business = bsn.isNull() ? Value(names::id::AllBusinesses) : bsn;
    const ravel::outsidekind::OutsideKind* kind =
        objType.isNull() ? nullptr : ravel::outsidekind::byCode(objType.toInt());
    // With a null or unknown type all four results keep the values they came with, so the caller
    // has to give `selected` a value beforehand.
    if (!kind)
        return;
    // From here on flag2 is false even if no picker is found. `selected` is written only after a
    // routine has run.
    flag2 = false;
    const int arg = kind->arg;
    const Opener<Openers::Picker>* found = nullptr;
    // The kind refers to its picker by name, so the names are compared in turn until one matches;
    // the loop condition ends the search at the first hit.
    for (int i = 0; i < MainPickerCount && !found; ++i)
        if (qstrcmp(Openers::get().picker(MainPicker(i)).name(), kind->chooser) == 0)
            found = &Openers::get().picker(MainPicker(i));
    if (!found)
        return;
    const Opener<Openers::Picker>& routine = *found;
    if (!routine)
        return;
    // The routine works on copies, so a choice that is given up leaves the caller's id and name
    // unchanged even if the routine has altered them.
    int chosenId = id;
    QString chosenName = name;
    selected = routine(owner ? owner : this, arg, business, chosenId, chosenName);
    if (selected) {
        id = chosenId;
        name = chosenName;
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        // Set before FormShow, which may open a message and so let further show events in; those
        // must not start it again. The destructor reads the flag to know whether there is a
        // placement to save.
        m_shown = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    loadMainPlacement(this);
    if (Options().FOpenDay) {
        try {
            QString names;
            if (DM)
                DM->GetUnopenedDays(names);
            // The splash window goes first, as it could cover the message that may follow.
            CloseSplash(0);
            if (!names.isEmpty()) {
                const QString crlf = QStringLiteral("\r\n");
                ravel::DialogService::show(ravel::MessageKind::Warning, CapOpenDay,
                                           TxtDayNotOpened + crlf + names + crlf + TxtOpenDayAndRates,
                                           ravel::MessageButton::Ok, ravel::MessageButton::Ok, this);
            }
        } catch (...) {
            // The reminder is a courtesy; nothing it meets may stop the start.
        }
    }
    // The value -1 stands for a missing data module. Like a setting of zero or below, it fails the
    // tests that follow, so neither the first accrual nor the timer starts.
    const qint64 business = DM ? DM->settings.DefB_APN : -1;
    const auto& accrual = Openers::get().ShowAPNOper;
    if (business > 0 && accrual)
        accrual(nullptr, -1, business);
    // The run above depends on the business and the registered routine; the repeated runs also
    // require the accrual right for that business.
    if (business > 0 && accrual && hasRight(FuncAccrual, business))
        m_timer->start();
}

void TMainForm::RxTimerEvent1Timer() {
    // Stopped for the length of the run: if the routine lets events through, another tick would
    // start a second run inside the first. The restart at the end also makes the interval count
    // from the end of a run.
    m_timer->stop();
    try {
        if (const auto& accrual = Openers::get().ShowAPNOper; accrual && DM)
            accrual(nullptr, -1, DM->settings.DefB_APN);
    } catch (...) {
        // A failed run waits for the next one.
    }
    m_timer->start();
}

// Runs each time the menu is about to open, so windows opened, closed or renamed since then are
// listed correctly. Deleting the former actions also takes them out of the menu.
void TMainForm::fillWindowMenu() {
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    // With the former entries gone, the separator is the first action. Inserting in front of it
    // each time keeps the order of the window list.
    QAction* end = m_windowMenu->actions().value(0);
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* w = windows[i];
        // The ampersand makes the first digit the access key: the first window reads "1 Title" and
        // opens with 1. From the tenth on the key is the leading digit, so it is no longer unique.
        auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(w->windowTitle()), m_windowMenu);
        item->setCheckable(true);
        item->setChecked(w == m_mdi->activeSubWindow());
        connectGuarded(item, &QAction::triggered, this, [this, w] {
            // Activating a minimized child alone would leave it an icon.
            if (w->isMinimized())
                w->showNormal();
            m_mdi->setActiveSubWindow(w);
        });
        m_windowMenu->insertAction(end, item);
        m_windowListActions.append(item);
    }
}

// Hidden and minimized children are left out, as they would take up cells or steps in the
// arrangement without filling them.
QList<QMdiSubWindow*> TMainForm::arrangedChildren() const {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        if (w->isVisible() && !w->isMinimized())
            out.append(w);
    }
    return out;
}

// The toolkit's own tiling grows the whole main window until every child gets its minimum size; here the
// area is shared out and a child that cannot shrink to its cell overlaps its neighbours inside the area.
void TMainForm::tileChildren() {
    const QList<QMdiSubWindow*> children = arrangedChildren();
    const QRect area = m_mdi->viewport()->rect();
    if (children.isEmpty() || area.isEmpty())
        return;
    const int n = static_cast<int>(children.size());
    // Columns are the square root rounded up, rows follow by division rounded up. Five windows
    // give 3 columns and (5 + 2) / 3 = 2 rows; the last row holds 5 - 3 = 2 windows, each half the
    // area wide.
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(n))));
    const int rows = (n + columns - 1) / columns;
    for (int i = 0; i < n; ++i) {
        const int row = i / columns;
        // The last row's windows share its whole width.
        const int inRow = row == rows - 1 ? n - row * columns : columns;
        const int col = i % columns;
        // Sizes are differences between neighbouring edges, so rounding leaves no gap. An area
        // 1000 wide in three columns has edges at 0, 333, 666 and 1000, and thus widths of 333,
        // 333 and 334.
        const QRect cell(area.left() + area.width() * col / inRow, area.top() + area.height() * row / rows,
                         area.width() * (col + 1) / inRow - area.width() * col / inRow,
                         area.height() * (row + 1) / rows - area.height() * row / rows);
        QMdiSubWindow* w = children[i];
        // A maximized child would keep filling the area, so it is made normal before it receives
        // its cell.
        if (w->isMaximized())
            w->showNormal();
        const QSize size = cell.size().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize());
        w->setGeometry(ravel::ScreenFit::clamped(QRect(cell.topLeft(), size), area));
    }
}

// Each child a title bar lower and to the right of the one before, sized to leave the cascade inside the
// area; a cascade that reaches the bottom starts again at the top.
void TMainForm::cascadeChildren() {
    const QList<QMdiSubWindow*> children = arrangedChildren();
    const QRect area = m_mdi->viewport()->rect();
    if (children.isEmpty() || area.isEmpty())
        return;
    // The step lets the title bar of the window beneath show. The lower limit of 16 covers a style
    // that reports a tiny bar or none: a bar of 24 gives a step of 28, none gives 20.
    const int step = qMax(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m_mdi), 16) + 4;
    const QSize size(area.width() * 3 / 4, area.height() * 3 / 4);
    int k = 0;
    for (QMdiSubWindow* w : children) {
        if (w->isMaximized())
            w->showNormal();
        const QSize own = size.expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize());
        QPoint at(area.left() + k * step, area.top() + k * step);
        // In an area of 1000 by 600 with a step of 28, windows measure 750 by 450. The sixth
        // starts at 140 and ends at 590; the seventh would end at 168 + 450 = 618 and goes back to
        // the corner. The test on k leaves a window that is too big even there in the corner.
        if (k > 0 && (at.x() + own.width() > area.right() + 1 || at.y() + own.height() > area.bottom() + 1)) {
            k = 0;
            at = area.topLeft();
        }
        w->setGeometry(ravel::ScreenFit::clamped(QRect(at, own), area));
        // Raised in turn, so a later window lies over the earlier ones and their title bars stay
        // visible.
        w->raise();
        ++k;
    }
}

// Lines up the minimized children from the lower left corner to the right, with further rows
// above. In an area 500 wide three icons of 160 fill a row up to 480; the fourth would reach 640
// and starts the next row.
void TMainForm::arrangeIcons() {
    const QRect area = m_mdi->viewport()->rect();
    int x = area.left();
    // QRect::bottom() is the last row of pixels inside the area; one more gives the edge that an
    // icon's height is subtracted from.
    int bottom = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        // A full row continues above the one before, never over it.
        if (x + size.width() > area.right() + 1 && x > area.left()) {
            x = area.left();
            // The next row starts above the tallest icon of this one, so icons of different
            // heights do not overlap.
            bottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, bottom - size.height());
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
    }
}

void TMainForm::minimizeAll() {
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        w->showMinimized();
}

// Closes the windows that hold unsaved work, letting each one put its own question, and answers
// false at the first that refuses. Windows closed before the refusal stay closed. Those without
// unsaved work are not closed here.
bool TMainForm::settleUnsavedWork() {
    QList<QPointer<QWidget>> windows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        windows.append(sub->widget());
    // Hidden top-level windows are passed over, as a question about them would have no window in
    // sight to refer to. The children come first on the list, the separate windows after them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            windows.append(w);
    for (const QPointer<QWidget>& w : windows) {
        auto* work = dynamic_cast<ravel::UnsavedWork*>(w.data());
        // A window deleted while an earlier one was closing reads null here and is skipped like
        // one that cannot hold unsaved work.
        if (!work || !work->holdsUnsavedWork())
            continue;
        // The question is asked over its own window, brought to the front so the user sees what it is about.
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (sub && sub->mdiArea() == m_mdi) {
            m_mdi->setActiveSubWindow(sub);
            // The frame is closed rather than the form: it passes the request to the form inside
            // and stays open when the form refuses.
            if (!sub->close())
                return false;
            continue;
        }
        w->raise();
        w->activateWindow();
        if (!w->close())
            return false;
    }
    return true;
}

// Unsaved work is settled before the exit question. Answering No to that question therefore keeps
// the program running, but the forms settled on the way are already closed.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (!settleUnsavedWork()) {
        event->ignore();
        return;
    }
    const ravel::MessageButton answer = ravel::DialogService::show(
        ravel::MessageKind::Warning, QString(), TxtConfirmExit,
        ravel::MessageButton::Yes | ravel::MessageButton::No, ravel::MessageButton::No, this);
    if (answer == ravel::MessageButton::Yes) {
        event->accept();
        // Sent from within the close event, so receivers still find the window and its children
        // alive. Neither a refusal in settleUnsavedWork nor a No gets here.
        Q_EMIT exitConfirmed();
    } else
        event->ignore();
}

#include "moc_TMainForm.cpp"
