#pragma once

#include "platform/data/Value.h"

#include <QChar>
#include <QLatin1StringView>
#include <QString>

namespace ravel {

/// The one way the client shows numbers and dates, with the format strings the forms use ("0.00",
/// "#,##0.00", "### ### ##0.00", "dd.mm.yyyy", "dd.mm.yyyy hh:nn:ss", "yyyy-mm-dd"). Numbers are written
/// as a Russian reader writes them, whatever the process's locale: a decimal comma and thousands
/// grouped by a no-break space ("1 234 567,89", "-0,5"), so that every grid, editor, footer and window
/// shows one figure alike and `NumberParser` reads it back.
class DisplayFormat {
public:
    static constexpr QChar DecimalMark = QChar(u',');
    static constexpr QChar GroupMark = QChar(u'\u00A0');
    /// The one shape of a date a user reads, and of a date shown with its time.
    static constexpr QLatin1StringView DateShape{"dd.mm.yyyy"};
    static constexpr QLatin1StringView DateTimeShape{"dd.mm.yyyy hh:nn"};
    /// The one shape of a sum of money a user reads ("4 550,00"), the archive's.
    static constexpr QLatin1StringView MoneyShape{"### ### ##0.00"};
    /// The shape of a quantity a message names ("1 250,5", "39,88"), followed by its unit.
    static constexpr QLatin1StringView QuantityShape{"### ### ##0.###"};
    /// The shape of a line's unit figure (its price, its cost of a unit): as money, with the third and
    /// fourth decimals when it holds them ("80,508", "60,0721"), so that its quantity times the figure as
    /// shown gives the line's sum as shown. Prices are held to four decimals.
    static constexpr QLatin1StringView UnitShape{"### ### ##0.00##"};

    /// Digit placeholders 0 and #, one "." for the decimal mark, "," or a blank anywhere in the integer part
    /// for grouping by three ("### ##0.00" groups a million too), other characters between placeholders
    /// kept in place; "pos;neg;zero" sections. A number rounded to zero has no sign.
    /// An empty format gives the general form: up to 15 significant digits, no grouping ("1234,5").
    static QString formatFloat(double v, const QString& format);
    /// The decimals the format shows of a number of this sign (its section's); -1 for the general form,
    /// which shows every digit held.
    static int shownDecimals(const QString& format, bool negative = false);
    /// Rounded half away from zero in integers; an empty format gives every decimal held ("12,5").
    static QString formatCurrency(Currency v, const QString& format);
    /// d dd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz; "m" after "h" means minutes; '...' literal text.
    static QString formatDateTime(DateTime v, const QString& format);
    /// A cell value as shown: numbers and dates by the rules above, Null as nothing, anything else as its
    /// text. An integer without a format is its digits; a date without one "dd.mm.yyyy", with the time
    /// when it has one ("dd.mm.yyyy hh:nn").
    static QString formatValue(const Value& v, const QString& format);
};

} // namespace ravel
