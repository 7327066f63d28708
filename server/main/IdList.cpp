/*
 * Turns client input into 64-bit ids and refuses anything that is not a whole number with a
 * ServerFault quoting the value. Lists are split at commas and go item by item through parseWhole,
 * which tells bad syntax from overflow so that each gets its own message. Single values are judged
 * by their kind, and only text goes through parseWhole there. Nothing is kept between calls.
 */
#include "server/main/IdList.h"

#include "server/main/ServerFault.h"

#include <QSet>
#include <cmath>

namespace ravel::server {

namespace {

enum class Parsed { Ok, NotANumber, OutOfRange };

// Only an optional sign and decimal digits: "0x10", "1e3", "3.0" and "٣" are not ids.
Parsed parseWhole(const QString& text, qint64* out) {
    // The sign is stepped over, so "-" or "+" alone leaves no digits and counts as NotANumber.
    const qsizetype start = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (text.size() == start)
        return Parsed::NotANumber;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return Parsed::NotANumber;
    }
    // The syntax is settled by now, so a failed conversion means overflow: "9223372036854775808"
    // is OutOfRange.
    bool ok = false;
    *out = text.toLongLong(&ok);
    return ok ? Parsed::Ok : Parsed::OutOfRange;
}

// A hostile item can be megabytes long; the message names its start.
QString shown(const QString& item) {
    constexpr int MaxShown = 40;
    return item.size() <= MaxShown ? item : item.left(MaxShown) + QStringLiteral("…");
}

} // namespace

QVector<qint64> IdList::parse(const QString& text) {
    QVector<qint64> ids;
    QSet<qint64> seen;
    for (const QStringView part : QStringView(text).split(QLatin1Char(','))) {
        const QString item = part.trimmed().toString();
        if (item.isEmpty())
            continue;
        qint64 id = 0;
        switch (parseWhole(item, &id)) {
        case Parsed::Ok:
            break;
        case Parsed::NotANumber:
            throw ServerFault(
                QStringLiteral("Неверный элемент списка идентификаторов \"%1\": нужно целое число")
                    .arg(shown(item)));
        case Parsed::OutOfRange:
            throw ServerFault(
                QStringLiteral("Элемент списка идентификаторов \"%1\" вне допустимого диапазона")
                    .arg(shown(item)));
        }
        // Repeats are compared as numbers, not as text: "7,+7,07,3" gives 7, 3.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

QVector<qint64> IdList::parse(const Value& list) {
    return parse(list.isNull() ? QString() : list.toString());
}

qint64 IdList::wholeNumber(const Value& v, const QString& what) {
    switch (v.kind()) {
    case Value::Kind::Integer:
        return v.asInt();
    case Value::Kind::Float: {
        // Casting a fraction, an infinity or anything beyond 2^63 to an integer is undefined: check first.
        const double d = v.asFloat();
        // The upper bound is strict because 2^63 itself does not fit into qint64, while -2^63
        // does.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -0x1p63 && d < 0x1p63)
            return static_cast<qint64>(d);
        break;
    }
    case Value::Kind::Currency:
        // Units are ten-thousandths: 30000 gives 3, while 35000 leaves a remainder and ends in the
        // fault below.
        if (v.asCurrency().units % 10000 == 0)
            return v.asCurrency().units / 10000;
        break;
    case Value::Kind::String: {
        qint64 id = 0;
        if (parseWhole(v.asString().trimmed(), &id) == Parsed::Ok)
            return id;
        break;
    }
    default:
        break;
    }
    throw ServerFault(
        QStringLiteral("%1: нужно целое число, получено \"%2\"").arg(what, shown(v.toString())));
}

} // namespace ravel::server
