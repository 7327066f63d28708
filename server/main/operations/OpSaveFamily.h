#pragma once

#include "platform/data/Value.h"

#include <QVector>

namespace ravel::server {

class ServiceRegistry;
class Session;

/// Saving an operation's header and extra data ("OP_OperAdd_v2", "OP_OperEdit_v2") and reading the header
/// back ("dsOperProp_v2"), which notes the version the session has seen.
class OpSaveFamily {
public:
    static void registerIn(ServiceRegistry& reg);
    /// "OP_OperAdd_v2" for a family that creates an operation inside its own write (an accrual): the same
    /// checks, rights and history; the new id, or OperRecord::Refused.
    static Value addOperation(Session& s, QVector<Value>& args);
};

} // namespace ravel::server
