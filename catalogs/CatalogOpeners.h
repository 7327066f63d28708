#pragma once

/// Sets every opener the catalogs own (the main window's commands and pickers, the choosers other windows
/// call) and marks the catalogs linked; call once at start-up, before the main window exists.
void RegisterCatalogOpeners();
