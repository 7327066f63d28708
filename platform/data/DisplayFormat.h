#pragma once

#include "platform/data/Value.h"

#include <QChar>
#include <QString>

namespace ravel {

/// Formats numbers and dates with the format strings the forms use: "0.00", "#,##0.00",
/// "### ### ##0.00", "dd.mm.yyyy", "dd.mm.yyyy hh:nn:ss", "yyyy-mm-dd".
class DisplayFormat {
public:
    struct Settings {
        QChar decimalSeparator = QLatin1Char('.');
        QChar thousandSeparator = QLatin1Char(',');
    };
    /// Taken from the system locale on first use.
    static Settings settings();
    static void setSettings(const Settings& s);

    /// Digit placeholders 0 and #, one "." for the decimals, "," anywhere in the integer part for
    /// grouping by three, other characters between placeholders kept in place; "pos;neg;zero" sections.
    static QString formatFloat(double v, const QString& format);
    static QString formatCurrency(Currency v, const QString& format);
    /// d dd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz; "m" after "h" means minutes; '...' literal text.
    static QString formatDateTime(DateTime v, const QString& format);
};

} // namespace ravel
