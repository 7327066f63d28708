#include "operations/WareEditors.h"

#include "operations/OperEditorFactory.h"
#include "operations/TOperWare.h"

void RegisterWareEditors() {
    OperEditorFactory::set(OperEditorKind::Ware, [] { return new TOperWare; });
}
