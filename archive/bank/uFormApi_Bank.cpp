/*
 * Ties two main commands to their Show functions; each opener ignores the widget it is handed.
 */
#include "archive/bank/uFormApi_Bank.h"

#include "archive/bank/TBCImp.h"
#include "archive/bank/TOperImp_solmar.h"
#include "core/Openers.h"

void RegisterBankOpeners() {
    Openers::get().command(MainCommand::aOperImpSolmar).set([](QWidget*) { ShowOperImpSolmar(); });
    Openers::get().command(MainCommand::aBCImp).set([](QWidget*) { ShowBCImp(); });
}
