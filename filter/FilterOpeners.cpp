/*
 * Binds two commands of the main window to the universal filter: a new filter and the list of
 * saved ones. Both windows receive a handler that sends the choice of a condition's object back to
 * the main window.
 */
#include "filter/FilterOpeners.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "core/mainwindow/TMainForm.h"
#include "filter/TFltList.h"
#include "filter/TUFForm.h"
#include "platform/data/Error.h"
#include "platform/ui/GuardedApplication.h"

#include <QPointer>

namespace {

// Every filter window searches the universe of operations.
constexpr int OpenersUniverse = 1;

// The filter windows choose a condition's object through the main window that opened them.
TSelectObjectEvent mainObjectChoice(QWidget* mainWindow) {
    QPointer<TMainForm> main = qobject_cast<TMainForm*>(mainWindow);
    // A window of another class gives an empty handler, not one that fails when called.
    if (!main)
        return {};
    // The handler is kept by a window that may outlive the main one, so it holds a QPointer. Once
    // the main window is gone, a call leaves the caller's arguments as they were.
    return [main](QWidget* owner, int& id, QString& name, bool& flag2, bool& selected,
                  const ravel::Value& objType, const ravel::Value& bsn) {
        if (main)
            main->SelectObjectHook(owner, id, name, flag2, selected, objType, bsn);
    };
}

} // namespace

void RegisterFilterOpeners() {
    Openers& openers = Openers::get();
    openers.command(MainCommand::aUFForm).set([](QWidget* main) {
        try {
            // The arguments ask for a new filter (-1), with no window to notify and no copying.
            ShowUFForm(*DM->rsFlt, OpenersUniverse, DM->id_User.toInt(), nullptr, -1, mainObjectChoice(main),
                       false);
        } catch (const ravel::Error&) {
            ravel::GuardedApplication::reportCurrentException(main);
        }
    });
    openers.command(MainCommand::aFltList).set([](QWidget* main) { ShowFltList(mainObjectChoice(main)); });
    openers.markLinked(Subsystem::Filter);
}
