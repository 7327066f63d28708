/*
 * Splits a money value into roubles and kopecks once, in of(), and lets the text methods print the
 * two stored numbers, so that the figures and the words on a document agree.
 */
#include "documents/model/DocMoneyText.h"

#include "core/model/SummToWords.h"
#include "platform/data/DisplayFormat.h"

#include <cstdlib>

using namespace ravel;

DocMoney DocMoney::of(const Value& amount) {
    const qint64 units = amount.isNull() ? 0 : amount.toCurrency().units;
    // Units are ten-thousandths. Half a kopeck is added away from zero before the division cuts
    // the rest: 12.3456 is 123456 units, then 123506 / 100 = 1235, giving 12 and 35.
    const qint64 cents = (units + (units >= 0 ? 50 : -50)) / 100;
    return {cents / 100, static_cast<int>(std::abs(cents % 100))};
}

QString DocMoney::hundredthsText() const {
    return QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
}

QString DocMoney::wholeText() const {
    return DisplayFormat::formatFloat(static_cast<double>(whole), QStringLiteral("#,##0"));
}

QString DocMoney::withPoint(const QString& name) {
    return name.endsWith(QLatin1Char('.')) ? name : name + QLatin1Char('.');
}

QString DocMoney::inFigures(const QString& currency, const QString& part) const {
    // One group to a line: a wrapped text never parts the roubles from their kopecks.
    const QChar nbsp = DisplayFormat::GroupMark;
    return wholeText() + nbsp + withPoint(currency) + nbsp + hundredthsText() + nbsp + part;
}

QString DocMoney::inWords(const QString& currency, const QString& part) const {
    return SummToWords(QString::number(whole)) + QLatin1Char(' ') + currency + QLatin1Char(' ') +
           hundredthsText() + QLatin1Char(' ') + part;
}
