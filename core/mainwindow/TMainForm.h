#pragma once

#include "core/WindowMessages.h"
#include "platform/data/Value.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/WindowMessage.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <exception>
#include <initializer_list>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

/// The main window: the frame of the child windows, the menus, tool bar and status bar, the error handler,
/// the accrual timer. Commands are hidden by the user's rights once, at creation.
class TMainForm : public ravel::WindowMessageTarget<QMainWindow> {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    /// The application's error handler: logs to "Error.log" and shows the error, through display when given.
    void AppException(const std::exception& error, const ravel::GuardedApplication::Display& display = {});
    /// Puts a text into a status bar panel; an index beyond the last panel is ignored. Texts of panels 1 to 3
    /// belong to the active child window: another child's activation shows that child's texts instead.
    void SetStatusText(int panel, const QString& text);
    /// The same for the window that holds `from`: kept with that window, shown while it is the active child
    /// window (at once when it is no child window).
    void SetStatusTextFrom(QObject* from, int panel, const QString& text);
    QString StatusText(int panel) const;

    /// Shows window maximised as a child window of the main window, the child deleted when it closes;
    /// without a main window, maximised as a window of its own. The one way an opener shows a window among
    /// the others.
    static void ShowChildWindow(QWidget* window);
    /// Shows a window that ShowChildWindow showed in front of the others again, maximised and active.
    static void BringChildToFront(QWidget* window);
    static QString CaptionFor(const QString& capt);

    /// Every command of the menus and drop-downs, named as the commands are.
    struct Actions {
        QAction* aCatalogs = nullptr;
        QAction* aMeasures = nullptr;
        QAction* aFormalDict = nullptr;
        QAction* aFuncDict = nullptr;
        QAction* aExtData = nullptr;
        QAction* aCurrencyList = nullptr;
        QAction* aURLList = nullptr;
        QAction* aRateHist = nullptr;
        QAction* aUpdateRates = nullptr;
        QAction* aBusinesses = nullptr;
        QAction* aBsnImp = nullptr;
        QAction* aMessages = nullptr;
        QAction* aDocDict = nullptr;
        QAction* aArcOper = nullptr;
        QAction* aTasks = nullptr;
        QAction* aBCImp = nullptr;
        QAction* aExit = nullptr;
        QAction* aCreateWare = nullptr;
        QAction* aCreateFin = nullptr;
        QAction* aCreateOffset = nullptr;
        QAction* aCreateReserve = nullptr;
        QAction* aCreateEmpty = nullptr;
        QAction* aCreateWareCorr = nullptr;
        QAction* aCreateFinCorr = nullptr;
        QAction* aCreateOffsetCorr = nullptr;
        QAction* aOperImp = nullptr;
        QAction* aWizReVal = nullptr;
        QAction* aWizNoDeptCA = nullptr;
        QAction* aWizNoDeptAcc = nullptr;
        QAction* aWizReplaceWare = nullptr;
        QAction* aOperImpSolmar = nullptr;
        QAction* aArc = nullptr;
        QAction* aArc201 = nullptr;
        QAction* aOperBuff = nullptr;
        QAction* aOperFinFFF = nullptr;
        QAction* aOperWareFFF = nullptr;
        QAction* aDocList = nullptr;
        QAction* aAPList = nullptr;
        QAction* aCnstItem = nullptr;
        QAction* aAPNList = nullptr;
        QAction* aBJList = nullptr;
        QAction* aUFForm = nullptr;
        QAction* aFltList = nullptr;
        QAction* aInvList = nullptr;
        QAction* aInvRepList = nullptr;
        QAction* aInvRep = nullptr;
        QAction* aInvDict = nullptr;
        QAction* aNewObj = nullptr;
        QAction* aOperDay = nullptr;
        QAction* aBalanceBsn = nullptr;
        QAction* aCAState = nullptr;
        QAction* aBalanceArc = nullptr;
        QAction* aBalance_v2 = nullptr;
        QAction* aAccCard_v2 = nullptr;
        QAction* aAccCardAdvV2 = nullptr;
        QAction* aMovWH = nullptr;
        QAction* aMovWH_Adv = nullptr;
        QAction* aMovCA = nullptr;
        QAction* aMovCA_Adv = nullptr;
        QAction* aOperListDel = nullptr;
        QAction* aOperListCorr = nullptr;
        QAction* aOperListEmpty = nullptr;
        QAction* aOperListHasViza = nullptr;
        QAction* aOperListNotHasViza = nullptr;
        QAction* aOperListZatrata = nullptr;
        QAction* aOperListPribil = nullptr;
        QAction* aOperListRate = nullptr;
        QAction* aOperListMinus = nullptr;
        QAction* aOperListFoget = nullptr;
        QAction* aOperListSelf = nullptr;
        QAction* aCAByDateLastBay = nullptr;
        QAction* aCAPrfLoss = nullptr;
        QAction* aWarePrfLoss = nullptr;
        QAction* aInvPrft = nullptr;
        QAction* aWHAvg = nullptr;
        QAction* aCA_W = nullptr;
        QAction* aPL_W = nullptr;
        QAction* aPL_VSP = nullptr;
        QAction* aPL_RR = nullptr;
        QAction* aCust_DDD = nullptr;
        QAction* aCust_V2 = nullptr;
        QAction* aUserGroups = nullptr;
        QAction* aUsers = nullptr;
        QAction* aReplicators = nullptr;
        QAction* aTableReIndex = nullptr;
        QAction* aTile = nullptr;
        QAction* aCascade = nullptr;
        QAction* aArrange = nullptr;
        QAction* aMinimizeAll = nullptr;
        QAction* aSettings = nullptr;
        QAction* aAbout = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    /// Lets the user pick the value of a filter condition of outside kind objType (common/OutsideKinds.h);
    /// a Null bsn means all businesses (-13).
    void SelectObjectHook(QWidget* owner, int& id, QString& name, bool& flag2, bool& selected,
                          const ravel::Value& objType, const ravel::Value& bsn);

    /// Rebuilds the list of child windows at the top of "&Окна".
    void fillWindowMenu();
    /// The child windows side by side in a grid that fills the area and never grows past it.
    void tileChildren();
    /// The child windows one over the other, each a step lower and to the right, all inside the area.
    void cascadeChildren();
    /// Lines up the minimised child windows in rows along the bottom of the frame, upwards.
    void arrangeIcons();
    void minimizeAll();

Q_SIGNALS:
    /// The user confirmed leaving the program: the application ends, whatever other windows are open.
    void exitConfirmed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void windowMessage(ravel::WindowMessage& message) override;

private:
    void buildCommands();
    void buildMenus();
    void buildToolBar();
    void applyRights();
    void bindOpeners();
    void FormShow();
    void RxTimerEvent1Timer();
    void AppActivate();
    QAction* addCommand(const char* name, const QString& caption);
    void fill(QMenu* menu, std::initializer_list<QAction * Actions::*> commands);
    QList<QMdiSubWindow*> arrangedChildren() const;
    QWidget* statusOwner(QObject* from) const;
    QWidget* activeStatusOwner() const;
    /// Closes each open window that holds unsaved work, where it asks its own question; false when one
    /// of them stays open.
    bool settleUnsavedWork();
    bool isChildWindow(const QWidget* owner) const;
    void storeStatusText(QWidget* owner, int panel, const QString& text);
    void showStatusOf(QWidget* owner);
    struct StatusTexts;
    void showInOwnLine(QWidget* owner, const StatusTexts& texts);
    QMenu* addMenu(QWidget* parent, const char* name, const QString& title);

    Actions m_actions;
    QMdiArea* m_mdi = nullptr;
    QList<QLabel*> m_panels;
    QPointer<QWidget> m_statusShown;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_currencyMenu = nullptr;
    QMenu* m_fffMenu = nullptr;
    QMenu* m_generationMenu = nullptr;
    QMenu* m_costMenu = nullptr;
    QMenu* m_reportsMenu = nullptr;
    QMenu* m_createDropDown = nullptr;
    QMenu* m_reportsDropDown = nullptr;
    QToolButton* m_reportsButton = nullptr;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    QTimer* m_timer = nullptr;
    bool m_shown = false;
    bool m_closing = false;
    struct StatusTexts {
        QPointer<QWidget> owner;
        bool ofWindow = false; // false: texts of no window in particular
        QStringList texts;
    };
    QList<StatusTexts> m_statusTexts;
};

/// The main window while it exists; the target of status texts and window messages.
extern TMainForm* MainWindowHandle;

inline const QString ProductCaption = QStringLiteral("Ravel Управленческий учет");
inline const QString MainCaption = QStringLiteral("Ravel Управленческий учет. Версия от 2013-10-11");
inline const QString TxtConfirmExit = QStringLiteral("Завершить работу с программой?");
inline const QString TxtStatusUser = QStringLiteral("Пользователь: ");
inline const QString CapOpenDay = QStringLiteral("Необходимо открыть день");
inline const QString TxtDayNotOpened = QStringLiteral("Не открыт день в бизнесе ");
inline const QString TxtOpenDayAndRates = QStringLiteral("Вам необходимо открыть день и задать курсы валют");
/// The one database whose installation has the counterparty state report.
inline const QString CAStateDBName = QStringLiteral("RavelCA");
/// Window messages of the main window. WM_STATUS_TEXT is sent, not posted: its first parameter is the
/// address of a QString that lives only during the call, its second the panel.
constexpr int WM_STATUS_TEXT = ravel::WM_USER + 26;
/// Function numbers the main window asks for.
constexpr int FuncAccrual = 5000;
/// 20 minutes between accrual runs.
constexpr int AccrualInterval = 1200000;
