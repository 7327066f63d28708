/*
 * Holds the Russian captions, questions, refusals and progress messages of the auto-posting
 * windows as shared string constants. Being inline, each is one object for the whole program
 * however many sources include the header. Texts with %1 or %2 are patterns that the caller
 * completes with QString::arg before showing them, as ApSaveCalls.cpp does with LoadFailed.
 * Changing the number of markers in a pattern therefore means changing its callers too.
 */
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
// %1 is the number of parameters: 5 gives "Удалить 5 параметров?". The noun is fixed in the
// plural, so a single one has its own question above.
inline const QString CnstAskDeleteMany = QStringLiteral("Удалить %1 параметров?");
// The trailing space belongs to the value: trimming it would glue a text appended here to the
// word.
inline const QString CnstExportTitle = QStringLiteral("Параметры ");
// One message covers an empty name, a name already taken and missing rights, so showing it does
// not require knowing which of them applied.
inline const QString CnstNotSaved =
    QStringLiteral("Параметр не сохранен: название пусто или уже занято, либо у вас нет прав.");
// %1 is the number of parameters left undeleted. It stands after a colon, so the wording fits any
// count: 1 and 12 both read correctly.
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
// The short form for tight places such as a formula line; the full word is the separate constant
// Quantity below.
inline const QString QuantityShort = QStringLiteral("Кол-во");
// The formula's figures beside signs ("Кол-во * [ ] + [ ]"), as a refusal names them.
inline const QString FldKoeff = QStringLiteral("Коэффициент");
inline const QString FldAddend = QStringLiteral("Слагаемое");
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
// The captions of an accrual line's sum and rate, as its dialog shows them and its refusals name them.
inline const QString LblSum = QStringLiteral("Сумма");
inline const QString LblPercent = QStringLiteral("Процент");
inline const QString NoCurrency = QStringLiteral("Не выбрана валюта");
inline const QString NoPercent = QStringLiteral("Не введен процент");
inline const QString KindFixed = QStringLiteral("Начислять фиксированную сумму");
inline const QString KindPercent = QStringLiteral("Начислять процент");
inline const QString WrongObjectKind = QStringLiteral("Неверный тип возвращаемого значения");
// Names three possible causes at once: the accrual is gone, it belongs to another business, or the
// user lacks rights.
inline const QString GroupNotSaved =
    QStringLiteral("Начисление не сохранено: его уже нет, оно другого бизнеса, или у вас нет прав.");
inline const QString GroupNotDeleted =
    QStringLiteral("Начисление не удалено: его уже нет или у вас нет прав.");
// States the rule a line has to meet: its account and its currency both come from the business of
// the accrual.
inline const QString LineNotSaved = QStringLiteral(
    "Элемент не сохранен: счет и валюта должны быть из бизнеса начисления, либо у вас нет прав.");
inline const QString LineNotDeleted = QStringLiteral("Элемент не удален: его уже нет или у вас нет прав.");

// Interest accrual run.
inline const QString ApnOperCaption = QStringLiteral("Генерация начислений");
inline const QString CapRunError = QStringLiteral("Ошибка!!!");
inline const QString CreatingOperations = QStringLiteral("Создание операций");
inline const QString AskDeleteOperation = QStringLiteral("Удалить операцию?");
// %1 is the accrual and %2 the account. Passing both to one arg call keeps a "%2" inside the first
// name from being taken for the second marker, which chained calls would do.
inline const QString AccrualRefused =
    QStringLiteral("Начисление \"%1\" по счету \"%2\" не создано: сервер отказал.");

// Generation run.
inline const QString ApOperListCaption = QStringLiteral("Генерация операций");
inline const QString Generating = QStringLiteral("Идет генерация операций...");
// Has no marker, so the cause of the failure cannot be carried in this text.
inline const QString ListFailed = QStringLiteral("Произошла ошибка при формировании списка операций.");
inline const QString WareLineRefused = QStringLiteral("Ошибка при создании операции - товары");
// %1 is the operation's name and %2 its row. The text also says that creation has stopped, so it
// fits a run that ends at the refused row, not one that goes on to the next.
inline const QString HeaderRefused =
    QStringLiteral("Операция \"%1\" (строка %2) не создана: сервер отказал. Создание остановлено.");
inline const QString Visaing = QStringLiteral("Визирование операций");
// What a generation or an accrual run made, its closing message.
inline const QString CreatedCount = QStringLiteral("Создано операций: %1, завизировано: %2");
// Tells the user that a generation window must be closed before another generation starts.
inline const QString RunOpen =
    QStringLiteral("Окно генерации операций уже открыто: закройте его, прежде чем начинать новую генерацию.");

// Conditions and their list.
inline const QString CondCaption = QStringLiteral("Условия");
inline const QString CondListCaption = QStringLiteral("Условия для генерирования операций");
inline const QString CondSelectorCaption = QStringLiteral("Выбор условия");
inline const QString CondNew = QStringLiteral("новое");
inline const QString CondAskDeleteOne = QStringLiteral("Удалить условие?");
inline const QString CondAskDeleteMany = QStringLiteral("Удалить %1 условий?");
inline const QString CondFilterLabel = QStringLiteral("Наименование:");
// Raised by ApCallForNewId when the answer is no positive number, and by ApThrowBatchError when
// the batch has no error text of its own.
inline const QString SaveFailed = QStringLiteral("Ошибка при сохранении");
inline const QString AskSave = QStringLiteral("Сохранить данные?");
inline const QString CapNotSaved = QStringLiteral("Данные не были сохранены");
inline const QString NoKindForObject = QStringLiteral("Не выбран вид операции");
inline const QString CapChooseKindFirst = QStringLiteral("Сначала выберите вид операции");
// %1 is what the caller was opening, given to ApOpenRecord or ApRecordRead::take. With "Условие"
// it reads "Не удалось открыть: Условие"; take() with an empty name does not raise it.
inline const QString LoadFailed = QStringLiteral("Не удалось открыть: %1");
// %1 is the number of conditions that remained, placed after a colon so that no noun has to agree
// with it.
inline const QString CondNotDeleted =
    QStringLiteral("Не удалено условий: %1. Их уже нет, или у вас нет прав на их изменение.");
inline const QString ItemAskDeleteOne = QStringLiteral("Удалить шаблон операции?");
inline const QString ItemAskDeleteMany = QStringLiteral("Удалить %1 шаблонов операций?");
inline const QString ItemNotDeleted =
    QStringLiteral("Не удалено шаблонов: %1. Их уже нет, или у вас нет прав на их изменение.");
inline const QString ParamTitle = QStringLiteral("Параметр");
inline const QString ValueTitle = QStringLiteral("Значение");
inline const QString ExtraHeading = QStringLiteral("Дополнительные параметры");
inline const QString Representative = QStringLiteral("Представитель");
inline const QString ClearParam = QStringLiteral("Очистить");

// Operation templates.
inline const QString OperCaption = QStringLiteral("Создаваемая операция");
inline const QString OperNoDirection = QStringLiteral("Не выбран тип операции");
inline const QString OperNoOwn = QStringLiteral("Не введен свой объект");
// Unlike the plain refusal above, this one gives the reason: a warehouse operation needs its own
// object named.
inline const QString OperWareOwn = QStringLiteral("Для складских операций нужно указывать свой объект");
inline const QString OperNoOther = QStringLiteral("Не введен чужой объект");
inline const QString OperNoRepr = QStringLiteral("Не введен представитель");
// The counterpart of OperWareOwn for the other side of a warehouse operation.
inline const QString OperWareOther = QStringLiteral("Для складских операций нужно указывать чужой объект");
inline const QString OperNoPurpose = QStringLiteral("Не введена суть операции");
inline const QString OperNoFormal = QStringLiteral("Не введено формальное распределение");
inline const QString OperNoFunc = QStringLiteral("Не введено функциональное распределение");
inline const QString OperNoCurrency = QStringLiteral("Не введена валюта");
// The offset sum and its currency have separate refusals, so the user learns which of the two is
// lacking.
inline const QString OperNoOffsetSum = QStringLiteral("Не введена сумма зачета");
inline const QString OperNoOffsetCurrency = QStringLiteral("Не введена валюта зачета");
inline const QString OperNoAmount = QStringLiteral("Не введено количество товара");
// Names the ware list as the part that failed, which the general SaveFailed text would not tell.
inline const QString OperWaresNotSaved = QStringLiteral("Ошибка при сохранении перечня товаров");
// Matches the state ApOperModel::waresToClear reports: ware lines are open and not empty, but the
// kind is no longer 1.
inline const QString OperAskClearWares = QStringLiteral("Очистить перечень товаров?");
inline const QString CapConfirmClear = QStringLiteral("Подтвердите очистку");
// Describes the case in which ApOperModel::addWare answers false: the ware is already listed, and
// its amount can be changed instead.
inline const QString WareTwice =
    QStringLiteral("Этот товар уже выбран. Нельзя добавить его повторно, можно его количество.");
inline const QString CapWareTwice = QStringLiteral("Этот товар уже выбран");
// %1 is the ware's name, set in quotes, whereas the plural question below takes a count: 3 gives
// "Удалить 3 товаров?".
inline const QString AskRemoveWare = QStringLiteral("Удалить товар \"%1\"?");
inline const QString AskRemoveWares = QStringLiteral("Удалить %1 товаров?");
inline const QString ConditionLabel = QStringLiteral("Условие");
inline const QString SumOperCaption = QStringLiteral("Сумма операции");
inline const QString SumSysCaption = QStringLiteral("Сумма зачета");

// Order of templates.
inline const QString SortCaption = QStringLiteral("Порядок создания");
// %1 is the reason and ends the sentence, so an empty one would leave the text stopping at the
// colon.
inline const QString SortFailed = QStringLiteral("Порядок создания не сохранен: %1");

} // namespace aptext
