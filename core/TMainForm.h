#pragma once

#include "platform/data/Value.h"
#include "platform/ui/WindowMessage.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <exception>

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

    /// The application's error handler: logs to "Error.log" and shows the error.
    void AppException(const std::exception& error);
    /// Puts a text into a status bar panel; an index beyond the last panel is ignored. Texts of panels 1 to 3
    /// belong to the active child window: another child's activation shows that child's texts instead.
    void SetStatusText(int panel, const QString& text);
    /// The same for the window that holds `from`: kept with that window, shown while it is the active child
    /// window (at once when it is no child window).
    void SetStatusTextFrom(QObject* from, int panel, const QString& text);
    QString StatusText(int panel) const;

    QMdiArea* mdiArea() const { return m_mdi; }
    static QString CaptionFor(const QString& capt);

    /// The command with this object name ("aArc", "aCreateWare"...), or nullptr.
    QAction* command(const QString& name) const;
    /// The menu with this object name ("mnData", "mnCurrency", "mnReports", "mnWindows"...), or nullptr.
    QMenu* menu(const QString& name) const;
    QToolBar* toolBar() const { return m_toolBar; }
    /// The drop-downs of the tool buttons "Создать" and "Отчеты".
    QMenu* createDropDown() const { return m_createDropDown; }
    QMenu* reportsDropDown() const { return m_reportsDropDown; }
    QToolButton* reportsButton() const { return m_reportsButton; }
    QTimer* accrualTimer() const { return m_timer; }

    /// Lets the user pick the value of a filter condition of type objType (see MainPicker);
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
    QList<QMdiSubWindow*> arrangedChildren() const;
    QWidget* statusOwner(QObject* from) const;
    QWidget* activeStatusOwner() const;
    bool isChildWindow(const QWidget* owner) const;
    void storeStatusText(QWidget* owner, int panel, const QString& text);
    void showStatusOf(QWidget* owner);
    QMenu* addMenu(QWidget* parent, const char* name, const QString& title);

    QMdiArea* m_mdi = nullptr;
    QList<QLabel*> m_panels;
    struct StatusTexts {
        QPointer<QWidget> owner;
        bool ofWindow = false; // false: texts of no window in particular
        QStringList texts;
    };
    QList<StatusTexts> m_statusTexts;
    QPointer<QWidget> m_statusShown;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_createDropDown = nullptr;
    QMenu* m_reportsDropDown = nullptr;
    QToolButton* m_reportsButton = nullptr;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    QTimer* m_timer = nullptr;
    bool m_shown = false;
    bool m_closing = false;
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
constexpr int WM_REFRESH_ARC = ravel::WM_USER + 13;
constexpr int WM_STATUS_TEXT = ravel::WM_USER + 26;
/// Function numbers the main window asks for.
constexpr int FuncAccrual = 5000;
/// 20 minutes between accrual runs.
constexpr int AccrualInterval = 1200000;
