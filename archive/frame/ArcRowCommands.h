#pragma once

#include "platform/data/Value.h"

#include <optional>

class ArcActionsModel;
class QWidget;
namespace ravel {
class ClientDataSet;
}

// The row commands the archive frame and the light archive frame run alike; each frame reloads its own
// rows afterwards.

/// Asks, then sets (mark) or clears the error mark of operation id; a refusal is shown. True when the
/// server changed it.
bool markRowError(QWidget* owner, ArcActionsModel& model, qint64 id, bool mark);
/// The checker picked from the users' list, starting at the current row's; none when nobody was chosen.
std::optional<ravel::Value> pickRowChecker(QWidget* owner, const ravel::ClientDataSet& rows);
