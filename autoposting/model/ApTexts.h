#pragma once

#include <QString>

// The user texts of the auto-posting windows, each spelt once.
namespace aptext {

// Constants.
inline const QString CnstCaption = QStringLiteral("Параметры");
inline const QString CnstSelectorCaption = QStringLiteral("Выбор параметра");
inline const QString CnstNewCaption = QStringLiteral("Новый параметр");
inline const QString CnstFilterLabel = QStringLiteral("Название:");
inline const QString CnstAskDeleteOne = QStringLiteral("Удалить параметр?");
inline const QString CnstAskDeleteMany = QStringLiteral("Удалить %1 параметров?");
inline const QString CnstExportTitle = QStringLiteral("Параметры ");
inline const QString CnstNotSaved =
    QStringLiteral("Параметр не сохранен: название пусто или уже занято, либо у вас нет прав.");
inline const QString CnstNotDeleted =
    QStringLiteral("Не удалено параметров: %1. Параметр, который использует формула, удалить нельзя.");

// Shared by the lists.
inline const QString CapConfirmDelete = QStringLiteral("Подтвердите удаление");

// Sum and amount formulas.
inline const QString NoKindChosen = QStringLiteral("Не выбран вид рассчета");
inline const QString NoValueEntered = QStringLiteral("Не введено значение");
inline const QString AmountCaption = QStringLiteral("Количесто товара");
inline const QString BaseOperSum = QStringLiteral("Сумм. опер.");
inline const QString BaseSysSum = QStringLiteral("Сумм. зач.");
inline const QString QuantityShort = QStringLiteral("Кол-во");
inline const QString Quantity = QStringLiteral("Количество");
inline const QString OffsetByRate = QStringLiteral("Зачесть по курсу");

// Interest accrual lists.
inline const QString ApnListCaption = QStringLiteral("Начисление процентов");
inline const QString ApnPropCaption = QStringLiteral("Начисление");
inline const QString ApnAskDeleteGroup = QStringLiteral("Удалить начисление?");
inline const QString ApnAskDeleteLine = QStringLiteral("Удалить элемент");
inline const QString CapNotAllEntered = QStringLiteral("Введены не все данные");
inline const QString NoName = QStringLiteral("Не введено название");
inline const QString NoDay = QStringLiteral("Не выбрано число");
inline const QString NoGroup = QStringLiteral("Не выбрана группа");
inline const QString NoAccount = QStringLiteral("Не выбран счет");
inline const QString NoSum = QStringLiteral("Не введена сумма");
inline const QString NoCurrency = QStringLiteral("Не выбрана валюта");
inline const QString NoPercent = QStringLiteral("Не введен процент");
inline const QString KindFixed = QStringLiteral("Начислять фиксированную сумму");
inline const QString KindPercent = QStringLiteral("Начислять процент");
inline const QString WrongObjectKind = QStringLiteral("Неверный тип возвращаемого значения");
inline const QString GroupNotSaved =
    QStringLiteral("Начисление не сохранено: проверьте название и число, либо у вас нет прав.");
inline const QString GroupNotDeleted =
    QStringLiteral("Начисление не удалено: его уже нет или у вас нет прав.");
inline const QString LineNotSaved = QStringLiteral(
    "Элемент не сохранен: счет и валюта должны быть из бизнеса начисления, либо у вас нет прав.");
inline const QString LineNotDeleted = QStringLiteral("Элемент не удален: его уже нет или у вас нет прав.");

// Interest accrual run.
inline const QString ApnOperCaption = QStringLiteral("Генерация начислений");
inline const QString CapRunError = QStringLiteral("Ошибка!!!");
inline const QString CreatingOperations = QStringLiteral("Создание операций");
inline const QString AskDeleteOperation = QStringLiteral("Удалить операцию?");
inline const QString AccrualRefused =
    QStringLiteral("Начисление \"%1\" по счету \"%2\" не создано: сервер отказал.");

// Generation run.
inline const QString ApOperListCaption = QStringLiteral("Генерация операций");
inline const QString Generating = QStringLiteral("Идет генерация операций...");
inline const QString ListFailed = QStringLiteral("Произошла ошибка при формировании списка операций.");
inline const QString WareLineRefused = QStringLiteral("Ошибка при создании операции - товары");
inline const QString HeaderRefused =
    QStringLiteral("Операция \"%1\" (строка %2) не создана: сервер отказал. Создание остановлено.");
inline const QString Visaing = QStringLiteral("Визирование операций");
inline const QString RunOpen =
    QStringLiteral("Окно генерации операций уже открыто: закройте его, прежде чем начинать новую генерацию.");

} // namespace aptext
