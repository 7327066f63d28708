#pragma once

/// Sets the main window's commands of the cost comparison table, the loss report and the tariffs.
void RegisterInvRepOpeners();
