/*
 * Holds the wording of the ware editors in one place, so that windows, grids and checks take a
 * text by its constant. Inline gives the program one object per constant however many sources
 * include the header, and QStringLiteral builds the string data at compile time. Some entries are
 * whole texts, others are fragments: a trailing space, a closing №, a leading comma or a final
 * line break is the place where a value or another text joins on. Changing such an edge character
 * changes the joined result.
 */
#pragma once

#include <QString>

// User texts and parameter names of the ware operation editor and the ware opening-balance editor.
namespace WareTexts {

// Identifiers, not wording: the leading @ and the letter case belong to the name, so a translation
// of the texts must leave these four alone.
inline const QString ParOper = QStringLiteral("@id_Oper");
inline const QString ParMirr = QStringLiteral("@is_Mirr");
inline const QString ParMode = QStringLiteral("@Mode");
inline const QString ParBsn = QStringLiteral("@id_Bsn");

// Window captions.
inline const QString CapWareOper = QStringLiteral("Складская операция");
inline const QString CapNewWare = QStringLiteral("Создание складской операции");
inline const QString CapNewRez = QStringLiteral("Новое резервирование");
// Ends in № without a space: joined with 15 it reads "Складская операция №15", and with
// CapReadOnly, which brings its own comma, "Складская операция №15, только чтение".
inline const QString CapWareNo = QStringLiteral("Складская операция №");
inline const QString CapRezNo = QStringLiteral("Резервирование №");
inline const QString CapReadOnly = QStringLiteral(", только чтение");

// Buttons and menus of the window.
inline const QString BtnVisa = QStringLiteral("Завизировать");
inline const QString BtnShip = QStringLiteral("Отгрузить");
inline const QString BtnDelete = QStringLiteral("Удалить");
inline const QString BtnPrint = QStringLiteral("Распечатать");
inline const QString BtnAdvMenu = QStringLiteral("Доп. функции");
inline const QString BtnCancel = QStringLiteral("Отмена");
inline const QString BtnOk = QStringLiteral("OK");
inline const QString BtnMark = QStringLiteral("Пометить");
inline const QString BtnUnmark = QStringLiteral("Снять метку");
inline const QString MnuUnVisa = QStringLiteral("Снять визу");
inline const QString MnuCopy = QStringLiteral("Копировать");
inline const QString MnuOff = QStringLiteral("Зачесть сумму тем днем");
inline const QString MnuPay = QStringLiteral("Создать платеж");
// The comma and space leave room for a detail after the command; MnuPay is the same command with
// nothing to follow. MnuPaySys and MnuPaySysPrefix form the same pair for the offset amount.
inline const QString MnuPayPrefix = QStringLiteral("Создать платеж, ");
inline const QString MnuPaySys = QStringLiteral("Создать платеж на сумму зачета");
inline const QString MnuPaySysPrefix = QStringLiteral("Создать платеж на сумму зачета, ");
inline const QString MnuGen = QStringLiteral("Генерировать");
inline const QString MnuBalance = QStringLiteral("Взаиморассчеты с контрагентом");
inline const QString MnuCard = QStringLiteral("Карточка счета");
inline const QString DocFinalAct = QStringLiteral("Акт приемки");
inline const QString DocWarrant = QStringLiteral("Доверенность");
inline const QString DocWHOrd = QStringLiteral("Заявка на склад");
inline const QString DocPayIn = QStringLiteral("Приходный кассовый ордер");
inline const QString DocDAcc = QStringLiteral("Счет");
inline const QString DocAF = QStringLiteral("Счет-фактура");
inline const QString DocInv = QStringLiteral("Товарная накладная");
inline const QString DocWBill = QStringLiteral("Товарно-транспортная накладная");
inline const QString DocHtml = QStringLiteral("Счет - html");

// The visa check.
inline const QString CapVisaImpossible = QStringLiteral("Визирование невозможно");
inline const QString TxtNoVisaRight = QStringLiteral("Нет прав на визирование операции");
// Same condition as TxtReprCA, a representative without a counterparty, in the wording of the visa
// check; TxtReprCA belongs to the check before saving.
inline const QString TxtReprNoCA = QStringLiteral("У представителя не выбран контрагент");
inline const QString TxtIncomplete =
    QStringLiteral("Данные по операции введены не полностью.\r\nВизирование невозможно");
// The visa counterpart of TxtNoOperCur: the first line is identical, and the second, after \r\n,
// adds that the visa is impossible.
inline const QString TxtNoCurVisa = QStringLiteral("Не выбрана валюта расчета\r\nВизирование невозможно");
// First fragment of the stock message; TxtStock2 is the second. Both end in a space so that a
// value joined on does not stick to the word before it.
inline const QString TxtStock1 =
    QStringLiteral("Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара ");
inline const QString TxtStock2 = QStringLiteral("Вы хотите списать ");
// Body and title are separate constants: Txt holds the message, Cap the title of its box.
// TxtAskUnVisa goes with CapAskUnVisa, TxtUnVisaFailed with CapUnVisaFailed.
inline const QString TxtAskUnVisa = QStringLiteral("Снять визирование?");
inline const QString CapAskUnVisa = QStringLiteral("Подтвердите снятие визирования");
inline const QString TxtUnVisaFailed = QStringLiteral("Ошибка при снятии визирования");
inline const QString CapUnVisaFailed = QStringLiteral("Произошла ошибка при снятии визирования");
inline const QString TxtNotSavedNoGen = QStringLiteral("Операция не сохранена. Генерация невозможна!");
inline const QString TxtAskSave = QStringLiteral("Сохранить операцию?");
inline const QString CapNotSaved = QStringLiteral("Данные не были сохранены");

// The frame's controls.
inline const QString TabData = QStringLiteral("Данные");
// The tab reads "additional information", not "comment" as the name suggests, so look for it by
// the constant.
inline const QString TabComment = QStringLiteral("Доп. информация");
inline const QString TabOpers = QStringLiteral("Операции");
inline const QString TabGenOpers = QStringLiteral("Сгенерированные операции");
inline const QString TabSource = QStringLiteral("Исходные данные");
inline const QString LblType = QStringLiteral("Тип операции");
inline const QString TypeIn = QStringLiteral("Приходная операция");
inline const QString TypeOut = QStringLiteral("Расходная операция");
inline const QString LblVatIn = QStringLiteral("НДС включен");
inline const QString LblCorrect = QStringLiteral("Коррекционная");
// LblOwn and LblOther say "object", while the messages for the same two sides, TxtNoOwn and
// CapNoOther, say "warehouse" and "recipient".
inline const QString LblOwn = QStringLiteral("Свой объект");
inline const QString LblOther = QStringLiteral("Чужой объект");
inline const QString LblWarehouse = QStringLiteral("Склад");
inline const QString LblCA = QStringLiteral("Контрагент");
inline const QString LblBusiness = QStringLiteral("Бизнес");
inline const QString GrpWares = QStringLiteral("Товары");
// The offset, a sum credited in another currency, appears in the constant names as Sys:
// ColSummSys, ActCalcSys, PromptSummSys, TxtNoSummSys and TxtNoSysCur speak of it, and MnuPaySys
// offers a payment of that amount.
inline const QString LblOffset = QStringLiteral("Зачесть в другой валюте");
inline const QString LblKoef = QStringLiteral("Суть операции");
// The three choices under LblKoef; TxtWHToWH rules out the profit and cost ones for a transfer
// between warehouses, which leaves settlement.
inline const QString KoefSettle = QStringLiteral("Расчет с контрагентом");
inline const QString KoefProfit = QStringLiteral("Прибыль");
inline const QString KoefCost = QStringLiteral("Затрата");
inline const QString LblFormal = QStringLiteral("Форм. распр.");
inline const QString LblFunc = QStringLiteral("Функц. распр.");
inline const QString HintAddFormal = QStringLiteral("Добавить формальное распределение");
inline const QString HintAddFunc = QStringLiteral("Добавить функциональное распределение");
inline const QString GrpComment = QStringLiteral("Комментарий");
inline const QString LblCreator = QStringLiteral("Ввел сотрудник");
inline const QString LblDateLocal = QStringLiteral("Дата ввода");
inline const QString LblChecker = QStringLiteral("Завизировал");
inline const QString LblCheckDate = QStringLiteral("Дата визирования");
inline const QString GrpDocument = QStringLiteral(" Документ: ");
inline const QString LblPayBasic = QStringLiteral("Осн. платежа/накладная");
inline const QString LblPayAssignment = QStringLiteral("Пл. поручение/Счет фактура");
inline const QString LblContract = QStringLiteral("Договор");
inline const QString BtnRezOpers = QStringLiteral("Операции по резервированию");
inline const QString BtnShowOpers = QStringLiteral("Показать операции");
inline const QString Yes = QStringLiteral("Да");
inline const QString No = QStringLiteral("Нет");

// Grid columns.
inline const QString ColNumb = QStringLiteral("№№");
inline const QString ColName = QStringLiteral("Наименование");
inline const QString ColAmount = QStringLiteral("Кол-во");
inline const QString ColMeasure = QStringLiteral("Ед. изм");
inline const QString ColPrice = QStringLiteral("Цена");
inline const QString ColSumm = QStringLiteral("Сумма");
inline const QString ColSummSys = QStringLiteral("Зачтено");
inline const QString ColPriceInv = QStringLiteral("Себест.");
inline const QString ColWritten = QStringLiteral("Выписано");
inline const QString ColIssued = QStringLiteral("Выдано");
inline const QString ColDelta = QStringLiteral("Остаток");

// Line actions.
inline const QString ActAddWare = QStringLiteral("Добавить товар");
inline const QString ActDelWare = QStringLiteral("Убрать товар");
inline const QString ActSumm = QStringLiteral("Ввести сумму товара");
inline const QString ActCalcSys = QStringLiteral("Рассчитать сумму зачета");
inline const QString ActCalcOper = QStringLiteral("Рассчитать сумму операции");
inline const QString ActCalcAmount = QStringLiteral("Рассчитать...");
inline const QString ActClear = QStringLiteral("Очистить");

// Line messages.
inline const QString TxtNoType = QStringLiteral("Не выбран тип операции");
inline const QString CapNoType = QStringLiteral("Сначала выберите тип операции");
inline const QString TxtNoOwn = QStringLiteral("Не введен склад");
inline const QString CapNoOwn = QStringLiteral("Сначала выберите склад");
inline const QString TxtNoOther = QStringLiteral("Не введен чужой объект");
inline const QString CapNoOther = QStringLiteral("Сначала выберите получателя");
inline const QString CapWareChosen = QStringLiteral("Этот товар уже выбран");
// The three texts for a ware already in the list differ in what they allow: this one forbids a
// second line in a reservation, TxtWareAgain asks whether to add it again and so needs a Yes or
// No, and TxtWareAgainFFF offers only a change of amount and asks nothing.
inline const QString TxtWareInRez =
    QStringLiteral("Этот товар уже выбран. В резерв нельзя добавить его повторно, можно его количество.");
inline const QString TxtWareAgain = QStringLiteral("Этот товар уже выбран. Вы можете не добавлять его "
                                                   "повторно, а просто изменить его количество.\r\n"
                                                   "Добавить повторно?");
inline const QString TxtWareAgainFFF =
    QStringLiteral("Этот товар уже выбран. Вы можете изменить его количество");
// Ends in a space so that the thing to recalculate can follow; with TxtMeasureAsk2 the end reads
// "Пересчитать Цену за единицу".
inline const QString TxtMeasureAsk1 = QStringLiteral("Вы изменили единицу измерения. Пересчитать ");
inline const QString TxtMeasureAsk2 = QStringLiteral("Цену за единицу");
inline const QString CapMeasureAsk = QStringLiteral("Изменена единица измерения");
inline const QString TxtNoCurrency = QStringLiteral("Не выбрана валюта");
// Goes before a ware name, with TxtCalcAll2 after it: for "Болт" the end reads "или только для
// Болт (Нет)?". The answers are written into the text, Yes for all wares and No for the one named,
// so the code that shows it must give its buttons that meaning.
inline const QString TxtCalcAll1 =
    QStringLiteral("Рассчитать сумму зачета для всех товаров (Да) или только для ");
inline const QString TxtCalcAll2 = QStringLiteral(" (Нет)?");
inline const QString PromptAmount = QStringLiteral("Кол-во товара");
inline const QString PromptPrice = QStringLiteral("Цена товара");
inline const QString PromptSummSys = QStringLiteral("Сумма зачета");
inline const QString CapWareSum = QStringLiteral("Сумма товара ");
inline const QString TxtAskDelete = QStringLiteral("Удалить товар ");
// Goes before a count, with TxtAskDeleteMany2 after it: 5 gives "Удалить 5 товаров?". TxtAskDelete
// is the form for a single ware.
inline const QString TxtAskDeleteMany = QStringLiteral("Удалить ");
inline const QString TxtAskDeleteMany2 = QStringLiteral(" товаров?");
inline const QString CapAskDelete = QStringLiteral("Подтвердите удаление");
inline const QString TxtAskClear = QStringLiteral("Очистить перечень товаров?");
inline const QString CapAskClear = QStringLiteral("Подтвердите очистку");
inline const QString TxtAskReprice = QStringLiteral("Пересчитать цену товара?");
inline const QString CapAskReprice = QStringLiteral("Подтвердите пересчет");
inline const QString TxtBadKind = QStringLiteral("Неверный тип возвращаемого значения");
inline const QString CapNewFormal = QStringLiteral("Новое формальное распределения");
inline const QString CapNewFunc = QStringLiteral("Новое функциональное распределения");
inline const QString PromptName = QStringLiteral("Название");

// The check before saving.
inline const QString CapNotAll = QStringLiteral("Введены не все данные");
inline const QString TxtReprCA = QStringLiteral("Не определен контрагент у представителя");
inline const QString TxtNoWares = QStringLiteral("Не выбраны товары");
inline const QString TxtNoOperCur = QStringLiteral("Не выбрана валюта расчета");
inline const QString TxtWHToWH =
    QStringLiteral("Нельзя помечать операцию как прибыль или затрату при переводе "
                   "товаров со склада на склад!");
inline const QString CapError = QStringLiteral("Ошибка!!!");
// Unlike the plain refusals in this group, this text and TxtAskFunc are questions: the missing
// distribution is offered for choice, so each needs a Yes or No.
inline const QString TxtAskFormal =
    QStringLiteral("Не выбрано формальное распределение. Хотите его выбрать?");
inline const QString TxtAskFunc =
    QStringLiteral("Не выбрано функциональное распределение. Хотите его выбрать?");
inline const QString TxtNoPrice = QStringLiteral("Не введена цена");
inline const QString TxtNoMeasure = QStringLiteral("Не введена единица измерения");
inline const QString TxtNoSummSys = QStringLiteral("Не введена сумма зачета");
inline const QString TxtNoSysCur = QStringLiteral("Не выбрана зачетная валюта");
inline const QString TxtCorrection = QStringLiteral("Коррекция операции №");

// The change list.
inline const QString TxtChanged = QStringLiteral("Были изменены следующие данные:\r\n");
inline const QString CapConfirm = QStringLiteral("Подтвердите изменения");
// Lower case and without detail: one entry stands for the whole ware list and says that it
// changed, not which line or how.
inline const QString TxtLinesChanged = QStringLiteral("изменен список товаров");
// From here on, field names for the change list. They are kept apart from the frame's labels even
// where the words agree: ChgPayAssignment repeats LblPayAssignment, but ChgPayBasic drops the
// second reading of LblPayBasic, so rewording a label leaves the list as it is.
inline const QString ChgCorrect = QStringLiteral("Коррекция");
inline const QString ChgSrc = QStringLiteral("Счет");
inline const QString ChgRepr = QStringLiteral("Получатель");
inline const QString ChgBusiness = QStringLiteral("Бизнес");
inline const QString ChgCurrency = QStringLiteral("Валюта");
inline const QString ChgCurrencyInv = QStringLiteral("Валюта себестоимости");
inline const QString ChgFormal = QStringLiteral("Формальное распределение");
inline const QString ChgFunc = QStringLiteral("Функциональное распределение");
inline const QString ChgKoeff = QStringLiteral("Суть операции");
inline const QString ChgPayBasic = QStringLiteral("Основание платежа");
inline const QString ChgPayAssignment = QStringLiteral("Пл. поручение/Счет фактура");
inline const QString ChgContract = QStringLiteral("Договор");
inline const QString ChgComment = QStringLiteral("Комментарии");
inline const QString ChgSumm = QStringLiteral("Сумма");

// "Отоварить": the line made from the source operation.
inline const QString PieceName = QStringLiteral("шт");

} // namespace WareTexts
