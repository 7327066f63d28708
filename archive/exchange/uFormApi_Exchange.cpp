/*
 * Binds the main window's import and archiving commands to their windows; only the import window
 * receives the main widget.
 */
#include "archive/exchange/uFormApi_Exchange.h"

#include "archive/exchange/TArc_Oper.h"
#include "archive/exchange/TOperImp.h"
#include "core/Openers.h"

void RegisterExchangeOpeners() {
    Openers::get().command(MainCommand::aOperImp).set([](QWidget* main) {
        ShowOperImp(main, ravel::Value());
    });
    Openers::get().command(MainCommand::aArcOper).set([](QWidget*) { ShowArcOper(); });
}
