#pragma once

#include "platform/ui/WindowMessage.h"

/// What an editor tells the window that opened it (its owner or notify window) once its record is stored:
/// the record's id in the first parameter. The main window hears it from the editors it owns and refreshes
/// the archive on that operation.
inline constexpr int WM_SAVED = ravel::WM_USER + 13;
/// What an operation's closing cycle tells its owner after a deletion: the operation's id.
inline constexpr int WM_DELETED = ravel::WM_USER + 17;
