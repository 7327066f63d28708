#pragma once

#include <QString>

namespace ravel {

/// The two server objects of the application server, served on one host and port.
inline const QString MainServiceName = QStringLiteral("svc_Dict.Dic");
inline const QString FilterServiceName = QStringLiteral("UNFilterApp.UnFilter");

} // namespace ravel
