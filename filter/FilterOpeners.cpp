#include "filter/FilterOpeners.h"

#include "core/Openers.h"
#include "core/TMainForm.h"
#include "filter/TFltList.h"

#include <QPointer>

namespace {

// The filter windows choose a condition's object through the main window that opened them.
TSelectObjectEvent mainObjectChoice(QWidget* mainWindow) {
    QPointer<TMainForm> main = qobject_cast<TMainForm*>(mainWindow);
    if (!main)
        return {};
    return [main](QWidget* owner, int& id, QString& name, bool& flag2, bool& selected,
                  const ravel::Value& objType, const ravel::Value& bsn) {
        if (main)
            main->SelectObjectHook(owner, id, name, flag2, selected, objType, bsn);
    };
}

} // namespace

void RegisterFilterOpeners() {
    Openers::get().command(MainCommand::aFltList).set([](QWidget* main) {
        ShowFltList(mainObjectChoice(main));
    });
}
