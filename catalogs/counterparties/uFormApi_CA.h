#pragma once

#include "platform/data/Value.h"

#include <QString>

// Openers of the counterparty area. The choosers and the settlements window it calls are openers of the
// registry (core/Openers.h): an unset one ends the action.

/// The counterparty window; id -1 creates one in the business with the own flag and the group. True
/// after OK and a successful save, with the id (and the business the window holds) written back.
bool OpenCAProp(int& id, int& business, bool own, const ravel::Value& group);
/// The representative window; id -1 creates one for the counterparty (Null: for the business). True
/// after OK and a successful save.
bool ShowReprProp(ravel::Value& repr, ravel::Value& counterparty, const ravel::Value& business, bool = false);
bool OpenReprProp(ravel::Value& repr, ravel::Value& counterparty, const ravel::Value& business);
