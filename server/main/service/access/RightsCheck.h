#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

namespace ravel::server {

class Database;

/// Function rights as the groups grant them (Usr_User, Usr_UserGroup, Usr_Group, Usr_GroupRight), asked of
/// any database connection; RightsGuard asks it for the session user.
class RightsCheck {
public:
    /// The user is neither Disabled nor Deleted and is id_UADM, or belongs to a group that is not Disabled
    /// and is isAdmin or has a right row for func in business: Null = any row of func, -1 = rows of -1,
    /// otherwise rows of that business.
    static bool holds(Database& db, qint64 userId, int func, const Value& business);
    /// Not Disabled/Deleted and id_UADM or in a non-disabled isAdmin group.
    static bool isAdmin(Database& db, qint64 userId);
    /// Businesses the user sees (v_UserBsn), ordered by id; hidden (Disabled) ones only when asked.
    static QVector<qint64> visibleBusinesses(Database& db, qint64 userId, bool includeDisabled = false);
    /// Usr_Func.FuncName; empty when the number is unknown.
    static QString funcName(Database& db, int func);
};

} // namespace ravel::server
