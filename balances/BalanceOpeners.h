#pragma once

/// Sets the main window's balance commands and the balance openers others call, and marks the balances
/// subsystem linked.
void RegisterBalanceOpeners();
