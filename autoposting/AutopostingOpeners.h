#pragma once

/// Sets the main window's auto-posting commands and the openers others call, and marks the auto-posting
/// subsystem linked.
void RegisterAutopostingOpeners();
