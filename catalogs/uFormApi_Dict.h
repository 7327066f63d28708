#pragma once

// Openers of the dictionaries of a business: the formal and the functional distributions and the extra-data
// parameters. Each checks function 10, then brings its window to the front or creates it.

void ShowFormalDict();
void ShowFuncDict();
void ShowExtData();
