#include "common/IdPack.h"
#include "common/Names.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_arcfinvisa {

using namespace ravel;
using namespace ravel::server;

// The batch visa over the demo operations of the trade business: 3 a purchase in a day closed here, 4 and
// 7 unvisaed payments (visa right 16), 5 a sale visaed by the administrator (visa right 18), 6 a payment
// deleted here, 999 never created. user/user holds the visa rights 16 and 18 unless a case takes one away.

const QList<qint64> Batch{3, 4, 5, 6, 7, 999};

QString answerText(const Value& answer) {
    if (answer.kind() != Value::Kind::Bytes)
        return QStringLiteral("not bytes");
    QString s;
    for (char c : answer.asBytes())
        s += QString::number(int(c));
    return s;
}

class tst_ArcFinVisa : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void eachOperationCheckedOnItsOwn_data();
    void eachOperationCheckedOnItsOwn();
    void badListsAreRefusedWhole_data();
    void badListsAreRefusedWhole();

private:
    std::unique_ptr<SocketConnection> login(const QString& user);
    // Per operation of the batch: "V" visaed by the user given, "A" by the administrator, "-" not.
    QString state() const;

    std::unique_ptr<test::TestServer> m_server;
};

void tst_ArcFinVisa::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCatalogs(db);
    DemoSeed::seedOperations(db);
    m_server->execute("INSERT INTO DD_Day (id_business, DayDate, State) "
                      "SELECT id_business, day_of(DateCreate) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = 3");
    m_server->execute("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = 6");
}

void tst_ArcFinVisa::cleanup() {
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_ArcFinVisa::login(const QString& user) {
    return m_server->login(user);
}

QString tst_ArcFinVisa::state() const {
    QString s;
    for (qint64 id : Batch.mid(0, 5))
        s += m_server
                 ->scalar("SELECT CASE WHEN CheckDate IS NULL THEN '-' WHEN id_UserChecker = 1 THEN 'A' "
                          "ELSE 'U' END FROM op_Oper2 WHERE id_Oper = ?",
                          {id})
                 .toString();
    return s;
}

void tst_ArcFinVisa::eachOperationCheckedOnItsOwn_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("withdrawn"); // a visa right user/user's group loses; 0: none
    QTest::addColumn<QString>("answer"); // per operation of the batch, in its order
    QTest::addColumn<QString>("after");  // operations 3 to 7
    QTest::addColumn<int>("history");    // visa history rows written

    // Before: "--A--".
    QTest::newRow("administrator") << "admin" << 0 << "011010"
                                   << "-AA-A" << 2;
    QTest::newRow("user") << "user" << 0 << "011010"
                          << "-UA-U" << 2;
    QTest::newRow("user without the finance visa") << "user" << 16 << "001000"
                                                   << "--A--" << 0;
    // The right is asked before the visa already there is taken as done.
    QTest::newRow("user without the shipment visa") << "user" << 18 << "010010"
                                                    << "-UA-U" << 2;
}

// Catches a closed day's, a deleted or an unknown operation visaed, a visa without the right of the
// operation's kind, an earlier visa overwritten, answers out of the order sent, and visas without their
// history row.
void tst_ArcFinVisa::eachOperationCheckedOnItsOwn() {
    QFETCH(QString, login);
    QFETCH(int, withdrawn);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    QFETCH(int, history);
    if (withdrawn)
        m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = ?", {withdrawn});
    auto c = this->login(login);
    QVERIFY(c);
    QCOMPARE(state(), QString("--A--"));
    const qint64 user = c->call("id_User").toInt();
    const Value got = c->call(names::method::OP_OperSetCheckDateList, {Value(IdPack::pack(Batch)), user});
    QCOMPARE(answerText(got), answer);
    QCOMPARE(state(), after);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_OperHist WHERE Action = 'visa'").toInt(),
             qint64(history));
}

void tst_ArcFinVisa::badListsAreRefusedWhole_data() {
    QTest::addColumn<Value>("list");
    QTest::addColumn<QString>("message");
    const QString notNumbers = "Список операций передан не списком чисел";
    const QString bad = "Неверный список операций";
    QByteArray seven = IdPack::pack({4, 7});
    seven.chop(1);
    QTest::newRow("ids as text") << Value(QString("4,7")) << notNumbers;
    QTest::newRow("ids as text with SQL") << Value(QString("4) OR (1=1")) << notNumbers;
    QTest::newRow("a number") << Value(4) << notNumbers;
    QTest::newRow("null") << Value() << notNumbers;
    QTest::newRow("a cut id") << Value(seven) << bad;
    QTest::newRow("a zero id") << Value(IdPack::pack({4, 0, 7})) << bad;
    QTest::newRow("a negative id") << Value(IdPack::pack({4, -7})) << bad;
}

// Catches a list read as text or half read: the call is refused with a message and nothing is visaed.
void tst_ArcFinVisa::badListsAreRefusedWhole() {
    QFETCH(Value, list);
    QFETCH(QString, message);
    auto c = login("admin");
    QVERIFY(c);
    try {
        c->call(names::method::OP_OperSetCheckDateList, {list, Value(DemoSeed::AdminUserId)});
        QFAIL("the list was taken");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QCOMPARE(state(), QString("--A--"));
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_OperHist").toInt(), 0ll);
}

RAVEL_TEST_GUILESS_MAIN(tst_ArcFinVisa)

} // namespace tst_arcfinvisa

#include "tst_arcfinvisa.moc"
