#pragma once

#include <QString>

namespace ravel {

/// The two server objects of the application server, served on one host and port.
inline const QString MainServiceName = QStringLiteral("svc_Dict.Dic");
inline const QString FilterServiceName = QStringLiteral("UNFilterApp.UnFilter");

/// The methods of a session's held transaction: the main object begins with "BeginTruns", the filter object
/// with "BeginTrans"; both end with the same two.
inline const QString BeginTransMain = QStringLiteral("BeginTruns");
inline const QString BeginTransFilter = QStringLiteral("BeginTrans");
inline const QString CommitTransMethod = QStringLiteral("CommitTrans");
inline const QString RollbackTransMethod = QStringLiteral("RollbackTrans");

} // namespace ravel
