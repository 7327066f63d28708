/*
 * Computes the figures of auto-posting templates from a source operation's sums and quantity. A
 * stored formula's kind selects the arithmetic, and an empty optional carries a missing or
 * unusable input up through the helpers until the public method turns it into Null. Rounding comes
 * last, on the finished figure, so intermediate terms keep full precision. Ware amounts take a
 * separate path in which missing inputs count as zero.
 */
#include "server/main/autoposting/ApFormula.h"

#include <cmath>
#include <optional>

namespace ravel::server {

namespace {

std::optional<double> number(const Value& v) {
    if (v.isNull() || !v.isNumeric())
        return std::nullopt;
    const double d = v.toDouble();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// The percentage of kinds 2 and 3: the coefficient, or the constant combined with its number.
std::optional<double> percentOf(const ApSumFormula& f) {
    // A constant that is gone yields no percentage; the coefficient is not used in its place.
    if (!f.hasConstant)
        return number(f.koeff);
    const std::optional<double> c = number(f.constant);
    if (!c)
        return std::nullopt;
    if (f.znakCnst.isEmpty())
        return c;
    // A sign without a usable number leaves the constant unchanged, as the number counts 0.
    const double k = number(f.kCnst).value_or(0);
    if (f.znakCnst == u"+")
        return *c + k;
    if (f.znakCnst == u"-")
        return *c - k;
    return std::nullopt;
}

// One term of a linear formula: base times or divided by the coefficient (a percentage when inPercent).
std::optional<double> term(double base, const QString& znak, const Value& koeff, bool inPercent) {
    std::optional<double> k = number(koeff);
    if (!k)
        return std::nullopt;
    // The scaling precedes the sign, so it affects division too: 200 "/" 5 in percent is 200 /
    // 0.05 = 4000.
    if (inPercent)
        *k /= 100.0;
    if (znak == u"*")
        return base * *k;
    if (znak == u"/" && *k != 0)
        return base / *k;
    return std::nullopt;
}

std::optional<double> evaluate(const ApSumFormula& f, const ApSourceFigures& src) {
    // May be empty here: kinds 1, 10 and 20 do not need a base, so each other kind checks it
    // itself.
    const std::optional<double> base = number(f.useSys ? src.summSys : src.summOper);
    switch (f.kind) {
    case 1:
        return number(f.b);
    case 2: {
        const std::optional<double> p = percentOf(f);
        if (!base || !p)
            return std::nullopt;
        return *base * *p / 100.0;
    }
    case 3: {
        // The addition that makes base the remaining (100 - p)% of the whole: base / (100 - p)% - base.
        const std::optional<double> p = percentOf(f);
        if (!base || !p || *p == 100.0)
            return std::nullopt;
        // With base 80 and p 20: 8000 / 80 - 80 = 20, which is 20% of the whole 100.
        return *base * 100.0 / (100.0 - *p) - *base;
    }
    case 4: {
        double total = 0;
        bool any = false;
        const std::pair<const QString*, const Value*> terms[] = {
            {&f.znak, &f.koeff}, {&f.znak2, &f.koeff2}, {&f.znak3, &f.koeff3}};
        for (const auto& [znak, koeff] : terms) {
            if (znak->isEmpty())
                continue;
            // Checked only once a term is present, so a formula of the addend alone works without
            // a base.
            if (!base)
                return std::nullopt;
            const std::optional<double> t = term(*base, *znak, *koeff, f.inPercent);
            if (!t)
                return std::nullopt;
            total += *t;
            any = true;
        }
        const std::optional<double> b = number(f.b);
        // With neither term nor addend the answer is Null, not a zero sum.
        if (!any && !b)
            return std::nullopt;
        return total + b.value_or(0);
    }
    case 10: {
        const std::optional<double> q = number(src.amount);
        const std::optional<double> k = number(f.koeff);
        if (!q || !k)
            return std::nullopt;
        return *q * *k;
    }
    case 20:
        return number(src.atRate);
    default:
        return std::nullopt;
    }
}

} // namespace

Value ApFormula::roundTo(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // The product carries binary noise (1.15 * 100 = 114.99999999999999): a few ulps decide nothing.
    const double scaled = v * scale;
    // The nudge follows the sign, so 1.005 gives 1.01 and -1.005 gives -1.01.
    const double nudged = scaled + std::copysign(std::fabs(scaled) * 1e-12, scaled);
    return Value(std::round(nudged) / scale);
}

Value ApFormula::sum(const ApSumFormula& f, const ApSourceFigures& src) {
    const std::optional<double> v = evaluate(f, src);
    // Finite inputs can still overflow when multiplied, hence the second check.
    return v && std::isfinite(*v) ? roundTo(*v, 2) : Value();
}

Value ApFormula::amount(const Value& quantity, const Value& koeff, const Value& b) {
    // A missing quantity counts 0, leaving b alone.
    const double q = number(quantity).value_or(0);
    const double v = q * number(koeff).value_or(0) + number(b).value_or(0);
    return std::isfinite(v) ? roundTo(v, 2) : Value();
}

} // namespace ravel::server
