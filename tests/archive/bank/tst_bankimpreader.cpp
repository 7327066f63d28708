/*
 * Checks that bank statements become payment rows or are refused with an exact message, and that a
 * payment gets the right counterparty name. Small builders put a statement together as text, which
 * is then encoded and, where the path matters, written to a temporary file. The tests hand it to
 * StatementReader: through readFile, which picks the format by the file's name, or straight to
 * readHtml and readXml. PayeeRules is tried by itself, with a comment and the name the statement
 * gave. QtTest runs a slot once for each row that the slot of the same name ending in _data adds;
 * the tests share no state but the own account number.
 */
#include "archive/bank/readers/PayeeRules.h"
#include "archive/bank/readers/StatementReader.h"
#include "platform/data/Cp1251.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_bankimpreader {

using namespace ravel;

// Bank statements as banks send them: an HTML page with a payments table after the header cell, or an XML
// file of STATEMENT elements, in windows-1251 or UTF-8. The fixtures are written here, one payment a line.

struct HtmlPay {
    // Cells as the file spells them, kept as text so that a test can put in a date or an amount
    // that does not parse. "accounts" may hold two values parted by a blank, the correspondent
    // account and the bank code; "paid" goes under «Дебет» and "received" under «Кредит».
    QString date, doc, accounts, paid, received, comment;
};

// The text is not escaped, so a comment may carry markup of its own: "Возврат <b>займа</b>" goes
// into the page with its tags, and the reader has to drop them.
QString htmlCell(const QString& text) {
    return QStringLiteral("<td>") + text + QStringLiteral("</td>");
}

// The cells of a payment must keep the order of the seven header cells, since nothing else says
// which is which. The charset is merely written into the meta tag: the caller has to encode the
// result to match it.
QString htmlStatement(const QVector<HtmlPay>& pays, const QString& charset = QStringLiteral("utf-8")) {
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                  "charset=%1\"></head><body><p>Выписка по счёту</p>\n<table>\n"
                                  "<tr><td>Дата операции</td><td>Вид</td><td>Номер</td><td>Корр. счёт</td>"
                                  "<td>Дебет</td><td>Кредит</td><td>Назначение</td></tr>\n")
                       .arg(charset);
    // Seven cells a row, with a fixed "01" under «Вид», which HtmlPay does not carry. The
    // row-missing-cells case below searches for this exact text, so a change here must be made
    // there too.
    for (const HtmlPay& p : pays)
        html += QStringLiteral("<tr>") + htmlCell(p.date) + htmlCell(QStringLiteral("01")) + htmlCell(p.doc) +
                htmlCell(p.accounts) + htmlCell(p.paid) + htmlCell(p.received) + htmlCell(p.comment) +
                QStringLiteral("</tr>\n");
    // A second table follows the payments. Its «Итого» row must not be taken for a payment:
    // htmlPayments puts in two payments and expects two rows.
    return html + QStringLiteral("</table><table><tr><td>Итого</td></tr></table></body></html>");
}

QString xmlStatement(const QVector<QStringList>& pays, const QString& encoding) {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<STATEMENTS>\n").arg(encoding);
    for (const QStringList& p : pays) {
        xml += QStringLiteral("<STATEMENT>");
        for (const QString& e : p) {
            // The first "=" parts name from value, so a value may hold further ones.
            const qsizetype eq = e.indexOf(u'=');
            const QString name = e.left(eq);
            // The value is escaped, or a "&" or "<" in it would damage the XML. Both texts are put
            // in by one arg call, which does not look for place marks inside what it has just
            // inserted.
            xml += QStringLiteral("<%1>%2</%1>").arg(name, e.mid(eq + 1).toHtmlEscaped());
        }
        // The line break gives every payment its own line, which the line numbers in the expected
        // error messages need.
        xml += QStringLiteral("</STATEMENT>\n");
    }
    return xml + QStringLiteral("</STATEMENTS>\n");
}

// The firm's own account. In an XML statement a payment sent from it is money paid out; in an HTML
// one the amount's column decides the direction.
const QString Own = QStringLiteral("40702810900000001234");

// Returns the full path, which the messages of readFile quote. The directory removes its files
// when it is destroyed, so it must outlive the reading.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // A short write counts as a failure too. qFatal ends the whole program, because QVERIFY cannot
    // be used in a function that returns a value.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    // The file is closed and its buffer written out when f goes out of scope, so the reader finds
    // it complete.
    return path;
}

// The bytes must agree with the encoding that the text declares, except where a test is about the
// two disagreeing.
QByteArray encoded(const QString& text, bool cp1251) {
    return cp1251 ? Cp1251::encode(text) : text.toUtf8();
}

// The slots are private because QtTest finds them through the meta-object and runs them in the
// order of declaration. There is no init or cleanup: a test that needs a file makes its own
// temporary directory.
class tst_BankImpReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void amounts_data();
    void amounts();
    void htmlPayments_data();
    void htmlPayments();
    void htmlRefusesBadPayments_data();
    void htmlRefusesBadPayments();
    void xmlPayments_data();
    void xmlPayments();
    void xmlMissingElementIsNotCarriedOver();
    void xmlRefusesBadFiles_data();
    void xmlRefusesBadFiles();
    void fileNameChoosesTheReader();
    void filesWithoutPaymentsAreRefusedByName_data();
    void filesWithoutPaymentsAreRefusedByName();
    void payeeNames_data();
    void payeeNames();
};

// Both decimal marks and the ways banks group thousands; "1234,50" is one thousand two hundred thirty-four
// and a half, never 123450.
void tst_BankImpReader::amounts_data() {
    // The expected value is compared only in rows where "ok" is true; the 0.0 of the refused rows
    // is just a filler.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // With both marks present the comma groups and the point is decimal: "1,234.50" gives 1234.5.
    QTest::newRow("comma groups, point decimals") << "1,234.50" << true << 1234.5;
    // Two digits after the only comma make it a decimal mark, although four digits stand before
    // it.
    QTest::newRow("comma decimals") << "1234,50" << true << 1234.5;
    QTest::newRow("one decimal after comma") << "1234,5" << true << 1234.5;
    // Blanks are dropped and the comma with two digits after it is decimal: 1234567.89.
    QTest::newRow("blank groups, comma decimals") << "1 234 567,89" << true << 1234567.89;
    // U+00A0 is not the ordinary blank, so it needs a row of its own: "12 000,00" written with it
    // is 12000.
    QTest::newRow("no-break space groups") << QStringLiteral("12\u00A0000,00") << true << 12000.0;
    // The doubtful case: the text could also mean 1.234. Exactly three digits after the comma
    // settle it as a group, so the result is 1234.
    QTest::newRow("comma before three digits groups") << "1,234" << true << 1234.0;
    QTest::newRow("several comma groups") << "1,234,567.5" << true << 1234567.5;
    QTest::newRow("whole") << "15" << true << 15.0;
    QTest::newRow("text") << "сумма" << false << 0.0;
    // Refused as a whole; reading the front part as 1.2 would import a wrong sum.
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void tst_BankImpReader::amounts() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // No row expects -1, so a parser that reports success without storing a number fails the
    // comparison below.
    double v = -1;
    QCOMPARE(StatementReader::parseAmount(text, &v), ok);
    if (ok)
        QCOMPARE(v, value);
}

// A whole HTML statement written to a file in either code page: every field lands where it belongs, a
// taxpayer number keeps its leading zeros, and a payment with both amount cells filled is money received.
void tst_BankImpReader::htmlPayments_data() {
    QTest::addColumn<bool>("cp1251");
    QTest::newRow("windows-1251") << true;
    QTest::newRow("utf-8") << false;
}

void tst_BankImpReader::htmlPayments() {
    QFETCH(bool, cp1251);
    // Between them the two payments cover dates with slashes and with points, an account with and
    // without a bank code, and both decimal marks. The second fills both amount cells.
    const QVector<HtmlPay> pays = {
        {"03/02/2025", "117", "30101810400000000225 044525225", "1,234.50", "",
         "Оплата по счёту 5, ИНН 0012345678 КПП 771001001, НДС не облагается"},
        {"04.02.2025", "118", "30101810400000000225", "10,00", "2 500,75", "Возврат <b>займа</b>"},
    };
    QTemporaryDir dir;
    // The extension is in capitals, so this also passes through the choice of format regardless of
    // letter case. The same flag sets the declared charset and the real bytes, which keeps the two
    // in step.
    const QString path = writeFile(dir, QStringLiteral("vypiska.HTML"),
                                   encoded(htmlStatement(pays, cp1251 ? "windows-1251" : "utf-8"), cp1251));
    const QVector<StatementRow> rows = StatementReader::readFile(path, Own);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].date.date(), QDate(2025, 2, 3));
    // Only the «Дебет» cell is filled, so the payment is money paid out.
    QCOMPARE(rows[0].incoming, false);
    QCOMPARE(rows[0].typeName(), QStringLiteral("Расход"));
    QCOMPARE(rows[0].amount, 1234.5);
    QCOMPARE(rows[0].docNo, QStringLiteral("117"));
    // One cell gives two fields, split at the blank: the twenty digits before it are the account,
    // the nine after it the bank code.
    QCOMPARE(rows[0].corrAccount, QStringLiteral("30101810400000000225"));
    QCOMPARE(rows[0].bankCode, QStringLiteral("044525225"));
    // The number is found inside the comment, after «ИНН». It has to stay text, since as a number
    // it would shrink to 12345678.
    QCOMPARE(rows[0].inn, QStringLiteral("0012345678"));
    QVERIFY(rows[0].comment.startsWith(QStringLiteral("Оплата по счёту 5")));
    QCOMPARE(rows[1].incoming, true);
    // The sum comes from the «Кредит» cell, 2 500,75, and the 10,00 under «Дебет» is left aside.
    QCOMPARE(rows[1].amount, 2500.75);
    // The cell holds an account alone, so there is no bank code; nothing of the first payment's
    // 044525225 may remain.
    QCOMPARE(rows[1].bankCode, QString());
    QCOMPARE(rows[1].comment, QStringLiteral("Возврат займа"));
    QCOMPARE(rows[1].inn, QString());
}

// A payment that cannot be read stops the reading of the whole statement with a message naming it.
void tst_BankImpReader::htmlRefusesBadPayments_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("message");
    // The form is right but February has no day 31, so the check has to go beyond the pattern of
    // digits.
    QTest::newRow("bad date") << htmlStatement({{"31.02.2025", "1", "", "10", "", "x"}})
                              << "Платёж 1 выписки: дата «31.02.2025» не читается.";
    // Both payments are bad, the second with the sum "12-50". The message speaks of the first, so
    // reading stops at the first fault.
    QTest::newRow("no amount") << htmlStatement({{"03.02.2025", "1", "", "", "", "x"},
                                                 {"04.02.2025", "2", "", "12-50", "", "x"}})
                               << "Платёж 1 выписки (документ «1»): нет суммы.";
    QTest::newRow("amount not a number")
        << htmlStatement({{"03.02.2025", "7", "", "десять", "", "x"}})
        << "Платёж 1 выписки: сумма «десять» не читается как число больше нуля.";
    // "0,00" parses as a number and is still refused: a payment's sum must be above zero.
    QTest::newRow("zero amount") << htmlStatement({{"03.02.2025", "7", "", "0,00", "", "x"}})
                                 << "Платёж 1 выписки: сумма «0,00» не читается как число больше нуля.";
    // A statement read whole or not at all: a cut one would import its first payments, the last with half
    // its comment.
    const QString two = htmlStatement({{"03.02.2025", "1", "", "10", "", "Аренда"},
                                       {"04.02.2025", "2", "", "12", "", "Оплата по счёту 5"}});
    // The text ends with "Оплата по ", inside the last cell of payment 2. Its date and sum are
    // already complete, so only the table left open shows that something is lacking.
    QTest::newRow("cut inside a comment") << two.left(two.indexOf(QStringLiteral("счёту 5")))
                                          << "Выписка обрывается на платеже 2: таблица платежей не закрыта, "
                                             "файл не дописан.";
    // Payment 1 is complete and the row of payment 2 has not begun, so the message names 1 as the
    // place. Without the check this would pass for a sound statement of one payment.
    QTest::newRow("cut between payments")
        << two.left(two.indexOf(QStringLiteral("<tr><td>04.02.2025")))
        << "Выписка обрывается на платеже 1: таблица платежей не закрыта, файл не дописан.";
    // Three characters of the closing tag remain, "</t". The message shows the name in capitals,
    // as «/T».
    QTest::newRow("cut inside a tag") << two.left(two.indexOf(QStringLiteral("</td></tr>\n</table>")) + 3)
                                      << "Выписка обрывается на платеже 2 внутри тега «/T»: файл не дописан.";
    // What follows a "<" is shown only when it can be a tag's name, never a file's stray bytes.
    QTest::newRow("cut inside a tag of no name")
        << two.left(two.indexOf(QStringLiteral("<tr><td>04.02.2025"))) + QStringLiteral("<\u00e9\u0001\u00ff")
        << "Выписка обрывается на платеже 1 внутри тега: файл не дописан.";
    // The cut leaves "<t" of the first payment's first cell. No payment has been counted yet, so
    // the message says "before the first payment" instead of giving a number.
    QTest::newRow("cut before the first payment")
        << two.left(two.indexOf(QStringLiteral("<td>03.02.2025")) + 2)
        << "Выписка обрывается до первого платежа внутри тега «T»: файл не дописан.";
    // The second payment's row is closed after two cells and its other five go into a row of their
    // own. The first part must be refused for having 2 of 7 cells, not completed from the next
    // row.
    QString shortRow = two;
    shortRow.replace(QStringLiteral("<td>04.02.2025</td><td>01</td><td>2</td>"),
                     QStringLiteral("<td>04.02.2025</td><td>01</td></tr>\n<tr><td>2</td>"));
    QTest::newRow("a row missing cells")
        << shortRow << "Платёж 2 выписки: в строке таблицы только 2 из 7 ячеек.";
}

// readHtml gets text that is already decoded and knows no file, so these messages name the payment
// but not the path.
void tst_BankImpReader::htmlRefusesBadPayments() {
    QFETCH(QString, html);
    QFETCH(QString, message);
    try {
        StatementReader::readHtml(html);
        QFAIL("the statement was read");
    } catch (const StatementError& e) {
        // The whole text is compared: the payment's number, counted from 1, and the quoted cell
        // are part of what the user relies on to find the place.
        QCOMPARE(e.message(), message);
    }
}

// Direction by the firm's own account, counterparty by direction, both decimal marks, in either code page.
void tst_BankImpReader::xmlPayments_data() {
    QTest::addColumn<bool>("cp1251");
    QTest::newRow("windows-1251") << true;
    QTest::newRow("utf-8") << false;
}

void tst_BankImpReader::xmlPayments() {
    QFETCH(bool, cp1251);
    // The sender of the first payment is a foreign account, so the money came in and the
    // counterparty is the sender. The second is sent from Own, so it went out and the counterparty
    // is the recipient. «Наша фирма» stands on the other side both times and must not turn up as a
    // name.
    const QString xml = xmlStatement(
        {{"DOCNO=15", "SENDERACC=40702810000000000777", "REGDATE=05.03.2025", "AMOUNTPAYRUB=1234,50",
          "SENDERINN=0098765432", "SENDERNAME=ООО «Ромашка»", "RECIPIENTNAME=Наша фирма",
          "RECIPIENTINN=7700000001", "TRANSACTIONCOMMENT=Оплата по договору 7"},
         {"DOCNO=16", "SENDERACC=" + Own, "REGDATE=06.03.2025", "AMOUNTPAYRUB=99.9", "SENDERNAME=Наша фирма",
          "RECIPIENTNAME=ИП Сидоров", "RECIPIENTINN=000123456789", "TRANSACTIONCOMMENT=Аренда"}},
        cp1251 ? "windows-1251" : "UTF-8");
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("st.xml"), encoded(xml, cp1251));
    const QVector<StatementRow> rows = StatementReader::readFile(path, Own);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].incoming, true);
    QCOMPARE(rows[0].name, QStringLiteral("ООО «Ромашка»"));
    // The sender's number, not the recipient's 7700000001, and with its leading zeros.
    QCOMPARE(rows[0].inn, QStringLiteral("0098765432"));
    QCOMPARE(rows[0].amount, 1234.5);
    QCOMPARE(rows[0].date.date(), QDate(2025, 3, 5));
    QCOMPARE(rows[0].docNo, QStringLiteral("15"));
    QCOMPARE(rows[0].comment, QStringLiteral("Оплата по договору 7"));
    QCOMPARE(rows[1].incoming, false);
    QCOMPARE(rows[1].name, QStringLiteral("ИП Сидоров"));
    QCOMPARE(rows[1].inn, QStringLiteral("000123456789"));
    QCOMPARE(rows[1].amount, 99.9);
}

// A statement that lacks an element has it empty; the previous statement's value must not leak into it.
void tst_BankImpReader::xmlMissingElementIsNotCarriedOver() {
    // The second payment keeps just the sender, the date and the sum. Number, name, taxpayer
    // number and comment are left out, while the first payment has all four filled.
    const QString xml = xmlStatement({{"DOCNO=1", "SENDERACC=111", "REGDATE=05.03.2025", "AMOUNTPAYRUB=10",
                                       "SENDERNAME=Первый", "SENDERINN=7701", "TRANSACTIONCOMMENT=Раз"},
                                      {"SENDERACC=222", "REGDATE=06.03.2025", "AMOUNTPAYRUB=20"}},
                                     "UTF-8");
    // readXml takes bytes, not text, because the encoding is to be learned from the declaration
    // inside them.
    const QVector<StatementRow> rows = StatementReader::readXml(xml.toUtf8(), Own);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].docNo, QString());
    QCOMPARE(rows[1].name, QString());
    QCOMPARE(rows[1].inn, QString());
    QCOMPARE(rows[1].comment, QString());
}

void tst_BankImpReader::xmlRefusesBadFiles_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    // All ASCII, so characters and bytes count alike, and the columns below can be worked out. The
    // payment's line has 99 characters. Cutting 30 takes the closing STATEMENTS line (14), a line
    // break (1) and 15 characters of the payment, which leaves 84: the column in the "truncated"
    // message.
    const QString good = xmlStatement({{"DOCNO=1", "REGDATE=05.03.2025", "AMOUNTPAYRUB=10"}}, "UTF-8");
    QTest::newRow("no date") << xmlStatement({{"DOCNO=4", "AMOUNTPAYRUB=10"}}, "UTF-8").toUtf8()
                             << "Платёж 1 выписки (документ «4»): нет даты.";
    // The first payment is in order, yet the statement is refused: a later fault discards the
    // earlier rows as well.
    QTest::newRow("no amount, second payment")
        << xmlStatement(
               {{"DOCNO=1", "REGDATE=05.03.2025", "AMOUNTPAYRUB=10"}, {"DOCNO=2", "REGDATE=05.03.2025"}},
               "UTF-8")
               .toUtf8()
        << "Платёж 2 выписки (документ «2»): нет суммы.";
    // Commas may group digits only by threes, so "1,2,3,4" is neither a grouped number nor a
    // decimal one.
    QTest::newRow("bad amount")
        << xmlStatement({{"REGDATE=05.03.2025", "AMOUNTPAYRUB=1,2,3,4"}}, "UTF-8").toUtf8()
        << "Платёж 1 выписки: сумма «1,2,3,4» не читается как число больше нуля.";
    // The XML reader's own texts are English: each is said in Russian.
    QTest::newRow("truncated") << good.toUtf8().left(good.size() - 30)
                               << "Файл выписки повреждён (строка 3, столбец 84): файл обрывается до конца "
                                  "документа.";
    // Column 29 is the end of the wrong tag: 19 characters come before "</REGDATE>" on that line,
    // and the tag has 10.
    QTest::newRow("tags crossed")
        << QString(good).replace(QStringLiteral("</DOCNO>"), QStringLiteral("</REGDATE>")).toUtf8()
        << "Файл выписки повреждён (строка 3, столбец 29): закрывающий тег не совпадает с открывающим.";
    QTest::newRow("text after the end") << (good + QStringLiteral("<STATEMENT/>")).toUtf8()
                                        << "Файл выписки повреждён (строка 5, столбец 12): после конца "
                                           "документа есть лишний текст.";
    // Declared UTF-8, written in windows-1251: refused, never read by guessing another code page.
    const QString cyrillic =
        xmlStatement({{"DOCNO=1", "REGDATE=05.03.2025", "AMOUNTPAYRUB=10"},
                      {"DOCNO=2", "REGDATE=05.03.2025", "AMOUNTPAYRUB=10", "SENDERNAME=ООО «Ромашка»"}},
                     "UTF-8");
    QTest::newRow("declared UTF-8, written in windows-1251")
        << Cp1251::encode(cyrillic)
        << "Файл не читается в объявленной в нём кодировке «UTF-8»: строка 4 содержит байты, которых в этой "
           "кодировке нет.";
    // Declaration and bytes are otherwise sound; the name of the encoding alone is enough for a
    // refusal, even though plain ASCII could be read anyway.
    QTest::newRow("an encoding not known")
        << QString(good).replace(QStringLiteral("UTF-8"), QStringLiteral("x-unknown-8")).toUtf8()
        << "Файл объявляет кодировку «x-unknown-8», которую программа не знает: выписка читается в кодировке "
           "windows-1251 или UTF-8.";
}

void tst_BankImpReader::xmlRefusesBadFiles() {
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    try {
        StatementReader::readXml(data, Own);
        QFAIL("the statement was read");
    } catch (const StatementError& e) {
        // The texts hold line and column, so a change in the layout made by xmlStatement shows up
        // here.
        QCOMPARE(e.message(), message);
    }
}

// The last extension decides, in either letter case: "a.xml.htm" is HTML.
void tst_BankImpReader::fileNameChoosesTheReader() {
    QCOMPARE(StatementReader::formatOf(QStringLiteral("C:/bank/Выписка.HTM")), StatementReader::Format::Html);
    QCOMPARE(StatementReader::formatOf(QStringLiteral("/tmp/a.xml.htm")), StatementReader::Format::Html);
    QCOMPARE(StatementReader::formatOf(QStringLiteral("/tmp/a.XML")), StatementReader::Format::Xml);
    QTemporaryDir dir;
    // The content is HTML, but ".txt" is no known extension: the content is not used to guess the
    // format.
    const QString path = writeFile(dir, QStringLiteral("a.txt"), QByteArray("<html></html>"));
    QVERIFY_THROWS_EXCEPTION(StatementError, StatementReader::readFile(path, Own));
    // A file that does not exist is reported by the same exception type, so a caller needs one
    // handler for both.
    QVERIFY_THROWS_EXCEPTION(StatementError, StatementReader::readFile(dir.filePath("gone.xml"), Own));
}

// Catches a page or XML file that is no statement read as a statement of no payments (an empty preview
// and an import of nothing reported as a success), and a refusal that does not say which file it was.
void tst_BankImpReader::filesWithoutPaymentsAreRefusedByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message"); // %1: the file's path
    // The page does have a table with cells. What it lacks is the header cell «Дата операции», by
    // which the payments table is recognised.
    QTest::newRow("an HTML page of random text")
        << "page.html"
        << QByteArray("<html><body><h1>Новости</h1><p>Курс доллара вырос.</p><table><tr><td>1</td><td>2</td>"
                      "</tr></table></body></html>")
        << "Файл «%1» не является выпиской: в нём нет таблицы платежей с заголовком «Дата операции».";
    // The "<" here is never closed, as in a cut statement. Since no header came before it, the
    // answer is "not a statement" and not "cut inside a tag".
    QTest::newRow("random bytes opening a tag")
        << "bytes.htm" << QByteArray("\x9f\x02\xc8q<\xe2\x11z\x8d\x04\xf0")
        << "Файл «%1» не является выпиской: в нём нет таблицы платежей с "
           "заголовком «Дата операции».";
    // The header is there, so this is a statement, only an empty one: it gets a different message
    // from a page without the table. The «Итого» table is removed, leaving no other row.
    QTest::newRow("an HTML statement without payments")
        << "empty.htm"
        << htmlStatement({}).remove(QStringLiteral("<table><tr><td>Итого</td></tr></table>")).toUtf8()
        << "В выписке «%1» нет ни одного платежа.";
    // DOCNO and AMOUNTPAYRUB stand outside a STATEMENT element, so they do not make a payment.
    QTest::newRow("XML of something else")
        << "order.xml"
        << QByteArray("<?xml version=\"1.0\"?><ORDER><DOCNO>5</DOCNO><AMOUNTPAYRUB>10</AMOUNTPAYRUB></ORDER>")
        << "Файл «%1» не является выпиской: в нём нет ни одного платежа (элемента STATEMENT).";
    // The STATEMENTS root marks the file as a statement, so the message is about missing payments,
    // not about a wrong kind of file.
    QTest::newRow("an XML statement without payments")
        << "empty.xml" << xmlStatement({}, "UTF-8").toUtf8() << "В выписке «%1» нет ни одного платежа.";
}

void tst_BankImpReader::filesWithoutPaymentsAreRefusedByName() {
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = writeFile(dir, name, data);
    try {
        StatementReader::readFile(path, Own);
        QFAIL("the file was read as a statement");
    } catch (const StatementError& e) {
        // readFile puts the full path into the message, so it is filled in here, once the
        // temporary directory is known.
        QCOMPARE(e.message(), message.arg(path));
    }
}

void tst_BankImpReader::payeeNames_data() {
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("statementName");
    QTest::addColumn<QString>("name");
    // Both «ЕСН» and «ФФОМС» occur in the comment; the rule that stands later gives the name.
    QTest::newRow("later tax rule wins") << "Уплата ЕСН 6% в ФФОМС за май"
                                         << ""
                                         << "ФФОМС";
    QTest::newRow("tax rule on upper case") << "налог ндфл за март"
                                            << ""
                                            << "НДФЛ";
    // The rule finds a part of the comment and gives the name in the form set for it, not in the
    // form the comment uses.
    QTest::newRow("person rule of the settings") << "Подотчёт Туренкову"
                                                 << ""
                                                 << "Туренков Л.Д.";
    // The name is built from the phrase that matched; the rest of the comment, "за май", is left
    // off.
    QTest::newRow("fee, as written") << "Комиссия за ведение счета за май"
                                     << ""
                                     << "Банк - Комиссия за ведение счета";
    // Unlike the tax rules, the fee rules compare letters as written, so capitals find nothing and
    // the name stays empty.
    QTest::newRow("fee rule is case-sensitive") << "КОМИССИЯ ЗА ВЕДЕНИЕ СЧЕТА"
                                                << ""
                                                << "";
    // The comment alone would give «НДФЛ»; a name from the statement goes first.
    QTest::newRow("statement's name skips rules") << "Уплата НДФЛ"
                                                  << "ИФНС №5"
                                                  << "ИФНС №5";
    // The one case here where the comment overrides a name that the statement gives.
    QTest::newRow("cash cheque renames even a named one") << "Выплаты по денежному чеку 12"
                                                          << "ООО Банк"
                                                          << "Выплаты по денежному чеку";
    // An empty name is the result when nothing applies; no substitute is made up.
    QTest::newRow("nothing matches") << "Оплата по счёту"
                                     << ""
                                     << "";
}

void tst_BankImpReader::payeeNames() {
    QFETCH(QString, comment);
    QFETCH(QString, statementName);
    QFETCH(QString, name);
    QCOMPARE(PayeeRules().nameFor(comment, statementName), name);
    // With an empty list of person rules the same comment gives no name, so the name in the row
    // above comes from those rules and not from a built-in one.
    QCOMPARE(PayeeRules(QStringList()).nameFor(QStringLiteral("Подотчёт Туренкову"), {}), QString());
    // A rule is "text to find=name". The one without a text to find and the one without "=" are
    // returned, in their order; the good one is not.
    QCOMPARE(PayeeRules::badPersonRules({"ИВАНОВ=Иванов И.И.", "=Пусто", "ПЕТРОВ"}),
             (QStringList{"=Пусто", "ПЕТРОВ"}));
}

RAVEL_TEST_GUILESS_MAIN(tst_BankImpReader)

} // namespace tst_bankimpreader

#include "tst_bankimpreader.moc"
