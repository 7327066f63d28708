#pragma once

/// Gives the openers the ware operation editor (kinds 1 and 201) and the ware opening-balance editor
/// (kind 101).
void RegisterWareEditors();
