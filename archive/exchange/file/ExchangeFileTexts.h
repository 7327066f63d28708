#pragma once

#include <QString>

// The file readers' own messages: they live beside the readers so that the readers need nothing of the
// windows above them.
namespace ExchangeTexts {

inline const QString BadExpFile = QStringLiteral("Файл «%1» не является файлом экспорта операций: %2");
inline const QString BadArcFile = QStringLiteral("Файл «%1» не является файлом архива операций: %2");
inline const QString NoReadFile = QStringLiteral("Не удалось прочитать файл «%1»: %2");

} // namespace ExchangeTexts
