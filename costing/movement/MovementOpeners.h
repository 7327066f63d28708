#pragma once

/// Sets the main window's goods movement commands and the movement openers others call. The costing
/// subsystem's other commands are not built yet, so it is not marked linked.
void RegisterMovementOpeners();
