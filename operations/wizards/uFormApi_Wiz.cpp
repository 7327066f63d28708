/*
 * Opens three ware wizards, each built with its owner, set up through SetParams() and shown only
 * after that. RegisterWizardOpeners() connects the revaluation one to a main window command and to
 * ShowWizReValForm; the two return wizards are called directly with an operation's id.
 */
#include "operations/wizards/uFormApi_Wiz.h"

#include "core/Openers.h"
#include "operations/wizards/TWizBackFromCA.h"
#include "operations/wizards/TWizBackToCA.h"
#include "operations/wizards/TWizReVal.h"
#include "platform/data/Error.h"

#include <QWidget>
#include <memory>

namespace {

// Shows the window once its initialisation passed; otherwise frees it and the error goes on as it came.
template <class Window, class Init> void showWindow(QObject* owner, Init init) {
    auto window = std::make_unique<Window>(owner);
    init(*window);
    window.release()->show();
}

} // namespace

// The unnamed flag has no effect; both openers registered below pass false.
void ShowWizReVal(QObject* owner, const ravel::Value& warehouse, bool, qint64 ware) {
    showWindow<TWizReVal>(owner, [&](TWizReVal& w) { w.SetParams(warehouse, ware); });
}

void ShowWizBackToCA(QObject* owner, qint64 id_Oper) {
    showWindow<TWizBackToCA>(owner, [&](TWizBackToCA& w) { w.SetParams(id_Oper); });
}

void ShowWizBackFromCA(QObject* owner, qint64 id_Oper) {
    showWindow<TWizBackFromCA>(owner, [&](TWizBackFromCA& w) { w.SetParams(id_Oper); });
}

void RegisterWizardOpeners() {
    Openers& o = Openers::get();
    o.command(MainCommand::aWizReVal).set([](QWidget* mainWindow) {
        // The command starts with no warehouse and no ware, while ShowWizReValForm passes on its
        // caller's.
        ShowWizReVal(mainWindow, ravel::Value(), false, 0);
    });
    o.ShowWizReValForm.set([](QWidget* owner, const ravel::Value& warehouse, qint64 ware) {
        ShowWizReVal(owner, warehouse, false, ware);
    });
}
