/*
 * Keeps the dataset field names, server parameter names, detail codes, length limits, user texts
 * and registry key names that the organisation code shares. The models pass the field names to
 * their datasets and the texts to their dialogs and errors, so a spelling changed here changes
 * them together. The variables are inline, so that including the header in several sources still
 * gives one object for each name.
 */
#pragma once

#include <QString>

// The names and user texts of the document organisations, spelt once.
namespace docorgtext {

// Column names have to match the columns the server sends. A mismatch is easy to overlook on
// reading, because CurrentOrgValue() answers Null for a column the dataset lacks instead of
// raising.
inline const QString OrgKey = QStringLiteral("id_Doc_Org");
inline const QString BankKey = QStringLiteral("id_Doc_OrgBank");
inline const QString DetailKey = QStringLiteral("id_OrgDet");
inline const QString Business = QStringLiteral("id_business");
inline const QString OrgName = QStringLiteral("OrgName");
inline const QString Address = QStringLiteral("Address");
inline const QString Chif = QStringLiteral("Chif");
inline const QString Buh = QStringLiteral("Buh");
inline const QString OKPO = QStringLiteral("OKPO");
inline const QString OKPD = QStringLiteral("OKPD");
inline const QString KPP = QStringLiteral("KPP");
inline const QString INN = QStringLiteral("INN");
inline const QString DefOrg = QStringLiteral("DefOrg");
inline const QString VAT = QStringLiteral("VAT");
inline const QString DisabledOrg = QStringLiteral("DisabledOrg");
inline const QString Bank = QStringLiteral("Bank");
inline const QString BIK = QStringLiteral("BIK");
inline const QString Acc = QStringLiteral("Acc");
inline const QString CorAcc = QStringLiteral("CorAcc");
// The mark PutBankEntry() hands to PutOrgEntry() as the flag field, which is cleared on the other
// banks when a new default is ticked.
inline const QString DefBank = QStringLiteral("DefBank");
inline const QString Val = QStringLiteral("Val");
inline const QString DT = QStringLiteral("DT");
inline const QString DefDet = QStringLiteral("DefDet");
// Parameters select what is opened, fields are what the rows hold: OrgBankListModel opens its list
// with ParamOrg but has the rows stamped through OrgKey. The two differ by the leading @ and are
// not interchangeable.
inline const QString ParamOrg = QStringLiteral("@id_Doc_Org");
inline const QString ParamBusiness = QStringLiteral("@id_business");
inline const QString ParamDT = QStringLiteral("@DT");

/// "DT" of an organisation's details.
inline constexpr int VatRates = 1;
// These codes do not follow the order of DocOrgModel::List, where Cashiers counts as 1 and
// VatRates as 2. Casting that enum to "DT" would swap the two lists.
inline constexpr int Cashiers = 2;

/// The longest texts of the bank dialog and of the codes.
inline constexpr int TextSize = 255;
inline constexpr int BikDigits = 10;
inline constexpr int InnDigits = 12;
inline constexpr int CodeSize = 20;

inline const QString CapDocOrg = QStringLiteral("Данные организации");
inline const QString CapBankData = QStringLiteral("Банковские реквизиты");
inline const QString CapNotFilled = QStringLiteral("Введены не все данные");
inline const QString TxtNoName = QStringLiteral("Не введено название");
inline const QString TxtSavePropsError = QStringLiteral("Ошибка при сохранении свойств");
// The whole message of the error OrgBankListModel::send() raises when its list is not applied; no
// cause is added to it.
inline const QString TxtSaveError = QStringLiteral("Ошибка при сохранении");
inline const QString CapConfirmDelete = QStringLiteral("Подтвердите удаление");
// QString::arg() puts the current entry's text in place of %1, so a changed wording has to keep
// the placeholder.
inline const QString AskDeleteBank = QStringLiteral("Удалить банк \"%1\"?");
inline const QString AskDeleteCashier = QStringLiteral("Удалить кассира \"%1\"?");
inline const QString AskDeleteVat = QStringLiteral("Удалить НДС \"%1\"?");
// Has no placeholder and is shown as it stands.
inline const QString AskDeleteOrg = QStringLiteral("Удалить значение?");
inline const QString CapCashier = QStringLiteral("Кассир");
inline const QString CapVat = QStringLiteral("НДС");
inline const QString PromptValue = QStringLiteral("Значение");
inline const QString VatFormat = QStringLiteral("0.##");
inline const QString CapSelectOrg = QStringLiteral("Выбор организации");
inline const QString CapDocDict = QStringLiteral("Нормативно-справочная информация");
inline const QString TitleDefault = QStringLiteral("По умолчанию");
inline const QString UseAsDefault = QStringLiteral("Использовать по умолчанию");

// Class names: the windows' registry keys.
inline const QString KeyDocOrg = QStringLiteral("TDocOrg");
// Values already stored under such a name are found by this exact spelling; a renamed key starts
// empty.
inline const QString KeyBankData = QStringLiteral("TBankData");
inline const QString KeyOrgFrame = QStringLiteral("TfDocOrg");
inline const QString KeyDocDict = QStringLiteral("TDocDict");
inline const QString KeySelectOrg = QStringLiteral("TSelectorDocOrg");
inline const QString KeySelectBank = QStringLiteral("TSelectorDocOrgBank");

} // namespace docorgtext
