/*
 * Holds the fixed strings of the operation routines, so that models, frames and dialogs share one
 * wording. The constants are inline, so including the header in many sources still gives one
 * object for each. QStringLiteral lays out the character data at compile time, which spares a
 * conversion at start-up. In message boxes the Cap constant is the title and the Txt constant the
 * body. Most strings are shown to the user, but the Par ones are identifiers.
 */
#pragma once

#include <QString>

// Parameter names and user texts of the operation routines: saving, extra data, budget lines, the openers,
// the closing cycle, the revisions and the line selectors. Server names are in common/Names.h.
namespace OperTexts {

// Identifiers rather than wording: the spelling, the @ included, has to match the parameter being
// addressed, so these must not be translated. Saving the lines uses the plain "id_Oper" instead.
inline const QString ParOper = QStringLiteral("@id_Oper");
inline const QString ParBusiness = QStringLiteral("@id_business");
inline const QString ParOperOld = QStringLiteral("@id_Oper_OLD");

// The fallback of refusalText in SaveOperRecord.cpp: a server answer of -1, for example, ends
// here, while -2 and -3 have texts of their own.
inline const QString TxtSavePropError = QStringLiteral("Ошибка при сохранении свойств");
// The server's reason may be appended after ":\n", so the text carries no closing punctuation.
inline const QString TxtSaveWareError = QStringLiteral("Ошибка при сохранении перечня товаров");
// Thrown when the budget lines' model reports a failed save; the exception keeps the surrounding
// transaction, if there is one, from being committed.
inline const QString TxtSaveBudgetError = QStringLiteral("Ошибка при сохранении строк бюджета");
// Shown for the server answer -2. It tells the user to reopen the operation, because repeating the
// save from the same window would send the same outdated data.
inline const QString TxtOperStale =
    QStringLiteral("Операция изменена другим пользователем после того, как вы ее открыли. Изменения не "
                   "сохранены: закройте операцию и откройте ее заново");
// Shown for the server answer -3; one answer covers all three causes, so the text has to name them
// all.
inline const QString TxtOperClosed =
    QStringLiteral("Операция завизирована, удалена или лежит в закрытом дне. Изменения не сохранены");

// The extra-data frame.
inline const QString CapEdit = QStringLiteral("Редактировать");
inline const QString CapClear = QStringLiteral("Очистить");
inline const QString CapPaste = QStringLiteral("Вставить");
inline const QString CapPasteButton = QStringLiteral("<<--");
inline const QString ColParam = QStringLiteral("Параметр");
inline const QString ColValue = QStringLiteral("Значение");
// Ends in a space, so a parameter name can be joined on directly; trimming it would run the two
// together.
inline const QString CapParamValue = QStringLiteral("Значение параметра ");
// The same word as ColValue, but kept apart so that the prompt and the column heading can change
// independently.
inline const QString PromptValue = QStringLiteral("Значение");

// The budget-lines frame.
inline const QString ColBudget = QStringLiteral("Бюджет");
inline const QString ColNotUse = QStringLiteral("Не выводить в бюджет");
inline const QString ColItem = QStringLiteral("Статья");

// Opening an editor.
inline const QString TxtCannotVisa = QStringLiteral("Невозможно завизировать операцию");
inline const QString CapCannotVisa = QStringLiteral("!!!");
// %1 is a QString::arg placeholder for the window's name and must survive any rewording.
inline const QString TxtEditorMissing = QStringLiteral("Окно «%1» пока не входит в программу: операцию этого "
                                                       "вида открыть нельзя.");
inline const QString CapEditorMissing = QStringLiteral("Операция не открыта");

// The closing cycle.
inline const QString TxtDeleteFailed = QStringLiteral("Ошибка при удалении");
inline const QString CapDeleteFailed = QStringLiteral("Произошла ошибка при удалении операции");
inline const QString TxtUnvisaFailed = QStringLiteral("Ошибка при снятии визы");
inline const QString CapUnvisaFailed = QStringLiteral("Произошла ошибка при снятии визы");
inline const QString TxtVisaFailed = QStringLiteral("Ошибка при визировании");
inline const QString CapVisaFailed = QStringLiteral("Произошла ошибка при визировании операции");
// Unlike the deletion and visa failures around it, this one has no caption constant beside it.
inline const QString TxtMarkFailed = QStringLiteral("Произошла ошибка");
// The \r\n sets the question on its own line. The first sentence states that the data is complete,
// so AskVisaOper shows it only after mayOfferVisa has agreed.
inline const QString TxtAskVisa =
    QStringLiteral("Данные по операции введены полностью.\r\nЗавизировать операцию?");
inline const QString CapAskVisa = QStringLiteral("Завизировать операцию?");
// Names the visa, the mark and the shipment because OperEditorClosed shows it for results other
// than Ok, and deletion has already left by then. Another action that saves first would need a
// mention here.
inline const QString TxtNotSaved =
    QStringLiteral("Операция не сохранена, поэтому она не завизирована, не помечена и не отгружена.");
inline const QString CapNotSaved = QStringLiteral("Операция не сохранена");

// Kind names of the property list; the reservation's is ours.
inline const QString KindEmpty = QStringLiteral("Пустая");
// Short forms for the list, separate from the window captions in OperKinds.cpp: this kind is
// "Складская" here and "Складская операция" there.
inline const QString KindWare = QStringLiteral("Складская");
inline const QString KindFin = QStringLiteral("Финансовая");
// Services have a name for the list although OperEditorKind has no editor for them.
inline const QString KindService = QStringLiteral("Услуга");
inline const QString KindOffset = QStringLiteral("Взаимозачет");
inline const QString KindReservation = QStringLiteral("Резерв");

// The property list and the revisions dialog.
inline const QString LblBusiness = QStringLiteral("Бизнес");
inline const QString LblKind = QStringLiteral("Вид");
inline const QString LblDateCreate = QStringLiteral("Дата создания");
inline const QString LblType = QStringLiteral("Тип");
inline const QString LblCorrect = QStringLiteral("Коррекция");
inline const QString LblWarehouse = QStringLiteral("Склад");
inline const QString LblAccount = QStringLiteral("Счет");
inline const QString LblRepr = QStringLiteral("Представитель");
inline const QString LblReprWH = QStringLiteral("Склад представителя");
inline const QString LblWare = QStringLiteral("Наименование");
inline const QString LblAmount = QStringLiteral("Кол-во");
inline const QString LblPrice = QStringLiteral("за единицу");
inline const QString LblPriceInv = QStringLiteral("Себестоимость единицы");
inline const QString LblSumm = QStringLiteral("Сумма");
// The sum in the offset currency, as opposed to LblSumm; LblSysCurrency uses the same Russian term
// for that currency.
inline const QString LblSummSys = QStringLiteral("Зачетная сумма");
inline const QString LblCreator = QStringLiteral("Создал");
inline const QString LblPayBasic = QStringLiteral("Основание платежа");
inline const QString LblPayAssignment = QStringLiteral("Платежное поручение");
inline const QString LblContract = QStringLiteral("Договор");
inline const QString CapChangeOper = QStringLiteral("Редакции операций");
inline const QString BtnAccept = QStringLiteral("Принять изменения");
inline const QString BtnReject = QStringLiteral("Оставить без изменений");
inline const QString BtnClose = QStringLiteral("Закрыть");

// The line selectors.
inline const QString CapMesSelector = QStringLiteral("Выбор единицы измерения");
inline const QString ColMesName = QStringLiteral("Наименование");
inline const QString ColMesShort = QStringLiteral("Короткое наименование");
inline const QString BtnOk = QStringLiteral("OK");
inline const QString BtnCancel = QStringLiteral("Отмена");
inline const QString BtnClear = QStringLiteral("Очистить");
inline const QString CapRates = QStringLiteral("Курсы валют");
inline const QString LblOperCurrency = QStringLiteral("Валюта операции");
inline const QString LblSysCurrency = QStringLiteral("Валюта зачета");
inline const QString LblRate = QStringLiteral("курс");
// The same sign as CapPasteButton of the extra-data frame; changing one does not change the other.
inline const QString BtnPaste = QStringLiteral("<<--");
inline const QString CapRepSelector = QStringLiteral("Выбрать контрагента");
inline const QString BtnExtSearch = QStringLiteral("Расширенный поиск");

} // namespace OperTexts
