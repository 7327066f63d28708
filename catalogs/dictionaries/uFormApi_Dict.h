#pragma once

// Openers of the dictionaries of a business: the formal and the functional distributions and the extra-data
// parameters. Each checks function 10, then brings its window to the front or creates it.

void ShowFormalDict();
void ShowFuncDict();
void ShowExtData();

/// Hands the main window its dictionary commands ("aMessages", "aFormalDict", "aFuncDict", "aExtData"); call
/// once at start-up, before the main window exists.
void RegisterDictCommands();
