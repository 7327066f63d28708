#pragma once

#include "core/TDM.h"
#include "platform/data/Value.h"

// The signed-in user as the archive's server calls take it; Null without a connection.
inline ravel::Value userId() {
    return DM ? DM->id_User : ravel::Value();
}
