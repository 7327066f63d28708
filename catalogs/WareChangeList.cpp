/*
 * Builds the lines that tell a user which fields of a record changed. logFieldChange takes the old
 * and current value of a field, changeLine decides whether they differ, and valueText makes them
 * readable. The comparison works on trimmed plain text, while the display adds quotes and the
 * number format.
 */
#include "catalogs/WareChangeList.h"

#include "platform/data/ClientDataSet.h"

#include <QLocale>

using ravel::Value;

namespace {

QString plainText(const Value& v) {
    // Null becomes empty text, so a change from null to blanks adds no line.
    if (v.isNull())
        return {};
    if (v.kind() == Value::Kind::Boolean)
        return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    return v.toString().trimmed();
}

// "0.##": up to as many decimals as the format has "#" or "0" after its point, trailing zeros dropped.
QString formatNumber(double d, const QString& format) {
    const int point = format.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    QString t = QLocale().toString(d, 'f', decimals);
    // With "0.##" and a point as separator, 2.5 becomes "2.50" and then "2.5", and 3 ends as "3".
    // Without the decimals test, a format such as "#" would cut 100 down to 1.
    if (decimals > 0 && format.endsWith(QLatin1Char('#'))) {
        const QChar sep = QLocale().decimalPoint().at(0);
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(sep))
            t.chop(1);
    }
    return t;
}

} // namespace

QString WareChangeList::valueText(const Value& v, bool quoted, const QString& numberFormat) {
    const QString q = quoted ? QStringLiteral("\"") : QString();
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return q + QStringLiteral("не задано") + q;
    switch (v.kind()) {
    case Value::Kind::Boolean:
        return q + (v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет")) + q;
    case Value::Kind::Integer:
    case Value::Kind::Float:
    case Value::Kind::Currency:
        // Numbers get no quotation marks, even when quoted is set.
        return formatNumber(v.toDouble(), numberFormat);
    default:
        return q + v.toString().trimmed() + q;
    }
}

void WareChangeList::changeLine(const Value& oldValue, const Value& newValue, const QString& caption,
                                QStringList& list, bool showValues, const QString& numberFormat) {
    if (plainText(oldValue) == plainText(newValue))
        return;
    QString line = QStringLiteral("изменено ") + caption;
    if (showValues)
        line += QStringLiteral(": ") + valueText(oldValue, true, numberFormat) + QStringLiteral(" -> ") +
                valueText(newValue, true, numberFormat);
    list.append(line);
}

void WareChangeList::logFieldChange(ravel::ClientDataSet& ds, const QString& fieldName,
                                    const QString& caption, QStringList& list, bool showValues,
                                    const QString& numberFormat) {
    if (!ds.active() || ds.changeCount() == 0)
        return;
    // A field the dataset does not have is skipped without a message.
    ravel::Field* f = ds.findField(fieldName);
    if (!f)
        return;
    changeLine(f->oldValue(), f->value(), caption, list, showValues, numberFormat);
}
