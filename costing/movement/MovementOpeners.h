#pragma once

/// Sets the main window's goods movement commands and the movement openers others call. Each costing
/// library's registration marks the costing subsystem linked, so any of its openers left unset is named at
/// start-up.
void RegisterMovementOpeners();
