#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

/// One sum's formula as it travels between a template and the formula dialog.
struct TSummData {
    int formType = 0;
    qint64 business = -1;
    ravel::Value Summ_Formulas;
    ravel::Value Summ_Koeff;
    ravel::Value Summ_B;
    ravel::Value Summ_Znak;
    ravel::Value Summ_Koeff2;
    ravel::Value Summ_Znak2;
    ravel::Value Summ_Koeff3;
    ravel::Value Summ_Znak3;
    bool inPercent = true;
    bool Summ_UseSys = false;
    ravel::Value id_CnstItem;
    ravel::Value ZnakCnstItem;
    ravel::Value K_CnstItem;
};

/// The formula kinds, as stored.
namespace summkind {
inline constexpr int Constant = 1;
inline constexpr int Percent = 2;
inline constexpr int ReversePercent = 3;
inline constexpr int Linear = 4;
inline constexpr int ByQuantity = 10;
inline constexpr int OffsetByRate = 20;
} // namespace summkind

struct SummKindItem {
    QString caption;
    int kind;
};

/// The kinds the dialog offers, in its list's order; the offset by rate only for the offset sum.
QVector<SummKindItem> SummKinds(bool offsetSum);

/// A stored number as the formulas read it: a number as is, a text by the client's number reading, anything
/// else (Null included) as 0.
double SummNumber(const ravel::Value& v);

/// The text a user reads of a sum's formula; cnstName is the name of its constant (when it has one).
QString SummFormulaText(const TSummData& d, const QString& cnstName);

/// The text of a ware line's amount formula: the quantity, the operator, the coefficient and the addend;
/// empty without an operator, without the coefficient while it is empty, without the addend while it is 0.
QString WareAmountText(const ravel::Value& znak, const ravel::Value& koeff, const ravel::Value& addend);
