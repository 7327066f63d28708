#pragma once

#include <QString>

// The header fields the document cycle itself reads and writes.
namespace docfield {
inline const QString DocNum = QStringLiteral("Doc_Num");
inline const QString DocDate = QStringLiteral("Doc_Date");
inline const QString Business = QStringLiteral("id_business");
inline const QString UserCreator = QStringLiteral("id_UserCreator");
} // namespace docfield

// The document family's server names until the server serves them.
namespace docname {
inline const QString GetDoc_Num2 = QStringLiteral("GetDoc_Num2");
inline const QString dsDoc_WHOrd = QStringLiteral("dsDoc_WHOrd");
inline const QString dsDoc_WHOrdWare = QStringLiteral("dsDoc_WHOrdWare");
inline const QString Doc_WHOrdEdit = QStringLiteral("Doc_WHOrdEdit");
} // namespace docname
