/*
 * Opens three wizard windows through openWizard(), which builds a window, sets it up and shows it,
 * in that order. RegisterMoneyWizards() ties them to the main window's commands, each call
 * starting from a fresh record filled by InitParamBlnc(). The separate settling opener passes on
 * its caller's record and offPayment instead.
 */
#include "operations/wizards/money/uFormApi_WizMoney.h"

#include "core/Openers.h"
#include "core/model/TParamBlnc.h"
#include "operations/wizards/money/TWizNoDeptAcc.h"
#include "operations/wizards/money/TWizNoDeptCA.h"
#include "operations/wizards/money/TWizReplaceWare.h"
#include "platform/data/Error.h"

#include <memory>

namespace {

// Creates the window, lets init set it up and shows it; a window whose set-up fails is freed and the
// error goes on as it came.
template <typename W, typename Init, typename... Args> void openWizard(Init init, Args... args) {
    auto window = std::make_unique<W>(args...);
    init(*window);
    // After release() nothing here frees the window, so it lives on when this function returns.
    window.release()->show();
}

} // namespace

void ShowWizNoDeptAcc(const TParamBlnc& params) {
    openWizard<TWizNoDeptAcc>([](TWizNoDeptAcc& w) { w.SetParams(); });
}

void ShowWizNoDeptCA(const TParamBlnc& params, bool offPayment) {
    // The lambda runs before openWizard() returns, so the arguments it captures by reference are
    // still alive.
    openWizard<TWizNoDeptCA>([&](TWizNoDeptCA& w) { w.SetParams(params, offPayment); });
}

void ShowWizReplaceWare(const TParamBlnc&, QObject* owner) {
    openWizard<TWizReplaceWare>([](TWizReplaceWare& w) { w.SetParams(); }, owner);
}

void RegisterMoneyWizards() {
    Openers& o = Openers::get();
    o.command(MainCommand::aWizNoDeptAcc).set([](QWidget*) {
        TParamBlnc p;
        InitParamBlnc(p);
        ShowWizNoDeptAcc(p);
    });
    o.command(MainCommand::aWizNoDeptCA).set([](QWidget*) {
        TParamBlnc p;
        InitParamBlnc(p);
        ShowWizNoDeptCA(p, false);
    });
    o.command(MainCommand::aWizReplaceWare).set([](QWidget* mainWindow) {
        TParamBlnc p;
        InitParamBlnc(p);
        ShowWizReplaceWare(p, mainWindow);
    });
    o.ShowWizNoDeptCA.set(
        [](const TParamBlnc& params, bool offPayment) { ShowWizNoDeptCA(params, offPayment); });
}
