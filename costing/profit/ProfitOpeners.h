#pragma once

/// Sets the main window's profit and loss and last shipments commands.
void RegisterProfitOpeners();
