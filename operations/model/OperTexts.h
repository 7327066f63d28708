/*
 * Holds the operation code's parameter names and Russian user texts as constant strings, and picks
 * the ending of a read-only window's caption. The constants are inline variables, so the files
 * that include the header share one object for each name. They are still initialised at program
 * start, so a global object of another file must not read them in its own initialiser. Some texts
 * are whole messages; others carry %1 places, or begin or end with a comma, blank or sign, because
 * a caller joins them to a value.
 */
#pragma once

#include <QString>

// Parameter names and user texts of the operation routines: saving, extra data, budget lines, the openers,
// the closing cycle, the revisions and the line selectors. Server names are in common/Names.h.
namespace OperTexts {

// The leading @ is part of the parameter's name. These are identifiers for the server, so they
// must not be translated or reworded with the texts below.
inline const QString ParOper = QStringLiteral("@id_Oper");
inline const QString ParBusiness = QStringLiteral("@id_business");
// Case is kept exactly, since QString compares case-sensitively: the ending here is in capitals,
// while ParBusiness is all lower case after the id.
inline const QString ParOperOld = QStringLiteral("@id_Oper_OLD");

// The fallback of refusalText: an answer other than -2 or -3 ends here. An edit answered with 0,
// for example, is refused because only 1 counts as success, and the user reads this text.
inline const QString TxtSavePropError = QStringLiteral("Ошибка при сохранении свойств");
// Has no full stop because failLines may go on after it: with a reason from the server it adds a
// colon, a line break and that reason, and without one the text stands alone.
inline const QString TxtSaveWareError = QStringLiteral("Ошибка при сохранении перечня товаров");
// Raised when the budget lines' Save returns false. The header and ware lines have been sent by
// then, so in a transaction they are rolled back together with the budget.
inline const QString TxtSaveBudgetError = QStringLiteral("Ошибка при сохранении строк бюджета");
// The text for answer -2. Its promise that nothing was saved holds because the header is refused
// before the ware lines are stored.
inline const QString TxtOperStale =
    QStringLiteral("Операция изменена другим пользователем после того, как вы ее открыли. Изменения не "
                   "сохранены: закройте операцию и откройте ее заново");
// The text for answer -3. It names three causes at once because that single answer does not tell
// them apart.
inline const QString TxtOperClosed =
    QStringLiteral("Операция завизирована, удалена или лежит в закрытом дне. Изменения не сохранены");

// The extra-data frame.
inline const QString CapEdit = QStringLiteral("Редактировать");
inline const QString CapClear = QStringLiteral("Очистить");
inline const QString CapPaste = QStringLiteral("Вставить");
// The arrow itself is the caption, so there is nothing here to translate; CapPaste is the same
// action in words.
inline const QString CapPasteButton = QStringLiteral("<<--");
inline const QString ColParam = QStringLiteral("Параметр");
inline const QString ColValue = QStringLiteral("Значение");
// Ends in a blank so that the parameter's name can follow directly; without it the two words would
// run together.
inline const QString CapParamValue = QStringLiteral("Значение параметра ");

// The budget-lines frame.
inline const QString ColBudget = QStringLiteral("Бюджет");
// Worded as a negative: a yes in this column keeps the line out of the budget.
inline const QString ColNotUse = QStringLiteral("Не выводить в бюджет");
inline const QString ColItem = QStringLiteral("Статья");

// Opening an editor.
inline const QString TxtCannotVisa = QStringLiteral("Невозможно завизировать операцию");
/// Why an operation's editor offers no visa.
inline const QString TxtVisaOnlyInEditor =
    QStringLiteral("Остатки товаров на начало визируются только в своём окне.");
/// An operation as a message names it: its number and date.
inline const QString TxtOperTitle = QStringLiteral("№ %1 от %2");
// openEditor puts the editor's caption in place of %1, between the quotation marks. The place must
// stay in the text, or the message no longer says which window is meant.
inline const QString TxtEditorMissing = QStringLiteral("Окно «%1» пока не входит в программу: операцию этого "
                                                       "вида открыть нельзя.");
inline const QString CapEditorMissing = QStringLiteral("Операция не открыта");

// The closing cycle.
inline const QString TxtDeleteFailed = QStringLiteral("Ошибка при удалении");
// The Cap text is the longer one of this pair: it names the operation as the object, while
// TxtDeleteFailed is the short general message.
inline const QString CapDeleteFailed = QStringLiteral("Произошла ошибка при удалении операции");
// Kept apart from TxtUnvisaError, which says nearly the same for another group of windows; a new
// wording here does not reach that one.
inline const QString TxtUnvisaFailed = QStringLiteral("Ошибка при снятии визы");
inline const QString CapUnvisaFailed = QStringLiteral("Произошла ошибка при снятии визы");
inline const QString TxtVisaFailed = QStringLiteral("Ошибка при визировании");
inline const QString CapVisaFailed = QStringLiteral("Произошла ошибка при визировании операции");
inline const QString TxtMarkFailed = QStringLiteral("Произошла ошибка");
// The line break parts the statement from the question, so the user first reads why the visa is
// offered. TxtIncomplete is its counterpart when data are lacking.
inline const QString TxtAskVisa =
    QStringLiteral("Данные по операции введены полностью.\r\nЗавизировать операцию?");
inline const QString CapAskVisa = QStringLiteral("Завизировать операцию?");
// Names visa, mark and shipment together, so one text stays true whichever of the three the
// unsaved operation was closed for.
inline const QString TxtNotSaved =
    QStringLiteral("Операция не сохранена, поэтому она не завизирована, не помечена и не отгружена.");
inline const QString CapNotSaved = QStringLiteral("Операция не сохранена");

// The visa, its removal and the mark of one operation (OperStateService and the windows over it).
inline const QString CapVisaImpossible = QStringLiteral("Визирование невозможно");
// ShowOperEditor gives this as the reason for kinds other than the opening stock of wares. A batch
// gets it alone; otherwise it follows the operation's number and date on a line of its own.
inline const QString TxtNoVisaRight = QStringLiteral("Нет прав на визирование операции");
inline const QString CapAskUnvisa = QStringLiteral("Подтвердите снятие визирования");
inline const QString TxtAskUnvisa = QStringLiteral("Снять визирование?");
// The caption for a failed removal, while CapAskUnvisa heads the question asked before it.
inline const QString CapUnvisaError = QStringLiteral("Произошла ошибка при снятии визирования");
inline const QString TxtUnvisaError = QStringLiteral("Ошибка при снятии визирования");

// The reservation's name in the property list (the other kinds' are operkind::caption).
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
// Begins in lower case because it is only the end of a phrase; it needs the word for price beside
// it to make sense.
inline const QString LblPrice = QStringLiteral("за единицу");
inline const QString LblPriceInv = QStringLiteral("Себестоимость единицы");
inline const QString LblSumm = QStringLiteral("Сумма");
// Shares its key word with LblSysCurrency, which names the currency of this amount; reword the two
// together.
inline const QString LblSummSys = QStringLiteral("Зачетная сумма");
inline const QString LblCreator = QStringLiteral("Создал");
// Names a payment's document only. LblPayBasicOrInvoice is the label for a place that may hold an
// invoice as well.
inline const QString LblPayBasic = QStringLiteral("Основание платежа");
inline const QString LblPayAssignment = QStringLiteral("Платежное поручение");
inline const QString LblContract = QStringLiteral("Договор");
inline const QString CapChangeOper = QStringLiteral("Редакции операций");
// The two answers to a revision are worded as outcomes rather than yes and no, so the user can see
// what happens to the operation.
inline const QString BtnAccept = QStringLiteral("Принять изменения");
inline const QString BtnReject = QStringLiteral("Оставить без изменений");
inline const QString BtnClose = QStringLiteral("Закрыть");

// The line selectors.
inline const QString CapMesSelector = QStringLiteral("Выбор единицы измерения");
inline const QString ColMesShort = QStringLiteral("Короткое наименование");
// Latin letters on purpose of display, unlike BtnCancel, so a search for Cyrillic text does not
// find it.
inline const QString BtnOk = QStringLiteral("OK");
inline const QString BtnCancel = QStringLiteral("Отмена");
inline const QString CapRates = QStringLiteral("Курсы валют");
inline const QString LblOperCurrency = QStringLiteral("Валюта операции");
// The currency the operation is offset in, as opposed to LblOperCurrency, the one it was made in;
// a rate links the two.
inline const QString LblSysCurrency = QStringLiteral("Валюта зачета");
inline const QString LblRate = QStringLiteral("курс");
inline const QString CapRepSelector = QStringLiteral("Выбрать контрагента");
inline const QString BtnExtSearch = QStringLiteral("Расширенный поиск");

// Texts that the ware and money editors, the buffers and the wizards share.
inline const QString ParMirr = QStringLiteral("@is_Mirr");
// Not interchangeable with ParBusiness: the two are different parameter names, and the routine
// called decides which one fits.
inline const QString ParBsn = QStringLiteral("@id_Bsn");
// Starts with a comma because it is appended to a window's caption and never stands alone.
inline const QString CapReadOnly = QStringLiteral(", только чтение");
/// A window opened read-only that still saves its comment, documents and extra data.
inline const QString CapObjectsLocked = QStringLiteral(", суммы и объекты только для чтения");
/// The caption's ending that says what the window allows: nothing when it was not opened read-only,
/// CapReadOnly when it can save nothing, CapObjectsLocked when it still saves its texts.
inline QString readOnlyEnding(bool readOnly, bool saves) {
    // Tested first, so saves has no effect on an editable window: both (false, false) and (false,
    // true) give an empty string, which a caller can append without a test.
    if (!readOnly)
        return {};
    // Here the window is read-only: (true, true) gives CapObjectsLocked and (true, false) gives
    // CapReadOnly. Both begin with a comma, so a caption can take either unchanged.
    return saves ? CapObjectsLocked : CapReadOnly;
}
inline const QString BtnVisa = QStringLiteral("Завизировать");
inline const QString BtnDelete = QStringLiteral("Удалить");
inline const QString BtnPrint = QStringLiteral("Распечатать");
inline const QString BtnAdvMenu = QStringLiteral("Доп. функции");
// The pair BtnMark and BtnUnmark matches the two states OperStateService::mark sends: -1 sets the
// error mark and 0 clears it.
inline const QString BtnMark = QStringLiteral("Пометить");
inline const QString BtnUnmark = QStringLiteral("Снять метку");
inline const QString MnuUnVisa = QStringLiteral("Снять визу");
inline const QString MnuCopy = QStringLiteral("Копировать");
inline const QString MnuOff = QStringLiteral("Зачесть сумму тем днем");
// Ends in a comma and a blank because the kind of payment is to follow; trimming it would spoil
// the joined menu item.
inline const QString MnuPayPrefix = QStringLiteral("Создать платеж, ");
inline const QString MnuGen = QStringLiteral("Генерировать");
inline const QString MnuBalance = QStringLiteral("Взаиморассчеты с контрагентом");
inline const QString MnuCard = QStringLiteral("Карточка счета");
// Opens like TxtAskVisa but with a negation, and closes with a statement: there is no choice to
// offer while data are missing.
inline const QString TxtIncomplete =
    QStringLiteral("Данные по операции введены не полностью.\r\nВизирование невозможно");
// Generating needs a stored operation, so this refusal names the missing save as its cause.
inline const QString TxtNotSavedNoGen = QStringLiteral("Операция не сохранена. Генерация невозможна!");
inline const QString TxtAskSave = QStringLiteral("Сохранить операцию?");
inline const QString CapSaveQuestion = QStringLiteral("Данные не были сохранены");
inline const QString TabData = QStringLiteral("Данные");
inline const QString TabComment = QStringLiteral("Доп. информация");
inline const QString TabGenOpers = QStringLiteral("Сгенерированные операции");
inline const QString TabSource = QStringLiteral("Исходные данные");
inline const QString LblOperType = QStringLiteral("Тип операции");
// A mirrored row may show the opposite direction to the stored one: when it has a complete pair of
// sides, OperAddArgs inverts OperTypeIn before sending it.
inline const QString TypeIn = QStringLiteral("Приходная операция");
inline const QString TypeOut = QStringLiteral("Расходная операция");
// A header that has no VATIn field is saved as VAT included, because OperAddArgs sends true in
// that case.
inline const QString LblVatIn = QStringLiteral("НДС включен");
inline const QString LblCorrective = QStringLiteral("Коррекционная");
inline const QString LblOther = QStringLiteral("Чужой объект");
inline const QString LblCA = QStringLiteral("Контрагент");
inline const QString GrpWares = QStringLiteral("Товары");
inline const QString LblOffset = QStringLiteral("Зачесть в другой валюте");
inline const QString LblKoef = QStringLiteral("Суть операции");
// The three choices under LblKoef exclude one another: an operation is a settlement, a profit or a
// cost.
inline const QString KoefSettle = QStringLiteral("Расчет с контрагентом");
inline const QString KoefProfit = QStringLiteral("Прибыль");
inline const QString KoefCost = QStringLiteral("Затрата");
// An abbreviation; ChgFormal and ChgFunc spell the two distributions out in full.
inline const QString LblFormal = QStringLiteral("Форм. распр.");
inline const QString LblFunc = QStringLiteral("Функц. распр.");
inline const QString HintAddFormal = QStringLiteral("Добавить формальное распределение");
inline const QString HintAddFunc = QStringLiteral("Добавить функциональное распределение");
inline const QString GrpComment = QStringLiteral("Комментарий");
inline const QString LblEnteredBy = QStringLiteral("Ввел сотрудник");
inline const QString LblDateLocal = QStringLiteral("Дата ввода");
inline const QString LblChecker = QStringLiteral("Завизировал");
inline const QString LblCheckDate = QStringLiteral("Дата визирования");
// The blanks at both ends and the colon belong to the group's title.
inline const QString GrpDocument = QStringLiteral(" Документ: ");
inline const QString LblPayBasicOrInvoice = QStringLiteral("Осн. платежа/накладная");
inline const QString ChgPayAssignment = QStringLiteral("Пл. поручение/Счет фактура");
inline const QString BtnShowOpers = QStringLiteral("Показать операции");
// Short, common names: write them with OperTexts:: rather than opening the whole namespace, where
// they could clash with others.
inline const QString Yes = QStringLiteral("Да");
inline const QString No = QStringLiteral("Нет");
inline const QString ActAddWare = QStringLiteral("Добавить товар");
inline const QString ActDelWare = QStringLiteral("Убрать товар");
inline const QString ActSumm = QStringLiteral("Ввести сумму товара");
inline const QString TxtNoType = QStringLiteral("Не выбран тип операции");
// The caption says what to do first, while TxtNoType says what is missing; CapNoOwn does the same
// for the warehouse.
inline const QString CapNoType = QStringLiteral("Сначала выберите тип операции");
inline const QString CapNoOwn = QStringLiteral("Сначала выберите склад");
inline const QString CapWareChosen = QStringLiteral("Этот товар уже выбран");
// Goes further than CapWareChosen: a ware is listed once, so the user is told to change its
// quantity instead of adding it again.
inline const QString TxtWareAgainFFF =
    QStringLiteral("Этот товар уже выбран. Вы можете изменить его количество");
inline const QString TxtNoCurrency = QStringLiteral("Не выбрана валюта");
inline const QString CapAskDelete = QStringLiteral("Подтвердите удаление");
inline const QString TxtBadKind = QStringLiteral("Неверный тип возвращаемого значения");
inline const QString CapNewFormal = QStringLiteral("Новое формальное распределения");
inline const QString CapNewFunc = QStringLiteral("Новое функциональное распределения");
inline const QString PromptName = QStringLiteral("Название");
inline const QString CapNotAll = QStringLiteral("Введены не все данные");
inline const QString TxtReprCA = QStringLiteral("Не определен контрагент у представителя");
inline const QString TxtNoWares = QStringLiteral("Не выбраны товары");
inline const QString TxtNoOperCur = QStringLiteral("Не выбрана валюта расчета");
inline const QString CapError = QStringLiteral("Ошибка!!!");
// Ends in the number sign with no blank, so operation 125 reads as №125 once the number is
// appended.
inline const QString TxtCorrection = QStringLiteral("Коррекция операции №");
inline const QString CapConfirm = QStringLiteral("Подтвердите изменения");
inline const QString ChgRepr = QStringLiteral("Получатель");
inline const QString ChgCurrency = QStringLiteral("Валюта");
// Separate from ChgCurrency because the cost price has a currency of its own, which can change
// independently.
inline const QString ChgCurrencyInv = QStringLiteral("Валюта себестоимости");
inline const QString ChgFormal = QStringLiteral("Формальное распределение");
inline const QString ChgFunc = QStringLiteral("Функциональное распределение");
// Plural, unlike the group title GrpComment; the two are separate texts and are not to be compared
// with each other.
inline const QString ChgComment = QStringLiteral("Комментарии");
inline const QString TxtNoRepr = QStringLiteral("Не введен представитель");
inline const QString TxtNoBusiness = QStringLiteral("Не выбран бизнес");

} // namespace OperTexts
