#pragma once

// The openers of operation export and import and of archiving: the main window's "Импорт операций" and
// "Архивация данных".

/// Sets the main window's import and archiving commands.
void RegisterExchangeOpeners();
