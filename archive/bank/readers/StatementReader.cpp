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

namespace ravel {

namespace {

// Nothing a bank sends for one account is this large; a bigger file is a wrong choice of file.
constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;

const QString HeaderText = QStringLiteral("Дата операции");

QString rowPlace(int row) {
    return QStringLiteral("Платёж %1 выписки").arg(row);
}

double readAmount(const QString& text, int row) {
    double v = 0;
    if (!StatementReader::parseAmount(text, &v) || v <= 0)
        throw StatementError(
            QStringLiteral("%1: сумма «%2» не читается как число больше нуля.").arg(rowPlace(row), text));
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

QVector<StatementRow> scanHtml(const THyperParse& parse, const QString& fileName) {
    QVector<StatementRow> rows;
    StatementRow cur;
    bool open = false, hasAmount = false;
    bool header = false, inTable = false;
    int cell = 0;
    auto post = [&] {
        if (!open)
            return;
        checkComplete(cur, true, hasAmount, rows.size() + 1);
        rows.append(cur);
        open = false;
    };
    for (int i = 0; i < parse.GetCount(); ++i) {
        const THtmlInfo& t = parse.GetItem(i);
        if (t.IsTag) {
            if (!header)
                continue;
            if (!inTable) {
                if (t.TagName == u"TR") {
                    inTable = true;
                    cell = 0;
                }
                continue;
            }
            if (t.TagName == u"/TR")
                cell = 0;
            else if (t.TagName == u"TD")
                ++cell;
            else if (t.TagName == u"TABLE")
                break;
            continue;
        }
        const QString text = t.Text.trimmed();
        if (text == HeaderText) {
            header = true;
            continue;
        }
        if (!inTable || cell <= 0 || text.isEmpty())
            continue;
        if (cell == 1) {
            post();
            cur = StatementRow();
            open = true;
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
            const qsizetype blank = text.indexOf(u' ');
            cur.corrAccount = blank < 0 ? text : text.left(blank).trimmed();
            cur.bankCode = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
            break;
        }
        case 5:
        case 6:
            cur.incoming = cell == 6;
            cur.amount = readAmount(text, rows.size() + 1);
            hasAmount = true;
            break;
        case 7:
            // A comment broken by inline tags comes in pieces.
            cur.comment = cur.comment.isEmpty() ? text : cur.comment + u' ' + text;
            cur.inn = StatementReader::innFromComment(cur.comment);
            break;
        default:
            break;
        }
    }
    post();
    if (!header)
        throw StatementError(
            QStringLiteral("%1 не является выпиской: в нём нет таблицы платежей с заголовком «%2».")
                .arg(fileWords(fileName), HeaderText));
    if (rows.isEmpty())
        refuseEmpty(fileName);
    return rows;
}

QString decodeXml(const QByteArray& data) {
    static const QRegularExpression declared(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9_\\-]+)[\"']"));
    const int headEnd = static_cast<int>(data.indexOf("?>"));
    const QString head = QString::fromLatin1(data.left(headEnd < 0 ? 0 : std::min(headEnd, 300)));
    const QString enc = declared.match(head).captured(1).toLower();
    if (enc == u"windows-1251" || enc == u"cp1251" || enc == u"win-1251")
        return Cp1251::decode(data);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    if (utf8.hasError())
        return Cp1251::decode(data); // undeclared and not UTF-8: the bank's usual code page
    return text;
}

} // namespace

QString StatementRow::typeName() const {
    return incoming ? QStringLiteral("Приход") : QStringLiteral("Расход");
}

StatementReader::Format StatementReader::formatOf(const QString& fileName) {
    const QString lower = fileName.toLower();
    if (lower.contains(u".htm"))
        return Format::Html;
    if (lower.contains(u".xml"))
        return Format::Xml;
    return Format::None;
}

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
    if (f.size() > MaxFileSize)
        throw StatementError(QStringLiteral("Файл «%1» слишком велик для выписки.").arg(fileName));
    if (format == Format::Xml)
        return readXml(f.readAll(), ownAccount, fileName);
    f.close();
    THyperParse parse;
    parse.FileName = fileName;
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

QVector<StatementRow> StatementReader::readXml(const QByteArray& data, const QString& ownAccount,
                                               const QString& fileName) {
    QXmlStreamReader xml(decodeXml(data));
    QVector<StatementRow> rows;
    StatementRow cur;
    QString senderAcc, senderName, senderInn, recipientName, recipientInn, text;
    bool open = false, hasDate = false, hasAmount = false;
    QString root;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            text.clear();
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
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement && open) {
            const QString name = xml.name().toString().toUpper();
            const QString value = text.trimmed();
            text.clear();
            const int row = rows.size() + 1;
            if (name == u"DOCNO")
                cur.docNo = value;
            else if (name == u"SENDERACC")
                senderAcc = value;
            else if (name == u"REGDATE") {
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
                cur.incoming = senderAcc != ownAccount;
                cur.name = cur.incoming ? senderName : recipientName;
                cur.inn = cur.incoming ? senderInn : recipientInn;
                rows.append(cur);
                open = false;
            }
        }
    }
    if (xml.hasError())
        throw StatementError(QStringLiteral("Файл выписки повреждён (строка %1, столбец %2): %3")
                                 .arg(xml.lineNumber())
                                 .arg(xml.columnNumber())
                                 .arg(xml.errorString()));
    if (rows.isEmpty() && root.compare(u"STATEMENTS", Qt::CaseInsensitive) != 0)
        throw StatementError(
            QStringLiteral("%1 не является выпиской: в нём нет ни одного платежа (элемента STATEMENT).")
                .arg(fileWords(fileName)));
    if (rows.isEmpty())
        refuseEmpty(fileName);
    return rows;
}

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
    QRegularExpressionMatch m = dayFirst.match(t);
    int day = 0, month = 0, year = 0;
    if (m.hasMatch()) {
        day = m.capturedView(1).toInt();
        month = m.capturedView(2).toInt();
        year = m.capturedView(3).toInt();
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
    const QTime time(m.capturedView(4).toInt(), m.capturedView(5).toInt(), m.capturedView(6).toInt());
    if (!date.isValid() || !time.isValid())
        return false;
    *out = DateTime::fromDate(year, month, day, time.hour(), time.minute(), time.second());
    return true;
}

QString StatementReader::innFromComment(const QString& comment) {
    static const QString innMark = QStringLiteral("ИНН "), kppMark = QStringLiteral("КПП ");
    const qsizetype inn = comment.indexOf(innMark);
    const qsizetype kpp = comment.indexOf(kppMark);
    if (inn < 0 || kpp < 0 || kpp < inn + innMark.size())
        return {};
    QString number = comment.mid(inn + innMark.size(), kpp - inn - innMark.size()).trimmed();
    number.remove(u',');
    static const QRegularExpression digits(QStringLiteral("^\\d{1,20}$"));
    return digits.match(number).hasMatch() ? number : QString();
}

} // namespace ravel
