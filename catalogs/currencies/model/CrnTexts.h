/*
 * Holds the fixed strings of the currency windows as inline constants, so that all sources
 * including the header share one object for each. Some are whole messages, others are only
 * beginnings or patterns that the calling code has to complete. The selector and the currency list
 * take their window titles and the choosing line from here, while their column titles are written
 * in their own sources.
 */
#pragma once

#include "catalogs/base/model/CaTexts.h"

#include <QString>

// Registry names and the user texts of the currency windows, defined once.

namespace crn {

// A registry name is also the key to what is already stored: after a change here, values saved
// under the old name are no longer found.
inline const QString RegIdBsn = QStringLiteral("id_Bsn");
inline const QString RegOldCrnId = QStringLiteral("OldCrnId");

// Rate update.
inline const QString CapRateUpdater = QStringLiteral("Обновление курсов");
inline const QString TxtRatesSaved = QStringLiteral("Новые курсы валют успешно сохранены");
inline const QString CapRatesSaved = QStringLiteral("Курсы сохранены");
inline const QString TxtNoBusinessForRates =
    QStringLiteral("Не выбран бизнес. Обновление курсов не возможно!");
inline const QString CapNoBusinessForRates = QStringLiteral("Сначала выберите бизнес");
// Ends in a space so that text appended to it stands apart. The same holds for the other strings
// here with a trailing space; trimming them would run the words together.
inline const QString TxtPageLoadError = QStringLiteral("Ошибка при загрузке страницы ");
inline const QString TxtPageParseError = QStringLiteral("Ошибка при разборе страницы ");
inline const QString TxtRatesRead = QStringLiteral("Курсы валют успешно прочитаны.");
inline const QString CapRatesRead = QStringLiteral("Ок");
inline const QString TxtSaveNewRates = QStringLiteral("Сохранить новые курсы валют?");
inline const QString CapSaveNewRates = QStringLiteral("Сохранить данные?");
inline const QString CapRateInput = QStringLiteral("Курс валюты ");
inline const QString TxtRateLabel = QStringLiteral("Курс");
// The messages about units quote this label, and the currency list repeats it as a column title,
// so a new wording has to be carried over to them by hand.
inline const QString LblUnits = QStringLiteral("Единиц к обмену");
// The wording excludes zero as well as negative rates.
inline const QString TxtRateNotPositive = QStringLiteral("Курс должен быть больше нуля");
inline const QString CapRatesNotSaved = QStringLiteral("Курсы не сохранены");
inline const QString TxtRatesNotSaved = QStringLiteral("Новые курсы валют не сохранены: ");
// %1 takes the currency's name through QString::arg; left unfilled, it would appear literally. The
// text promises that nothing was changed, so it is true only if rates already sent in the same
// save are undone as well.
inline const QString TxtRateRefused = QStringLiteral(
    "Новые курсы валют не сохранены: сервер не принял курс валюты \"%1\". Ничего не изменено.");
inline const QString TxtCurrencyRefused = QStringLiteral(
    "Новые курсы валют не сохранены: сервер не добавил валюту \"%1\" в бизнес. Ничего не изменено.");

// Rate sources.
inline const QString CapURLList = QStringLiteral("Сайты обновления курсов валют");
inline const QString CapFormParser = QStringLiteral("Настройка загрузки курсов валют");
inline const QString TxtDataSaved = QStringLiteral("Данные успешно сохранены");
inline const QString CapAttention = QStringLiteral("Внимание");
inline const QString CapError = QStringLiteral("Ошибка");
inline const QString TxtDeleteValue = QStringLiteral("Удалить данное значение?");
inline const QString TxtChangesNotSaved = QStringLiteral("Изменения не сохранены");
inline const QString TxtCannotReadPage = QStringLiteral("Невозможно прочитать страницу с адресом ");
inline const QString TxtNoURL = QStringLiteral("Не указан URL");
inline const QString TxtNoAddress = QStringLiteral("Не указан адрес");
inline const QString TxtTableNotParsable =
    QStringLiteral("Данная таблица не поддается разбору и не может быть использована");
inline const QString TxtNoTableChosen = QStringLiteral("Не выбрана таблица с курсами");
inline const QString TxtNoSourceName = QStringLiteral("Не указано название ресурса");
inline const QString TxtNoColumn = QStringLiteral("Не выбран столбец для параметра");
inline const QString TxtSameColumns = QStringLiteral("Выбраны одинаковые столбцы для разных параметров");

// Currencies.
inline const QString TxtChoose = QStringLiteral("Выбрать...");
inline const QString CapCurSelector = QStringLiteral("Выбор валюты");
inline const QString CapCurrencyList = QStringLiteral("Валюты");
inline const QString CapNewCurrency = QStringLiteral("Новая валюта");
inline const QString CapCurrencyPrefix = QStringLiteral("Валюта - ");
inline const QString CapInputIncomplete = QStringLiteral("Введены не все данные");
inline const QString TxtNoName = QStringLiteral("Не введено название");
inline const QString TxtNoShortName = QStringLiteral("Не введено короткое название");
inline const QString TxtNoUnits = QStringLiteral("Не введено \"единиц к обмену\"");
// For a number that was entered but is zero or less; a missing one has TxtNoUnits. The count
// divides the rate, as in 250 / 100 = 2.5 for one unit.
inline const QString TxtUnitsPositive = QStringLiteral("Число \"единиц к обмену\" должно быть больше нуля");
inline const QString TxtNoRate = QStringLiteral("Не введен курс");
using CaTexts::TxtChangedData;
// TxtChangedData above comes from CaTexts, so rewording it there also affects the other users of
// CaTexts.
inline const QString CapConfirmChanges = QStringLiteral("Подтвердите изменения");

// Rate history.
inline const QString CapRateHist = QStringLiteral("История изменения курсов");

} // namespace crn
