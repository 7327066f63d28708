#pragma once

/// Sets the main window's auto-posting commands and the openers others call.
void RegisterAutopostingOpeners();
