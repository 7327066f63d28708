/*
 * Constant Russian captions, questions and a file filter; they are inline, so the header can be
 * included in many sources.
 */
#pragma once

#include <QString>

// User texts of the buffer chooser and the buffer window.
namespace BuffTexts {
inline const QString CapSelector = QStringLiteral("Выбор буфера");
inline const QString CapNewBuffer = QStringLiteral("Новый буфер");
inline const QString CapBuffer = QStringLiteral("Буфер");
inline const QString DefaultName = QStringLiteral("Название буфера");
inline const QString aAdd = QStringLiteral("Добавить");
inline const QString aRefresh = QStringLiteral("Обновить");
inline const QString ColCreated = QStringLiteral("Создан");
// %1 takes the buffer's name.
inline const QString AskDelete = QStringLiteral("Удалить буфер «%1» со всеми его операциями?");
inline const QString CapAskDelete = QStringLiteral("Подтвердите удаление буфера");

inline const QString CapWindow = QStringLiteral("Буфер операций");
inline const QString aLoad = QStringLiteral("Загрузить операции");
inline const QString aSave = QStringLiteral("Выгрузить операции");
// Qt's file dialogs split the filters at the double semicolon, so it must stay between the two
// entries.
inline const QString FileFilter = QStringLiteral("Содержимое буфера (*.bds);;Все файлы (*)");
// %1 takes the number of operations, and the line break splits the statement from the question.
inline const QString AskClear =
    QStringLiteral("В буфере находится %1 операций\r\nОчистить буфер перед загрузкой?");
inline const QString CapAskClear = QStringLiteral("Очистить буфер?");
} // namespace BuffTexts
