/*
 * Connects the main window's commands to the operation editors and the operation day window.
 * Creation commands share setCreate, which differs per command only in the opener and two flags.
 */
#include "operations/OperationOpeners.h"

#include "core/Openers.h"
#include "operations/TOperDay.h"
#include "operations/uFormApi_Oper.h"

namespace {

using Show = void (*)(QWidget*, const TOperParamz&);

// The handler runs long after this function has returned, so it captures by value. It builds new
// parameters on every call, leaving all but the two flags at their defaults.
void setCreate(MainCommand key, Show show, bool correct = false, bool isRez = false) {
    Openers::get().command(key).set([show, correct, isRez](QWidget* mainWindow) {
        TOperParamz p;
        p.Correct = correct;
        p.IsRez = isRez;
        show(mainWindow, p);
    });
}

} // namespace

void RegisterOperationOpeners() {
    setCreate(MainCommand::aCreateWare, ShowOperWare);
    setCreate(MainCommand::aCreateFin, ShowOperFin);
    setCreate(MainCommand::aCreateOffset, ShowOperOffset);
    // A reservation is the ware editor with isRez set; the false before it is correct.
    setCreate(MainCommand::aCreateReserve, ShowOperWare, false, true);
    setCreate(MainCommand::aCreateEmpty, ShowOperEmpty);
    setCreate(MainCommand::aCreateWareCorr, ShowOperWare, true);
    setCreate(MainCommand::aCreateFinCorr, ShowOperFin, true);
    setCreate(MainCommand::aCreateOffsetCorr, ShowOperOffset, true);
    setCreate(MainCommand::aOperFinFFF, ShowOperFin_FFF);
    setCreate(MainCommand::aOperWareFFF, ShowOperWare_FFF);
    Openers::get().command(MainCommand::aOperDay).set([](QWidget*) { ShowOperDay(); });
    Openers::get().markLinked(Subsystem::Operations);
}
