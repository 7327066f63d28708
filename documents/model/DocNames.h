#pragma once

#include <QString>

// The header fields the document cycle itself reads and writes.
namespace docfield {
inline const QString DocNum = QStringLiteral("Doc_Num");
inline const QString DocDate = QStringLiteral("Doc_Date");
inline const QString Business = QStringLiteral("id_business");
inline const QString UserCreator = QStringLiteral("id_UserCreator");
} // namespace docfield
