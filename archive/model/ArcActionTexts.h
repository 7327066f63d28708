/*
 * Holds the Russian wording that the archive's actions show when they ask for confirmation, report
 * progress or tell how a batch ended. The constants are inline, so every source file that includes
 * the header shares one object for each text. Texts with %1 and %2 are patterns: the caller fills
 * the places with QString::arg, so a changed wording has to keep the same numbers with the same
 * meaning.
 */
#pragma once

#include "operations/model/OperTexts.h"

#include <QString>

// The user texts of the archive's actions on operations, each spelt once; the deletion's caption is
// OperTexts::CapAskDelete.

namespace ArcActionTexts {

inline const QString CapConfirmVisa = QStringLiteral("Подтвердите визирование");
inline const QString TxtAskVisaOne = QStringLiteral("Завизировать операцию?");
inline const QString TxtAskVisaSelected = QStringLiteral("Завизировать выделенные операции?");
// Progress text of the passes that only scan the rows (visaList and unvisaedList), reported before
// any operation is changed.
inline const QString TxtListing = QStringLiteral("Составление списка операций");
inline const QString TxtVisaing = QStringLiteral("Визирование операций");
// %1 takes the operation and %2 the reason it was not visaed; the question below them decides
// whether the rest of the batch goes on.
inline const QString TxtAskGoOnVisa =
    QStringLiteral("Операция %1 не завизирована:\r\n%2\r\n\r\nПродолжить визирование остальных операций?");
inline const QString CapVisaDone = QStringLiteral("Визирование завершено");
// %1 is the number visaed and %2 the number it is compared with, as in "3 из 5".
inline const QString TxtVisaCount = QStringLiteral("Завизировано операций: %1 из %2.");
inline const QString TxtNotVisaed = QStringLiteral("Не завизированы:");
inline const QString TxtNotReached = QStringLiteral("визирование остановлено до неё");
inline const QString TxtRefusedInEditor = QStringLiteral("отказано при проверке в окне операции");
inline const QString TxtDayClosed = QStringLiteral("день операции закрыт");
inline const QString TxtNoEditorKind = QStringLiteral("операции этого вида не визируются");
inline const QString TxtRefreshing = QStringLiteral("Идет обновление данных");

inline const QString CapConfirmUnvisa = QStringLiteral("Подтвердите снятие визы");
inline const QString TxtAskUnvisaSelected = QStringLiteral("Снять визу с выделенных операций?");
// Reported once by runUnvisa, as step 0 of 1, because the whole list goes to the server in one
// call.
inline const QString TxtUnvisaing = QStringLiteral("Снятие визы");

inline const QString TxtAskDeleteSelected = QStringLiteral("Удалить выделенные операции?");
inline const QString TxtDeleting = QStringLiteral("Удаление операций");

inline const QString TxtAskMark = QStringLiteral("Пометить операцию как ошибочную?");
inline const QString CapConfirmUnmark = QStringLiteral("Подтвердите снятие пометки");
inline const QString TxtAskUnmark = QStringLiteral("Снять пометку \"Ошибка\"?");
inline const QString CapUnmarkFailed = QStringLiteral("Произошла ошибка при снятии пометки");
inline const QString TxtUnmarkFailed = QStringLiteral("Ошибка при снятии пометки");

inline const QString TxtCheckerFailed = QStringLiteral("Ошибка!");

inline const QString CapConfirmAction = QStringLiteral("Подтвердите действие");
inline const QString TxtAskKoeff = QStringLiteral("Пометить выделенные операции?");
// Progress text of runKoeff, reported before each operation's call.
inline const QString TxtProcessing = QStringLiteral("Идет обработка операций");

// Moving operations to another date.
inline const QString CapOperRepl = QStringLiteral("Перенос операций");
inline const QString TxtOperReplHint = QStringLiteral(
    "Выберите число, в которое хотите перенести операции.\r\nПеренос в закрытый день невозможен!");
inline const QString CapReplButton = QStringLiteral("Перенести операции");
inline const QString CapCancelButton = QStringLiteral("Отмена");
inline const QString CapConfirmRepl = QStringLiteral("Подтвердите перенос");
inline const QString TxtAskRepl = QStringLiteral("Перенести выделенные операции?");
inline const QString TxtReplRefused = QStringLiteral("Перенос невозможен!!!");
inline const QString TxtReplNoDate = QStringLiteral("Выберите дату переноса");

} // namespace ArcActionTexts
