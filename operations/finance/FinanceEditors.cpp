/*
 * Pairs five editor kinds with captureless makers; calling a maker builds a new window, so
 * registration itself constructs none and has to run before the factory is asked for one of these
 * kinds.
 */
#include "operations/finance/FinanceEditors.h"

#include "operations/OperEditorFactory.h"
#include "operations/finance/TOperCrnCh.h"
#include "operations/finance/TOperEmpty.h"
#include "operations/finance/TOperFin.h"
#include "operations/finance/TOperFin_FFF.h"
#include "operations/finance/TOperOffset.h"

void RegisterFinanceEditors() {
    OperEditorFactory::set(OperEditorKind::Fin, [] { return new TOperFin; });
    OperEditorFactory::set(OperEditorKind::FinFFF, [] { return new TOperFin_FFF; });
    OperEditorFactory::set(OperEditorKind::CrnCh, [] { return new TOperCrnCh; });
    OperEditorFactory::set(OperEditorKind::Empty, [] { return new TOperEmpty; });
    OperEditorFactory::set(OperEditorKind::Offset, [] { return new TOperOffset; });
}
