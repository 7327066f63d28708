/*
 * Starts one server on demo data and checks, over real client connections, how it stores warehouse
 * orders, their lines and their numbers, and which saves it refuses. A test logs in, calls a
 * server method or opens a dataset through its connection, then compares the outcome with what SQL
 * run directly on the server finds. The server and its database are shared by the whole run, so
 * rows saved by one test remain for the next. For that reason the tests compare counts before and
 * after, or reckon from the number just offered, instead of expecting fixed totals.
 */
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/WriteGate.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

namespace tst_doc_store {

using namespace ravel;
using namespace ravel::server;

// The demo sale (trade business) with its warehouse order, and an operation of production added here, where
// the plain user holds no right.
constexpr qint64 SaleOper = 5;
// The setup checks that this demo document really is of DocType 9 before anything is built on it.
constexpr qint64 SaleOrder = 9;
constexpr qint64 ProductionOper = 1005;
constexpr qint64 ProductionOrder = 1009;
// The same value as ProductionOper is no clash: this one is a key of Doc_Doc, the other a key of
// op_Oper2.
constexpr qint64 SaleInvoice = 1005; // a document of another kind of the sale
constexpr qint64 Trade = DemoSeed::TradeBusinessId;
constexpr int WarehouseOrderCode = 9;
// The code passed to GetDoc_Num2 is not always the DocType stored: invoices are asked for with 4
// but lie in Doc_Doc as DocType 5, while warehouse orders are 9 in both.
constexpr int InvoiceCode = 4;
const QString User = QStringLiteral("user");
const QString Admin = QStringLiteral("admin");

// Doc_WHOrdEdit's thirteen arguments of a new order of the operation.
QVector<Value> orderArgs(const Value& id, const Value& oper, const Value& creator, const QString& number) {
    // An id of -1 asks for a new order, and a null creator leaves the server to enter the user
    // logged in. Element 9 is never set and goes out null. Callers keep the vector in a variable
    // of their own because the call writes the id back into element 0 and the number finally given
    // into element 3.
    QVector<Value> a(13);
    a[0] = id;
    a[1] = -1;
    a[2] = oper;
    a[3] = number;
    a[4] = Value(DateTime::fromDate(2024, 2, 20, 0));
    a[5] = creator;
    a[6] = QStringLiteral("ООО «Покупатель»");
    a[7] = QStringLiteral("Ершов Илья");
    // The line break inside the text is deliberate: savedOrderReadsBack expects it back unchanged.
    a[8] = QStringLiteral("Позвонить\r\nзаранее");
    a[10] = 3;
    a[11] = 2;
    a[12] = Trade;
    return a;
}

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data to
// fill the rows for the slot of the same name. Q_OBJECT in a .cpp file is why the .moc file has to
// be included at the end.
class tst_DocStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void savedOrderReadsBack();
    void editKeepsCreatorBusinessAndNumber();
    void saveRefused_data();
    void saveRefused();
    void linesPacketRefused_data();
    void linesPacketRefused();
    void failedLinesLeaveNothing();
    void twoUsersOfferedOneNumberKeepTwo();
    void savesAtOnceKeepDistinctNumbers();
    void nextNumber_data();
    void nextNumber();
    void documentCurrencies();

private:
    std::unique_ptr<SocketConnection> login(const QString& name) const {
        auto c = m_server->login(name);
        // A failed check macro would only return from this helper and leave the caller with a null
        // pointer, so a failed login stops the whole program. Callers can therefore use the
        // connection without testing it.
        if (!c)
            qFatal("login %s failed", qPrintable(name));
        return c;
    }
    // Counts the documents of every business and kind, so a row stored in the wrong place shows up
    // as well.
    int documents() const {
        return static_cast<int>(m_server->scalar("SELECT COUNT(*) FROM Doc_Doc").toInt());
    }
    int lines() const { return static_cast<int>(m_server->scalar("SELECT COUNT(*) FROM Doc_Ware").toInt()); }
    static void openLines(ClientDataSet& ds, SocketConnection& c, const Value& order);

    std::unique_ptr<test::TestServer> m_server;
};

// Runs once before the tests. A failed check here makes Qt Test skip them all, so a changed demo
// sale is reported at this point and not as a string of odd failures later.
void tst_DocStore::initTestCase() {
    server::AppServer::Options o = test::TestServer::defaultOptions();
    o.demoExtras = true;
    m_server = std::make_unique<test::TestServer>(o);
    QCOMPARE(m_server->scalar("SELECT DocType FROM Doc_Doc WHERE id_Doc = ?", {SaleOrder}).toInt(), 9);
    // Copies the sale's operation under a new id into the production business, so that in the
    // copied columns the two differ only by id and business. A refusal for the copy then points to
    // the business.
    m_server->execute("INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, DateCreate, id_UserCreator) "
                      "SELECT ?, ?, OperVid, DateCreate, id_UserCreator FROM op_Oper2 WHERE id_Oper = ?",
                      {ProductionOper, DemoSeed::ProductionBusinessId, SaleOper});
    // Written by SQL, past the server's rights checks. Its number 1 is also what makes the next
    // order number of the production business 2 in nextNumber.
    m_server->execute("INSERT INTO Doc_Doc (id_Doc, DocType, id_Oper, id_business, Doc_Num) "
                      "VALUES (?, 9, ?, ?, '1')",
                      {ProductionOrder, ProductionOper, DemoSeed::ProductionBusinessId});
    // This invoice belongs to the trade business, so it does not disturb the production invoices
    // counted in nextNumber.
    m_server->execute("INSERT INTO Doc_Doc (id_Doc, DocType, id_Oper, id_business, Doc_Num) "
                      "VALUES (?, 5, ?, ?, '1')",
                      {SaleInvoice, SaleOper, Trade});
}

void tst_DocStore::cleanupTestCase() {
    m_server.reset();
}

// Closes the dataset first so that one dataset can be pointed at another order, or read the same
// order again, as failedLinesLeaveNothing does.
void tst_DocStore::openLines(ClientDataSet& ds, SocketConnection& c, const Value& order) {
    ds.close();
    ds.setProvider(&c, names::provider::dsDoc_WHOrdWare);
    ds.setParam("@id_WHOrd", order);
    ds.open();
}

// The document id written into the line is passed separately from the order the dataset was opened
// for, which lets a test slip in a line that names a different document. The line stays in the
// dataset until the test calls applyUpdates.
static void appendLine(ClientDataSet& ds, const Value& order, const QString& ware, const Value& amount) {
    ds.append();
    ds.fieldByName("id_WHOrd")->setValue(order);
    ds.fieldByName("WareName")->setValue(Value(ware));
    ds.fieldByName("MesName")->setValue(Value(QStringLiteral("кг")));
    ds.fieldByName("Amount")->setValue(amount);
    ds.post();
}

// The header as the window reads it back, field by field.
void tst_DocStore::savedOrderReadsBack() {
    auto c = login(User);
    QVector<Value> a = orderArgs(-1, SaleOper, Value(DemoSeed::PlainUserId), QStringLiteral("77"));
    // 300 characters go out and 255 are expected back: text that is too long is shortened and the
    // save still succeeds.
    a[7] = QString(300, QChar(u'э'));
    const qint64 id = c->call(names::method::Doc_WHOrdEdit, a).toInt();
    QVERIFY(id > 0);
    QCOMPARE(a[0].toInt(), id); // the id goes back by reference

    ClientDataSet ds;
    ds.setProvider(c.get(), names::provider::dsDoc_WHOrd);
    ds.setParam("@id_WHOrd", id);
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.fieldByName("id_WHOrd")->dataType(), FieldType::AutoInc);
    const QList<std::pair<const char*, Value>> expected{
        {"id_WHOrd", Value(id)},
        {"id_Oper", Value(SaleOper)},
        {"id_business", Value(Trade)},
        {"id_UserCreator", Value(DemoSeed::PlainUserId)},
        {"Doc_Num", Value(QStringLiteral("77"))},
        {"Doc_Date", Value(DateTime::fromDate(2024, 2, 20, 0))},
        {"Payer", Value(QStringLiteral("ООО «Покупатель»"))},
        {"Expeditor", Value(QString(255, QChar(u'э')))}, // cut at the field's size
        {"OpComment", Value(QStringLiteral("Позвонить\r\nзаранее"))},
        {"TotalAmount_Pack", Value(3)},
        {"TotalAmount_Box", Value(2)},
        {"Disabled", Value(false)},
    };
    // Compares through sameValue and names the field in the message, since a bare failure inside
    // the loop would not tell which one differed.
    for (const auto& [field, value] : expected)
        QVERIFY2(Value::sameValue(ds.fieldByName(field)->value(), value),
                 qPrintable(QStringLiteral("%1: %2").arg(field, ds.fieldByName(field)->value().debugText())));
    // The moment of creation cannot be known beforehand, so only its presence is checked.
    QVERIFY(!ds.fieldByName("Doc_DateCreate")->value().isNull());

    ClientDataSet empty;
    empty.setProvider(c.get(), names::provider::dsDoc_WHOrd);
    empty.setParam("@id_WHOrd", -1);
    empty.open();
    QCOMPARE(empty.recordCount(), 0);
    QCOMPARE(empty.fieldNames(), ds.fieldNames()); // a new document appends to the field list
}

// An edit sent by another user of the business stores his changes but keeps who made the document.
void tst_DocStore::editKeepsCreatorBusinessAndNumber() {
    auto c = login(User);
    // No creator is sent. The check further down finds the plain user, who was logged in for this
    // save.
    QVector<Value> a = orderArgs(-1, SaleOper, Value(), QStringLiteral("501"));
    const qint64 id = c->call(names::method::Doc_WHOrdEdit, a).toInt();
    QVERIFY(id > 0);
    auto admin = login(Admin);
    // The administrator names himself as creator, which is allowed; naming someone else is
    // refused, as saveRefused shows. The stored creator must stay the plain user all the same.
    QVector<Value> edit = orderArgs(id, SaleOper, Value(DemoSeed::AdminUserId), QStringLiteral("501"));
    edit[6] = QStringLiteral("ИП Смирнов");
    edit[12] = DemoSeed::ProductionBusinessId; // the business sent is not read
    QCOMPARE(admin->call(names::method::Doc_WHOrdEdit, edit).toInt(), id);
    QCOMPARE(m_server->scalar("SELECT Payer FROM Doc_Doc WHERE id_Doc = ?", {id}).toString(),
             QStringLiteral("ИП Смирнов"));
    QCOMPARE(m_server->scalar("SELECT id_UserCreator FROM Doc_Doc WHERE id_Doc = ?", {id}).toInt(),
             DemoSeed::PlainUserId);
    // The edit carried the production business, yet the order must still lie in the trade
    // business.
    QCOMPARE(m_server->scalar("SELECT id_business FROM Doc_Doc WHERE id_Doc = ?", {id}).toInt(), Trade);
    // Its own number is no clash on an edit.
    QCOMPARE(edit[3].toString(), QStringLiteral("501"));
}

void tst_DocStore::saveRefused_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<Value>("id");
    QTest::addColumn<Value>("oper");
    QTest::addColumn<Value>("creator");
    QTest::addColumn<QString>("error"); // empty: the answer -1

    QTest::newRow("no right in the operation's business")
        << User << Value(-1) << Value(ProductionOper) << Value() << QString();
    QTest::newRow("existing order of a business without the right")
        << User << Value(ProductionOrder) << Value(ProductionOper) << Value() << QString();
    // The user may write to the business of the operation sent, but the order itself belongs to
    // the production operation. Checking only the operation sent would let him change an order he
    // has no right to.
    QTest::newRow("order sent with an operation of a writable business")
        << User << Value(ProductionOrder) << Value(SaleOper) << Value() << "относится к другой операции";
    QTest::newRow("another user as creator")
        << User << Value(-1) << Value(SaleOper) << Value(DemoSeed::AdminUserId)
        << "Доступ запрещен: указан другой пользователь";
    // The administrator may save orders of this operation, so the refusal here must come from the
    // kind of document and not from missing rights.
    QTest::newRow("id of another kind")
        << Admin << Value(SaleInvoice) << Value(SaleOper) << Value() << "— не «Заявка на склад»";
    QTest::newRow("missing document")
        << Admin << Value(987654) << Value(SaleOper) << Value() << "Документ с кодом 987654 не существует";
    QTest::newRow("new order without an operation")
        << Admin << Value(-1) << Value() << Value() << "Не указана операция документа";
    QTest::newRow("operation that does not exist")
        << Admin << Value(-1) << Value(987654) << Value() << "не существует";
}

// Each refusal stores nothing; the rights are those of the business the operation lies in.
void tst_DocStore::saveRefused() {
    QFETCH(QString, who);
    QFETCH(Value, id);
    QFETCH(Value, oper);
    QFETCH(Value, creator);
    QFETCH(QString, error);
    const int before = documents();
    // COALESCE makes a null payer and an empty one compare alike. For ids that have no row there
    // is no payer to compare, and the document count is what proves that nothing was stored.
    const QString payer =
        m_server->scalar("SELECT COALESCE(Payer, '') FROM Doc_Doc WHERE id_Doc = ?", {id}).toString();
    auto c = login(who);
    QVector<Value> a = orderArgs(id, oper, creator, QStringLiteral("900"));
    // A payer unlike any stored one, so an edit that got through despite the refusal would be
    // noticed in the last check.
    a[6] = QStringLiteral("Не должно сохраниться");
    if (error.isEmpty()) {
        // A missing right is answered with -1 and not with an exception, so this call stands
        // outside the try block.
        QCOMPARE(c->call(names::method::Doc_WHOrdEdit, a).toInt(), -1);
    } else {
        try {
            c->call(names::method::Doc_WHOrdEdit, a);
            QFAIL("the save was not refused");
        } catch (const ServerError& e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
    }
    QCOMPARE(documents(), before);
    QCOMPARE(m_server->scalar("SELECT COALESCE(Payer, '') FROM Doc_Doc WHERE id_Doc = ?", {id}).toString(),
             payer);
}

void tst_DocStore::linesPacketRefused_data() {
    QTest::addColumn<Value>("stamp");
    QTest::addColumn<QString>("error");
    QTest::newRow("document of another kind") << Value(SaleInvoice) << "— не «Заявка на склад»";
    QTest::newRow("order of a business without the right") << Value(ProductionOrder) << "";
    QTest::newRow("missing document") << Value(987654) << "не существует";
}

void tst_DocStore::linesPacketRefused() {
    QFETCH(Value, stamp);
    QFETCH(QString, error);
    auto c = login(User);
    const int before = lines();
    ClientDataSet ds;
    // The dataset is opened for an order the user may write and only the added line names another
    // document. The server therefore has to judge the id in each line, not the order the packet
    // was opened for.
    openLines(ds, *c, SaleOrder);
    appendLine(ds, stamp, QStringLiteral("Сахар"), 1.0);
    bool refused = false;
    try {
        // A refusal may come back as a non-zero result or as an exception, and either one counts.
        refused = ds.applyUpdates(0) != 0;
    } catch (const ServerError& e) {
        refused = true;
        QVERIFY2(e.message().contains(error), qPrintable(e.message()));
    }
    QVERIFY(refused);
    QCOMPARE(lines(), before);
}

// The window's save: header and lines in one held transaction; lines the server refuses take the new header
// back with them.
void tst_DocStore::failedLinesLeaveNothing() {
    auto c = login(User);
    const int docsBefore = documents();
    const int linesBefore = lines();
    QCOMPARE(c->call(names::method::BeginTruns).toInt(), 1);
    QVector<Value> a = orderArgs(-1, SaleOper, Value(), QStringLiteral("601"));
    const qint64 id = c->call(names::method::Doc_WHOrdEdit, a).toInt();
    QVERIFY(id > 0);
    ClientDataSet ds;
    // Opened on the same connection, inside the transaction that holds the new header, which is
    // not committed yet.
    openLines(ds, *c, id);
    // This line is valid by itself. Placed before the bad one, it shows that no part of the packet
    // outlives the rollback.
    appendLine(ds, id, QStringLiteral("Сахар"), 10.0);
    appendLine(ds, SaleInvoice, QStringLiteral("Сок"), 20.0); // the second line names an invoice
    bool refused = false;
    try {
        refused = ds.applyUpdates(0) != 0;
    } catch (const ServerError&) {
        refused = true;
    }
    QVERIFY(refused);
    // The refused packet does not end the transaction for the client: it still has to roll back,
    // and the answer 1 confirms that it did.
    QCOMPARE(c->call(names::method::RollbackTrans).toInt(), 1);
    QCOMPARE(documents(), docsBefore);
    QCOMPARE(lines(), linesBefore);

    // Sent again whole, the order and its lines are stored once.
    QCOMPARE(c->call(names::method::BeginTruns).toInt(), 1);
    // The arguments are built afresh because the first call put the id of the rolled back header
    // into element 0. Sent again as they were, they would ask to edit a document that no longer
    // exists.
    a = orderArgs(-1, SaleOper, Value(), QStringLiteral("601"));
    const qint64 again = c->call(names::method::Doc_WHOrdEdit, a).toInt();
    openLines(ds, *c, again);
    appendLine(ds, again, QStringLiteral("Сахар"), 10.0);
    appendLine(ds, again, QStringLiteral("Сок"), 20.0);
    QCOMPARE(ds.applyUpdates(0), 0);
    QCOMPARE(c->call(names::method::CommitTrans).toInt(), 1);
    QCOMPARE(documents(), docsBefore + 1);
    // Opens the order again so that the lines checked come from the server and not from the rows
    // entered above.
    openLines(ds, *c, again);
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.fieldByName("Amount")->asFloat(), 10.0);
}

// Both windows were offered the same next number; whoever saves second is given the one after it, in his
// number argument, and the two orders keep distinct numbers.
void tst_DocStore::twoUsersOfferedOneNumberKeepTwo() {
    auto first = login(User);
    auto second = login(Admin);
    const QString offered = first->call(names::method::GetDoc_Num2, {WarehouseOrderCode, Trade}).toString();
    // Asking for a number reserves nothing, so a second user gets the same one until an order is
    // saved with it.
    QCOMPARE(second->call(names::method::GetDoc_Num2, {WarehouseOrderCode, Trade}).toString(), offered);
    QVector<Value> a = orderArgs(-1, SaleOper, Value(), offered);
    QVector<Value> b = orderArgs(-1, SaleOper, Value(), offered);
    const qint64 idA = first->call(names::method::Doc_WHOrdEdit, a).toInt();
    const qint64 idB = second->call(names::method::Doc_WHOrdEdit, b).toInt();
    QVERIFY(idA > 0 && idB > 0 && idA != idB);
    QCOMPARE(a[3].toString(), offered);
    // With 602 offered to both, the first save keeps 602 and the second comes back with 603; the
    // blank number below then becomes 604.
    QCOMPARE(b[3].toString(), QString::number(offered.toInt() + 1));
    QCOMPARE(
        m_server->scalar("SELECT COUNT(DISTINCT Doc_Num) FROM Doc_Doc WHERE id_Doc IN (?, ?)", {idA, idB})
            .toInt(),
        2);
    // A blank number is given one as well.
    QVector<Value> blank = orderArgs(-1, SaleOper, Value(), QString());
    const qint64 idC = first->call(names::method::Doc_WHOrdEdit, blank).toInt();
    QCOMPARE(m_server->scalar("SELECT Doc_Num FROM Doc_Doc WHERE id_Doc = ?", {idC}).toString(),
             QString::number(offered.toInt() + 2));
}

// The second save arrives while the first one's transaction is open: it waits for the write turn, then sees
// the first one's number taken.
void tst_DocStore::savesAtOnceKeepDistinctNumbers() {
    auto first = login(User);
    const QString offered = first->call(names::method::GetDoc_Num2, {WarehouseOrderCode, Trade}).toString();
    QCOMPARE(first->call(names::method::BeginTruns).toInt(), 1);
    QVector<Value> a = orderArgs(-1, SaleOper, Value(), offered);
    const qint64 idA = first->call(names::method::Doc_WHOrdEdit, a).toInt();
    QVERIFY(idA > 0);

    // Both variables are captured by reference and written by the other thread, so they must
    // outlive it, and numberB may be read only once wait has returned.
    QAtomicInteger<qint64> idB = 0;
    QString numberB;
    const quint16 port = m_server->port();
    // The second user needs a connection of his own, opened in the thread that uses it, because
    // his save blocks that thread while the first transaction is open.
    std::unique_ptr<QThread> second(QThread::create([&] {
        SocketConnection c{QString(names::MainObject)};
        c.setHost(QStringLiteral("127.0.0.1"));
        c.setPort(port);
        c.setTrust(test::TestServer::testTrust());
        c.open();
        // Without a login no save is sent, so nobody ever queues at the write gate and the check
        // after the loop fails.
        if (c.call(names::method::DoLogin, {Admin, Admin}).toInt() != 1)
            return;
        QVector<Value> b = orderArgs(-1, SaleOper, Value(), offered);
        idB.storeRelease(c.call(names::method::Doc_WHOrdEdit, b).toInt());
        numberB = b[3].toString();
    }));
    second->start();
    QDeadlineTimer limit(30000);
    // Holds the commit back until the second save is really queued. Committing earlier could let
    // the saves run one after the other, and the test would pass without the wait ever happening.
    // The limit of 30 seconds keeps a save that never queues from hanging the run.
    while (m_server->writeGate().waiting() == 0 && !limit.hasExpired())
        QThread::yieldCurrentThread();
    QVERIFY(m_server->writeGate().waiting() > 0);
    // Ending the transaction passes the write turn on, and only now can the second save look for a
    // free number.
    QCOMPARE(first->call(names::method::CommitTrans).toInt(), 1);
    QVERIFY(second->wait(30000));
    QVERIFY(idB.loadAcquire() > 0 && idB.loadAcquire() != idA);
    QCOMPARE(numberB, QString::number(offered.toInt() + 1));
    QCOMPARE(m_server->scalar("SELECT Doc_Num FROM Doc_Doc WHERE id_Doc = ?", {idA}).toString(), offered);
    QCOMPARE(m_server->scalar("SELECT Doc_Num FROM Doc_Doc WHERE id_Doc = ?", {idB.loadAcquire()}).toString(),
             numberB);
}

void tst_DocStore::nextNumber_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("numbers"); // of invoices of the production business, stored first
    QTest::addColumn<QString>("expected");
    QTest::newRow("none yet") << InvoiceCode << QStringList{} << "1";
    // The numbers are compared by value: 12 is the greatest and gives 13. Compared as text, 9
    // would come out on top and give 10.
    QTest::newRow("greatest whole number plus one") << InvoiceCode << QStringList{"7", "12", "9"} << "13";
    // Only 3 counts here, hence 4. A lenient conversion would read the others as 12, 50 or 1000,
    // so the whole text has to be digits.
    QTest::newRow("texts that are no whole number are passed over")
        << InvoiceCode << QStringList{"А-40", "3", "12б", " 50", "1e3"} << "4";
    // The long number does not fit into 64 bits. It must neither overflow nor stop the count,
    // which goes on from 5 to 6.
    QTest::newRow("a number too long for a counter is passed over")
        << InvoiceCode << QStringList{"5", "99999999999999999999999"} << "6";
    // The invoices 7 and 12 are ignored, and the production order stored in the setup with number
    // 1 leads to 2.
    QTest::newRow("other kinds count apart") << WarehouseOrderCode << QStringList{"7", "12"} << "2";
}

void tst_DocStore::nextNumber() {
    QFETCH(int, code);
    QFETCH(QStringList, numbers);
    QFETCH(QString, expected);
    m_server->execute("DELETE FROM Doc_Doc WHERE id_business = ? AND DocType = 5 AND id_Doc > 2000",
                      {DemoSeed::ProductionBusinessId});
    // Inserted by SQL so that the odd texts reach the table exactly as written.
    for (const QString& n : numbers)
        m_server->execute("INSERT INTO Doc_Doc (DocType, id_Oper, id_business, Doc_Num) VALUES (5, ?, ?, ?)",
                          {ProductionOper, DemoSeed::ProductionBusinessId, n});
    // The administrator asks, because the plain user is refused the numbers of this business, as
    // documentCurrencies checks.
    auto c = login(Admin);
    QCOMPARE(c->call(names::method::GetDoc_Num2, {code, DemoSeed::ProductionBusinessId}).toString(),
             expected);
    // Clears the invoices of this row so that the next one counts only its own. The production
    // order is of DocType 9 and stays, as the last row needs it.
    m_server->execute("DELETE FROM Doc_Doc WHERE id_business = ? AND DocType = 5",
                      {DemoSeed::ProductionBusinessId});
}

void tst_DocStore::documentCurrencies() {
    auto c = login(User);
    ClientDataSet ds;
    ds.setProvider(c.get(), names::provider::dsDocCurGetList);
    ds.setParam("@id_Bsn", Trade);
    ds.open();
    // The comparison covers the order of the fields as well as their names.
    QCOMPARE(ds.fieldNames(), (QStringList{"id_DocCur", "DocCurName", "DocCurPartName", "Def",
                                           "DocCurFullName", "NumberCode"}));
    QVERIFY(ds.recordCount() > 1);
    int defaults = 0;
    for (ds.first(); !ds.eof(); ds.next())
        defaults += ds.fieldByName("Def")->asBoolean() ? 1 : 0;
    // Exactly one currency may be marked as the default; none or two would both fail.
    QCOMPARE(defaults, 1);
    // A successful locate also moves the dataset to the record found, and the checks that follow
    // read from there.
    QVERIFY(ds.locate("DocCurName", Value(QStringLiteral("руб."))));
    QCOMPARE(ds.fieldByName("DocCurPartName")->asString(), QStringLiteral("коп."));
    QCOMPARE(ds.fieldByName("DocCurFullName")->asString(), QStringLiteral("Российский рубль"));
    QCOMPARE(ds.fieldByName("NumberCode")->asString(), QStringLiteral("643"));

    // Neither numbers nor currencies of a business without the right.
    ds.close();
    ds.setParam("@id_Bsn", DemoSeed::ProductionBusinessId);
    // The list must be refused with an error and not merely come back empty. GetDoc_Num2 throws
    // for a missing right too, unlike Doc_WHOrdEdit, which answers -1.
    QVERIFY_THROWS_EXCEPTION(ServerError, ds.open());
    QVERIFY_THROWS_EXCEPTION(ServerError, c->call(names::method::GetDoc_Num2,
                                                  {WarehouseOrderCode, DemoSeed::ProductionBusinessId}));
}

RAVEL_TEST_GUILESS_MAIN(tst_DocStore)

} // namespace tst_doc_store

#include "tst_doc_store.moc"
