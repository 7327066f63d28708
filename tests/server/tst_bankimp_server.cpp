/*
 * Checks two imports through a logged-in connection to a server seeded with demo data, comparing
 * each answer with what the tables then hold. `payment` builds a valid bank payment, and the
 * payment tests vary it one or two arguments at a time to reach a match, a new counterparty or a
 * refusal. A stored payment answers with its operation's id, a refused one with a code from
 * `BankImportFamily`. The last test feeds report rows into a session and reads back both the
 * comparison and the reasons for refused rows.
 */
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "server/main/BankImportFamily.h"
#include "tests/support/TestServer.h"

#include <QtTest>

using namespace ravel;
using namespace ravel::server;

// Lets a `Value` be a column of the refusal table; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ravel::Value)

// Imports on the server: bank payments become finance operations of the trade business (user/user works
// there only; account 2 is its bank account, representative 1 "ООО «Ромашка»" with taxpayer 7702000001),
// and the warehouse program's report rows are kept per session with the reason of every row not taken.
namespace {

constexpr qint64 Trade = DemoSeed::TradeBusinessId;

// A payment that is accepted as it stands. The order is that of the server call, and
// `refusals_data` refers to it by index: 0 date, 1 business, 2 kind, 4 currency, 5 amount, 6
// account.
QVector<Value> payment(const QString& name, const QString& inn, double amount = 1234.5,
                       const QString& doc = QStringLiteral("15")) {
    return {Value(DateTime::fromDate(2025, 3, 5)),
            Trade,
            2,
            true,
            QStringLiteral("RUB"),
            amount,
            2,
            doc,
            QStringLiteral("Оплата по счёту 7"),
            QStringLiteral("30101810400000000225"),
            name.isEmpty() ? Value() : Value(name),
            inn,
            Value(),
            0};
}

} // namespace

class tst_BankImpServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void paymentBecomesFinanceOperation();
    void counterpartyIsFoundOrCreated_data();
    void counterpartyIsFoundOrCreated();
    void refusals_data();
    void refusals();
    void rolledBackStatementLeavesNothing();
    void reportRowsAndTheirReasons();

private:
    std::unique_ptr<SocketConnection> login(const QString& user = QStringLiteral("user"));
    // Reads through the server object and not through the client's session, so user rights do not
    // narrow the count.
    qint64 count(const QString& sql) const { return m_server->scalar(sql).toInt(); }

    std::unique_ptr<test::TestServer> m_server;
};

// The demo rows are written straight into the server's database file through a second connection,
// before any client logs in.
void tst_BankImpServer::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCatalogs(db);
    DemoSeed::seedOperations(db);
}

void tst_BankImpServer::cleanup() {
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_BankImpServer::login(const QString& user) {
    return m_server->login(user);
}

// The stored operation carries the payment's date, sum, account and counterparty, shows in the archive
// rows, has its history row, and the same payment sent again is skipped, not paid twice.
void tst_BankImpServer::paymentBecomesFinanceOperation() {
    auto c = login();
    QVERIFY(c);
    // A variable, since the call takes its arguments by reference and may write into them; this is
    // also why the repeat below builds its own list.
    QVector<Value> args = payment(QStringLiteral("ООО «Ромашка»"), QStringLiteral("7702000001"));
    const qint64 id = c->call(names::method::DCh_Oper_Solmar, args).toInt();
    QVERIFY(id > 0);
    // Opens the file separately, so the row is checked as stored and not as the session reports
    // it.
    Database db;
    db.open(m_server->dbPath());
    const QVector<Row> rows =
        db.query(QStringLiteral(
                     "SELECT OperVid, OperTypeIn, PriceOper_m4, id_Acc, id_Repr, id_ContrAgent, DateCreate, "
                     "AccInv_PayAssignment, Id_CurrencyOper, id_UserCreator FROM op_Oper2 WHERE id_Oper = ?"),
                 {id});
    QCOMPARE(rows.size(), 1);
    const Row& r = rows[0];
    QCOMPARE(r[0].toInt(), 2);
    // Comes from the `true` in the payment's arguments: money coming in.
    QCOMPARE(r[1].toInt(), 1);
    // Ten-thousandths: 1234.5 is stored as 12345000.
    QCOMPARE(r[2].toInt(), 12345000);
    QCOMPARE(r[3].toInt(), 2);
    QCOMPARE(r[4].toInt(), 1);
    QCOMPARE(r[5].toInt(), 1);
    QCOMPARE(r[6].toInt(), DateTime::fromDate(2025, 3, 5).ms);
    // The document number, not the payment's purpose text.
    QCOMPARE(r[7].toString(), QStringLiteral("15"));
    // The bank sends the currency as the code RUB; the operation stores the catalog's id.
    QCOMPARE(r[8].toInt(), 1);
    // No argument names the user, so the creator has to come from the session.
    QCOMPARE(r[9].toInt(), DemoSeed::PlainUserId);
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM op_ArcLine WHERE id_Oper = %1").arg(id)) > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = %1").arg(id)), 1);

    QVector<Value> again = payment(QStringLiteral("ООО «Ромашка»"), QStringLiteral("7702000001"));
    QCOMPARE(c->call(names::method::DCh_Oper_Solmar, again).toInt(), BankImportFamily::AlreadyImported);
    // Another document number, here also without the taxpayer number, is a different payment even
    // though date, sum and payer agree. The higher id shows that a second operation was made.
    QVector<Value> otherDoc = payment(QStringLiteral("ООО «Ромашка»"), {}, 1234.5, QStringLiteral("16"));
    QVERIFY(c->call(names::method::DCh_Oper_Solmar, otherDoc).toInt() > id);
}

// Each row gives what the bank sent and which representative the operation must end up with. Only
// the third may add one to the catalog.
void tst_BankImpServer::counterpartyIsFoundOrCreated_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("reprName"); // empty: no counterparty
    QTest::addColumn<bool>("created");
    QTest::newRow("by name, any case") << "ооо «ромашка»"
                                       << ""
                                       << "ООО «Ромашка»" << false;
    // Without a name the taxpayer number alone has to find the existing counterparty.
    QTest::newRow("by taxpayer number when unnamed") << ""
                                                     << "6901000002"
                                                     << "ЗАО «Поставщик»" << false;
    // The number must be kept as text: read as a number, 0012345678 would come back as 12345678.
    QTest::newRow("new one keeps leading zeros") << "ИП Новиков"
                                                 << "0012345678"
                                                 << "ИП Новиков" << true;
    // Nothing to find and no name to create one under, so the payment is still stored, without a
    // counterparty.
    QTest::newRow("unnamed and unknown") << ""
                                         << "0000000000"
                                         << "" << false;
}

void tst_BankImpServer::counterpartyIsFoundOrCreated() {
    QFETCH(QString, name);
    QFETCH(QString, inn);
    QFETCH(QString, reprName);
    QFETCH(bool, created);
    auto c = login();
    QVERIFY(c);
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr"));
    QVector<Value> args = payment(name, inn);
    const qint64 id = c->call(names::method::DCh_Oper_Solmar, args).toInt();
    QVERIFY(id > 0);
    // The left join keeps the operation's row when it has no representative; the name is then null
    // and reads as the empty string expected.
    QCOMPARE(m_server
                 ->scalar(QStringLiteral("SELECT r.Name FROM op_Oper2 o LEFT JOIN CA_Repr r "
                                         "ON r.id_Repr = o.id_Repr WHERE o.id_Oper = ?"),
                          {id})
                 .toString(),
             reprName);
    // Counted over the whole catalog, so a duplicate made beside a found counterparty would show
    // too.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr")), before + (created ? 1 : 0));
    if (created) {
        // Awaiting approval, with its counterparty, and the number as the bank wrote it.
        QCOMPARE(
            m_server->scalar(QStringLiteral("SELECT INN FROM CA_Repr WHERE Name = ?"), {name}).toString(),
            inn);
        QVERIFY(
            m_server->scalar(QStringLiteral("SELECT ID_Main FROM CA_Repr WHERE Name = ?"), {name}).isNull());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CA_ContrAgent WHERE Name = 'ИП Новиков' "
                                      "AND ID_Main IS NULL")),
                 1);
    }
}

// `arg` is the index in `payment`'s list that `value` replaces, so each case differs from a valid
// payment in one place.
void tst_BankImpServer::refusals_data() {
    QTest::addColumn<int>("arg");
    QTest::addColumn<Value>("value");
    QTest::addColumn<int>("answer");
    QTest::newRow("another business") << 1 << Value(DemoSeed::ProductionBusinessId) << BankImportFamily::NoRight;
    // Kind 2 is the finance operation the other payments use; kind 1 gets the same answer as a
    // missing right.
    QTest::newRow("not a finance kind") << 2 << Value(1) << BankImportFamily::NoRight;
    QTest::newRow("unknown currency") << 4 << Value(QStringLiteral("XXX")) << BankImportFamily::UnknownCurrency;
    QTest::newRow("account of another business") << 6 << Value(3) << BankImportFamily::ForeignAccount;
    QTest::newRow("zero amount") << 5 << Value(0.0) << BankImportFamily::BadAmount;
    // The test closes 1 March and this payment is dated the day before, so closing a day must
    // cover the earlier ones as well.
    QTest::newRow("closed day") << 0 << Value(DateTime::fromDate(2025, 2, 28)) << BankImportFamily::DayClosed;
}

void tst_BankImpServer::refusals() {
    QFETCH(int, arg);
    QFETCH(Value, value);
    QFETCH(int, answer);
    // Added for every case, though only the last one depends on it.
    m_server->execute(QStringLiteral("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (?, ?, 2)"),
                      {Trade, DateTime::fromDate(2025, 3, 1).ms});
    auto c = login();
    QVERIFY(c);
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    // A payer the catalog does not know, so a counterparty created ahead of the failing check
    // would be caught at the end.
    QVector<Value> args = payment(QStringLiteral("ИП Новиков"), {});
    args[arg] = value;
    QCOMPARE(c->call(names::method::DCh_Oper_Solmar, args).toInt(), answer);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), before);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr WHERE Name = 'ИП Новиков'")), 0);
}

// A statement is sent in one held transaction; its rollback takes the operations and the counterparties
// made for them.
void tst_BankImpServer::rolledBackStatementLeavesNothing() {
    auto c = login();
    QVERIFY(c);
    const qint64 opers = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    const qint64 reprs = count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr"));
    c->call(names::method::BeginTruns, {});
    QVector<Value> first = payment(QStringLiteral("ИП Новиков"), QStringLiteral("0012345678"));
    QVERIFY(c->call(names::method::DCh_Oper_Solmar, first).toInt() > 0);
    QVector<Value> second = payment(QStringLiteral("ИП Новиков"), {}, 0);
    QCOMPARE(c->call(names::method::DCh_Oper_Solmar, second).toInt(), BankImportFamily::BadAmount);
    c->call(names::method::RollbackTrans, {});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), opers);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr")), reprs);
}

// Rows of a sales report: taken ones count in the comparison by kitchen and others, refused ones are listed
// with their reason; a session of another business is refused.
void tst_BankImpServer::reportRowsAndTheirReasons() {
    m_server->execute(QStringLiteral("INSERT INTO WH_WareHouse (id_business, Name, NameKey) "
                                     "VALUES (?, 'Кухня', fold('Кухня'))"),
                      {Trade});
    auto c = login();
    QVERIFY(c);
    const qint64 session =
        c->call(names::method::Getid_Session, {Trade, false, QStringLiteral("Марочный НАЛ Период с")})
            .toInt();
    QVERIFY(session > 0);
    const auto mov = [&](const QString& wh, const QString& ware, const QString& amount, double price) {
        QVector<Value> a{Trade,     wh,
                         ware,      QStringLiteral("17"),
                         QString(), QString(QStringLiteral("Реализация - НАЛ-") + wh),
                         amount,    price,
                         0,         Value(DateTime::fromDate(2025, 3, 5)),
                         session,   1};
        return c->call(names::method::AddMov, a).toInt();
    };
    QVERIFY(mov(QStringLiteral("Склад: кухня"), QStringLiteral("Сахар"), QStringLiteral("2"), 50) > 0);
    QVERIFY(mov(QStringLiteral("Склад: Основной склад"), QStringLiteral("Сок яблочный"),
                QStringLiteral("3,5"), 10) > 0);
    QCOMPARE(mov(QStringLiteral("Склад: Основной склад"), QStringLiteral("Мёд"), QStringLiteral("1"), 10),
             -1);
    QCOMPARE(mov(QStringLiteral("Склад: Бар"), QStringLiteral("Сахар"), QStringLiteral("1"), 10), -2);
    QCOMPARE(mov(QStringLiteral("Склад: кухня"), QStringLiteral("Сахар"), QStringLiteral("два"), 10), -4);

    ClientDataSet cmp;
    cmp.setProvider(c.get(), names::provider::dsSelRep);
    cmp.setParam("@id_Session", session);
    cmp.setParam("@Mode", 2);
    cmp.setParam("@WH1_Amount", 2.0);
    cmp.setParam("@WH1_Summ", 100.0);
    cmp.setParam("@WH2_Amount", 5.5);
    cmp.setParam("@WH2_Summ", 55.0);
    cmp.open();
    QCOMPARE(cmp.recordCount(), 2);
    cmp.first();
    QCOMPARE(cmp.fieldByName("TotalAmount")->asFloat(), 2.0);
    QCOMPARE(cmp.fieldByName("TotalSum")->asFloat(), 100.0);
    QCOMPARE(cmp.fieldByName("TotalFile")->asFloat(), 100.0);
    cmp.next();
    QCOMPARE(cmp.fieldByName("TotalAmount")->asFloat(), 3.5);
    QCOMPARE(cmp.fieldByName("TotalSum")->asFloat(), 35.0);
    QCOMPARE(cmp.fieldByName("AmountFile")->asFloat(), 5.5);

    ClientDataSet msgs;
    msgs.setProvider(c.get(), names::provider::dspBCRep);
    msgs.setParam("@id_Session", session);
    msgs.open();
    QStringList comments;
    for (msgs.first(); !msgs.eof(); msgs.next())
        comments << msgs.fieldByName("comment")->asString();
    QCOMPARE(comments, (QStringList{QStringLiteral("Товар «Мёд» не найден в справочнике"),
                                    QStringLiteral("Склад «Бар» не найден в справочнике"),
                                    QStringLiteral("Количество «два» не число")}));

    m_server->execute(QStringLiteral("INSERT INTO SH_Session (id_business) VALUES (2)"));
    const qint64 foreign = m_server->scalar(QStringLiteral("SELECT MAX(id_Session) FROM SH_Session")).toInt();
    QVector<Value> a{Trade,
                     QStringLiteral("Склад: кухня"),
                     QStringLiteral("Сахар"),
                     QString(),
                     QString(),
                     QString(),
                     QStringLiteral("1"),
                     1.0,
                     0,
                     Value(DateTime::fromDate(2025, 3, 5)),
                     foreign,
                     1};
    QVERIFY(c->call(names::method::AddMov, a).toInt() < 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Item WHERE id_Session = %1").arg(foreign)), 0);
}

QTEST_GUILESS_MAIN(tst_BankImpServer)
#include "tst_bankimp_server.moc"
