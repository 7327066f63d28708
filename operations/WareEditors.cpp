/*
 * Fills the editor factory with one lambda per ware kind; each call of a lambda makes a new
 * editor.
 */
#include "operations/WareEditors.h"

#include "operations/OperEditorFactory.h"
#include "operations/TOperWare.h"
#include "operations/TOperWare_FFF.h"

void RegisterWareEditors() {
    OperEditorFactory::set(OperEditorKind::Ware, [] { return new TOperWare; });
    OperEditorFactory::set(OperEditorKind::WareFFF, [] { return new TOperWare_FFF; });
}
