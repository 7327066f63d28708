#pragma once

/// Sets the main window's commands the operations own and marks the operations linked; call once at
/// start-up, before the main window exists. Editors register their makers with OperEditorFactory.
void RegisterOperationOpeners();
