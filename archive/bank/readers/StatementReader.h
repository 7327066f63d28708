#pragma once

#include "archive/bank/readers/StatementRow.h"
#include "platform/data/Error.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace ravel {

/// A statement file that cannot be read: the message names the place and what is wrong with it.
class StatementError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EStatementError"); }
};

/// Reads bank statements: an HTML page whose payments table follows the header cell "Дата операции", or an
/// XML file of STATEMENT elements. Either is windows-1251 or UTF-8. A statement with a bad date, amount
/// or missing required element is refused as a whole, so nothing of it is imported; so is a file that is
/// no statement (an HTML page without the payments table, XML without STATEMENT elements) and a statement
/// without a single payment, their messages naming the file.
class StatementReader {
public:
    enum class Format { None, Html, Xml };

    /// By the file name: ".htm" anywhere in it (any case) is HTML, else ".xml" is XML.
    static Format formatOf(const QString& fileName);
    /// Throws StatementError when the file cannot be opened or read.
    static QVector<StatementRow> readFile(const QString& fileName, const QString& ownAccount);

    /// fileName only names the file in the messages.
    static QVector<StatementRow> readHtml(const QString& text, const QString& fileName = QString());
    /// Money paid is a statement whose sender's account is ownAccount; any other is money received.
    static QVector<StatementRow> readXml(const QByteArray& data, const QString& ownAccount,
                                         const QString& fileName = QString());

    /// An amount as banks print it: blanks and no-break spaces group thousands; with both "," and "." the
    /// comma groups thousands; a lone "," before one or two final digits is the decimal mark, before three
    /// it groups thousands. False when the text is no amount.
    static bool parseAmount(const QString& text, double* out);
    /// "dd.mm.yyyy", "dd.mm.yy", "dd/mm/yyyy" or "yyyy-mm-dd", each optionally followed by a time.
    static bool parseDate(const QString& text, DateTime* out);
    /// The taxpayer number written between "ИНН " and "КПП " in a payment comment; empty when there is none
    /// or it is not a number. Leading zeros are part of the number and stay.
    static QString innFromComment(const QString& comment);
};

} // namespace ravel
