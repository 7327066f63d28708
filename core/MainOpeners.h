#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <functional>

class QWidget;

/// The routines of later subsystems that the main window calls. Those subsystems build on core and cannot
/// be linked into it, so each sets its routines here at start-up, before the main window is created; a
/// command whose routine is unset stays disabled.
class MainOpeners {
public:
    /// The routine behind a command, called with the main window; it passes the main window's arguments
    /// of that command (fresh parameter records, Null businesses...) to its opener.
    using Command = std::function<void(QWidget* mainWindow)>;
    /// A picker of SelectObjectHook: arg is its kind set, page or group kind; id is in and out.
    using Picker =
        std::function<bool(QWidget* owner, int arg, const ravel::Value& bsn, int& id, QString& name)>;

    /// action is the object name of the main window's command ("aArc", "aCreateWare"...).
    static void setCommand(const QString& action, Command command);
    static Command command(const QString& action);
    /// picker is the routine's name: "SelectUnivObject", "ShowUsers", "SelectCAGroup", "SelectMesValue",
    /// "SelectWareCtg", "SelectUnGroup".
    static void setPicker(const QString& picker, Picker routine);
    static Picker picker(const QString& picker);

    /// RefreshArc(operation id, mode) of the archive: the open archive window refreshes on the operation.
    static std::function<void(qint64 id, int mode)>& RefreshArc();
    /// ShowAPNOper(owner, mode, business): the interest accrual run.
    static std::function<void(QWidget* owner, int mode, qint64 business)>& ShowAPNOper();

    /// Forgets every routine (tests).
    static void clear();
};
