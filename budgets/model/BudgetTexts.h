/*
 * Holds the wording of the budget windows as constants: captions, warnings, questions, progress
 * lines and failure messages, together with the Latin keys that are never meant to be read by the
 * user. The constants are inline, so all sources that include them share one object, and
 * QStringLiteral keeps the characters in read-only data. Many texts are fragments that a window
 * joins with a name or a number, so their leading and trailing spaces are part of the value.
 * quoted() supplies the quotation marks for a name placed between such fragments.
 */
#pragma once

#include <QString>

// The user texts and stored names of the budget windows, each spelt once.
namespace bjtext {

inline const QString ListCaption = QStringLiteral("Бюджеты");
// The names with Key in them are identifiers, not wording. Changing or translating one makes
// whatever was stored under the old spelling unreachable.
inline const QString ListKey = QStringLiteral("TBJList");
inline const QString ListFrameKey = QStringLiteral("TfBJList");
inline const QString TreeKey = QStringLiteral("TfBJTree");
inline const QString TreeName = QStringLiteral("dxDBTreeList1");
inline const QString PropCaption = QStringLiteral("Бюджет");
inline const QString PropKey = QStringLiteral("TBJTreeEdit");
inline const QString SortCaption = QStringLiteral("Сортировка");
inline const QString SelCaption = QStringLiteral("Выбор группы");
inline const QString MultiSelectCACaption = QStringLiteral("Выбор контрагентов");
inline const QString MultiSelectAccCaption = QStringLiteral("Выбор счетов");
inline const QString DetKey = QStringLiteral("TBJdet");

inline const QString CapNotAllData = QStringLiteral("Введены не все данные");
inline const QString NoName = QStringLiteral("Не введено название");
inline const QString NoDate = QStringLiteral("Не введена дата");
inline const QString NoPieceName = QStringLiteral("Не выбрано наименование");
inline const QString NameTaken = QStringLiteral("Такое название уже существует. Измените его");
inline const QString CapNameTaken = QStringLiteral("Такое название уже существует");
inline const QString NoItemChosen = QStringLiteral("Не выбрана статья");
inline const QString CapConfirmDelete = QStringLiteral("Подтвердите удаление");
inline const QString CapConfirmAction = QStringLiteral("Подтвердите действие");
inline const QString CapConfirmClear = QStringLiteral("Подтвердите очистку");
inline const QString CapConfirmChanges = QStringLiteral("Подтвердите изменения");
inline const QString ChangedData = QStringLiteral("Были изменены следующие данные:");
inline const QString AskDeleteBudget = QStringLiteral("Удалить бюджет?");
inline const QString AskWriteOff = QStringLiteral("Списать остатки?");
inline const QString AskUndoWriteOff = QStringLiteral("Отменить списание?");
// These three questions end in a space and have no question mark, so the name and the mark must be
// appended: AskDeleteSection + quoted("Аренда") + "?" reads: Удалить группу "Аренда"?
inline const QString AskDeleteSection = QStringLiteral("Удалить группу ");
inline const QString AskDeleteItem = QStringLiteral("Удалить статью ");
inline const QString AskDeleteObject = QStringLiteral("Удалить объект ");
inline const QString AskClear = QStringLiteral("Очистить группу ");
// The prefix ends in a space and both tails begin with one, so a quoted name fits between them as
// it is. The tails carry the question mark, which must not be added again.
inline const QString AskMarkPrefix = QStringLiteral("Пометить все элементы в группе ");
inline const QString AskMarkDirect = QStringLiteral(" как постоянные величины?");
inline const QString AskMarkState = QStringLiteral(" как входящее состояние?");
inline const QString DeleteFailed = QStringLiteral("Ошибка при удалении");
// A count goes between the two parts, as in "Помечено 5 элементов"; the ending of the noun is
// fixed and does not follow the number.
inline const QString Marked = QStringLiteral("Помечено ");
inline const QString MarkedTail = QStringLiteral(" элементов");
inline const QString DirectFlag = QStringLiteral("Постоянная величина (переносить при копировании)");
inline const QString StateFlag = QStringLiteral("Входящее состояние");
inline const QString NewSection = QStringLiteral("Новый раздел бюджета");
inline const QString SectionPrefix = QStringLiteral("Раздел бюджета: ");
// Both tails open with a comma, so they can only follow other text, such as a section title built
// from SectionPrefix.
inline const QString IncomeTail = QStringLiteral(", доходы");
inline const QString ExpenseTail = QStringLiteral(", расходы");
inline const QString DetailPrefix = QStringLiteral("Детализация ");
inline const QString ExportTitle = QStringLiteral("Бюджет ");
inline const QString AddingCounterparties = QStringLiteral("Добавление контрагентов...");
inline const QString AddingAccounts = QStringLiteral("Добавление счетов...");
// Failures the windows report where a silent one lost work.
inline const QString SaveFailed = QStringLiteral("Не удалось сохранить");
inline const QString CapSaveFailed = QStringLiteral("Ошибка сохранения");
inline const QString OrderSaveFailed = QStringLiteral("Не удалось сохранить порядок");
// These three end in a colon and a space because a list of the refused names follows.
inline const QString NotAdded = QStringLiteral("Не добавлены: ");
inline const QString NotDeleted = QStringLiteral("Не удалены: ");
inline const QString NotMarked = QStringLiteral("Не помечены: ");
inline const QString CopyFailed = QStringLiteral("Не удалось скопировать бюджет");
inline const QString WriteOffFailed = QStringLiteral("Не удалось изменить списание");
inline const QString BudgetDeleteFailed = QStringLiteral("Не удалось удалить бюджет");

inline constexpr char Quote = '"';

// Puts the mark on both sides and leaves the text itself alone: an empty name gives two adjacent
// marks, and marks inside the name are not doubled.
inline QString quoted(const QString& s) {
    return QLatin1Char(Quote) + s + QLatin1Char(Quote);
}

} // namespace bjtext
