/*
 * Gathers the window captions, form names and row field names as inline string constants in two
 * namespaces. Being inline, each constant is one shared object however many sources include the
 * header. Code that uses the constants gets a compile error for a mistyped name, where a mistyped
 * literal would be noticed at run time at the earliest.
 */
#pragma once

#include <QString>

// The user texts, field and registry names of the profit and loss windows, each spelt once.
namespace prftext {

inline const QString CAPrfLossCaption = QStringLiteral("Результат по контрагентам");
inline const QString WarePrfLossCaption = QStringLiteral("Результат по товарам и группам");
inline const QString LastBayCaption = QStringLiteral("Последние отгрузки");
inline const QString KindsCaption = QStringLiteral("Выбор типов операций");
inline const QString NoKindChosen = QStringLiteral("Не выбран ни один тип операций");
inline const QString CaptionSeparator = QStringLiteral(" - ");

// The forms' component names, under which "OnlyNotZerro" is kept.
inline const QString CAPrfLossName = QStringLiteral("CAPrfLoss");
inline const QString WarePrfLossName = QStringLiteral("WarePrfLoss");
// The spelling is part of the stored name: changing it would leave values saved earlier unread.
inline const QString OnlyNotZerro = QStringLiteral("OnlyNotZerro");

} // namespace prftext

// The report rows' fields.
namespace prffield {

// These strings have to match the field names of the rows exactly, since a lookup by name has
// nothing else to go by.
inline const QString ID = QStringLiteral("ID");
inline const QString Name = QStringLiteral("Name");
inline const QString id_ContrAgent = QStringLiteral("id_ContrAgent");
inline const QString id_CAGroup = QStringLiteral("id_CAGroup");
inline const QString id_Goods = QStringLiteral("id_Goods");
inline const QString id_Ctg_Goods = QStringLiteral("id_Ctg_Goods");
inline const QString id_BaseCtg_Goods = QStringLiteral("id_BaseCtg_Goods");
inline const QString InvSumm = QStringLiteral("InvSumm");
inline const QString RealWareProff = QStringLiteral("RealWareProff");
inline const QString TotalS = QStringLiteral("TotalS");
inline const QString Rent = QStringLiteral("Rent");
inline const QString LastDate = QStringLiteral("LastDate");
inline const QString CheckDate = QStringLiteral("CheckDate");
inline const QString OperVid = QStringLiteral("OperVid");
inline const QString id_Oper = QStringLiteral("id_Oper");
inline const QString is_Mirr = QStringLiteral("is_Mirr");

} // namespace prffield
