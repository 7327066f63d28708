#pragma once

#include <QString>

// Field names that several catalog files read, each spelt once.

inline const QString FID = QStringLiteral("ID");
inline const QString FName = QStringLiteral("Name");
inline const QString FTypeName = QStringLiteral("TypeName");
/// The representative's id in the representative lists.
inline const QString FReprId = QStringLiteral("id_Repr");
