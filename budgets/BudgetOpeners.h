#pragma once

/// Sets the main window's budget list and the budget node chooser the operations and the archive call, and
/// marks the balances subsystem, whose openers they are, linked.
void RegisterBudgetOpeners();
