/*
 * Turns a stored sum formula into the text a user reads, and reads the loosely typed numbers
 * inside it. SummFormulaText picks a layout by formType and leaves the longer parts to the local
 * helpers, while WareAmountText builds the shorter text of a ware line. Stored values reach the
 * sign and zero tests through SummNumber, so a null or unreadable one counts as 0 there, whereas
 * formulaNumber prints a null as nothing.
 */
#include "autoposting/model/TSummData.h"

#include "autoposting/model/ApTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"

#include <cmath>

using namespace ravel;

namespace {

// A coefficient in the formula texts: the general form, as a user reads any figure.
QString formulaNumber(const Value& v) {
    return v.isNull() ? QString() : DisplayFormat::formatFloat(SummNumber(v), QString());
}

QString formulaNumber(double v) {
    return DisplayFormat::formatFloat(v, QString());
}

// The bracketed form needs a constant id above 0; otherwise the plain coefficient is given, which
// is empty when null. For a constant X with the operator + and 5 the result is ([X] + 5); without
// an operator it is ([X]) and K_CnstItem is left out.
QString percentPart(const TSummData& d, const QString& cnstName) {
    if (d.id_CnstItem.isNull() || SummNumber(d.id_CnstItem) <= 0)
        return formulaNumber(d.Summ_Koeff);
    QString text = QStringLiteral("([") + cnstName + QLatin1Char(']');
    const QString znak = d.ZnakCnstItem.isNull() ? QString() : d.ZnakCnstItem.toString();
    if (!znak.isEmpty())
        text += QLatin1Char(' ') + znak + QLatin1Char(' ') + formulaNumber(d.K_CnstItem);
    return text + QLatin1Char(')');
}

// A term's sign goes in front of the base, so its figure is printed as an absolute value. In
// percent mode, * with 10, / with -2 and an addend of 5 give base*10%-base/2%+5.
QString linearText(const TSummData& d, const QString& base) {
    const Value* terms[3][2] = {
        {&d.Summ_Znak, &d.Summ_Koeff}, {&d.Summ_Znak2, &d.Summ_Koeff2}, {&d.Summ_Znak3, &d.Summ_Koeff3}};
    QString text;
    for (int i = 0; i < 3; ++i) {
        if (terms[i][0]->isNull())
            continue;
        const double k = SummNumber(*terms[i][1]);
        if (k < 0)
            text += QLatin1Char('-');
        else if (i > 0)
            text += QLatin1Char('+');
        text += base + terms[i][0]->toString() + formulaNumber(std::fabs(k));
        if (d.inPercent)
            text += QLatin1Char('%');
    }
    if (!d.Summ_B.isNull() && SummNumber(d.Summ_B) != 0) {
        const double b = SummNumber(d.Summ_B);
        if (b > 0 && !text.isEmpty())
            text += QLatin1Char('+');
        // A negative addend brings its own minus from the formatter, so only a positive one needs
        // a sign, and only after some term.
        text += formulaNumber(b);
    }
    return text;
}

} // namespace

QVector<SummKindItem> SummKinds(bool offsetSum) {
    QVector<SummKindItem> kinds{{QStringLiteral("Прямые проценты"), summkind::Percent},
                                {QStringLiteral("Обратные проценты"), summkind::ReversePercent},
                                {QStringLiteral("Константа"), summkind::Constant},
                                {QStringLiteral("Линейная формула"), summkind::Linear},
                                {QStringLiteral("Зависимость от количества"), summkind::ByQuantity}};
    if (offsetSum)
        kinds.append({aptext::OffsetByRate, summkind::OffsetByRate});
    return kinds;
}

double SummNumber(const Value& v) {
    if (v.isNull())
        return 0;
    if (v.isNumeric())
        return v.toDouble();
    if (v.kind() == Value::Kind::String) {
        double out = 0;
        return NumberParser().readDouble(v.toString(), &out) == NumberParser::Status::Number ? out : 0;
    }
    return 0;
}

QString SummFormulaText(const TSummData& d, const QString& cnstName) {
    const QString base = d.Summ_UseSys ? aptext::BaseSysSum : aptext::BaseOperSum;
    switch (d.formType) {
    case summkind::Percent:
        return base + QStringLiteral(" * ") + percentPart(d, cnstName) + QLatin1Char('%');
    case summkind::ReversePercent:
        return base + QStringLiteral("/(100- ") + percentPart(d, cnstName) + QStringLiteral("%) - ") + base;
    case summkind::Constant:
        return formulaNumber(d.Summ_B);
    case summkind::Linear:
        return linearText(d, base);
    case summkind::ByQuantity:
        return aptext::QuantityShort + QLatin1Char('*') + formulaNumber(d.Summ_Koeff);
    case summkind::OffsetByRate:
        return aptext::OffsetByRate;
    default:
        return QString();
    }
}

QString WareAmountText(const Value& znak, const Value& koeff, const Value& addend) {
    if (znak.isNull() || znak.toString().isEmpty())
        return QString();
    // An empty coefficient shows no figure and an empty or zero addend no term: nothing stands for 0.
    QString text = aptext::Quantity + znak.toString() + formulaNumber(koeff);
    const double b = SummNumber(addend);
    // The sign is chosen here and the figure printed without one: operator *, coefficient 2 and
    // addend -3 end the text in *2-3.
    if (b != 0)
        text += (b < 0 ? QLatin1Char('-') : QLatin1Char('+')) + formulaNumber(std::fabs(b));
    return text;
}
