#pragma once

/// Sets the main window's budget list and the budget node chooser the operations and the archive call.
void RegisterBudgetOpeners();
