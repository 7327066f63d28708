#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace ravel {

/// The counterparty name a payment is imported under when the statement gives none: tax payments and bank
/// fees get a name of their own from their comment, and a person the firm pays often gets the name the
/// firm keeps for him (from the import settings). Every rule that matches replaces the name; the last one
/// wins.
class PayeeRules {
public:
    struct Rule {
        QStringList words;     // all of them in the comment
        bool upperCase = true; // matched on the upper-cased comment, else as written
        QString name;
    };

    /// The fixed tax and bank-fee rules with the person rules of the settings between them.
    explicit PayeeRules(const QStringList& personRules = defaultPersonRules());

    /// "ФАМИЛИЯ=Фамилия И.О." lines: a comment holding the upper-cased word is named by the text after "=".
    static QStringList defaultPersonRules();
    /// The lines that are not "word=name" with both parts non-empty; empty when all read.
    static QStringList badPersonRules(const QStringList& lines);

    /// The name for a payment: the statement's own name when it has one, else the rules'; a cash-cheque
    /// payout is named so whatever the statement says. Empty when nothing gives a name.
    QString nameFor(const QString& comment, const QString& statementName) const;

private:
    QVector<Rule> m_rules;
};

} // namespace ravel
