/*
 * Holds the Russian wording of the money editors as constants: captions, labels, buttons, menu
 * texts, refusals, the change list and the visa questions, next to a few parameter names and
 * number masks. There is no logic here. Being inline, each constant is one object shared by the
 * sources that include the header, and QStringLiteral builds its characters at compile time.
 * Several texts are fragments to be joined with a number, a name or another text, so the blanks
 * and punctuation at their ends are part of the result.
 */
#pragma once

#include <QString>

// User texts and parameter names of the money editors: finance operation, finance opening balance, offset,
// rate difference and the empty operation. Server names are in common/Names.h.
namespace FinTexts {

// The at sign belongs to the name itself; putting another in front would give a different
// parameter.
inline const QString ParOper = QStringLiteral("@id_Oper");
inline const QString ParMirr = QStringLiteral("@is_Mirr");
inline const QString ParBsn = QStringLiteral("@id_Bsn");
inline const QString ParOperParent = QStringLiteral("@id_OperParent");
// Number mask: a digit before the separator is shown even for zero, and up to two decimals only
// when they are there, so 1800 stays 1800 and 0.5 keeps its leading zero.
// MoneyOperFrame::enterSumInto passes it to the input box.
inline const QString SumFormat = QStringLiteral("0.##");
// Same decimals as SumFormat, with blanks written into the mask between four groups of three
// digits: 1234567.5 is laid out as 1 234 567.5.
inline const QString PayFormat = QStringLiteral("### ### ### ##0.##");

// Window captions.
inline const QString CapFin = QStringLiteral("Финансовая операция");
inline const QString CapFinNew = QStringLiteral("Создание финансовой операции");
// Ends right at the number sign, so the operation's number is appended without a blank: 15 gives
// "Финансовая операция №15". CapOffsetNum and CapEmptyNum are built the same way.
inline const QString CapFinNum = QStringLiteral("Финансовая операция №");
inline const QString CapFinFFF = QStringLiteral("Ввод финансовых остатков");
inline const QString CapOffset = QStringLiteral("Взаимозачет");
inline const QString CapOffsetNew = QStringLiteral("Создание взаимозачетной операции");
inline const QString CapOffsetNum = QStringLiteral("Взаимозачетная операция №");
inline const QString CapCrnCh = QStringLiteral("Курсовая разница");
inline const QString CapEmpty = QStringLiteral("Пустая");
inline const QString CapEmptyNew = QStringLiteral("Создание пустой операции");
inline const QString CapEmptyNum = QStringLiteral("Пустая операция №");
// Begins with a comma and a blank because it is a tail for a caption: after CapOffset it reads
// "Взаимозачет, только чтение".
inline const QString CapReadOnly = QStringLiteral(", только чтение");

// Pages, labels and buttons.
inline const QString PageData = QStringLiteral("Данные");
inline const QString PageInfo = QStringLiteral("Доп. информация");
inline const QString PageGenerated = QStringLiteral("Сгенерированные операции");
inline const QString PageSource = QStringLiteral("Исходные данные");
inline const QString PageChildren = QStringLiteral("Созданные по ней операции");
inline const QString LblType = QStringLiteral("Тип операции");
inline const QString TypeIn = QStringLiteral("Приходная операция");
inline const QString TypeOut = QStringLiteral("Расходная операция");
inline const QString LblVatIn = QStringLiteral("НДС включен");
inline const QString LblCorrect = QStringLiteral("Коррекционная");
inline const QString LblAccount = QStringLiteral("Счет");
inline const QString LblRecipient = QStringLiteral("Чужой объект");
inline const QString LblObject = QStringLiteral("Объект");
inline const QString LblRepr = QStringLiteral("Представитель");
inline const QString LblCounterparty = QStringLiteral("Контрагент");
inline const QString LblBusiness = QStringLiteral("Бизнес");
inline const QString LblSum = QStringLiteral("Сумма");
// Ends in a colon and a blank, so text joined to it needs no separator of its own; GrpDocument and
// GrpDescription end the same way.
inline const QString GrpOffset = QStringLiteral("Зачетная сумма: ");
inline const QString LblOtherCurrency = QStringLiteral("Зачесть в другой валюте");
inline const QString LblKoeff = QStringLiteral("Суть операции");
inline const QString KoeffSettle = QStringLiteral("Расчет с контрагентом");
inline const QString KoeffProfit = QStringLiteral("Прибыль");
inline const QString KoeffCost = QStringLiteral("Затрата");
inline const QString LblFormal = QStringLiteral("Форм. распр.");
inline const QString LblFunc = QStringLiteral("Функц. распр.");
// The longer wording of LblFormal; LblFuncLong stands to LblFunc in the same way.
// MoneyOperFrame::addDistributionBoxes takes its two labels as arguments, so a frame may use
// either length.
inline const QString LblFormalLong = QStringLiteral("Формальное распр.");
inline const QString LblFuncLong = QStringLiteral("Функциональное распр.");
inline const QString HintAddFormal = QStringLiteral("Добавить формальное распределение");
inline const QString HintAddFunc = QStringLiteral("Добавить функциональное распределение");
inline const QString GrpDocument = QStringLiteral(" Документ: ");
inline const QString LblPayBasic = QStringLiteral("Осн. платежа/накладная");
inline const QString LblPayAssignment = QStringLiteral("Пл. поручение/Счет фактура");
inline const QString LblContract = QStringLiteral("Договор");
inline const QString BtnPasteText = QStringLiteral("<--");
inline const QString BtnPasteSum = QStringLiteral("<<--");
inline const QString GrpComment = QStringLiteral("Комментарий");
inline const QString GrpDescription = QStringLiteral("Описание операции: ");
inline const QString LblCreator = QStringLiteral("Ввел сотрудник");
inline const QString LblDateLocal = QStringLiteral("Дата ввода");
inline const QString LblChecker = QStringLiteral("Завизировал");
inline const QString LblCheckDate = QStringLiteral("Дата визирования");
inline const QString BtnShowGenerated = QStringLiteral("Показать операции");
inline const QString HintOperSum = QStringLiteral("Рассчитать сумму операции в выбранной валюте");
inline const QString HintOffsetSum = QStringLiteral("Рассчитать сумму зачета в выбранной валюте");
inline const QString YesText = QStringLiteral("Да");
inline const QString NoText = QStringLiteral("Нет");

inline const QString BtnVisa = QStringLiteral("Завизировать");
inline const QString BtnMore = QStringLiteral("Доп. функции");
inline const QString BtnPrint = QStringLiteral("Распечатать");
inline const QString BtnDelete = QStringLiteral("Удалить");
inline const QString BtnOk = QStringLiteral("OK");
inline const QString BtnCancel = QStringLiteral("Отмена");
inline const QString BtnClose = QStringLiteral("Закрыть");
inline const QString MnuMark = QStringLiteral("Пометить");
inline const QString MnuUnmark = QStringLiteral("Снять метку");
inline const QString MnuUnvisa = QStringLiteral("Снять визу");
inline const QString MnuCopy = QStringLiteral("Копировать");
inline const QString MnuOffSameDay = QStringLiteral("Зачесть сумму тем днем");
inline const QString MnuPay = QStringLiteral("Оплатить");
// Ends in a comma and a blank: the caption is finished by what is joined to it, whereas MnuPay is
// a complete menu text.
inline const QString MnuPayCaption = QStringLiteral("Создать платеж, ");
inline const QString MnuGenerate = QStringLiteral("Генерировать");
inline const QString MnuSettlements = QStringLiteral("Взаиморассчеты с контрагентом");
inline const QString MnuAccCard = QStringLiteral("Карточка счета");

// Checks and their captions.
inline const QString CapNotAll = QStringLiteral("Введены не все данные");
inline const QString CapError = QStringLiteral("Ошибка!!!");
inline const QString TxtNoType = QStringLiteral("Не выбран тип операции");
// TxtNoType states what is lacking, this one tells the user which step comes first. The account
// and representative pairs below follow the same pattern.
inline const QString CapChooseType = QStringLiteral("Сначала выберите тип операции");
inline const QString TxtNoAccount = QStringLiteral("Не введен счет");
inline const QString CapChooseAccount = QStringLiteral("Сначала выберите счет");
inline const QString TxtNoRepr = QStringLiteral("Не введен представитель");
inline const QString CapChooseRepr = QStringLiteral("Сначала выберите представителя");
inline const QString TxtNoRecipient = QStringLiteral("Не введен получатель");
inline const QString TxtNoCounterparty = QStringLiteral("Не определен контрагент у представителя");
inline const QString TxtNoSum = QStringLiteral("Не введена сумма");
inline const QString TxtNoSettleCurrency = QStringLiteral("Не выбрана валюта расчета");
inline const QString TxtNoCurrency = QStringLiteral("Не выбрана валюта");
// Refuses an offset in another currency when money moves between own accounts. TxtKoeffBetweenOwn
// belongs to the same case and refuses the profit or cost mark.
inline const QString TxtOffsetBetweenOwn =
    QStringLiteral("Нельзя зачитывать операцию в другой валюте при переводе денег между своими счетами!");
inline const QString TxtKoeffBetweenOwn = QStringLiteral(
    "Нельзя помечать операцию как прибыль или затрату при переводе денег между своими счетами!");
inline const QString TxtBadKind = QStringLiteral("Неверный тип возвращаемого значения");
inline const QString TxtNotFinance = QStringLiteral("Это не финансовая операция!!!");
inline const QString TxtNoBusiness = QStringLiteral("Не выбран бизнес");
inline const QString TxtNoDescription = QStringLiteral("Не введено описание");
// Ends in a blank because the currency is joined on: with USD, TxtNoDebts reads "Нет долгов в
// валюте USD". This text speaks of debts to the counterparty, TxtNoDebts names no side.
inline const QString TxtNoDebtsTo = QStringLiteral("Пред контрагентом нет долгов в валюте ");
inline const QString TxtNoDebts = QStringLiteral("Нет долгов в валюте ");
// Generation is started with an operation's number, and an unsaved operation has none yet:
// MoneyFrame::GetOperID gives -1 until the store.
inline const QString TxtNotSavedNoGenerate = QStringLiteral("Операция не сохранена. Генерация невозможна!");
inline const QString TxtNewRateDifference =
    QStringLiteral("Курсовая разница создается при закрытии баланса: ввести, скопировать или "
                   "скорректировать ее в окне нельзя.");
inline const QString TxtEmptySaveFailed = QStringLiteral("Пустая операция не сохранена: ");

// Adding a distribution.
inline const QString CapNewFormal = QStringLiteral("Новое формальное распределения");
inline const QString CapNewFunc = QStringLiteral("Новое функциональное распределения");
inline const QString PromptName = QStringLiteral("Название");

// Change confirmation.
inline const QString TxtChanged = QStringLiteral("Были изменены следующие данные:");
// Title of the confirmation. The Chg constants below name the changed fields in the user's
// wording, not by their column names.
inline const QString CapConfirmChanges = QStringLiteral("Подтвердите изменения");
inline const QString ChgCorrect = QStringLiteral("Коррекция");
inline const QString ChgBusiness = QStringLiteral("Бизнес");
inline const QString ChgAccount = QStringLiteral("Счет");
// The change list says "Получатель" while the label LblRecipient reads "Чужой объект"; the two
// constants are worded independently, so changing one leaves the other as it is.
inline const QString ChgRecipient = QStringLiteral("Получатель");
inline const QString ChgSum = QStringLiteral("Сумма");
inline const QString ChgCurrency = QStringLiteral("Валюта");
inline const QString ChgSysSum = QStringLiteral("Зачетная сумма");
inline const QString ChgSysCurrency = QStringLiteral("Зачетная валюта");
inline const QString ChgInvCurrency = QStringLiteral("Валюта себестоимости");
inline const QString ChgFormal = QStringLiteral("Формальное распределение");
inline const QString ChgFunc = QStringLiteral("Функциональное распределение");
inline const QString ChgKoeff = QStringLiteral("Суть операции");
inline const QString ChgPayBasic = QStringLiteral("Основание платежа");
inline const QString ChgPayAssignment = QStringLiteral("Пл. поручение/Счет фактура");
inline const QString ChgContract = QStringLiteral("Договор");
inline const QString ChgComments = QStringLiteral("Комментарии");
inline const QString ChgDescription = QStringLiteral("Описание");
inline const QString ChgCommentsChanged = QStringLiteral("изменены комментарии");
// Ends at the number sign as the captions do: for operation 15 it becomes "Коррекция операции
// №15".
inline const QString CorrectionOf = QStringLiteral("Коррекция операции №");

// Visa, balance and closing.
inline const QString CapVisaImpossible = QStringLiteral("Визирование невозможно");
inline const QString TxtIncomplete =
    QStringLiteral("Данные по операции введены не полностью.\r\nВизирование невозможно");
// Two places to fill: %1 takes the account's name inside the quotes, %2 the balance on a line of
// its own. QString::arg replaces the lowest number left, so with chained calls the name has to
// come first. The question asks whether to correct the sum, so a yes means going back to the edit,
// not withdrawing the money.
inline const QString TxtOverBalance = QStringLiteral(
    "Вы хотите списать со счета сумму, превышающую остаток.\r\nОстаток на счете \"%1\" равен  \r\n%2\r\n"
    "Хотите исправить сумму операции???");
inline const QString TxtAskSave = QStringLiteral("Сохранить операцию?");
inline const QString CapNotSaved = QStringLiteral("Данные не были сохранены");
inline const QString TxtAskUnvisa = QStringLiteral("Снять визирование?");
inline const QString CapAskUnvisa = QStringLiteral("Подтвердите снятие визирования");
inline const QString TxtUnvisaFailed = QStringLiteral("Ошибка при снятии визирования");
inline const QString CapUnvisaFailed = QStringLiteral("Произошла ошибка при снятии визирования");
// Names two causes because the message does not tell a closed day from an operation out of reach,
// and ends by saying that the operation was not saved.
inline const QString TxtDateNotMoved =
    QStringLiteral("Взаимозачет не перенесен на день исходной операции: этот день закрыт или операция "
                   "недоступна. Операция не сохранена");

} // namespace FinTexts
