/*
 * Holds the spellings and row markers that the account cards share when they fill a request and
 * read its result. A name here has to match the server's exactly, as it is used to find a
 * parameter or field at run time and the compiler cannot check it.
 */
#pragma once

#include <QString>

// The parameters and fields the account cards send and read, each spelt once (providers and methods are in
// common/Names.h).
namespace acc_names {

// Parameter names carry the leading "@"; a field may have the same name without it, as "Contract"
// does.
inline const QString pDateFrom = QStringLiteral("@DateFrom");
inline const QString pDateTo = QStringLiteral("@DateTo");
inline const QString pIdAcc = QStringLiteral("@id_Acc");
inline const QString pIdContrAgent = QStringLiteral("@id_ContrAgent");
inline const QString pDet = QStringLiteral("@Det");
inline const QString pIdUser = QStringLiteral("@id_User");
inline const QString pIdCurrency = QStringLiteral("@id_Currency");
inline const QString pRepr = QStringLiteral("@Repr");
inline const QString pSrc = QStringLiteral("@Src");
inline const QString pImpPayBasic = QStringLiteral("@Imp_PayBasic");
inline const QString pAccInvPayAssignment = QStringLiteral("@AccInv_PayAssignment");
inline const QString pContract = QStringLiteral("@Contract");
inline const QString pOpComment = QStringLiteral("@OpComment");
inline const QString pCalcRez = QStringLiteral("@CalcRez");
inline const QString pDOC = QStringLiteral("@DOC");
inline const QString pIdAccList = QStringLiteral("@id_AccList");
inline const QString pIdAccGroupList = QStringLiteral("@id_AccGroupList");
inline const QString pIdBusiness = QStringLiteral("@id_business");

// The sign of this field sorts the rows: negative for summary, 0 or more for operations.
inline const QString fNNN = QStringLiteral("NNN");
inline const QString fOperNum = QStringLiteral("OperNum");
inline const QString fOperVid = QStringLiteral("OperVid");
inline const QString fIdCurrencyOffer = QStringLiteral("Id_Currency_Offer");
inline const QString fCurrencyShortName = QStringLiteral("CurrencyShortName");
inline const QString fS1 = QStringLiteral("S1");
inline const QString fS2 = QStringLiteral("S2");
inline const QString fSumIN = QStringLiteral("SumIN");
inline const QString fSumOUT = QStringLiteral("SumOUT");

// These names also identify the card's optional columns: AccCardSwitches::from() asks by them
// which columns are shown.
inline const QString fOpComment = QStringLiteral("OpComment");
inline const QString fReprName = QStringLiteral("ReprName");
inline const QString fTotalRez = QStringLiteral("TotalRez");
inline const QString fImpPayBasic = QStringLiteral("Imp_PayBasic");
inline const QString fAccInvPayAssignment = QStringLiteral("AccInv_PayAssignment");
inline const QString fContract = QStringLiteral("Contract");
inline const QString fSrcName = QStringLiteral("SrcName");

// Summary rows: the base currency's totals and one per currency.
inline constexpr int NNNBase = -200;
// Both markers must stay negative, or lines() would list summary rows as operations.
inline constexpr int NNNCurrency = -100;

inline const QString AmountFormat = QStringLiteral("### ### ### ##0.00");

} // namespace acc_names
