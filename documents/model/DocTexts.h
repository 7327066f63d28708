/*
 * Holds captions, questions and button texts in one place, so that the document windows show the
 * same wording. The constants are inline, which lets several sources include them and share one
 * object each; deleteLinesQuestion covers a text that depends on its arguments.
 */
#pragma once

#include <QString>

// The texts of the document window cycle, shared by every document.
namespace DocTexts {

// The leading comma and space belong to the text, so it can be joined straight to the end of a
// caption.
inline const QString ReadOnlySuffix = QStringLiteral(", только чтение");
inline const QString CapNotFilled = QStringLiteral("Введены не все данные");
inline const QString TxtNotFilled = QStringLiteral("Введены не все данные. Заполните все неоходимые поля");
inline const QString TxtNoWares = QStringLiteral("Не выбраны товары");
inline const QString CapConfirmChanges = QStringLiteral("Подтвердите изменения");
// Ends in a colon, ready for the changed items to follow; ChangeDocNum and ChangeDocDate carry no
// punctuation of their own.
inline const QString TxtChangedData = QStringLiteral("Были изменены следующие данные:");
inline const QString ChangeDocNum = QStringLiteral("Номер документа");
inline const QString ChangeDocDate = QStringLiteral("Дата составления");
inline const QString TxtSavePropsError = QStringLiteral("Ошибка при сохранении свойств");
inline const QString TxtSaveLinesError = QStringLiteral("Ошибка при сохранении перечня товаров");
inline const QString CapConfirmDelete = QStringLiteral("Подтвердите удаление");
inline const QString CapConfirmClear = QStringLiteral("Подтвердите очистку");
inline const QString TxtClearLines = QStringLiteral("Очистить перечень товаров?");
inline const QString TxtOperNotSaved = QStringLiteral(
    "Операция не сохранена: документ можно распечатать, а сохранить — после сохранения операции");

inline const QString BtnPrint = QStringLiteral("Распечатать");
inline const QString MiOpen = QStringLiteral("Открыть...");
// The three dots are part of the text and set it apart from the plain BtnPrint wording.
inline const QString MiPrint = QStringLiteral("Распечатать...");
inline const QString BtnOk = QStringLiteral("OK");
inline const QString BtnCancel = QStringLiteral("Отмена");
inline const QString ActAddWare = QStringLiteral("Добавить товар");
inline const QString ActDelWare = QStringLiteral("Убрать товар");
inline const QString ActClearWare = QStringLiteral("Очистить");
inline const QString ActCalcAmount = QStringLiteral("Рассчитать...");

/// "Удалить товар "<name>"?" for one line, "Удалить <n> товаров?" for marked lines.
QString deleteLinesQuestion(const QString& wareName, int marked);

} // namespace DocTexts
