#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <initializer_list>

namespace ravel::server {

class Session;

/// The server side of every right the client checks before it offers an action: a method that carries
/// the action out asks here again, in the business of the row it touches, and answers its failure value
/// when the session user lacks the right.
class RightsGuard {
public:
    /// The session user holds one of funcs in business (Null: in any business, -1: granted without one).
    static bool requireRight(Session& s, std::initializer_list<int> funcs, const Value& business);
    /// The session user sees the business (holds any function in it).
    static bool seesBusiness(Session& s, const Value& business);
    /// The business of a catalog row (Null when there is no such row). table and keyColumn are the
    /// caller's constants, never client text.
    static Value businessOf(Session& s, const QString& table, const QString& keyColumn, const Value& id);
};

} // namespace ravel::server
