#pragma once

/// Sets the main window's commands of the bank statement and warehouse report imports.
void RegisterBankOpeners();
