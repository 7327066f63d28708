#pragma once

/// Sets the main window's commands the universal filter owns.
void RegisterFilterOpeners();
