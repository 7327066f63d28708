#pragma once

/// Gives the openers the ware operation editor (kinds 1 and 201).
void RegisterWareEditors();
