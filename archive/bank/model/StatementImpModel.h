#pragma once

#include "archive/bank/readers/StatementRow.h"
#include "platform/data/Value.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DataModule;

/// The bank statement import without a window: the choices, the payments read from the file, and their
/// sending as finance operations, all of a statement in one server transaction or none of it.
class StatementImpModel {
public:
    explicit StatementImpModel(DataModule& dm) : m_dm(dm) {}

    /// What is missing before a reading, in the order the window asks for it.
    enum class Missing { Nothing, Business, Account, File };

    ravel::Value business = -1;
    ravel::Value account;
    QString accountName;
    QString fileName;
    /// The firm's own settlement account (the settings' one when the window opens).
    QString ownAccount;

    /// (row, count) while sending.
    std::function<void(int, int)> progress;

    Missing missing() const;
    /// The single account of the user in the business, when there is exactly one (account left as it was
    /// otherwise).
    void preselectAccount();
    /// Reads the file and names every payment's counterparty as the import will send it; throws
    /// StatementError with the reason, with no rows left (those of an earlier reading are gone too).
    void read();
    const QVector<ravel::StatementRow>& rows() const { return m_rows; }
    /// The counterparty name payment row is sent under (the statement's, else the naming rules'); empty
    /// when nothing names it.
    const QString& payee(int row) const { return m_payees[row]; }
    /// The file the rows were read from (empty when there are none).
    const QString& rowsFile() const { return m_rowsFile; }
    void clearRows();

    /// The currency of the chosen business that payments are imported in: its first fast-access currency
    /// available for payments. Throws when the business has none.
    void takeCurrency();
    const QString& currencyName() const { return m_currencyName; }

    struct Result {
        QStringList numbers; // the operations created, in the order of the payments
        int skipped = 0;     // payments stored before, not imported again
    };
    /// Sends every payment under its payee(); throws an Error naming the refused payment and its reason,
    /// after which nothing of the statement is stored. Clears the file and the business after success.
    Result importRows();
    /// The reason of a refusal answer of the server, in words.
    static QString refusalText(int answer);

private:
    DataModule& m_dm;
    QVector<ravel::StatementRow> m_rows;
    QStringList m_payees;
    QString m_rowsFile;
    ravel::Value m_currency;
    QString m_currencyName;
};
