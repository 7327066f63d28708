#pragma once

/// Sets the openers of the account cards and the settlements with a counterparty, and the main window's
/// commands that open them, and marks the accounts linked.
void RegisterAccountOpeners();
