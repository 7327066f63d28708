/*
 * Keeps the main window's routines in one registry, keyed by command or picker name, plus two
 * single slots that callers set and call through a reference.
 */
#include "core/MainOpeners.h"

#include <QHash>

namespace {

struct Registry {
    QHash<QString, MainOpeners::Command> commands;
    QHash<QString, MainOpeners::Picker> pickers;
    std::function<void(qint64, int)> refreshArc;
    std::function<void(QWidget*, int, qint64)> showAPNOper;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void MainOpeners::setCommand(const QString& action, Command command) {
    registry().commands.insert(action, std::move(command));
}

MainOpeners::Command MainOpeners::command(const QString& action) {
    // An unknown name gives an empty function, which must be tested before it is called.
    return registry().commands.value(action);
}

void MainOpeners::setPicker(const QString& picker, Picker routine) {
    registry().pickers.insert(picker, std::move(routine));
}

MainOpeners::Picker MainOpeners::picker(const QString& picker) {
    return registry().pickers.value(picker);
}

std::function<void(qint64, int)>& MainOpeners::RefreshArc() {
    return registry().refreshArc;
}

std::function<void(QWidget*, int, qint64)>& MainOpeners::ShowAPNOper() {
    return registry().showAPNOper;
}

void MainOpeners::clear() {
    // Assigns in place, so references from RefreshArc() stay valid but become empty.
    registry() = Registry();
}
