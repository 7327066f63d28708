#pragma once

#include "platform/data/DataPacket.h"

#include <QString>

// What the accrual families share: the tables they check rights by and the fields of a line.
namespace ravel::server::apn {

inline const QString GroupTable = QStringLiteral("APN_Obj");
inline const QString GroupKey = QStringLiteral("id_APN_Obj");
inline const QString LineTable = QStringLiteral("APN_AccList");
inline const QString LineKey = QStringLiteral("id_APN_AccList");
inline constexpr int NameLength = 255;
/// The comment every accrued operation carries.
inline const QString AccrualComment = QStringLiteral("автоначисление");

/// The business of a line, through its group (lines have none of their own).
inline const QString LineBusinessSql =
    QStringLiteral("SELECT g.id_business FROM APN_AccList l JOIN APN_Obj g ON g.id_APN_Obj = l.id_APN_Obj "
                   "WHERE l.id_APN_AccList = ?");

} // namespace ravel::server::apn
