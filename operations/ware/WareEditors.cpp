/*
 * Registers the two ware editors with the factory as functions that create a new editor on each
 * call.
 */
#include "operations/ware/WareEditors.h"

#include "operations/OperEditorFactory.h"
#include "operations/ware/TOperWare.h"
#include "operations/ware/TOperWare_FFF.h"

void RegisterWareEditors() {
    OperEditorFactory::set(OperEditorKind::Ware, [] { return new TOperWare; });
    OperEditorFactory::set(OperEditorKind::WareFFF, [] { return new TOperWare_FFF; });
}
