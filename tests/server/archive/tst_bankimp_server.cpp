/*
 * Drives the two import paths of a running test server over a socket: bank payments, sent singly
 * or as a packed statement, and report rows, sent singly or as a packed batch into a session that
 * must be opened first. Each test gets its own server, seeded with demo catalogs and operations
 * and a kitchen warehouse. Requests answer with a positive id for a stored record or a negative
 * code for a refusal. The tests then read the tables past the client to see which operations,
 * counterparties, items and stock were really left behind, also after rollbacks and failures in
 * the middle of a batch.
 */
#include "common/ImportPacks.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/RowPack.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/archive/BankImportFamily.h"
#include "server/main/service/ServerFault.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <limits>

namespace tst_bankimp_server {

using namespace ravel;
using namespace ravel::server;

// Imports on the server: bank payments become finance operations of the trade business (user/user works
// there only; account 2 is its bank account, representative 1 "ООО «Ромашка»" with taxpayer 7702000001),
// and the warehouse program's report rows are kept per session with the reason of every row not taken.

constexpr qint64 Trade = DemoSeed::TradeBusinessId;

// Builds the positional arguments of a single payment, valid as they stand, and refusals() relies
// on the positions: 0 is the date, 1 the business, 2 the kind, 4 the currency, 5 the amount and 6
// the account. An empty name is sent as null, while an empty taxpayer number stays an empty text.
QVector<Value> payment(const QString& name, const QString& inn, double amount = 1234.5,
                       const QString& doc = QStringLiteral("15")) {
    return {Value(DateTime::fromDate(2025, 3, 5)),
            Trade,
            2,
            true,
            QStringLiteral("руб."),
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

constexpr qint64 Sugar = 1;
constexpr qint64 Main = DemoSeed::MainWarehouseId; // 90 of sugar in stock

// A report row of a batch, its cells given by column.
Row reportRow(std::initializer_list<std::pair<int, Value>> cells) {
    // Cells that are not given keep a default Value, so a test row lists just the columns its
    // report kind needs.
    Row r(importpack::ReportColumns);
    for (const auto& [column, v] : cells)
        r[column] = v;
    return r;
}

// Packs all rows into one byte value, which travels as a single argument of SH_AddItems.
Value packed(const QVector<Row>& rows) {
    return Value(RowPack::pack(importpack::ReportColumns, rows));
}

// A payment of a statement sent as a batch.
Row paymentRow(const QString& doc, double amount, const QString& name = {}, const QString& inn = {}) {
    using namespace importpack;
    // Has the same day and comment for all documents, so payments of one statement differ by
    // number, amount and counterparty. The name is null when empty, as in payment().
    Row r(PaymentColumns);
    r[PayDate] = Value(DateTime::fromDate(2025, 3, 5));
    r[PayIncoming] = 1;
    r[PayAmount] = amount;
    r[PayDocNo] = doc;
    r[PayComment] = QStringLiteral("Оплата");
    r[PayName] = name.isEmpty() ? Value() : Value(name);
    r[PayInn] = inn;
    return r;
}

// Each answer has two cells, an integer (item id, or a negative refusal code) and a reason that is
// null or a text of up to 255. If the bytes do not fit that layout the result is empty, so the
// size check of the caller fails before a cell is read.
QVector<Row> answersOf(const Value& answer) {
    const auto rows = RowPack::unpack(
        answer.toBytes(), {{RowPack::tagBit(RowPack::Integer), 0},
                           {RowPack::tagBit(RowPack::Null) | RowPack::tagBit(RowPack::Text), 255}});
    return rows ? *rows : QVector<Row>();
}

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
    void reportRowsBecomeWareOperations_data();
    void reportRowsBecomeWareOperations();
    void rowTakingStockBelowZeroIsRefused();
    void refusedRowsLeaveNothingAndTheBatchGoesOn_data();
    void refusedRowsLeaveNothingAndTheBatchGoesOn();
    void reconcilingWritesNoOperation();
    void badPacksAreRefusedWhole_data();
    void badPacksAreRefusedWhole();
    void statementInOneRequestAnswersPerPayment();
    void batchStoppedAtARowKeepsNothingOfTheCall_data();
    void batchStoppedAtARowKeepsNothingOfTheCall();

private:
    // The kitchen is added by init after the demo data, so its id is looked up by name and not
    // written down as a constant.
    qint64 kitchen() const {
        return m_server->scalar(QStringLiteral("SELECT id_Warehouse FROM WH_WareHouse WHERE Name = 'Кухня'"))
            .toInt();
    }
    // TOTAL gives 0.0 where SUM would give null, so a warehouse that never held sugar reads as
    // zero stock.
    double stock(qint64 warehouse) const {
        return m_server
            ->scalar(QStringLiteral("SELECT TOTAL(Qty) FROM v_PostWare WHERE id_Goods = ? AND ObjKind = 'W' "
                                    "AND ObjId = ?"),
                     {Sugar, warehouse})
            .toDouble();
    }
    // The default user is the plain one, who works in the trade business only; tests about rights
    // depend on that.
    std::unique_ptr<SocketConnection> login(const QString& user = QStringLiteral("user"));
    qint64 count(const QString& sql) const { return m_server->scalar(sql).toInt(); }

    std::unique_ptr<test::TestServer> m_server;
};

// Runs before each data row, so stock figures such as 90 of sugar hold at the start of every one
// of them, whatever an earlier row wrote.
void tst_BankImpServer::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCatalogs(db);
    DemoSeed::seedOperations(db);
    // The row goes in past the server, so NameKey, the folded form of the name, has to be filled
    // here as well. Report rows name this warehouse in lower case too.
    db.execute(QStringLiteral("INSERT INTO WH_WareHouse (id_business, Name, NameKey) "
                              "VALUES (?, 'Кухня', fold('Кухня'))"),
               {Trade});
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
    QVector<Value> args = payment(QStringLiteral("ООО «Ромашка»"), QStringLiteral("7702000001"));
    const qint64 id = c->call(names::method::DCh_Oper_Solmar, args).toInt();
    QVERIFY(id > 0);
    Database db;
    db.open(m_server->dbPath());
    // Read over a connection of its own, so the operation is seen as committed and not as the
    // answering session holds it.
    const QVector<Row> rows =
        db.query(QStringLiteral(
                     "SELECT OperVid, OperTypeIn, PriceOper_m4, id_Acc, id_Repr, id_ContrAgent, DateCreate, "
                     "AccInv_PayAssignment, Id_CurrencyOper, id_UserCreator FROM op_Oper2 WHERE id_Oper = ?"),
                 {id});
    QCOMPARE(rows.size(), 1);
    const Row& r = rows[0];
    QCOMPARE(r[0].toInt(), 2);
    QCOMPARE(r[1].toInt(), 1);
    // PriceOper_m4 has four implied decimals: 1234.5 * 10000 = 12345000.
    QCOMPARE(r[2].toInt(), 12345000);
    QCOMPARE(r[3].toInt(), 2);
    QCOMPARE(r[4].toInt(), 1);
    QCOMPARE(r[5].toInt(), 1);
    QCOMPARE(r[6].toInt(), DateTime::fromDate(2025, 3, 5).ms);
    // The document number of the payment is kept in AccInv_PayAssignment.
    QCOMPARE(r[7].toString(), QStringLiteral("15"));
    QCOMPARE(r[8].toInt(), 1);
    QCOMPARE(r[9].toInt(), DemoSeed::PlainUserId);
    // The import must also leave the rows the archive lists read and exactly one history row, as
    // an operation entered by hand would.
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM op_ArcLine WHERE id_Oper = %1").arg(id)) > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = %1").arg(id)), 1);

    QVector<Value> again = payment(QStringLiteral("ООО «Ромашка»"), QStringLiteral("7702000001"));
    QCOMPARE(c->call(names::method::DCh_Oper_Solmar, again).toInt(), BankImportFamily::AlreadyImported);
    // Same day and sum but document 16 instead of 15: this is another payment and must get an
    // operation of its own.
    QVector<Value> otherDoc = payment(QStringLiteral("ООО «Ромашка»"), {}, 1234.5, QStringLiteral("16"));
    QVERIFY(c->call(names::method::DCh_Oper_Solmar, otherDoc).toInt() > id);
}

// The expected name is read back through the stored operation, and created tells whether the
// number of counterparties may grow by one.
void tst_BankImpServer::counterpartyIsFoundOrCreated_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("reprName"); // empty: no counterparty
    QTest::addColumn<bool>("created");
    // Written in lower case, the name must still find the existing record and not create a second
    // one.
    QTest::newRow("by name, any case") << "ооо «ромашка»"
                                       << ""
                                       << "ООО «Ромашка»" << false;
    // With no name to go by, the taxpayer number alone selects the counterparty.
    QTest::newRow("by taxpayer number when unnamed") << ""
                                                     << "6901000002"
                                                     << "ЗАО «Поставщик»" << false;
    // As a number 0012345678 would become 12345678, so it has to stay text all the way to the
    // table.
    QTest::newRow("new one keeps leading zeros") << "ИП Новиков"
                                                 << "0012345678"
                                                 << "ИП Новиков" << true;
    // With nothing to identify the payer the payment is still stored, only without a counterparty,
    // and none is made up for it.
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
    // Counted before the call, because the demo data already has counterparties of its own.
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr"));
    QVector<Value> args = payment(name, inn);
    const qint64 id = c->call(names::method::DCh_Oper_Solmar, args).toInt();
    QVERIFY(id > 0);
    // The LEFT JOIN keeps the operation's row when it has no counterparty; the name is then null
    // and reads as the empty text the data row expects.
    QCOMPARE(m_server
                 ->scalar(QStringLiteral("SELECT r.Name FROM op_Oper2 o LEFT JOIN CA_Repr r "
                                         "ON r.id_Repr = o.id_Repr WHERE o.id_Oper = ?"),
                          {id})
                 .toString(),
             reprName);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr")), before + (created ? 1 : 0));
    if (created) {
        // Awaiting approval, with its counterparty, and the number as the bank wrote it.
        QCOMPARE(
            m_server->scalar(QStringLiteral("SELECT INN FROM CA_Repr WHERE Name = ?"), {name}).toString(),
            inn);
        QVERIFY(
            m_server->scalar(QStringLiteral("SELECT ID_Main FROM CA_Repr WHERE Name = ?"), {name}).isNull());
        // The name is written out because one data row alone creates a counterparty; another
        // creating row would have to pass its name here.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CA_ContrAgent WHERE Name = 'ИП Новиков' "
                                      "AND ID_Main IS NULL")),
                 1);
    }
}

// Each row replaces a single argument of a payment that is otherwise accepted, so the answer can
// be traced to that one value.
void tst_BankImpServer::refusals_data() {
    QTest::addColumn<int>("arg");
    QTest::addColumn<Value>("value");
    QTest::addColumn<int>("answer");
    QTest::newRow("another business")
        << 1 << Value(DemoSeed::ProductionBusinessId) << BankImportFamily::NoRight;
    // Kind 1 is a ware operation; this import takes finance kind 2 and answers anything like it as
    // a lack of right.
    QTest::newRow("not a finance kind") << 2 << Value(1) << BankImportFamily::NoRight;
    QTest::newRow("unknown currency")
        << 4 << Value(QStringLiteral("XXX")) << BankImportFamily::UnknownCurrency;
    QTest::newRow("account of another business") << 6 << Value(3) << BankImportFamily::ForeignAccount;
    QTest::newRow("zero amount") << 5 << Value(0.0) << BankImportFamily::BadAmount;
    // The closed day set up by the test is 1 March and the payment is dated 28 February, so
    // closing a day also shuts the days before it. The usual date, 5 March, stays open for the
    // other rows.
    QTest::newRow("closed day") << 0 << Value(DateTime::fromDate(2025, 2, 28)) << BankImportFamily::DayClosed;
}

void tst_BankImpServer::refusals() {
    QFETCH(int, arg);
    QFETCH(Value, value);
    QFETCH(int, answer);
    // The closed day is there for all data rows; the ones that test something else pay on 5 March
    // and must get their own answer.
    m_server->execute(QStringLiteral("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (?, ?, 2)"),
                      {Trade, DateTime::fromDate(2025, 3, 1).ms});
    auto c = login();
    QVERIFY(c);
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    // The payer is unknown to the catalog, so an accepted payment would create a counterparty.
    // That makes it visible if a refusal comes too late and leaves the new record behind.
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
    // From here the operation and the counterparty of the first payment exist in the open
    // transaction only, until the client commits or rolls back.
    c->call(names::method::BeginTruns, {});
    QVector<Value> first = payment(QStringLiteral("ИП Новиков"), QStringLiteral("0012345678"));
    QVERIFY(c->call(names::method::DCh_Oper_Solmar, first).toInt() > 0);
    // A zero amount is answered with a code and not an error, so the transaction is still open and
    // the client decides to roll it back.
    QVector<Value> second = payment(QStringLiteral("ИП Новиков"), {}, 0);
    QCOMPARE(c->call(names::method::DCh_Oper_Solmar, second).toInt(), BankImportFamily::BadAmount);
    c->call(names::method::RollbackTrans, {});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), opers);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr")), reprs);
}

// Rows of a sales report: taken ones count in the comparison by kitchen and others, refused ones are listed
// with their reason; a session of another business is refused.
void tst_BankImpServer::reportRowsAndTheirReasons() {
    // Sugar in the kitchen for its sale.
    m_server->execute(QStringLiteral("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, "
                                     "id_Warehouse) VALUES (?, 1, 1, ?, ?)"),
                      {Trade, DateTime::fromDate(2025, 3, 1).ms, kitchen()});
    // The header inserted just before has the highest id, which ties the line to it. The 10
    // received cover the sale of 2 below.
    m_server->execute(
        QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, AmountOper, AmountOperBaseMS) "
                       "VALUES ((SELECT MAX(id_Oper) FROM op_Oper2), ?, 10, 10)"),
        {Sugar});
    auto c = login();
    QVERIFY(c);
    const qint64 session =
        c->call(names::method::Getid_Session, {Trade, false, QStringLiteral("Марочный НАЛ Период с")})
            .toInt();
    QVERIFY(session > 0);
    // Sends one row with the cells as the report has them: the warehouse with its prefix and the
    // quantity as text. A stored row answers with its id, a refused one with a negative code.
    const auto mov = [&](const QString& wh, const QString& ware, const QString& amount, double price) {
        QVector<Value> a{Trade,     wh,
                         ware,      QStringLiteral("17"),
                         QString(), QString(QStringLiteral("Реализация - НАЛ-") + wh),
                         amount,    price,
                         0,         Value(DateTime::fromDate(2025, 3, 5)),
                         session,   1};
        return c->call(names::method::AddMov, a).toInt();
    };
    // The warehouse is written in lower case and with a prefix, and must still be matched to the
    // kitchen.
    QVERIFY(mov(QStringLiteral("Склад: кухня"), QStringLiteral("Сахар"), QStringLiteral("2"), 50) > 0);
    // The quantity has a decimal comma and is expected to count as 3.5 in the comparison below.
    QVERIFY(mov(QStringLiteral("Склад: Основной склад"), QStringLiteral("Сок яблочный"),
                QStringLiteral("3,5"), 10) > 0);
    // The codes tell the reasons apart: -1 for an unknown ware, -2 for an unknown warehouse, -4
    // for a quantity that is not a number.
    QCOMPARE(mov(QStringLiteral("Склад: Основной склад"), QStringLiteral("Мёд"), QStringLiteral("1"), 10),
             -1);
    QCOMPARE(mov(QStringLiteral("Склад: Бар"), QStringLiteral("Сахар"), QStringLiteral("1"), 10), -2);
    QCOMPARE(mov(QStringLiteral("Склад: кухня"), QStringLiteral("Сахар"), QStringLiteral("два"), 10), -4);

    // The parameters carry the totals of the file, WH1 for the kitchen and WH2 for the rest, to be
    // set against what was taken. For the rest the file has 3.5 + 1 + 1 = 5.5 in amount and 35 +
    // 10 + 10 = 55 in sum, since it includes the two refused rows of 1 at 10 each.
    ClientDataSet cmp;
    cmp.setProvider(c.get(), names::provider::dsSelRep);
    cmp.setParam("@id_Session", session);
    cmp.setParam("@Mode", 2);
    cmp.setParam("@WH1_Amount", 2.0);
    cmp.setParam("@WH1_Summ", 100.0);
    cmp.setParam("@WH2_Amount", 5.5);
    cmp.setParam("@WH2_Summ", 55.0);
    cmp.open();
    // One record for the kitchen and one for the other warehouses, the kitchen first.
    QCOMPARE(cmp.recordCount(), 2);
    cmp.first();
    QCOMPARE(cmp.fieldByName("TotalAmount")->asFloat(), 2.0);
    // 2 at a price of 50 give 100, the same as the file's sum, so the kitchen agrees.
    QCOMPARE(cmp.fieldByName("TotalSum")->asFloat(), 100.0);
    QCOMPARE(cmp.fieldByName("TotalFile")->asFloat(), 100.0);
    cmp.next();
    // Only the juice was taken here, 3.5 at 10 = 35, against 5.5 in the file: the gap is what the
    // refused rows account for.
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
    // Three refused rows give three messages, in the order the rows were sent; the two taken ones
    // add none. The outer parentheses keep the commas of the list from splitting the macro's
    // arguments.
    QCOMPARE(comments, (QStringList{QStringLiteral("Товар «Мёд» не найден в справочнике"),
                                    QStringLiteral("Склад «Бар» не найден в справочнике"),
                                    QStringLiteral("Количество «два» не число")}));

    // The session is put straight into the table for business 2, because the logged-in user could
    // not open one there.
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
    // Unlike a refused row of the user's own session, this one must not even be kept as a message.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Item WHERE id_Session = %1").arg(foreign)), 0);
}

// Expected stocks start from 90 of sugar at the main warehouse and none in the kitchen. The same
// columns mean different things by report kind, so each row shows which cells decide direction,
// warehouse and other side.
void tst_BankImpServer::reportRowsBecomeWareOperations_data() {
    using namespace importpack;
    QTest::addColumn<int>("kind");
    QTest::addColumn<Row>("row");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("sender"); // a transfer's other warehouse
    QTest::addColumn<qint64>("counterparty");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("kitchenStock"); // after; before it holds none
    QTest::addColumn<double>("mainStock");
    const Value day(DateTime::fromDate(2025, 3, 5));
    // OperText names the receiving warehouse and the counterparty is looked up by name: 90 + 5 =
    // 95.
    QTest::newRow("receipt from a counterparty") << int(ReportKind::Movement)
                                                 << reportRow({{Counterparty, "ЗАО «Поставщик»"},
                                                               {Goods, "Сахар"},
                                                               {OperText, "Основной склад"},
                                                               {Amount, 5.0},
                                                               {Price, 40.0},
                                                               {Date, day},
                                                               {DocText, "п/н №7 от 05.03.2025"}})
                                                 << true << "Основной склад"
                                                 << "" << qint64(2) << 5.0 << 0.0 << 95.0;
    // The counterparty cell names an own warehouse, which makes the row a transfer and not a
    // purchase. The operation stands at the receiver with the sender as its other warehouse, and
    // no counterparty is stored: 90 - 2 = 88 and 0 + 2 = 2.
    QTest::newRow("transfer between own warehouses") << int(ReportKind::Movement)
                                                     << reportRow({{Counterparty, "Основной склад"},
                                                                   {Goods, "Сахар"},
                                                                   {OperText, "Кухня"},
                                                                   {Amount, 2.0},
                                                                   {Date, day}})
                                                     << true << "Кухня"
                                                     << "Основной склад" << qint64(0) << 2.0 << 2.0 << 88.0;
    // A negative amount turns the row into an outgoing operation. The quantity is stored as a
    // positive 1.5 and the direction separately: 90 - 1.5 = 88.5.
    QTest::newRow("stock gone at one warehouse") << int(ReportKind::Movement)
                                                 << reportRow({{Counterparty, "Основной склад"},
                                                               {Goods, "Сахар"},
                                                               {OperText, "с/в Основной склад"},
                                                               {Amount, -1.5},
                                                               {Price, 20.0},
                                                               {Date, day}})
                                                 << false << "Основной склад"
                                                 << "" << qint64(0) << 1.5 << 0.0 << 88.5;
    // A revision gives the counted stock, not a movement. The kitchen holds none and 4.5 were
    // counted, so an incoming operation of 4.5 makes up the difference.
    QTest::newRow("revision counts more than the stock") << int(ReportKind::Revision)
                                                         << reportRow({{Warehouse, "Склад: Кухня"},
                                                                       {Goods, "Сахар"},
                                                                       {GoodsCode, "17"},
                                                                       {Measure, "кг"},
                                                                       {Amount, "4,5"},
                                                                       {Price, 10.0},
                                                                       {Date, day}})
                                                         << true << "Кухня"
                                                         << "" << qint64(0) << 4.5 << 4.5 << 90.0;
    // 60 were counted where 90 are on record, so an outgoing operation of 30 brings the stock down
    // to the count.
    QTest::newRow("revision counts less than the stock")
        << int(ReportKind::Revision)
        << reportRow({{Warehouse, "Склад: Основной склад"}, {Goods, "Сахар"}, {Amount, "60"}, {Date, day}})
        << false << "Основной склад"
        << "" << qint64(0) << 30.0 << 0.0 << 60.0;
    // The quantity comes as text and leaves the warehouse: 90 - 3 = 87.
    QTest::newRow("sale") << int(ReportKind::Sale)
                          << reportRow({{Warehouse, "Склад: Основной склад"},
                                        {Goods, "Сахар"},
                                        {GoodsCode, "17"},
                                        {OperText, "Реализация - НАЛ-Склад: Основной склад"},
                                        {Amount, "3"},
                                        {Price, 60.0},
                                        {Price2, 40.0},
                                        {Date, day}})
                          << false << "Основной склад"
                          << "" << qint64(0) << 3.0 << 0.0 << 87.0;
}

// Each taken row is one ware operation of the session, written with its history and archive rows, and the
// stock the server computes moves by the row.
void tst_BankImpServer::reportRowsBecomeWareOperations() {
    QFETCH(int, kind);
    QFETCH(Row, row);
    QFETCH(bool, incoming);
    QFETCH(QString, warehouse);
    QFETCH(QString, sender);
    QFETCH(qint64, counterparty);
    QFETCH(double, quantity);
    QFETCH(double, kitchenStock);
    QFETCH(double, mainStock);
    // The expected stocks of the data rows are worked out from this figure, so a change in the
    // demo data is reported here first.
    QCOMPARE(stock(Main), 90.0);
    auto c = login();
    QVERIFY(c);
    const qint64 session =
        c->call(names::method::Getid_Session, {Trade, kind == 2, QStringLiteral("x")}).toInt();
    const QVector<Row> answers =
        answersOf(c->call(names::method::SH_AddItems, {Trade, session, kind, 1, packed({row})}));
    QCOMPARE(answers.size(), 1);
    // On failure the second cell of the answer, the server's reason, becomes the message.
    QVERIFY2(answers[0][0].toInt() > 0, qPrintable(answers[0][1].toString()));
    // The answer is the id of the kept report row; the operation made from it is reached through
    // SH_Item.
    const qint64 oper =
        m_server->scalar(QStringLiteral("SELECT id_Oper FROM SH_Item WHERE id_Item = ?"), {answers[0][0]})
            .toInt();
    QVERIFY(oper > 0);
    Database db;
    db.open(m_server->dbPath());
    const QVector<Row> op = db.query(
        QStringLiteral(
            "SELECT o.OperVid, o.OperTypeIn, w.Name, COALESCE(x.Name, ''), COALESCE(o.id_ContrAgent, 0), "
            "o.id_Session, l.id_Goods, l.AmountOper, o.id_UserCreator FROM op_Oper2 o "
            "JOIN op_OperWare l ON l.id_Oper = o.id_Oper "
            "LEFT JOIN WH_WareHouse w ON w.id_Warehouse = o.id_Warehouse "
            "LEFT JOIN WH_WareHouse x ON x.id_Warehouse = o.id_Warehouse_Ext WHERE o.id_Oper = ?"),
        {oper});
    // The query joins the lines, so one row means one operation with exactly one line.
    QCOMPARE(op.size(), 1);
    QCOMPARE(op[0][0].toInt(), 1);
    // OperTypeIn is nonzero for incoming goods, whatever sign the report's amount had.
    QCOMPARE(op[0][1].toInt() != 0, incoming);
    QCOMPARE(op[0][2].toString(), warehouse);
    QCOMPARE(op[0][3].toString(), sender);
    QCOMPARE(op[0][4].toInt(), counterparty);
    QCOMPARE(op[0][5].toInt(), session);
    QCOMPARE(op[0][6].toInt(), Sugar);
    QCOMPARE(op[0][7].toDouble(), quantity);
    QCOMPARE(op[0][8].toInt(), DemoSeed::PlainUserId);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = %1").arg(oper)), 1);
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM op_ArcLine WHERE id_Oper = %1").arg(oper)) > 0);
    // Stock is read from the view the server computes it with, so the operation must count there
    // and not merely exist.
    QCOMPARE(stock(kitchen()), kitchenStock);
    QCOMPARE(stock(Main), mainStock);
}

// A sale of more than the warehouse holds is refused with the stock rule's words and leaves no operation;
// the other rows of the batch are written, and the refused one is listed among the session's messages.
void tst_BankImpServer::rowTakingStockBelowZeroIsRefused() {
    using namespace importpack;
    auto c = login();
    QVERIFY(c);
    const qint64 session = c->call(names::method::Getid_Session, {Trade, false, QStringLiteral("x")}).toInt();
    const qint64 opers = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    const Value day(DateTime::fromDate(2025, 3, 5));
    const auto sale = [&](const QString& amount) {
        return reportRow({{Warehouse, "Склад: Основной склад"},
                          {Goods, "Сахар"},
                          {Amount, amount},
                          {Price, 60.0},
                          {Date, day}});
    };
    // The rows are judged one after another: 80 of 90 leave 10, the sale of 20 lacks 10 and is
    // refused, and the sale of 5 still fits and leaves 5.
    const QVector<Row> answers =
        answersOf(c->call(names::method::SH_AddItems, {Trade, session, int(ReportKind::Sale), 1,
                                                       packed({sale("80"), sale("20"), sale("5")})}));
    QCOMPARE(answers.size(), 3);
    QVERIFY(answers[0][0].toInt() > 0);
    // -5 is the answer for a row the stock rule turns down; the second cell carries the rule's
    // text with ware, warehouse and shortage.
    QCOMPARE(answers[1][0].toInt(), -5);
    const QString reason =
        QStringLiteral("Недостаточно товара «Сахар» на складе «Основной склад»: не хватает 10 кг");
    QCOMPARE(answers[1][1].toString(), reason);
    QVERIFY(answers[2][0].toInt() > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), opers + 2);
    QCOMPARE(stock(Main), 5.0);
    // The refused row is kept in the session, but with no operation linked to it, and that is what
    // the message list shows.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Item WHERE id_Session = %1 AND id_Oper IS NULL")
                       .arg(session)),
             1);
    ClientDataSet msgs;
    msgs.setProvider(c.get(), names::provider::dspBCRep);
    msgs.setParam("@id_Session", session);
    msgs.open();
    QCOMPARE(msgs.recordCount(), 1);
    QCOMPARE(msgs.fieldByName("comment")->asString(), reason);
}

// Each row set mixes taken and refused rows so that the result depends on the running stock.
// Judging by the stock before the batch, or letting a refused row change it, would give other
// reasons or other final figures.
void tst_BankImpServer::refusedRowsLeaveNothingAndTheBatchGoesOn_data() {
    using namespace importpack;
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("reserved"); // of sugar at the main warehouse before the batch
    QTest::addColumn<QVector<Row>>("rows");
    QTest::addColumn<QStringList>("reasons"); // per row: empty when taken
    QTest::addColumn<double>("mainStock");    // after; before it holds 90
    QTest::addColumn<double>("kitchenStock"); // after; before it holds none
    const Value day(DateTime::fromDate(2025, 3, 5));
    const auto receipt = [&](double amount) {
        return reportRow({{Counterparty, "ЗАО «Поставщик»"},
                          {Goods, "Сахар"},
                          {OperText, "Основной склад"},
                          {Amount, amount},
                          {Price, 40.0},
                          {Date, day}});
    };
    // The amount is negated here, so the data rows can state how much goes out as a positive
    // number.
    const auto gone = [&](double amount) {
        return reportRow({{Counterparty, "Основной склад"},
                          {Goods, "Сахар"},
                          {OperText, "с/в Основной склад"},
                          {Amount, -amount},
                          {Date, day}});
    };
    // The sender goes into the counterparty cell and the receiver into OperText, as in a movement
    // report.
    const auto transfer = [&](const char* from, const char* to, double amount) {
        return reportRow(
            {{Counterparty, from}, {Goods, "Сахар"}, {OperText, to}, {Amount, amount}, {Date, day}});
    };
    const auto sale = [&](const char* amount) {
        return reportRow({{Warehouse, "Склад: Основной склад"},
                          {Goods, "Сахар"},
                          {Amount, amount},
                          {Price, 60.0},
                          {Date, day}});
    };
    // The placeholder takes the shortage, the part of the row that the stock does not cover at
    // that point of the batch.
    const QString mainShort =
        QStringLiteral("Недостаточно товара «Сахар» на складе «Основной склад»: не хватает %1 кг");
    const QString kitchenShort =
        QStringLiteral("Недостаточно товара «Сахар» на складе «Кухня»: не хватает %1 кг");
    // 90 + 50 = 140, minus 120 leaves 20; 30 lacks 10 and is refused; the last 20 takes the stock
    // to exactly zero, which is allowed.
    QTest::newRow("a receipt of the batch covers a later outgo")
        << int(ReportKind::Movement) << 0.0 << QVector<Row>{receipt(50), gone(120), gone(30), gone(20)}
        << QStringList{"", "", mainShort.arg(10), ""} << 0.0 << 0.0;
    // The kitchen starts empty, so sending 2 lacks 2. After 5 arrive it can send 2 and keeps 3,
    // and sending 4 then lacks 1. The main warehouse goes 90 - 5 + 2 = 87.
    QTest::newRow("a transfer of the batch fills the warehouse a later one empties")
        << int(ReportKind::Movement) << 0.0
        << QVector<Row>{transfer("Кухня", "Основной склад", 2), transfer("Основной склад", "Кухня", 5),
                        transfer("Кухня", "Основной склад", 2), transfer("Кухня", "Основной склад", 4)}
        << QStringList{kitchenShort.arg(2), "", "", kitchenShort.arg(1)} << 87.0 << 3.0;
    // 80 leave 10 and 20 lacks 10; two sales of 5 use up the rest, so even 1 more is short by 1.
    QTest::newRow("sales of the batch use up the stock")
        << int(ReportKind::Sale) << 0.0
        << QVector<Row>{sale("80"), sale("20"), sale("5"), sale("5"), sale("1")}
        << QStringList{"", mainShort.arg(10), "", "", mainShort.arg(1)} << 0.0 << 0.0;
    // With 85 reserved only 5 of the 90 can be sold. The first 3 leave 2 free, the next 3 lacks 1,
    // and 2 fits exactly. The stock ends at 85, the reserved amount, and the reason names the
    // reservation as well.
    QTest::newRow("a reservation holds stock from every sale")
        << int(ReportKind::Sale) << 85.0 << QVector<Row>{sale("3"), sale("3"), sale("2")}
        << QStringList{"", mainShort.arg(1) + QStringLiteral(" (в резерве 85 кг)"), ""} << 85.0 << 0.0;
}

// Catches a row judged against the stock as it was before the batch (the rows before it in the same call
// move it) and a refused row that leaves anything of its operation behind: it is named with the stock
// rule's words, the rows around it are written, and no stock goes below what reservations hold.
void tst_BankImpServer::refusedRowsLeaveNothingAndTheBatchGoesOn() {
    QFETCH(int, kind);
    QFETCH(double, reserved);
    QFETCH(QVector<Row>, rows);
    QFETCH(QStringList, reasons);
    QFETCH(double, mainStock);
    QFETCH(double, kitchenStock);
    // The reservation is an operation of kind 201 with a line. It does not lower the stock that
    // stock() reads, it only limits what may go out. It is stored before the counts below, so they
    // do not take it for a row of the batch.
    if (reserved > 0) {
        m_server->execute(
            QStringLiteral("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, "
                           "id_Warehouse) VALUES (?, 201, 0, ?, ?)"),
            {Trade, DateTime::fromDate(2025, 3, 1).ms, Main});
        m_server->execute(
            QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, AmountOper, AmountOperBaseMS) "
                           "VALUES ((SELECT MAX(id_Oper) FROM op_Oper2), ?, ?, ?)"),
            {Sugar, reserved, reserved});
    }
    auto c = login();
    QVERIFY(c);
    const qint64 session = c->call(names::method::Getid_Session, {Trade, false, QStringLiteral("x")}).toInt();
    // A taken row adds one record to each of these tables and a refused one adds none, so every
    // count must grow by exactly the number of taken rows.
    const char* tables[] = {"op_Oper2", "op_OperWare", "op_OperHist"};
    QVector<qint64> before;
    for (const char* t : tables)
        before << count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
    const QVector<Row> answers =
        answersOf(c->call(names::method::SH_AddItems, {Trade, session, kind, 1, packed(rows)}));
    QCOMPARE(answers.size(), rows.size());
    int taken = 0;
    // An empty reason means that the row must be taken; otherwise both the code and the full text
    // must match.
    for (int i = 0; i < rows.size(); ++i) {
        if (reasons[i].isEmpty()) {
            QVERIFY2(answers[i][0].toInt() > 0,
                     qPrintable(QStringLiteral("row %1: %2").arg(i + 1).arg(answers[i][1].toString())));
            ++taken;
        } else {
            QCOMPARE(answers[i][0].toInt(), -5);
            QCOMPARE(answers[i][1].toString(), reasons[i]);
        }
    }
    for (qsizetype i = 0; i < before.size(); ++i)
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tables[i]))),
                 before[i] + taken);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_Session = %1").arg(session)),
             taken);
    // Archive rows whose operation is gone would show that a refused row was undone only in part.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_ArcLine WHERE id_Oper NOT IN "
                                  "(SELECT id_Oper FROM op_Oper2)")),
             0);
    // The refused rows are still on record in the session, without an operation and with event
    // type 5, the counterpart of the answer -5.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Item WHERE id_Session = %1 AND id_Oper IS NULL "
                                  "AND eventType = 5")
                       .arg(session)),
             rows.size() - taken);
    QCOMPARE(stock(Main), mainStock);
    QCOMPARE(stock(kitchen()), kitchenStock);
}

// "Режим сверки": the rows are checked and kept, no operation is written.
void tst_BankImpServer::reconcilingWritesNoOperation() {
    using namespace importpack;
    auto c = login();
    QVERIFY(c);
    const qint64 session = c->call(names::method::Getid_Session, {Trade, false, QStringLiteral("x")}).toInt();
    const qint64 opers = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    // The fourth argument is 0 here and 1 where operations are to be written. The sale of 500 is
    // far more than the 90 in stock and still gets an id, because the stock rule has no operation
    // to judge.
    const QVector<Row> answers = answersOf(c->call(
        names::method::SH_AddItems, {Trade, session, int(ReportKind::Sale), 0,
                                     packed({reportRow({{Warehouse, "Основной склад"},
                                                        {Goods, "Сахар"},
                                                        {Amount, "500"},
                                                        {Date, Value(DateTime::fromDate(2025, 3, 5))}})})}));
    QCOMPARE(answers.size(), 1);
    QVERIFY(answers[0][0].toInt() > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), opers);
    QCOMPARE(stock(Main), 90.0);
}

// Each pack breaks the layout in one way. Where it can, a good row goes first, so that a server
// storing rows as it reads them would be found out.
void tst_BankImpServer::badPacksAreRefusedWhole_data() {
    using namespace importpack;
    QTest::addColumn<Value>("pack");
    const Row good = reportRow({{Warehouse, "Основной склад"}, {Goods, "Сахар"}, {Amount, "1"}});
    // Two good rows packed soundly, the base for the packs that are damaged byte by byte below.
    const QByteArray sound = RowPack::pack(ReportColumns, {good, good});
    QTest::newRow("not bytes") << Value(QStringLiteral("Сахар;1"));
    QTest::newRow("a column short") << Value(RowPack::pack(ReportColumns - 1, {good}));
    // The price column takes a number, so the text 60 must be refused and not converted, even
    // though it reads as one.
    Row textPrice = good;
    textPrice[Price] = QStringLiteral("60");
    QTest::newRow("text where a number goes") << packed({good, textPrice});
    // 256 letters, more than the column for the ware's name takes.
    Row longName = good;
    longName[Goods] = QString(256, u'я');
    QTest::newRow("text longer than its column") << packed({good, longName});
    // The cell is a proper number, so its type passes and only the value is beyond any day.
    Row farDay = good;
    farDay[Date] = 1e300;
    QTest::newRow("a day number out of range") << packed({good, farDay});
    // The rows are complete and one byte follows them; the next pack lacks its last byte instead.
    // The reader has to use up exactly all bytes.
    QTest::newRow("bytes left over") << Value(sound + "x");
    QTest::newRow("cut short") << Value(sound.left(sound.size() - 1));
    // Offsets 7 and 11 depend on how RowPack lays out its bytes: the first falls into the row
    // count, the second on the tag of a cell. If the layout changes they must move along, or these
    // packs would test something else.
    QByteArray manyRows = sound;
    manyRows[7] = '\xff';
    QTest::newRow("more rows than bytes") << Value(manyRows);
    QByteArray badTag = RowPack::pack(ReportColumns, {good});
    badTag[11] = 9;
    QTest::newRow("unknown tag") << Value(badTag);
}

// A batch that breaks its layout is a server error and nothing of it is kept, not even its good rows.
void tst_BankImpServer::badPacksAreRefusedWhole() {
    QFETCH(Value, pack);
    auto c = login();
    QVERIFY(c);
    const qint64 session = c->call(names::method::Getid_Session, {Trade, false, QStringLiteral("x")}).toInt();
    // The fault arrives as an exception and not as answers per row, since a pack that cannot be
    // read has no rows to answer for.
    QVERIFY_THROWS_EXCEPTION(Error, c->call(names::method::SH_AddItems, {Trade, session, 3, 1, pack}));
    // Counts the whole table, so a row kept under any session would be noticed.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SH_Item")), 0);
    QCOMPARE(stock(Main), 90.0);
}

// A statement sent in one request answers each payment as the single method would: a new operation, one
// stored before, a refusal; the payments share the counterparty made for the first of them.
void tst_BankImpServer::statementInOneRequestAnswersPerPayment() {
    using namespace importpack;
    auto c = login();
    QVERIFY(c);
    // Stored through the single method first, so that the statement's first payment meets its own
    // earlier copy.
    QVector<Value> first = payment(QStringLiteral("ООО «Ромашка»"), {}, 10, QStringLiteral("1"));
    QVERIFY(c->call(names::method::DCh_Oper_Solmar, first).toInt() > 0);
    const auto pay = [](const QString& doc, double amount, const QString& name, const QString& inn) {
        return paymentRow(doc, amount, name, inn);
    };
    // Taken after the first payment, whose payer is already in the catalog, so the growth counted
    // later belongs to the statement.
    const qint64 reprs = count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr"));
    // The business, the account and the currency are given once for the whole statement; the pack
    // holds what differs between payments.
    const Value answer = c->call(
        names::method::DCh_Oper_SolmarList,
        {Trade, 2, QStringLiteral("руб."),
         Value(RowPack::pack(PaymentColumns,
                             {pay("1", 10, "ООО «Ромашка»", ""), pay("2", 20, "ИП Новиков", "0012345678"),
                              pay("3", 0, "ИП Новиков", ""), pay("4", 30, "ИП Новиков", "0012345678")}))});
    // Answers are a single integer per payment, in the order sent, without a text, so they are
    // unpacked with one column and not by answersOf.
    const auto answers = RowPack::unpack(answer.toBytes(), {{RowPack::tagBit(RowPack::Integer), 0}});
    QVERIFY(answers);
    QCOMPARE(answers->size(), 4);
    QCOMPARE((*answers)[0][0].toInt(), BankImportFamily::AlreadyImported);
    QVERIFY((*answers)[1][0].toInt() > 0);
    // The refused third payment does not stop the statement: the fourth is stored after it.
    QCOMPARE((*answers)[2][0].toInt(), BankImportFamily::BadAmount);
    QVERIFY((*answers)[3][0].toInt() > (*answers)[1][0].toInt());
    // Two payments name the new payer, but the one made for the second payment is found again by
    // the fourth.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CA_Repr")), reprs + 1);
    // One distinct value means that both operations point to the same counterparty; if neither had
    // one the count would be 0, as nulls are not counted.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT id_Repr) FROM op_Oper2 WHERE id_Oper IN (%1, %2)")
                       .arg((*answers)[1][0].toInt())
                       .arg((*answers)[3][0].toInt())),
             1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = %1")
                       .arg((*answers)[3][0].toInt())),
             1);

    // Another business's account answers every payment with its refusal; nothing is written.
    const qint64 opers = count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2"));
    // Account 3 belongs to another business. It is wrong for the statement as a whole, yet each
    // payment still gets its own answer, so the client can match answers to payments by position.
    const Value foreign =
        c->call(names::method::DCh_Oper_SolmarList,
                {Trade, 3, QStringLiteral("руб."),
                 Value(RowPack::pack(PaymentColumns, {pay("9", 5, "", ""), pay("10", 6, "", "")}))});
    const auto refused = RowPack::unpack(foreign.toBytes(), {{RowPack::tagBit(RowPack::Integer), 0}});
    QVERIFY(refused);
    QCOMPARE(refused->size(), 2);
    QCOMPARE((*refused)[1][0].toInt(), BankImportFamily::ForeignAccount);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")), opers);
}

// Covers both packed methods, with and without a transaction held by the client, and two moments
// of failure. The message is compared in full, so it has to name the third row, counted from 1.
void tst_BankImpServer::batchStoppedAtARowKeepsNothingOfTheCall_data() {
    QTest::addColumn<bool>("statement"); // else report rows
    QTest::addColumn<bool>("held");      // sent in a transaction the client holds
    QTest::addColumn<bool>("afterWriting");
    QTest::addColumn<QString>("message");
    const QString failed = QStringLiteral("запись отвергнута");
    // The expected texts for a bad day are built by the server's own fault functions, so a change
    // of their wording does not break the test, while the named payment or cell still has to be
    // right.
    const QString payDay = fault::dateOutOfRange(
        QStringLiteral("дата платежа 3 в аргументе 4 метода «%1»").arg(names::method::DCh_Oper_SolmarList));
    const QString rowDay = fault::dateOutOfRange(
        fault::cell(QStringLiteral("DateOper"), 3, QString(names::method::SH_AddItems)));
    QTest::newRow("report, held, fails after writing")
        << false << true << true << QStringLiteral("Строка 3 отчёта не записана: ") + failed;
    QTest::newRow("report, own transaction, fails after writing")
        << false << false << true << QStringLiteral("Строка 3 отчёта не записана: ") + failed;
    QTest::newRow("report, held, a day out of range") << false << true << false << rowDay;
    QTest::newRow("statement, held, fails after writing")
        << true << true << true << QStringLiteral("Платёж 3 выписки не записан: ") + failed;
    QTest::newRow("statement, own transaction, fails after writing")
        << true << false << true << QStringLiteral("Платёж 3 выписки не записан: ") + failed;
    QTest::newRow("statement, held, a day out of range") << true << true << false << payDay;
}

// Catches a batch that keeps the rows before the one it stopped at (it has no savepoint of its own in a
// held transaction) or does not say which row that was. A trigger refuses the third row's write after the
// first two were written, as a fault of the database would; a day out of range stops the call before it
// writes. Nothing of the call stays; a held transaction is lost whole only when the call had written.
void tst_BankImpServer::batchStoppedAtARowKeepsNothingOfTheCall() {
    using namespace importpack;
    QFETCH(bool, statement);
    QFETCH(bool, held);
    QFETCH(bool, afterWriting);
    QFETCH(QString, message);
    // The trigger recognises the third row by its document number. RAISE(ABORT) undoes only the
    // statement that fired it and leaves the transaction open, so the rows written before stay
    // unless the server itself takes them back. That is the case under test.
    m_server->exec(statement ? QStringLiteral("CREATE TRIGGER t_refuse BEFORE INSERT ON op_Oper2 "
                                              "WHEN NEW.AccInv_PayAssignment = '3' "
                                              "BEGIN SELECT RAISE(ABORT, 'запись отвергнута'); END")
                             : QStringLiteral("CREATE TRIGGER t_refuse BEFORE INSERT ON SH_Item "
                                              "WHEN NEW.DocText = '3' "
                                              "BEGIN SELECT RAISE(ABORT, 'запись отвергнута'); END"));
    auto c = login();
    QVERIFY(c);
    const qint64 session = c->call(names::method::Getid_Session, {Trade, false, QStringLiteral("x")}).toInt();
    // Four rows, so that there is one after the failing third that must not be written either.
    QVector<Row> rows;
    for (int i = 1; i <= 4; ++i) {
        if (statement) {
            // The payer is not in the catalog, so the first payment creates a counterparty, which
            // must be gone afterwards along with the operations.
            rows << paymentRow(QString::number(i), 10 * i, QStringLiteral("ИП Новиков"),
                               QStringLiteral("0012345678"));
            continue;
        }
        rows << reportRow({{Counterparty, "ЗАО «Поставщик»"},
                           {Goods, "Сахар"},
                           {OperText, "Основной склад"},
                           {DocText, QString::number(i)},
                           {Amount, 5.0},
                           {Price, 40.0},
                           {Date, Value(DateTime::fromDate(2025, 3, 5))}});
    }
    // Index 2 is the third row. The two packs hold their day differently, a DateTime in a payment
    // and a number in a report row, so each gets its own value far out of range.
    if (!afterWriting)
        rows[2][statement ? int(PayDate) : int(Date)] =
            statement ? Value(DateTime{std::numeric_limits<qint64>::max() / 2}) : Value(1e300);
    // All the tables that either batch writes to, counted before the transaction begins, so the
    // final comparison covers operations, lines, history, kept rows and counterparties.
    const char* tables[] = {"op_Oper2", "op_OperWare", "op_OperHist", "SH_Item", "CA_Repr"};
    QVector<qint64> before;
    for (const char* t : tables)
        before << count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
    if (held)
        c->call(names::method::BeginTruns, {});
    try {
        if (statement)
            c->call(names::method::DCh_Oper_SolmarList,
                    {Trade, 2, QStringLiteral("руб."), Value(RowPack::pack(PaymentColumns, rows))});
        else
            c->call(names::method::SH_AddItems, {Trade, session, int(Movement), 1, packed(rows)});
        // Reached only if the call returned; a batch that fails must throw and not answer with
        // codes.
        QFAIL("a batch stopped at its third row was answered");
    } catch (const ServerError& e) {
        QCOMPARE(e.message(), message);
    }
    // The batch had already written inside the client's transaction, so the server gives up that
    // transaction as a whole. The commit must then fail and say so, or the client would believe
    // that its earlier work was stored.
    if (held && afterWriting) {
        try {
            c->call(names::method::CommitTrans, {});
            QFAIL("a commit stored the rows of a stopped batch");
        } catch (const ServerError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Транзакция отменена сервером")),
                     qPrintable(e.message()));
        }
    } else if (held) {
        // Here the call stopped before its first write, so the held transaction is still good and
        // the commit must go through without an error.
        c->call(names::method::CommitTrans, {});
    }
    // However it ended, the connection must not believe that it still holds a transaction.
    QCOMPARE(c->heldTransactions(), 0);
    // Compared after the commit attempt, since a row that survived in the transaction would become
    // visible only then.
    for (qsizetype i = 0; i < before.size(); ++i)
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tables[i]))), before[i]);
    QCOMPARE(stock(Main), 90.0);
}

RAVEL_TEST_GUILESS_MAIN(tst_BankImpServer)

} // namespace tst_bankimp_server

#include "tst_bankimp_server.moc"
