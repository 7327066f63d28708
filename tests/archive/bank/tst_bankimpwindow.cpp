/*
 * Drives the import window as a user would and checks what it says, what it shows and what the
 * database then holds. For every test a new server is seeded and logged in to, and open() fills
 * the window with business, account, file and own account. btnImportClick then checks the choices,
 * reads the file, fills the preview, asks, sends the payments and lists the new operation numbers.
 * MessageScript supplies the answers to the message boxes and records their texts, so it must be
 * set up before the click. Comparing row counts taken before and after shows whether a refused
 * import stored anything.
 */
#include "archive/bank/TOperImp_solmar.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/Cp1251.h"
#include "platform/ui/DialogService.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_bankimpwindow {

using namespace ravel;

// The statement import through its window against a fresh server: user/user, the trade business and its
// bank account 2. Fixtures are written here, an HTML statement in windows-1251 and XML ones in UTF-8.

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
// open() enters this as the firm's own account, so an XML payment with this sender is money paid
// out and one with another sender is money received.
const QString Own = QStringLiteral("40702810000000000001");

// Takes rows whose cells are already marked up by td(). The page declares windows-1251, so its
// text has to go through Cp1251::encode before it is written. The empty table at the end follows
// the payments table, which is closed before it.
QString html(const QStringList& rows) {
    QString s = QStringLiteral("<html><head><meta charset=\"windows-1251\"></head><body><table>"
                               "<tr><td>Дата операции</td><td>Вид</td><td>№</td><td>Счёт</td><td>Дебет</td>"
                               "<td>Кредит</td><td>Назначение</td></tr>");
    for (const QString& r : rows)
        s += QStringLiteral("<tr>") + r + QStringLiteral("</tr>");
    return s + QStringLiteral("</table><table></table></body></html>");
}

// Seven cells are expected by the header in html(): date, kind, number, account, debit, credit,
// comment. The text is not escaped.
QString td(const QStringList& cells) {
    QString s;
    for (const QString& c : cells)
        s += QStringLiteral("<td>") + c + QStringLiteral("</td>");
    return s;
}

// The one name goes in as both sender and recipient, so the counterparty is called the same
// whichever way the money goes; "sender" alone sets the direction. Values are not escaped, so they
// must hold no "&" or "<".
QString xmlPayment(const QString& doc, const QString& date, const QString& amount, const QString& sender,
                   const QString& name, const QString& comment = QStringLiteral("Оплата")) {
    return QStringLiteral(
               "<STATEMENT><DOCNO>%1</DOCNO><REGDATE>%2</REGDATE><AMOUNTPAYRUB>%3</AMOUNTPAYRUB>"
               "<SENDERACC>%4</SENDERACC><SENDERNAME>%5</SENDERNAME><RECIPIENTNAME>%5</RECIPIENTNAME>"
               "<TRANSACTIONCOMMENT>%6</TRANSACTIONCOMMENT></STATEMENT>")
        .arg(doc, date, amount, sender, name, comment);
}

// Everything stands on one line. A test that expects a line number in a message has to lay out its
// text itself.
QString xml(const QStringList& payments) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><STATEMENTS>") +
           payments.join(QString()) + QStringLiteral("</STATEMENTS>");
}

// The server and the session are renewed for every test, while the directory for the files is
// shared by them all.
class tst_BankImpWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importsAStatementAsFinanceOperations();
    void secondImportSkipsStoredPayments();
    void refusedPaymentLeavesNothing();
    void paymentsTakeTheChosenBusinessCurrency();
    void missingChoices_data();
    void missingChoices();
    void damagedFileSendsNothing();
    void statementReadWholeOrRefused_data();
    void statementReadWholeOrRefused();
    void fileThatIsNoStatementIsRefusedByName_data();
    void fileThatIsNoStatementIsRefusedByName();
    void previewShowsTheCounterpartyWritten_data();
    void previewShowsTheCounterpartyWritten();
    void previewBelongsToTheFileItWasReadFrom();

private:
    TOperImp_solmar* open(const QString& file);
    // Tests use the same names again, such as "st.xml". Opening for writing empties an earlier
    // file first, so nothing of it remains.
    QString write(const QString& name, const QByteArray& data) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        f.write(data);
        return path;
    }
    // Returns the first value of a query as a whole number. Besides counts it is used for sums and
    // for single columns such as OperTypeIn.
    qint64 count(const QString& sql) const { return m_server->scalar(sql).toInt(); }

    QTemporaryDir m_dir;
    std::unique_ptr<test::TestServer> m_server;
    // Logged in to m_server, so it has to go first. Members are destroyed in reverse order, which
    // keeps that true even without cleanup().
    std::unique_ptr<TDM> m_dm;
};

// QtTest calls this before every test function and again for every data row, so no test sees the
// operations of another. The order is fixed: the server must exist and hold its data before the
// session logs in. If the login fails, the test itself is not run.
void tst_BankImpWindow::init() {
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "user", "user"));
}

// Runs after a failed test too, where the check that failed has left the function early and its
// window is still open. Windows go first, then the session, then the server, so that nothing is
// left using what has been destroyed.
void tst_BankImpWindow::cleanup() {
    // topLevelWidgets() returns a list of its own, so deleting a window inside the loop does not
    // disturb the walk.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TOperImp_solmar*>(w))
            delete w;
    m_dm.reset();
    m_server.reset();
}

// Returns a window in which every choice has been made, so that a test can take one away or click
// at once. The caller need not delete it: cleanup() does.
TOperImp_solmar* tst_BankImpWindow::open(const QString& file) {
    TOperImp_solmar* w = ShowOperImpSolmar();
    ravel::test::child<TfBsnSelector>(w, "fBsnSelector")->SetID_Bsn(Trade);
    // Number and name of the account are written straight into the model, without a selection
    // dialog. The name also goes into edAcc, so that field and model agree.
    w->model().account = 2;
    w->model().accountName = QStringLiteral("Расчетный счет");
    ravel::test::child<QLineEdit>(w, "edAcc")->setText(w->model().accountName);
    ravel::test::child<QLineEdit>(w, "edFile")->setText(file);
    ravel::test::child<QLineEdit>(w, "edOwnAcc")->setText(Own);
    return w;
}

// Three payments of an HTML statement: amounts in both decimal marks, tax and fee payments named by the
// rules; their sum is what the account's operations grew by, and each shows in the archive rows.
void tst_BankImpWindow::importsAStatementAsFinanceOperations() {
    // The first payment gets its name and taxpayer number from the comment, the second its name
    // from the fee rule, and the third is the only one with a sum under «Кредит».
    const QString file = write(
        QStringLiteral("st.htm"),
        Cp1251::encode(html({td({"05.03.2025", "01", "11", "30101810400000000225 044525225", "1,234.50", "",
                                 "Уплата НДФЛ за февраль, ИНН 0012345678 КПП 771001001"}),
                             td({"05.03.2025", "01", "12", "", "150,00", "", "Комиссия за ведение счета"}),
                             td({"06.03.2025", "01", "13", "", "", "10 000,5", "Возврат долга"})})));
    // The seeded server already has operations, so the check is on growth, not on a total.
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    TOperImp_solmar* w = open(file);
    MessageScript script;
    // Answers are used in the order given: Yes to the question, Ok to the report that follows.
    // They have to be in place before the click, because the boxes open while it is running.
    script.answer(MessageButton::Yes).answer(MessageButton::Ok);
    w->btnImportClick();
    QCOMPARE(
        script.texts(),
        (QStringList{"Импортировать операции?",
                     "Операции успешно импортированы. Всего 3 операций из 3. Их номера приведены в списке"}));
    QCOMPARE(ravel::test::child<QLabel>(w, "lblCount")->text(), QStringLiteral("Всего проводок 3"));
    QCOMPARE(ravel::test::child<QListWidget>(w, "lbNumbers")->count(), 3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), before + 3);
    // The numbers shown in the list, joined with commas for the IN clauses below. Through them the
    // sums cover the new operations alone and leave out the seeded ones. It also proves that the
    // numbers shown are those stored.
    const QString ids = [&] {
        QStringList l;
        for (int i = 0; i < ravel::test::child<QListWidget>(w, "lbNumbers")->count(); ++i)
            l << ravel::test::child<QListWidget>(w, "lbNumbers")->item(i)->text();
        return l.join(u',');
    }();
    // The sums are stored in ten-thousandths. Money paid out: 1234.50 + 150.00 = 1384.50, stored
    // as 13845000.
    QCOMPARE(count(QStringLiteral(
                       "SELECT SUM(PriceOper_m4) FROM op_Oper2 WHERE OperTypeIn = 0 AND id_Oper IN (%1)")
                       .arg(ids)),
             13845000);
    // Money received: "10 000,5" is 10000.5, stored as 100005000.
    QCOMPARE(count(QStringLiteral(
                       "SELECT SUM(PriceOper_m4) FROM op_Oper2 WHERE OperTypeIn = 1 AND id_Oper IN (%1)")
                       .arg(ids)),
             100005000);
    // DISTINCT, because one operation may have several lines: three means that each of the three
    // has at least one.
    QCOMPARE(
        count(
            QStringLiteral("SELECT COUNT(DISTINCT id_Oper) FROM op_ArcLine WHERE id_Oper IN (%1)").arg(ids)),
        3);
    // The list keeps the order of the payments, so item 0 is the tax payment. Its counterparty has
    // the rule's name and the number from the comment, with both leading zeros still there after
    // storage.
    QCOMPARE(m_server
                 ->scalar(QStringLiteral("SELECT r.Name || '/' || COALESCE(r.INN, '') FROM op_Oper2 o "
                                         "JOIN CA_Repr r ON r.id_Repr = o.id_Repr WHERE o.id_Oper = ?"),
                          {ravel::test::child<QListWidget>(w, "lbNumbers")->item(0)->text().toLongLong()})
                 .toString(),
             QStringLiteral("НДФЛ/0012345678"));
    QCOMPARE(
        m_server
            ->scalar(QStringLiteral("SELECT r.Name FROM op_Oper2 o JOIN CA_Repr r ON r.id_Repr = o.id_Repr "
                                    "WHERE o.id_Oper = ?"),
                     {ravel::test::child<QListWidget>(w, "lbNumbers")->item(1)->text().toLongLong()})
            .toString(),
        QStringLiteral("Банк - Комиссия за ведение счета"));
    // Ready for the next file: no file, no business; the account stays.
    QVERIFY(ravel::test::child<QLineEdit>(w, "edFile")->text().isEmpty());
    QCOMPARE(ravel::test::child<QLineEdit>(w, "edAcc")->text(), QStringLiteral("Расчетный счет"));
}

// Imports one file twice. The second time every payment is recognised as stored, and the user is
// told so instead of being shown a success.
void tst_BankImpWindow::secondImportSkipsStoredPayments() {
    // One payment comes from a foreign account and one from Own, so both directions are stored and
    // recognised again.
    const QString file =
        write(QStringLiteral("st.xml"), xml({xmlPayment("1", "05.03.2025", "100,50", "407", "ООО «Ромашка»"),
                                             xmlPayment("2", "05.03.2025", "70.25", Own, "ЗАО «Поставщик»")})
                                            .toUtf8());
    // Both runs answer Yes and Ok: the question is asked the second time as well, and only the
    // report differs.
    for (int run = 0; run < 2; ++run) {
        TOperImp_solmar* w = open(file);
        MessageScript script;
        script.answer(MessageButton::Yes).answer(MessageButton::Ok);
        w->btnImportClick();
        QCOMPARE(script.texts().last(),
                 run == 0
                     ? QStringLiteral("Операции успешно импортированы. Всего 2 операций из 2. Их номера "
                                      "приведены в списке")
                     : QStringLiteral("Новых операций нет: все платежи выписки (2) были загружены ранее, "
                                      "ничего не импортировано."));
        // The window is deleted so that the second run starts with one that has imported nothing.
        delete w;
    }
    // Two after both runs, where a repeated import would make four. The date is compared as the
    // milliseconds in which it is stored.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE OperVid = 2 AND DateCreate = %1")
                       .arg(DateTime::fromDate(2025, 3, 5).ms)),
             2);
    // Reads a direction, not a count: 70.25 is stored as 702500 and was sent from Own, so
    // OperTypeIn is 0, money paid out.
    QCOMPARE(count(QStringLiteral("SELECT OperTypeIn FROM op_Oper2 WHERE PriceOper_m4 = 702500")), 0);
    // Reads the counterparty's number: the payment of 100,50, stored as 1005000, must stand on
    // counterparty 1.
    QCOMPARE(count(QStringLiteral("SELECT id_Repr FROM op_Oper2 WHERE PriceOper_m4 = 1005000")), 1);
}

// The second payment lies in a closed day: the first one, already sent, and the counterparty made for it
// are rolled back with it, the list stays empty and the message names the payment and the reason.
void tst_BankImpWindow::refusedPaymentLeavesNothing() {
    // The row is for 1 March, yet it closes 28 February too, the date of payment 2. Payments of 5
    // and 6 March lie after it and stay open, so the refusal can come from payment 2 alone.
    m_server->execute(QStringLiteral("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (?, ?, 2)"),
                      {Trade, DateTime::fromDate(2025, 3, 1).ms});
    // The refused payment stands in the middle: one payment goes before it and has to be undone,
    // and one after it must not be stored either.
    const QString file =
        write(QStringLiteral("st.xml"), xml({xmlPayment("1", "05.03.2025", "100", "407", "ИП Новый"),
                                             xmlPayment("2", "28.02.2025", "200", "407", "ИП Старый"),
                                             xmlPayment("3", "06.03.2025", "300", "407", "ИП Третий")})
                                            .toUtf8());
    const qint64 opers = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    const qint64 reprs = count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr"));
    TOperImp_solmar* w = open(file);
    MessageScript script;
    script.answer(MessageButton::Yes).answer(MessageButton::Ok);
    w->btnImportClick();
    // The sum is given as "200,00" although the file says "200": the message formats the number
    // read and does not quote the file.
    QCOMPARE(
        script.texts().last(),
        QStringLiteral("Ошибка при импорте операций: платёж 2 (документ «2» от 28.02.2025 на сумму 200,00) "
                       "не принят: день платежа закрыт. Ни одна операция этой выписки не сохранена."));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), opers);
    // Payment 1 brought a counterparty; an unchanged count shows that it was taken back along with
    // the operation.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr")), reprs);
    QCOMPARE(ravel::test::child<QListWidget>(w, "lbNumbers")->count(), 0);
    // The file name stays after a refusal, so the user can try again; after a success the field is
    // emptied.
    QCOMPARE(ravel::test::child<QLineEdit>(w, "edFile")->text(), file);
}

// The shared currencies are no payment currencies here; the production business has its own (GBP, the
// first of all businesses' currencies) and the trade business its own: the statement is the trade
// business's, in its currency.
void tst_BankImpWindow::paymentsTakeTheChosenBusinessCurrency() {
    m_server->execute(QStringLiteral("UPDATE Crn_Currency SET FastAccess = 0 WHERE id_Bsn IS NULL"));
    // Currency 50 belongs to the trade business and is marked for payments. The shared ones have
    // just lost their FastAccess mark, so a wrong choice would show as another business's
    // currency.
    m_server->execute(
        QStringLiteral("INSERT INTO Crn_Currency (Id_Currency, id_Bsn, Name, ShortName, ISOCode, NumberCode, "
                       "FastAccess, AvForPay, Base, Value, Rate, ID_Main) "
                       "VALUES (50, ?, 'Тенге', 'KZT', 'KZT', '398', 1, 1, 0, 1, 0.2, 50)"),
        {Trade});
    const QString file = write(QStringLiteral("st.xml"),
                               xml({xmlPayment("1", "05.03.2025", "100", "407", "ООО «Ромашка»")}).toUtf8());
    TOperImp_solmar* w = open(file);
    MessageScript script;
    script.answer(MessageButton::Yes).answer(MessageButton::Ok);
    w->btnImportClick();
    QCOMPARE(script.texts().last(),
             QStringLiteral("Операции успешно импортированы. Всего 1 операций из 1. Их "
                            "номера приведены в списке"));
    // The name in the model is checked along with the stored number 50 below: what the window
    // works with and what the server keeps must be the same currency.
    QCOMPARE(w->model().currencyName(), QStringLiteral("KZT"));
    QCOMPARE(ravel::test::child<QListWidget>(w, "lbNumbers")->count(), 1);
    QCOMPARE(m_server
                 ->scalar(QStringLiteral("SELECT Id_CurrencyOper FROM op_Oper2 WHERE id_Oper = ?"),
                          {ravel::test::child<QListWidget>(w, "lbNumbers")->item(0)->text().toLongLong()})
                 .toInt(),
             50);
}

void tst_BankImpWindow::missingChoices_data() {
    // Tells the test which choice to take away: 0 the business, 1 the account, 2 the file.
    QTest::addColumn<int>("missing");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("business") << 0 << "Выберите бизнес"
                              << "Не выбран бизнес, в который надо импортировать операции.";
    QTest::newRow("account") << 1 << "Выберите счет"
                             << "Не выбран счет.";
    QTest::newRow("file") << 2 << "Выберите файл"
                          << "Не выбран файл данных.";
}

// Each row lacks just one choice, so the message has to be the one for that choice.
void tst_BankImpWindow::missingChoices() {
    QFETCH(int, missing);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    // The file has no payments and would be refused if read. The messages expected are about the
    // choice instead, so the choices are checked before the reading.
    TOperImp_solmar* w = open(write(QStringLiteral("st.xml"), xml({}).toUtf8()));
    // -1 stands for no business.
    if (missing == 0)
        ravel::test::child<TfBsnSelector>(w, "fBsnSelector")->SetID_Bsn(-1);
    // The account's number 2 stays in the model; an empty name is enough for the account to count
    // as not chosen.
    if (missing == 1)
        w->model().accountName.clear();
    if (missing == 2)
        ravel::test::child<QLineEdit>(w, "edFile")->clear();
    MessageScript script;
    script.answer(MessageButton::Ok);
    w->btnImportClick();
    // Exactly one box: no further complaint follows the first, and the import question is not
    // reached.
    QCOMPARE(script.log().size(), 1);
    QCOMPARE(script.log()[0].caption, caption);
    QCOMPARE(script.log()[0].text, text);
    // The label is still empty, so no preview was made.
    QCOMPARE(ravel::test::child<QLabel>(w, "lblCount")->text(), QString());
}

// A damaged file leads to one message and nothing else: no question is asked and the number of
// operations stays the same.
void tst_BankImpWindow::damagedFileSendsNothing() {
    const QString good = xml({xmlPayment("1", "05.03.2025", "100", "407", "ИП Новый")});
    // The last 20 characters are the closing STATEMENTS tag (13) and 7 of the 12 of the closing
    // STATEMENT tag, so the payment's own fields are all there. The cut is made on the text,
    // before encoding, so no letter is split into half its bytes.
    const QString file = write(QStringLiteral("st.xml"), good.left(good.size() - 20).toUtf8());
    const qint64 opers = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    TOperImp_solmar* w = open(file);
    MessageScript script;
    // One answer is enough, since the error is the only box. A Yes to a question would have to
    // come before it.
    script.answer(MessageButton::Ok);
    w->btnImportClick();
    QCOMPARE(script.log().size(), 1);
    // Only the beginning is checked here; the exact place and reason depend on the layout and are
    // left to the reader's own tests.
    QVERIFY2(script.log()[0].text.startsWith(QStringLiteral("Файл выписки повреждён")),
             qPrintable(script.log()[0].text));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), opers);
}

// A statement cut off in its table, or one that does not decode in the encoding it declares, is refused by
// name and place before any question; nothing of it is shown or stored.
void tst_BankImpWindow::statementReadWholeOrRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    // Already encoded, because the cut below is made in the bytes of the file and has to be looked
    // for in the same encoding.
    const QByteArray full = Cp1251::encode(
        html({td({"05.03.2025", "01", "11", "", "150,00", "", "Аренда"}),
              td({"06.03.2025", "01", "12", "", "", "10 000,5", "Возврат долга по договору"})}));
    // The file ends after "Возврат долга", inside the comment of payment 2, whose sum is already
    // complete. The message names the file as well, since the window reads by path; %1 is filled
    // in by the test.
    QTest::newRow("HTML cut in its table")
        << "cut.htm" << full.left(full.indexOf(Cp1251::encode(QStringLiteral(" по договору"))))
        << "Выписка «%1» обрывается на платеже 2: таблица платежей не закрыта, файл не дописан.";
    QTest::newRow("XML declared UTF-8, written in windows-1251")
        << "st.xml"
        << Cp1251::encode(QString(
               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<STATEMENTS>\n") +
               xmlPayment("1", "05.03.2025", "100", "407", "ИП Новый") + QStringLiteral("\n</STATEMENTS>")))
        << "Файл «%1» не читается в объявленной в нём кодировке «UTF-8»: строка 3 содержит байты, которых в "
           "этой кодировке нет.";
}

void tst_BankImpWindow::statementReadWholeOrRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    const QString file = write(name, data);
    const qint64 opers = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    const qint64 reprs = count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr"));
    TOperImp_solmar* w = open(file);
    MessageScript script;
    script.answer(MessageButton::Ok);
    w->btnImportClick();
    // The whole list of texts is compared, so a question asked before or after the refusal would
    // fail the test.
    QCOMPARE(script.texts(), QStringList{message.arg(file)});
    // Payment 1 of the cut file could have been read, but it must not appear in the preview
    // either.
    QCOMPARE(ravel::test::child<QTableWidget>(w, "grid")->rowCount(), 0);
    QCOMPARE(ravel::test::child<QListWidget>(w, "lbNumbers")->count(), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), opers);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr")), reprs);
}

void tst_BankImpWindow::fileThatIsNoStatementIsRefusedByName_data() {
    QTest::addColumn<QByteArray>("data");
    // There is a table with two cells, but no header cell «Дата операции», so its row is not taken
    // for a payment.
    QTest::newRow("a page without the payments table")
        << QStringLiteral("<html><body><h1>Новости</h1><p>Погода: ясно, без осадков.</p>"
                          "<table><tr><td>утро</td><td>+5</td></tr></table></body></html>")
               .toUtf8();
    // Was refused as a statement cut inside a tag, the tag named by the file's raw bytes.
    QTest::newRow("bytes with a \"<\" never closed") << QByteArray(
        "\x11\x83q7\xe9Zk\x02<\xc4\x9d\x05R\xf1;\x7f\xaa(\x10\xde\x80^@\xb7\x1dJ\xc9\x03s*\x98\xef\x14");
}

// Catches a file that is no statement shown as an empty preview, offered for import and reported as a
// success of nothing, or refused as a cut statement: it is refused by name as no statement before any
// question, and nothing is sent.
void tst_BankImpWindow::fileThatIsNoStatementIsRefusedByName() {
    QFETCH(QByteArray, data);
    const QString file = write(QStringLiteral("news.html"), data);
    const qint64 opers = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    TOperImp_solmar* w = open(file);
    MessageScript script;
    script.answer(MessageButton::Ok);
    w->btnImportClick();
    QCOMPARE(script.texts(), QStringList{QStringLiteral("Файл «%1» не является выпиской: в нём нет таблицы "
                                                        "платежей с заголовком «Дата операции».")
                                             .arg(file)});
    // An empty label, and not "Всего проводок 0": a refused file is not presented as a statement
    // with nothing in it.
    QCOMPARE(ravel::test::child<QLabel>(w, "lblCount")->text(), QString());
    QCOMPARE(ravel::test::child<QTableWidget>(w, "grid")->rowCount(), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), opers);
    // The field keeps the name, so the user can see which file was refused.
    QCOMPARE(ravel::test::child<QLineEdit>(w, "edFile")->text(), file);
}

// Each row pairs a statement with the names expected in the preview and in the database, in the
// order of the payments.
void tst_BankImpWindow::previewShowsTheCounterpartyWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("payees");
    // Tax and fee payments have no name in an HTML statement: the rules name them.
    QTest::newRow("HTML")
        << "st.htm"
        << Cp1251::encode(
               html({td({"05.03.2025", "01", "21", "", "500,00", "", "Уплата НДФЛ за март"}),
                     td({"05.03.2025", "01", "22", "", "150,00", "", "Комиссия за ведение счета"}),
                     td({"06.03.2025", "01", "23", "", "75,00", "", "Перевод согласно тарифам Банка"})}))
        << QStringList{"НДФЛ", "Банк - Комиссия за ведение счета", "Банк - Плата за перевод"};
    // A cash cheque payout is named so whatever the statement says; a nameless payment by the rules.
    QTest::newRow("XML")
        << "st.xml"
        << xml({xmlPayment("31", "05.03.2025", "100", Own, "ООО «Ромашка»"),
                xmlPayment("32", "05.03.2025", "200", Own, "Иванов И.И.", "Выплаты по денежному чеку 7"),
                xmlPayment("33", "06.03.2025", "300", "407", "", "Комиссия за ведение счета")})
               .toUtf8()
        << QStringList{"ООО «Ромашка»", "Выплаты по денежному чеку", "Банк - Комиссия за ведение счета"};
}

// Catches a preview whose «Контрагент» is empty, differs from the counterparty the import then writes or is
// cut short.
void tst_BankImpWindow::previewShowsTheCounterpartyWritten() {
    // One window and one file are used for two clicks. The first is answered No and leaves the
    // preview to be read; the second imports. Both lists are compared with the same expected
    // names.
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, payees);
    TOperImp_solmar* w = open(write(name, data));
    auto* grid = ravel::test::child<QTableWidget>(w, "grid");
    MessageScript script;
    script.answer(MessageButton::No); // the preview, as it stands when the import is asked
    w->btnImportClick();
    // Column 2 of the grid holds the counterparty.
    QStringList shown;
    for (int r = 0; r < grid->rowCount(); ++r)
        shown << grid->item(r, 2)->text();
    QCOMPARE(shown, payees);
    // Whole, too: in columns of the default width the names were cut to "Банк - Комиссия за…".
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c : {2, 8})
            QVERIFY2(grid->columnWidth(c) > grid->fontMetrics().horizontalAdvance(grid->item(r, c)->text()),
                     qPrintable(grid->item(r, c)->text()));
    // Added to the same script, after the No that has been used up. Refusing the question has
    // stored nothing, so all the payments are still new for this second click.
    script.answer(MessageButton::Yes).answer(MessageButton::Ok);
    w->btnImportClick();
    auto* numbers = ravel::test::child<QListWidget>(w, "lbNumbers");
    // As many numbers as payments: none was skipped as already stored.
    QCOMPARE(numbers->count(), payees.size());
    // The names are fetched through the numbers in the list, so a number shown against the wrong
    // payment would put the names out of order.
    QStringList written;
    for (int i = 0; i < numbers->count(); ++i)
        written << m_server
                       ->scalar(QStringLiteral("SELECT r.Name FROM op_Oper2 o JOIN CA_Repr r ON r.id_Repr = "
                                               "o.id_Repr WHERE o.id_Oper = ?"),
                                {numbers->item(i)->text().toLongLong()})
                       .toString();
    QCOMPARE(written, payees);
}

// Catches the rows of an earlier file left in the preview of another one: named before a reading, after an
// import (which clears the file and the business but leaves what it imported in view), whether or not the
// new file can be read.
void tst_BankImpWindow::previewBelongsToTheFileItWasReadFrom() {
    // Both payments have the same counterparty and date, and differ in number and sum. They are
    // still two rows.
    const QString first = write(QStringLiteral("first.xml"),
                                xml({xmlPayment("41", "05.03.2025", "100", "407", "ООО «Ромашка»"),
                                     xmlPayment("42", "05.03.2025", "200", "407", "ООО «Ромашка»")})
                                    .toUtf8());
    // Two tags opened and never closed: the file has the right extension, so it gets as far as the
    // XML reader and fails there.
    const QString broken = write(QStringLiteral("broken.xml"), QByteArray("<STATEMENTS><STATEMENT>"));
    TOperImp_solmar* w = open(first);
    auto* grid = ravel::test::child<QTableWidget>(w, "grid");
    auto* label = ravel::test::child<QLabel>(w, "lblCount");
    auto* file = ravel::test::child<QLineEdit>(w, "edFile");
    MessageScript script;
    // No stops before the sending, which leaves the preview of the first file on view and nothing
    // stored.
    script.answer(MessageButton::No);
    w->btnImportClick();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(label->text(), QStringLiteral("Всего проводок 2"));
    // Another file named: the preview of the first goes at once.
    file->setText(broken);
    // Setting the text is enough; no click is needed. Rows and label must go together, or the
    // label would count payments that are no longer shown.
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(label->text(), QString());
    // Only an Ok is queued: the broken file gives an error box and no question.
    script.answer(MessageButton::Ok);
    w->btnImportClick();
    QCOMPARE(grid->rowCount(), 0);
    // The model is checked too, since its rows are what an import would send.
    QVERIFY(w->model().rows().isEmpty());
    // Read again and imported: the file and the business are cleared, the rows imported stay in view.
    file->setText(first);
    script.answer(MessageButton::Yes).answer(MessageButton::Ok);
    w->btnImportClick();
    // Two of two: the earlier No and the failed reading have left nothing stored that would be
    // skipped now.
    QCOMPARE(script.texts().last(),
             QStringLiteral("Операции успешно импортированы. Всего 2 операций из 2. Их "
                            "номера приведены в списке"));
    // The window itself emptied the field here, and the preview stays. A change of name by the
    // user, as above, clears it, so the two cases must be kept apart.
    QCOMPARE(file->text(), QString());
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(label->text(), QStringLiteral("Всего проводок 2"));
    // The next file named: its preview starts empty, and a reading that fails leaves it so.
    file->setText(broken);
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(label->text(), QString());
    // The import has cleared the business. Without choosing it again the click would stop at the
    // missing choice, and the broken file would not be read at all.
    ravel::test::child<TfBsnSelector>(w, "fBsnSelector")->SetID_Bsn(Trade);
    script.answer(MessageButton::Ok);
    w->btnImportClick();
    QCOMPARE(grid->rowCount(), 0);
    // The two numbers of the last successful import are still listed: a failed reading clears the
    // preview, not this list.
    QCOMPARE(ravel::test::child<QListWidget>(w, "lbNumbers")->count(), 2);
}

// The window is built of widgets, which Qt allows only in a program with a QApplication.
RAVEL_TEST_MAIN(tst_BankImpWindow)

} // namespace tst_bankimpwindow

#include "tst_bankimpwindow.moc"
