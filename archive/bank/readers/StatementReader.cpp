/*
 * Turns a bank's statement file into a list of payments, or throws StatementError and returns none
 * of them. readFile() picks the format by name: HTML is split into tags and texts by THyperParse
 * and walked by scanHtml(), while XML is first decoded by decodeXml() and then streamed through
 * readXml(). Both paths fill one StatementRow at a time and share the amount and date parsers and
 * the completeness check. They differ in how they learn the direction: HTML takes it from the
 * column holding the amount, XML from comparing the sender's account with the firm's own.
 */
#include "archive/bank/readers/StatementReader.h"

#include "platform/data/Cp1251.h"
#include "platform/web/THyperParse.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>

namespace ravel {

namespace {

// Nothing a bank sends for one account is this large; a bigger file is a wrong choice of file.
constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;

// Compared with a whole trimmed text, case included; it is both the sign that a page is a
// statement and the point after which the payment rows are looked for.
const QString HeaderText = QStringLiteral("Дата операции");

// The number is the payment's place in the statement, counted from 1, not a line of the file;
// callers pass the count of finished rows plus one.
QString rowPlace(int row) {
    return QStringLiteral("Платёж %1 выписки").arg(row);
}

// Zero and negative amounts are refused because the direction of a payment is held in
// StatementRow::incoming, not in a sign.
double readAmount(const QString& text, int row) {
    double v = 0;
    if (!StatementReader::parseAmount(text, &v) || v <= 0)
        throw StatementError(
            QStringLiteral("%1: сумма «%2» не читается как число больше нуля.").arg(rowPlace(row), text));
    // Keeps four decimals, so 12.34567 becomes 12.3457.
    return std::round(v * 10000.0) / 10000.0;
}

DateTime readDate(const QString& text, int row) {
    DateTime d;
    if (!StatementReader::parseDate(text, &d))
        throw StatementError(QStringLiteral("%1: дата «%2» не читается.").arg(rowPlace(row), text));
    return d;
}

// A payment the table or the element list left without its date or amount is no payment.
void checkComplete(const StatementRow& r, bool hasDate, bool hasAmount, int row) {
    // The date is tested first, so a payment lacking both is reported for its date. The document
    // number is in the message to help find the payment in the file.
    if (!hasDate)
        throw StatementError(QStringLiteral("%1 (документ «%2»): нет даты.").arg(rowPlace(row), r.docNo));
    if (!hasAmount)
        throw StatementError(QStringLiteral("%1 (документ «%2»): нет суммы.").arg(rowPlace(row), r.docNo));
}

// The file a message names; an empty name is a text read without a file.
QString fileWords(const QString& fileName) {
    return fileName.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл «%1»").arg(fileName);
}

// A file without a single payment imports nothing: it is refused before anything is asked or sent.
[[noreturn]] void refuseEmpty(const QString& fileName) {
    throw StatementError(fileName.isEmpty()
                             ? QStringLiteral("В выписке нет ни одного платежа.")
                             : QStringLiteral("В выписке «%1» нет ни одного платежа.").arg(fileName));
}

// The cells a payment row of the table has: date, kind, document, accounts, paid, received, comment.
constexpr int PaymentCells = 7;

// Where a statement that stops short stops: at its first payment or after the last one read.
QString cutPlace(const QString& fileName, int payment) {
    const QString statement =
        fileName.isEmpty() ? QStringLiteral("Выписка") : QStringLiteral("Выписка «%1»").arg(fileName);
    // Zero means that no payment had been started when the text ran out.
    if (payment <= 0)
        return QStringLiteral("%1 обрывается до первого платежа").arg(statement);
    return QStringLiteral("%1 обрывается на платеже %2").arg(statement).arg(payment);
}

[[noreturn]] void refuseNoStatement(const QString& fileName) {
    throw StatementError(
        QStringLiteral("%1 не является выпиской: в нём нет таблицы платежей с заголовком «%2».")
            .arg(fileWords(fileName), HeaderText));
}

// A tag's name as a message may show it: a file's stray bytes after a "<" are no name to show.
QString shownTagName(const QString& name) {
    // At most ten letters and digits after an optional slash, so "/TABLE" is shown; for anything
    // else the result is empty and the message simply leaves the name out.
    static const QRegularExpression tagName(QStringLiteral("^/?[A-Za-z][A-Za-z0-9]{0,9}$"));
    return tagName.match(name).hasMatch() ? QStringLiteral(" «%1»").arg(name) : QString();
}

// Walks the parsed items as a small state machine: header turns on at the heading text, inTable at
// the next TR, and tableClosed ends the walk. Within the table, cell counts the TD tags of the
// current row and decides which field a text belongs to. The payment being filled stays in cur
// until post() moves it to rows.
QVector<StatementRow> scanHtml(const THyperParse& parse, const QString& fileName) {
    QVector<StatementRow> rows;
    StatementRow cur;
    bool open = false, hasAmount = false;
    bool header = false, inTable = false, tableClosed = false;
    bool rowHasPayment = false;
    int cell = 0;
    // A payment is stored when the next one begins or the walk ends, not at its last cell, since
    // its comment may still be growing. The date is passed as present because open is set in the
    // same step that reads it, and readDate() throws on a bad one.
    auto post = [&] {
        if (!open)
            return;
        checkComplete(cur, true, hasAmount, rows.size() + 1);
        rows.append(cur);
        open = false;
    };
    // A payment's row ends with all its cells: a row cut short would import a payment without its amount
    // or with half its comment.
    auto endRow = [&] {
        // Only rows with text in their first cell are held to the cell count, so a row without a
        // date there may have fewer cells.
        if (rowHasPayment && cell < PaymentCells)
            throw StatementError(QStringLiteral("%1: в строке таблицы только %2 из %3 ячеек.")
                                     .arg(rowPlace(rows.size() + 1))
                                     .arg(cell)
                                     .arg(PaymentCells));
        rowHasPayment = false;
        cell = 0;
    };
    for (int i = 0; i < parse.GetCount() && !tableClosed; ++i) {
        const THtmlInfo& t = parse.GetItem(i);
        if (t.IsTag) {
            if (t.Unclosed) {
                // Before the payments' header nothing says the file is a statement at all: a "<" that is
                // never closed is as likely a file of another kind.
                if (!header)
                    refuseNoStatement(fileName);
                // The payment being filled counts as the place of the break: with two stored and a
                // third open the message names payment 3.
                throw StatementError(
                    QStringLiteral("%1 внутри тега%2: файл не дописан.")
                        .arg(cutPlace(fileName, rows.size() + (open ? 1 : 0)), shownTagName(t.TagName)));
            }
            // Tags of the page above the heading are passed over, so tables used for layout there
            // do not matter.
            if (!header)
                continue;
            // The heading text sits inside a row of its own. Waiting for the next TR skips the
            // rest of that row, whose column titles would otherwise be read as payment data.
            if (!inTable) {
                if (t.TagName == u"TR") {
                    inTable = true;
                    cell = 0;
                }
                continue;
            }
            // Either tag ends a row, so rows without a closing tag are handled too. After a /TR
            // the following TR finds rowHasPayment already false, and endRow() only resets the
            // count again.
            if (t.TagName == u"/TR" || t.TagName == u"TR")
                endRow();
            else if (t.TagName == u"TD")
                ++cell;
            else if (t.TagName == u"TABLE" || t.TagName == u"/TABLE") {
                // The last row may have no closing tag, so its cells are checked here before the
                // walk stops.
                endRow();
                tableClosed = true;
            }
            continue;
        }
        const QString text = t.Text.trimmed();
        // This test comes before the cell logic, so a heading repeated further down the table is
        // skipped and not read as a date.
        if (text == HeaderText) {
            header = true;
            continue;
        }
        // Blank cells are skipped, which lets the unused one of the paid and received columns stay
        // empty without being read as an amount.
        if (!inTable || cell <= 0 || text.isEmpty())
            continue;
        // A text in the first cell begins a new payment, so the one before it is complete and must
        // be posted before cur is reset.
        if (cell == 1) {
            post();
            cur = StatementRow();
            open = true;
            rowHasPayment = true;
            hasAmount = false;
            QString d = text;
            cur.date = readDate(d.replace(u'/', u'.'), rows.size() + 1);
            continue;
        }
        if (!open)
            continue;
        switch (cell) {
        case 3:
            cur.docNo = text;
            break;
        case 4: {
            // Account and bank code share one cell, split at the first space: "123 456" gives
            // account "123" and code "456". Without a space the whole text is the account and the
            // code stays empty.
            const qsizetype blank = text.indexOf(u' ');
            cur.corrAccount = blank < 0 ? text : text.left(blank).trimmed();
            cur.bankCode = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
            break;
        }
        case 5:
        case 6:
            // The column gives the direction: cell 5 is money paid, cell 6 money received.
            cur.incoming = cell == 6;
            cur.amount = readAmount(text, rows.size() + 1);
            hasAmount = true;
            break;
        case 7:
            // A comment broken by inline tags comes in pieces.
            cur.comment = cur.comment.isEmpty() ? text : cur.comment + u' ' + text;
            // Worked out again from the joined comment after each piece, since the marks around
            // the number may arrive in different pieces.
            cur.inn = StatementReader::innFromComment(cur.comment);
            break;
        default:
            break;
        }
    }
    if (!header)
        refuseNoStatement(fileName);
    // A file cut inside the table would give its last payment half a comment and lose the rest.
    if (inTable && !tableClosed)
        throw StatementError(QStringLiteral("%1: таблица платежей не закрыта, файл не дописан.")
                                 .arg(cutPlace(fileName, rows.size() + (open ? 1 : 0))));
    // No later payment follows to push out the last one, so it is posted here; without this call a
    // statement of one payment would look empty.
    post();
    if (rows.isEmpty())
        refuseEmpty(fileName);
    return rows;
}

// The offset of the first byte that is no part of a well-formed UTF-8 character; -1 when there is none.
qsizetype firstBadUtf8(const QByteArray& data) {
    // Bytes are read as unsigned so that the comparisons with 0x80 and above work whether or not
    // plain char is signed.
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        int more = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are not accepted as first bytes because they could only encode values below
        // 0x80 in two bytes; first bytes above F4 would lead past 10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            min = 0x80;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            min = 0x800;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            min = 0x10000;
            code = c & 0x07;
        } else
            return i;
        // Each following byte must have the form 10xxxxxx and adds six bits. A character cut off
        // by the end of the data is reported at its first byte.
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n || (b[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (b[i + k] & 0x3F);
        }
        // Rejects values written longer than needed, surrogates and values past the Unicode range.
        // E0 9F BF, for example, adds up to 7FF, below the 800 that three bytes must reach.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += more + 1;
    }
    return -1;
}

// The text of a statement in the encoding its declaration names. A file that declares none is UTF-8 or,
// failing that, the bank's usual windows-1251; a file that declares one and does not decode in it is
// damaged, and guessing another would import wrong names.
QString decodeXml(const QByteArray& data, const QString& fileName) {
    static const QRegularExpression declared(
        QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9_.:\\-]+)[\"']"));
    // Only the text before the first "?>" is searched, and at most 300 bytes of it. Without that
    // mark the head is empty and the file counts as declaring no encoding. Latin-1 maps each byte
    // to one character, so the search works before the real encoding is known.
    const int headEnd = static_cast<int>(data.indexOf("?>"));
    const QString head = QString::fromLatin1(data.left(headEnd < 0 ? 0 : std::min(headEnd, 300)));
    const QString name = declared.match(head).captured(1);
    const QString enc = name.toLower();
    if (enc == u"windows-1251" || enc == u"cp1251" || enc == u"win-1251")
        return Cp1251::decode(data);
    if (enc.isEmpty() || enc == u"utf-8" || enc == u"utf8") {
        // Checked by hand before decoding because fromUtf8() does not fail on bad bytes but puts
        // replacement characters in their place, which would then end up in names and comments.
        const qsizetype bad = firstBadUtf8(data);
        if (bad < 0)
            return QString::fromUtf8(data);
        if (enc.isEmpty())
            return Cp1251::decode(data);
        throw StatementError(QStringLiteral("%1 не читается в объявленной в нём кодировке «%2»: строка %3 "
                                            "содержит байты, которых в этой кодировке нет.")
                                 .arg(fileWords(fileName), name)
                                 .arg(data.left(bad).count('\n') + 1));
    }
    // Other names are looked up among Qt's own converters, ISO-8859-1 for instance; a name Qt does
    // not know is refused.
    const std::optional<QStringConverter::Encoding> known = QStringConverter::encodingForName(enc.toLatin1());
    if (!known)
        throw StatementError(
            QStringLiteral("%1 объявляет кодировку «%2», которую программа не знает: выписка "
                           "читается в кодировке windows-1251 или UTF-8.")
                .arg(fileWords(fileName), name));
    QStringDecoder decoder(*known);
    const QString text = decoder(data);
    if (decoder.hasError())
        throw StatementError(QStringLiteral("%1 не читается в объявленной в нём кодировке «%2».")
                                 .arg(fileWords(fileName), name));
    return text;
}

// What the XML reader reports, said in Russian: its own texts are English.
QString xmlFault(const QXmlStreamReader& xml) {
    // Recognised by its code, while the other faults are told apart by the reader's English text.
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QStringLiteral("файл обрывается до конца документа");
    const QString text = xml.errorString();
    struct Known {
        const char* english;
        const char* russian;
    };
    static const Known known[] = {
        {"Opening and ending tag mismatch.", "закрывающий тег не совпадает с открывающим"},
        {"Extra content at end of document.", "после конца документа есть лишний текст"},
        {"Invalid XML character.", "недопустимый в XML символ"},
        {"Encountered incorrectly encoded content.", "текст не в кодировке документа"},
        {"Invalid entity value.", "неверная ссылка на символ"},
        {"Invalid XML name.", "неверное имя элемента или атрибута"},
        {"Premature end of document.", "файл обрывается до конца документа"},
        {"Invalid document.", "это не документ XML"},
        {"Expected character data.", "ожидался текст"},
    };
    // Fixed messages are matched whole. Those that carry a name or a token are matched below by
    // how they begin, and the last return gives a general wording for whatever is left.
    for (const Known& k : known)
        if (text == QLatin1String(k.english))
            return QString::fromUtf8(k.russian);
    if (text.startsWith(u"Entity '"))
        return QStringLiteral("неизвестная ссылка на символ");
    if (text.startsWith(u"Attribute '"))
        return QStringLiteral("атрибут повторён");
    if (text.startsWith(u"Expected ") || text.startsWith(u"Unexpected "))
        return QStringLiteral("неожиданный символ в разметке");
    return QStringLiteral("нарушена разметка XML");
}

} // namespace

QString StatementRow::typeName() const {
    return incoming ? QStringLiteral("Приход") : QStringLiteral("Расход");
}

StatementReader::Format StatementReader::formatOf(const QString& fileName) {
    const QString lower = fileName.toLower();
    // Tested first, so a name holding both endings is HTML; ".html" is covered as well, since it
    // contains ".htm".
    if (lower.contains(u".htm"))
        return Format::Html;
    if (lower.contains(u".xml"))
        return Format::Xml;
    return Format::None;
}

// Checks the name, then that the file opens, then its size, and only then reads the content.
// ownAccount matters for XML alone, as an HTML table shows the direction by its columns.
QVector<StatementRow> StatementReader::readFile(const QString& fileName, const QString& ownAccount) {
    const Format format = formatOf(fileName);
    if (format == Format::None)
        throw StatementError(
            QStringLiteral(
                "Файл «%1» не является выпиской: ожидается файл HTML (*.htm, *.html) или XML (*.xml).")
                .arg(fileName));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw StatementError(QStringLiteral("Не удалось открыть файл выписки «%1».").arg(fileName));
    // Must come before readAll(), which would load the whole file into memory.
    if (f.size() > MaxFileSize)
        throw StatementError(QStringLiteral("Файл «%1» слишком велик для выписки.").arg(fileName));
    if (format == Format::Xml)
        return readXml(f.readAll(), ownAccount, fileName);
    f.close();
    THyperParse parse;
    parse.FileName = fileName;
    // The parser's errors are rethrown as StatementError with the same message, so a caller that
    // catches this one type sees them too.
    try {
        parse.ParseFile();
    } catch (const Error& e) {
        throw StatementError(e.message());
    }
    return scanHtml(parse, fileName);
}

QVector<StatementRow> StatementReader::readHtml(const QString& text, const QString& fileName) {
    THyperParse parse;
    parse.ParseText(text);
    return scanHtml(parse, fileName);
}

// Collects the elements of one STATEMENT and completes the row at its closing tag. Both parties'
// names and numbers are held aside until then, because which of them is the counterparty depends
// on the sender's account, and the elements may come in any order.
QVector<StatementRow> StatementReader::readXml(const QByteArray& data, const QString& ownAccount,
                                               const QString& fileName) {
    QXmlStreamReader xml(decodeXml(data, fileName));
    QVector<StatementRow> rows;
    StatementRow cur;
    QString senderAcc, senderName, senderInn, recipientName, recipientInn, text;
    bool open = false, hasDate = false, hasAmount = false;
    QString root;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Cleared at each opening and closing tag, so a value is only the text just before its
            // own closing tag and the line breaks between elements do not leak in.
            text.clear();
            // Remembered to tell a statement list without payments from an XML file of another
            // kind once reading is over.
            if (root.isEmpty())
                root = xml.name().toString();
            if (xml.name().compare(u"STATEMENT", Qt::CaseInsensitive) == 0) {
                // Every statement stands alone: an element it lacks is empty, never the previous one's.
                cur = StatementRow();
                senderAcc.clear();
                senderName.clear();
                senderInn.clear();
                recipientName.clear();
                recipientInn.clear();
                open = true;
                hasDate = hasAmount = false;
            }
        } else if (token == QXmlStreamReader::Characters) {
            // The reader may deliver one element's text in several parts, so they are joined.
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement && open) {
            // Upper-cased so that the comparisons below ignore the case of the tags; an element
            // name not listed is passed over.
            const QString name = xml.name().toString().toUpper();
            const QString value = text.trimmed();
            text.clear();
            const int row = rows.size() + 1;
            if (name == u"DOCNO")
                cur.docNo = value;
            else if (name == u"SENDERACC")
                senderAcc = value;
            else if (name == u"REGDATE") {
                // An empty element leaves the flag off, so the payment is refused for a missing
                // date and not for an unreadable one; the amount below works the same way.
                if (!value.isEmpty()) {
                    cur.date = readDate(value, row);
                    hasDate = true;
                }
            } else if (name == u"AMOUNTPAYRUB") {
                if (!value.isEmpty()) {
                    cur.amount = readAmount(value, row);
                    hasAmount = true;
                }
            } else if (name == u"RECIPIENTINN")
                recipientInn = value;
            else if (name == u"SENDERINN")
                senderInn = value;
            else if (name == u"TRANSACTIONCOMMENT")
                cur.comment = value;
            else if (name == u"RECIPIENTNAME")
                recipientName = value;
            else if (name == u"SENDERNAME")
                senderName = value;
            else if (name == u"STATEMENT") {
                checkComplete(cur, hasDate, hasAmount, row);
                // With own account "111", a SENDERACC of "111" makes the payment outgoing and
                // takes the recipient's name and number; another sender makes it incoming and
                // takes the sender's.
                cur.incoming = senderAcc != ownAccount;
                cur.name = cur.incoming ? senderName : recipientName;
                cur.inn = cur.incoming ? senderInn : recipientInn;
                rows.append(cur);
                open = false;
            }
        }
    }
    // Tested before the rows are used: damage after a hundred good payments still refuses the
    // file, so a part of a statement is not returned.
    if (xml.hasError())
        throw StatementError(QStringLiteral("Файл выписки повреждён (строка %1, столбец %2): %3.")
                                 .arg(xml.lineNumber())
                                 .arg(xml.columnNumber())
                                 .arg(xmlFault(xml)));
    // A STATEMENTS root with nothing in it is a real but empty statement and gets the message of
    // refuseEmpty(); with any other root the file is called no statement.
    if (rows.isEmpty() && root.compare(u"STATEMENTS", Qt::CaseInsensitive) != 0)
        throw StatementError(
            QStringLiteral("%1 не является выпиской: в нём нет ни одного платежа (элемента STATEMENT).")
                .arg(fileWords(fileName)));
    if (rows.isEmpty())
        refuseEmpty(fileName);
    return rows;
}

// Strips the spacing, settles what the commas mean, then checks the shape before converting. *out
// is written only on success.
bool StatementReader::parseAmount(const QString& text, double* out) {
    QString t;
    t.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F))
            t += c;
    if (t.isEmpty())
        return false;
    // Commas that group thousands stand before groups of exactly three digits; any other lone comma before
    // one or two final digits is the decimal mark.
    static const QRegularExpression grouped(QStringLiteral("^[-+]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    const qsizetype comma = t.lastIndexOf(u',');
    if (comma >= 0) {
        const qsizetype decimals = t.size() - comma - 1;
        // "1,234" and "1,234.56" fit the grouping pattern and lose their commas, giving 1234 and
        // 1234.56. "12,5" becomes 12.5. "1234,567" and "1.234,56" fit neither case and are
        // refused.
        if (grouped.match(t).hasMatch())
            t.remove(u',');
        else if (!t.contains(u'.') && t.count(u',') == 1 && decimals >= 1 && decimals <= 2)
            t[comma] = u'.';
        else
            return false;
    }
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool StatementReader::parseDate(const QString& text, DateTime* out) {
    // Read by hand: a statement of many thousand payments must not try format after format on each date.
    static const QRegularExpression dayFirst(QStringLiteral(
        "^(\\d{1,2})[./](\\d{1,2})[./](\\d{4}|\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QString t = text.trimmed();
    // Both patterns keep hour, minute and second in groups 4 to 6, so the time is read once below
    // for whichever matched.
    QRegularExpressionMatch m = dayFirst.match(t);
    int day = 0, month = 0, year = 0;
    if (m.hasMatch()) {
        day = m.capturedView(1).toInt();
        month = m.capturedView(2).toInt();
        year = m.capturedView(3).toInt();
        // Two-digit years belong to this century: "05.03.24" is 5 March 2024.
        if (m.capturedLength(3) == 2)
            year += 2000;
    } else {
        m = yearFirst.match(t);
        if (!m.hasMatch())
            return false;
        year = m.capturedView(1).toInt();
        month = m.capturedView(2).toInt();
        day = m.capturedView(3).toInt();
    }
    const QDate date(year, month, day);
    // Groups that did not take part read as 0, so a date without a time becomes midnight.
    const QTime time(m.capturedView(4).toInt(), m.capturedView(5).toInt(), m.capturedView(6).toInt());
    // The patterns check only the shape; "31.02.2024" or an hour of 25 passes them and is refused
    // here.
    if (!date.isValid() || !time.isValid())
        return false;
    *out = DateTime::fromDate(year, month, day, time.hour(), time.minute(), time.second());
    return true;
}

QString StatementReader::innFromComment(const QString& comment) {
    static const QString innMark = QStringLiteral("ИНН "), kppMark = QStringLiteral("КПП ");
    const qsizetype inn = comment.indexOf(innMark);
    const qsizetype kpp = comment.indexOf(kppMark);
    // Both marks are needed, and the second must start after the first one ends; otherwise there
    // is no stretch of text between them to read.
    if (inn < 0 || kpp < 0 || kpp < inn + innMark.size())
        return {};
    // From "ИНН 0123, КПП 456" this takes "0123,", and removing the comma leaves "0123".
    QString number = comment.mid(inn + innMark.size(), kpp - inn - innMark.size()).trimmed();
    number.remove(u',');
    // Any other character between the marks, such as a word or a slash, makes the result empty, so
    // a doubtful number is not passed on.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,20}$"));
    return digits.match(number).hasMatch() ? number : QString();
}

} // namespace ravel
