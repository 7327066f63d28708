/*
 * Finds a counterparty name for a payment from words in its comment. The constructor lists the
 * rules in rising priority: taxes and contributions, then the user's person rules, then bank fees.
 * nameFor() tries them when the statement gives no name, and the last match wins, so the order of
 * the list is part of the result.
 */
#include "archive/bank/readers/PayeeRules.h"

namespace ravel {

namespace {

PayeeRules::Rule rule(QStringList words, const QString& name, bool upperCase = true) {
    return {std::move(words), upperCase, name};
}

// All words of a rule must occur, in any order and also inside longer words.
bool matches(const PayeeRules::Rule& r, const QString& comment, const QString& upper) {
    const QString& text = r.upperCase ? upper : comment;
    for (const QString& w : r.words)
        if (!text.contains(w))
            return false;
    return true;
}

} // namespace

PayeeRules::PayeeRules(const QStringList& personRules) {
    m_rules = {
        rule({QStringLiteral("ЕСН"), QStringLiteral("6%")}, QStringLiteral("ЕСН-6%")),
        rule({QStringLiteral("ЕСН"), QStringLiteral("2,9")}, QStringLiteral("ЕСН-2,9%")),
        rule({QStringLiteral("0,4")}, QStringLiteral("Страх.взносы от НС и ПЗ")),
        rule({QStringLiteral("ФФОМС")}, QStringLiteral("ФФОМС")),
        rule({QStringLiteral("ТФОМС")}, QStringLiteral("ТФОМС")),
        rule({QStringLiteral("НДФЛ")}, QStringLiteral("НДФЛ")),
        rule({QStringLiteral("НА НАКОПИТЕЛЬНУЮ")}, QStringLiteral("Страховые взносы на накопительную ")),
        rule({QStringLiteral("НА СТРАХОВУЮ")}, QStringLiteral("Страховые взносы на страховую"))};
    for (const QString& line : personRules) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        // The word is upper-cased because it is compared with the upper-cased comment. Lines
        // without a word or a name are skipped silently; badPersonRules() applies the same tests
        // to report them.
        const QString word = line.left(eq).trimmed().toUpper();
        const QString name = line.mid(eq + 1).trimmed();
        if (!word.isEmpty() && !name.isEmpty())
            m_rules.append(rule({word}, name));
    }
    const QString fee = QStringLiteral("Комиссия за расчетно-кассовое обслуживание, НДС не облагается");
    // The false makes the match case-sensitive: these mixed-case phrases could not be found in an
    // upper-cased comment.
    m_rules.append(rule({fee}, fee, false));
    m_rules.append(rule({QStringLiteral("Комиссия за ведение счета")},
                        QStringLiteral("Банк - Комиссия за ведение счета"), false));
    m_rules.append(
        rule({QStringLiteral("согласно тарифам Банка")}, QStringLiteral("Банк - Плата за перевод"), false));
}

QStringList PayeeRules::defaultPersonRules() {
    return {QStringLiteral("ТУРЕНКОВ=Туренков Л.Д.")};
}

QStringList PayeeRules::badPersonRules(const QStringList& lines) {
    QStringList bad;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || line.left(eq).trimmed().isEmpty() || line.mid(eq + 1).trimmed().isEmpty())
            bad.append(line);
    }
    return bad;
}

QString PayeeRules::nameFor(const QString& comment, const QString& statementName) const {
    const QString upper = comment.toUpper();
    QString name = statementName.trimmed();
    if (name.isEmpty())
        for (const Rule& r : m_rules)
            if (matches(r, comment, upper))
                name = r.name;
    // Stands after the rules because it replaces even a name given by the statement.
    if (upper.contains(QStringLiteral("ВЫПЛАТЫ ПО ДЕНЕЖНОМУ")))
        name = QStringLiteral("Выплаты по денежному чеку");
    return name;
}

} // namespace ravel
