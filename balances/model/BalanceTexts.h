/*
 * Holds the Russian captions, questions and labels of the balance windows together with the names
 * their settings are kept under. The constants are inline, so the program has one object of each
 * however many sources include the header. Texts with %1 are patterns to be filled by
 * QString::arg, and a few labels carry a blank or a comma at an end for joining.
 */
#pragma once

#include <QString>

// The balance windows' user texts and registry names, each spelled once.
namespace baltext {

inline const QString BalanceCaption = QStringLiteral("Баланс");
inline const QString CAStateCaption = QStringLiteral("Состояния контрагентов");
inline const QString ProductionForm = QStringLiteral("Производственная форма баланса");
inline const QString FinancialForm = QStringLiteral("Финансовая форма баланса");
inline const QString ClosePeriodQuestion = QStringLiteral("Закрыть период?");
inline const QString ShowInRootFailed = QStringLiteral("Ошибка!");
inline const QString NotFoundCaption = QStringLiteral("Не найдено");
// %1 takes the name that was looked for: "Склад" gives Название "Склад" не найдено!
inline const QString NotFoundText = QStringLiteral("Название \"%1\" не найдено!");
inline const QString SearchHint = QStringLiteral("Введите текст для поиска...");
// The closing blank is part of the text, so that a value can follow directly.
inline const QString InfoCurrency = QStringLiteral("Валюта: ");
// Opens with a comma and ends in a blank: it continues a line already begun and leaves room for a
// count, as in ", не завизированных операций 3".
inline const QString InfoUnvisaed = QStringLiteral(", не завизированных операций ");
inline const QString ChangePrefix = QStringLiteral("Изменение ");
inline const QString SettleDebt = QStringLiteral("Зачесть долг");
inline const QString OffPayment = QStringLiteral("Зачесть платежи теми же днями");

inline const QString DetailCaption = QStringLiteral("Детализация баланса");
inline const QString RawCosts = QStringLiteral("Сырьевые затраты");
inline const QString OtherCosts = QStringLiteral("Несырьевые затраты");
inline const QString RateChanges = QStringLiteral("Курсовые изменения");
inline const QString Profit = QStringLiteral("Прибыль");
inline const QString FromProduction = QStringLiteral("Приход с производства");
inline const QString Loss = QStringLiteral("Убыток");
inline const QString RateDifference = QStringLiteral("Курсовая разница");
inline const QString Total = QStringLiteral("Итого:");

inline const QString ArchiveCaption = QStringLiteral("Архив закрытия балансов");
inline const QString ClosingDate = QStringLiteral("Дата закрытия");

inline const QString AddingObjects = QStringLiteral("Добавление объектов...");
// %1 takes the name of the object asked about.
inline const QString RemoveObject = QStringLiteral("Удалить объект %1?");
inline const QString ConfirmRemoval = QStringLiteral("Подтвердите удаление");

// Registry.
inline const QString BalanceBsnKey = QStringLiteral("TBalanceBsn");
// The doubled backslash is one character in the name itself, and a changed spelling would point at
// a different key.
inline const QString BalanceTreeKey = QStringLiteral("\\wwq");
inline const QString BalanceTreeName = QStringLiteral("dxDBTreeList1");
inline const QString BalancePlacementKey = QStringLiteral("\\qz26");
inline const QString ValDeltaz = QStringLiteral("cbDeltaz");
inline const QString ValCurRez = QStringLiteral("cbCurRez");
inline const QString ValBsn = QStringLiteral("id_Bsn");
inline const QString BalanceSelKey = QStringLiteral("TBalanceSel");
inline const QString Detail1Key = QStringLiteral("BlnDetail");
/// The placement of the detail window in its cost-report mode: the window's own key and this.
inline const QString CostReportKeySuffix = QStringLiteral("CR");
inline const QString CostIn = QStringLiteral("Компенсации");
inline const QString CostOut = QStringLiteral("Затраты");
inline const QString Detail2Key = QStringLiteral("BlnDetail_2");
inline const QString Detail3Key = QStringLiteral("BlnDetail_3");

} // namespace baltext
