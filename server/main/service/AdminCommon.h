#pragma once

#include "common/Funcs.h"
#include "platform/data/Value.h"
#include "server/main/service/ServiceRegistry.h"

#include <QString>
#include <QVector>

namespace ravel::server {

class Session;
class Statement;

/// Small pieces shared by the administration and dictionary families.
namespace admin {

inline constexpr int AdminFunc = func::Admin;
inline constexpr qint64 NoBusiness = func::NoBusiness;

/// Call types of the "Set...Detail" methods.
enum CallType { Add = 0, Edit = 1, Remove = 2, Restore = 3 };

/// The call type an argument carries; -1 when it is none of the known ones.
int callTypeOf(const Value& v);
/// The server error of a call type the method does not take.
[[noreturn]] void wrongCallType();

/// The administrator of the installation: function -13 granted without a business.
bool isAdministrator(Session& s);
/// A holder of the users, groups and rights function (administrators hold it too).
bool mayAdministerUsers(Session& s);
/// What the users, groups and rights methods declare: the function in any business or the administrator's.
/// The handlers keep the finer rule of mayAdministerUsers (the administrator's function without a business).
Access usersAccess();

/// A read-only provider whose parameters carry no "@" ("Id", "CallType"): every ":name" of the SQL is bound
/// from the parameter "name", ":session_user" from the session.
ProviderDef plainParamProvider(const QString& name, const QVector<FieldDef>& fields, const QString& sql);
/// Streams the rows of a prepared statement, mapping columns to fields by position; the field
/// "LastUpdated" goes out as versionBytes.
void streamWithVersion(Statement& st, const QVector<FieldDef>& fields, RowSink& sink);

} // namespace admin
} // namespace ravel::server
