#pragma once

#include <QString>
#include <QStringList>

/// What the statement import keeps per user: the firm's own settlement account, by which an XML statement
/// tells money paid from money received, and the person rules of the payee names.
class BankImportSettings {
public:
    static QString ownAccount();
    static void setOwnAccount(const QString& account);
    static QStringList personRules();
    static void setPersonRules(const QStringList& rules);
};
