/*
 * Holds the wording of the money editors as inline constants, so the files that include it share
 * one object per text and no .cpp has to define them. Some texts are whole sentences, others are
 * openings that end in a number sign or a space and wait for a value, and one is a template with
 * the places %1 and %2. The models join them at run time: changeQuestion puts TxtChanged above the
 * change lines, changeLines hands SumFormat to LogFieldChange, and checkCounterpartySumCurrency
 * returns TxtNoSum in its refusal. An ending or a place mark is therefore part of the contract
 * with the caller.
 */
#pragma once

#include <QString>

// User texts and parameter names of the money editors: finance operation, finance opening balance, offset,
// rate difference and the empty operation. Server names are in common/Names.h.
namespace FinTexts {

inline const QString ParOperParent = QStringLiteral("@id_OperParent");
inline const QString SumFormat = QStringLiteral("0.##");

// Window captions.
inline const QString CapFin = QStringLiteral("Финансовая операция");
inline const QString CapFinNew = QStringLiteral("Создание финансовой операции");
// Ends in the number sign without a space, so a number appended to it stands right against the
// sign.
inline const QString CapFinNum = QStringLiteral("Финансовая операция №");
inline const QString CapFinFFF = QStringLiteral("Ввод финансовых остатков");
inline const QString CapOffsetNew = QStringLiteral("Создание взаимозачетной операции");
inline const QString CapOffsetNum = QStringLiteral("Взаимозачетная операция №");
inline const QString CapCrnCh = QStringLiteral("Курсовая разница");
inline const QString CapEmptyNew = QStringLiteral("Создание пустой операции");
inline const QString CapEmptyNum = QStringLiteral("Пустая операция №");

// Pages, labels and buttons.
inline const QString PageChildren = QStringLiteral("Созданные по ней операции");
inline const QString LblObject = QStringLiteral("Объект");
inline const QString GrpOffset = QStringLiteral("Зачетная сумма: ");
// The offset sum's field as a refusal names it.
inline const QString LblOffsetSum = QStringLiteral("Зачетная сумма");
inline const QString LblFormalLong = QStringLiteral("Формальное распр.");
inline const QString LblFuncLong = QStringLiteral("Функциональное распр.");
inline const QString BtnPasteText = QStringLiteral("<--");
inline const QString GrpDescription = QStringLiteral("Описание операции: ");
inline const QString HintOperSum = QStringLiteral("Рассчитать сумму операции в выбранной валюте");
inline const QString HintOffsetSum = QStringLiteral("Рассчитать сумму зачета в выбранной валюте");

inline const QString MnuPay = QStringLiteral("Оплатить");

// Checks and their captions.
inline const QString TxtNoAccount = QStringLiteral("Не введен счет");
inline const QString CapChooseAccount = QStringLiteral("Сначала выберите счет");
inline const QString CapChooseRepr = QStringLiteral("Сначала выберите представителя");
inline const QString TxtNoRecipient = QStringLiteral("Не введен получатель");
// checkCounterpartySumCurrency answers this for a null "PriceOper" only; a sum of 0 does not bring
// it up there.
inline const QString TxtNoSum = QStringLiteral("Не введена сумма");
inline const QString TxtOffsetBetweenOwn =
    QStringLiteral("Нельзя зачитывать операцию в другой валюте при переводе денег между своими счетами!");
// Of the three natures in MoneyControls only settlement (koeffIndex 0) agrees with this rule;
// profit (1) and cost (2) are what it refuses.
inline const QString TxtKoeffBetweenOwn = QStringLiteral(
    "Нельзя помечать операцию как прибыль или затрату при переводе денег между своими счетами!");
inline const QString TxtNotFinance = QStringLiteral("Это не финансовая операция!!!");
inline const QString TxtNoDescription = QStringLiteral("Не введено описание");
// The space at the end keeps a currency name appended to the text apart from its last word.
inline const QString TxtNoDebtsTo = QStringLiteral("Пред контрагентом нет долгов в валюте ");
inline const QString TxtNoDebts = QStringLiteral("Нет долгов в валюте ");
inline const QString TxtNewRateDifference =
    QStringLiteral("Курсовая разница создается при закрытии баланса: ввести, скопировать или "
                   "скорректировать ее в окне нельзя.");
inline const QString TxtEmptySaveFailed = QStringLiteral("Пустая операция не сохранена: ");

// Adding a distribution.

// Change confirmation.
inline const QString TxtChanged = QStringLiteral("Были изменены следующие данные:");
inline const QString ChgSysCurrency = QStringLiteral("Зачетная валюта");
inline const QString ChgDescription = QStringLiteral("Описание");
inline const QString ChgCommentsChanged = QStringLiteral("изменены комментарии");

// Visa, balance and closing.
inline const QString TxtOverBalance = QStringLiteral(
    "Вы хотите списать со счета сумму, превышающую остаток.\r\nОстаток на счете \"%1\" равен  \r\n%2\r\n"
    "Хотите исправить сумму операции???");
// The text itself says that the operation was not saved, so it fits only where the save has been
// given up.
inline const QString TxtDateNotMoved =
    QStringLiteral("Взаимозачет не перенесен на день исходной операции: этот день закрыт или операция "
                   "недоступна. Операция не сохранена");

} // namespace FinTexts
