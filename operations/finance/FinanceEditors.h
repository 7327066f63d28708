#pragma once

/// Hands OperEditorFactory the makers of the money editors: finance operation, finance opening balance,
/// offset, rate difference and empty operation.
void RegisterFinanceEditors();
