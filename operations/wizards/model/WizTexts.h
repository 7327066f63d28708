/*
 * Supplies the fixed Russian wording of the ware wizards as namespace constants, with no logic of
 * its own. Marks such as %1 are places for QString::arg, so a text that carries them has to be
 * filled in before it is shown. As inline variables the constants are one object each for the
 * whole program, however many units include the header. The texts are grouped by the wizard they
 * serve, after those the wizards share.
 */
#pragma once

#include <QString>

// User texts of the ware wizards: the window cycle, the revaluation and the two return wizards.
namespace WizTexts {

// The window cycle.
inline const QString TxtSaveQuestion = QStringLiteral("Сохранить данные?");

// Shared checks and lookups.
inline const QString CapDataError = QStringLiteral("Ошибка в данных");
inline const QString TxtNoWH = QStringLiteral("Не выбран склад");
inline const QString TxtEmptyList = QStringLiteral("Список товаров пуст!");
inline const QString TxtCostError = QStringLiteral("Ошибка при подсчете себестоимости");
inline const QString TxtDeleteWare = QStringLiteral("Удалить товар \"%1\"?");
// %1 stands inside the quotation marks, so the argument is the bare ware name; quoting it
// beforehand would show the marks twice.
inline const QString CapWareSum = QStringLiteral("Сумма товара \"%1\"");

// The revaluation wizard.
inline const QString CapReVal = QStringLiteral("Переоценка");
inline const QString GrpReValOpers = QStringLiteral("Для операций по переоценке");
// The two limits differ at zero: a stock of 0 is refused by this wording, while the next text
// accepts a new average price of 0 and refuses only one below it.
inline const QString TxtStockNotPositive = QStringLiteral("Остаток на складе должен быть больше нуля");
inline const QString TxtNewPriceNegative =
    QStringLiteral("Новое значение средней цены должно быть больше или равно нулю");
inline const QString TxtPriceUnchanged = QStringLiteral("Не изменена цена");
inline const QString CmtReVal = QStringLiteral("Переоценка - авт.");
inline const QString CmtOffset = QStringLiteral("Возврат, взаимозачет - авт.");
inline const QString TxtReValError = QStringLiteral("Ошибка при создании переоценки");
// The write-off, the receipt and the visa have a wording each, so that the message tells at which
// step a revaluation stopped.
inline const QString TxtReValOutError = QStringLiteral("Ошибка при создании переоценки - списание");
inline const QString TxtReValInError = QStringLiteral("Ошибка при создании переоценки - прием");
inline const QString TxtReValVisaError = QStringLiteral("Ошибка при автоматическом визировании переоценки");
inline const QString TxtReValZero = QStringLiteral("Ошибка при создании операций переоценки");
// %1 the write-off, %2 the receipt at the new prices, %3 the offset of the difference.
inline const QString TxtReValDone = QStringLiteral(
    "Переоценка проведена. Созданы и завизированы операции:\r\n"
    "№ %1 - списание по прежним ценам,\r\n№ %2 - приход по новым ценам,\r\n№ %3 - взаимозачет разницы.");

// The return wizards.
inline const QString CapBackToCA = QStringLiteral("Отмена прихода товара");
inline const QString CapBackFromCA = QStringLiteral("Отмена отгрузки");
inline const QString TxtNotReceipt =
    QStringLiteral("Это не приход от контрагента, невозможно оформить возврат");
inline const QString TxtNotShipment = QStringLiteral("Это не отгрузка, невозможно оформить возврат");
// Together with the next text this describes the range of a returned quantity: above zero and up
// to what was shipped. With 5 shipped, 5 is still accepted, while 0 and 6 each have their own
// message.
inline const QString TxtBackNotPositive = QStringLiteral("Возвращаемое количество должно быть больше нуля");
inline const QString TxtBackTooMuch =
    QStringLiteral("Возвращаемое количество не может превышать количество отгруженного");
inline const QString TxtBackError = QStringLiteral("Ошибка при создании возвратной операции");
inline const QString TxtBackLinesError = QStringLiteral("Ошибка при создании возвратной операции - товары");
inline const QString TxtBackVisaError =
    QStringLiteral("Ошибка при автоматическом визировании возвратной операции");
inline const QString CmtBackToCA = QStringLiteral("Возврат отгрузки - авт.");
inline const QString CmtBackToCAReVal = QStringLiteral("Возврат отгрузки, переоценка - авт.");
inline const QString CmtBackFromCA = QStringLiteral("Возврат - авт.");

} // namespace WizTexts
