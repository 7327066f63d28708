#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel::server {

/// A template's sum formula as stored (AP_ObjItemSumm), with its constant's value read beside it.
struct ApSumFormula {
    int kind = 0; // 1 constant, 2 direct percent, 3 reverse percent, 4 linear, 10 by quantity, 20 at the rate
    Value koeff, koeff2, koeff3;
    QString znak, znak2, znak3; // "*" or "/"; empty: no term
    Value b;                    // constant value or addend
    bool inPercent = false;
    bool useSys = false;      // the base is the source's offset sum
    bool hasConstant = false; // kinds 2 and 3 take the constant instead of koeff
    Value constant;           // its value (Null: the constant is gone)
    QString znakCnst;         // "+" or "-"; empty: the constant alone
    Value kCnst;
};

/// What a formula reads of the source operation.
struct ApSourceFigures {
    Value summOper; // the source's sum
    Value summSys;  // its offset sum
    Value amount;   // its quantity: the amount of its ware lines
    Value atRate;   // the source's sum in the offset currency at the source's rates (kind 20)
};

/// Evaluates the stored formulas of templates (never a formula's text): sums rounded half away from zero
/// to kopecks, ware amounts to hundredths. A figure the formula cannot give (a missing coefficient, a
/// division by zero, a base the source lacks) is Null.
class ApFormula {
public:
    static Value sum(const ApSumFormula& f, const ApSourceFigures& src);
    /// A ware line's amount: the source's quantity times koeff (Null counts 0) plus b (Null counts 0).
    static Value amount(const Value& quantity, const Value& koeff, const Value& b);
    static Value roundTo(double v, int decimals);
};

} // namespace ravel::server
