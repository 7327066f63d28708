/*
 * Holds the Russian texts of the ware operation windows as shared constants, grouped by the place
 * where they appear. Some are complete messages, while others are fragments that end in a space or
 * a number sign and need a name, number or count joined to them. The spaces and line breaks at
 * their ends are therefore part of the text. Being inline, the constants can be included in
 * several source files and still be one object each.
 */
#pragma once

#include <QString>

// User texts and parameter names of the ware operation editor and the ware opening-balance editor.
namespace WareTexts {

// The leading @ is part of the parameter's name and must stay in the string.
inline const QString ParMode = QStringLiteral("@Mode");

// Window captions.
inline const QString CapWareOper = QStringLiteral("Складская операция");
inline const QString CapNewWare = QStringLiteral("Создание складской операции");
inline const QString CapNewRez = QStringLiteral("Новое резервирование");
// This caption and the next end in the number sign without a space, so an operation 15 joined
// directly reads "№15".
inline const QString CapWareNo = QStringLiteral("Складская операция №");
inline const QString CapRezNo = QStringLiteral("Резервирование №");

// Buttons and menus of the window.
inline const QString BtnShip = QStringLiteral("Отгрузить");
inline const QString MnuPay = QStringLiteral("Создать платеж");
inline const QString MnuPaySys = QStringLiteral("Создать платеж на сумму зачета");
// The same words as MnuPaySys, but ending in a comma and a space so that a further detail can
// follow; MnuPaySys stands by itself.
inline const QString MnuPaySysPrefix = QStringLiteral("Создать платеж на сумму зачета, ");
inline const QString DocFinalAct = QStringLiteral("Акт приемки");
inline const QString DocWarrant = QStringLiteral("Доверенность");
inline const QString DocWHOrd = QStringLiteral("Заявка на склад");
inline const QString DocPayIn = QStringLiteral("Приходный кассовый ордер");
inline const QString DocAF = QStringLiteral("Счет-фактура");
inline const QString DocInv = QStringLiteral("Товарная накладная");
inline const QString DocWBill = QStringLiteral("Товарно-транспортная накладная");
inline const QString DocHtml = QStringLiteral("Счет - html");

// The visa check.
inline const QString TxtReprNoCA = QStringLiteral("У представителя не выбран контрагент");
// The line break splits the reason from its consequence: no settlement currency, hence no visa.
inline const QString TxtNoCurVisa = QStringLiteral("Не выбрана валюта расчета\r\nВизирование невозможно");
// Ends in "товара " with the space kept, so the ware's name can follow directly.
inline const QString TxtStock1 =
    QStringLiteral("Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара ");
// An opening fragment too: the amount to be written off belongs after the space.
inline const QString TxtStock2 = QStringLiteral("Вы хотите списать ");

// The frame's controls.
inline const QString TabOpers = QStringLiteral("Операции");
inline const QString LblOwn = QStringLiteral("Свой объект");
inline const QString BtnRezOpers = QStringLiteral("Операции по резервированию");

// Grid columns.
inline const QString ColNumb = QStringLiteral("№№");
inline const QString ColMeasure = QStringLiteral("Ед. изм");
inline const QString ColPrice = QStringLiteral("Цена");
inline const QString ColSummSys = QStringLiteral("Зачтено");
inline const QString ColPriceInv = QStringLiteral("Себест.");
inline const QString ColWritten = QStringLiteral("Выписано");
inline const QString ColIssued = QStringLiteral("Выдано");
inline const QString ColDelta = QStringLiteral("Остаток");

// Line actions.
inline const QString ActCalcSys = QStringLiteral("Рассчитать сумму зачета");
inline const QString ActCalcOper = QStringLiteral("Рассчитать сумму операции");
inline const QString ActCalcAmount = QStringLiteral("Рассчитать...");

// Line messages.
inline const QString TxtNoOwn = QStringLiteral("Не введен склад");
inline const QString TxtNoOther = QStringLiteral("Не введен чужой объект");
inline const QString CapNoOther = QStringLiteral("Сначала выберите получателя");
// A plain refusal: a reservation may not hold the same ware twice, only a different quantity of
// it.
inline const QString TxtWareInRez =
    QStringLiteral("Этот товар уже выбран. В резерв нельзя добавить его повторно, можно его количество.");
// Unlike the reservation's text this one ends in a question, so it belongs in a box that offers a
// choice. The literal is split over three source lines, and the space after "его" keeps the words
// apart where the pieces join.
inline const QString TxtWareAgain = QStringLiteral("Этот товар уже выбран. Вы можете не добавлять его "
                                                   "повторно, а просто изменить его количество.\r\n"
                                                   "Добавить повторно?");
// Needs an ending: with TxtMeasureAsk2 after it the text reads "Пересчитать Цену за единицу".
inline const QString TxtMeasureAsk1 = QStringLiteral("Вы изменили единицу измерения. Пересчитать ");
inline const QString TxtMeasureAsk2 = QStringLiteral("Цену за единицу");
inline const QString CapMeasureAsk = QStringLiteral("Изменена единица измерения");
// First half of one question. The ware's name goes between it and TxtCalcAll2, which explains both
// answers: Yes for the whole list, No for the named ware only.
inline const QString TxtCalcAll1 =
    QStringLiteral("Рассчитать сумму зачета для всех товаров (Да) или только для ");
inline const QString TxtCalcAll2 = QStringLiteral(" (Нет)?");
inline const QString PromptAmount = QStringLiteral("Кол-во товара");
inline const QString PromptPrice = QStringLiteral("Цена товара");
inline const QString PromptSummSys = QStringLiteral("Сумма зачета");
// The trailing space leaves room for the ware's name.
inline const QString CapWareSum = QStringLiteral("Сумма товара ");
inline const QString TxtAskDelete = QStringLiteral("Удалить товар ");
// Goes around a count with TxtAskDeleteMany2: for 3 wares the two give "Удалить 3 товаров?".
inline const QString TxtAskDeleteMany = QStringLiteral("Удалить ");
inline const QString TxtAskDeleteMany2 = QStringLiteral(" товаров?");
inline const QString TxtAskClear = QStringLiteral("Очистить перечень товаров?");
inline const QString CapAskClear = QStringLiteral("Подтвердите очистку");
inline const QString TxtAskReprice = QStringLiteral("Пересчитать цену товара?");
inline const QString CapAskReprice = QStringLiteral("Подтвердите пересчет");

// The check before saving.
inline const QString TxtWHToWH =
    QStringLiteral("Нельзя помечать операцию как прибыль или затрату при переводе "
                   "товаров со склада на склад!");
// This text and the next ask whether the user wants to choose the missing distribution, whereas
// TxtWHToWH above states a prohibition.
inline const QString TxtAskFormal =
    QStringLiteral("Не выбрано формальное распределение. Хотите его выбрать?");
inline const QString TxtAskFunc =
    QStringLiteral("Не выбрано функциональное распределение. Хотите его выбрать?");
inline const QString TxtNoPrice = QStringLiteral("Не введена цена");
inline const QString TxtNoMeasure = QStringLiteral("Не введена единица измерения");
inline const QString TxtNoSummSys = QStringLiteral("Не введена сумма зачета");
inline const QString TxtNoSysCur = QStringLiteral("Не выбрана зачетная валюта");

// The change list.
inline const QString TxtChanged = QStringLiteral("Были изменены следующие данные:\r\n");
// The entry WareChangeList adds when the lines differ; it starts in lower case because it is an
// item under the heading above.
inline const QString TxtLinesChanged = QStringLiteral("изменен список товаров");

// "Отоварить": the line made from the source operation.
inline const QString PieceName = QStringLiteral("шт");

} // namespace WareTexts
