#include "common/IdPack.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_visachecks {

using namespace ravel;
using namespace ravel::server;

// The batch visa judging each operation as its editor judges it before an automatic visa, over the demo
// operations of the trade business: 2 a ware opening balance, 3 a purchase from a representative, 4 a
// payment to it from the bank, 6 a receipt from a representative into the cash box, 7 an expense without a
// recipient, 8 a transfer from the bank to the cash box, 9 an empty operation, 5 a visaed sale. Each case
// puts one operation between two that pass and changes it (or the user's rights) so that one check of its
// editor speaks.

QString answerText(const Value& answer) {
    if (answer.kind() != Value::Kind::Bytes)
        return QStringLiteral("not bytes");
    QStringList codes;
    for (char c : answer.asBytes())
        codes << QString::number(int(c));
    return codes.join(QLatin1Char(' '));
}

class tst_VisaChecks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void batchEndsAtTheFirstRefusal_data();
    void batchEndsAtTheFirstRefusal();
    void stockRefusalNamesTheLine();
    void unvisaOfEachOperationOnItsOwn_data();
    void unvisaOfEachOperationOnItsOwn();

private:
    // Per operation: "V" visaed, "-" not, "x" no such operation.
    QString state(const QList<qint64>& opers) const;

    std::unique_ptr<test::TestServer> m_server;
};

void tst_VisaChecks::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCatalogs(db);
    DemoSeed::seedOperations(db);
}

void tst_VisaChecks::cleanup() {
    m_server.reset();
}

QString tst_VisaChecks::state(const QList<qint64>& opers) const {
    QString s;
    for (qint64 id : opers)
        s += m_server
                 ->scalar("SELECT COALESCE((SELECT CASE WHEN CheckDate IS NULL THEN '-' ELSE 'V' END "
                          "FROM op_Oper2 WHERE id_Oper = ?), 'x')",
                          {id})
                 .toString();
    return s;
}

void tst_VisaChecks::batchEndsAtTheFirstRefusal_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QStringList>("change"); // statements run before the call
    QTest::addColumn<QList<qint64>>("batch");
    QTest::addColumn<QString>("answer"); // per operation of the batch (common/VisaVerdict.h)
    QTest::addColumn<QString>("after");

    const QStringList none;
    const QList<qint64> around3{6, 3, 8};
    const QList<qint64> around4{6, 4, 8};
    const auto sql = [](const char* statement) { return QStringList{QString::fromUtf8(statement)}; };
    QTest::newRow("every check passes") << "admin" << none << QList<qint64>{6, 3, 4, 8, 9, 1} << "1 1 1 1 1 1"
                                        << "VVVVVV";
    QTest::newRow("a visaed one counts as done") << "admin" << none << QList<qint64>{6, 5, 8} << "1 1 1"
                                                 << "VVV";
    QTest::newRow("a kind without an editor is passed by")
        << "admin" << sql("UPDATE op_Oper2 SET OperVid = 3 WHERE id_Oper = 9") << QList<qint64>{6, 9, 8}
        << "1 4 1"
        << "V-V";
    QTest::newRow("representative without its counterparty")
        << "admin" << sql("UPDATE op_Oper2 SET id_ContrAgent = NULL WHERE id_Oper = 3") << around3 << "1 11 2"
        << "V--";
    QTest::newRow("sides not complete")
        << "admin"
        << sql("UPDATE op_Oper2 SET id_Repr = NULL, id_Repr_Ex = 2, id_Acc_Ext = 1 WHERE id_Oper = 4")
        << around4 << "1 12 2"
        << "V--";
    QTest::newRow("no settlement currency on lines worth nothing")
        << "admin"
        << QStringList{"UPDATE op_Oper2 SET Id_CurrencyOper = NULL WHERE id_Oper = 3",
                       "UPDATE op_OperWare SET PriceOper_m4 = 0 WHERE id_Oper = 3"}
        << around3 << "1 13 2"
        << "V--";
    QTest::newRow("stock short") << "admin" << sql("UPDATE op_Oper2 SET OperTypeIn = 0 WHERE id_Oper = 3")
                                 << around3 << "1 14 2"
                                 << "V--";
    QTest::newRow("a ware opening balance") << "admin" << none << QList<qint64>{6, 2, 8} << "1 10 2"
                                            << "V--";
    QTest::newRow("no visa right") << "user"
                                   << sql("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 16")
                                   << QList<qint64>{3, 4, 8} << "1 10 2"
                                   << "V--";
    QTest::newRow("read-only for the user")
        << "user" << sql("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 1") << around3
        << "1 10 2"
        << "V--";
    QTest::newRow("its day closed")
        << "admin"
        << sql("INSERT INTO DD_Day (id_business, DayDate, State) SELECT id_business, "
               "day_of(DateCreate) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = 4")
        << around4 << "1 0 2"
        << "V--";
    QTest::newRow("not an operation") << "admin" << none << QList<qint64>{6, 999, 8} << "1 0 2"
                                      << "Vx-";
    QTest::newRow("no recipient: its editor tells") << "admin" << none << QList<qint64>{6, 7, 8} << "1 3 2"
                                                    << "V--";
    QTest::newRow("over the balance: its editor asks")
        << "admin" << sql("UPDATE op_Oper2 SET PriceOper_m4 = 10000 * 1000000000 WHERE id_Oper = 8")
        << QList<qint64>{6, 8, 3} << "1 3 2"
        << "V--";
    QTest::newRow("a profit: its editor may ask")
        << "admin" << sql("UPDATE op_Oper2 SET Koeff = 1 WHERE id_Oper = 3") << around3 << "1 3 2"
        << "V--";
}

// Catches a check of an editor skipped by the batch, a batch going on after a refusal or visaing the
// refused operation, and answers out of the order sent.
void tst_VisaChecks::batchEndsAtTheFirstRefusal() {
    QFETCH(QString, login);
    QFETCH(QStringList, change);
    QFETCH(QList<qint64>, batch);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    for (const QString& sql : change)
        m_server->execute(sql);
    auto c = m_server->login(login);
    QVERIFY(c);
    QCOMPARE(state(batch).count('V'), batch.contains(5) ? 1 : 0);
    QVector<Value> args{
        Value(IdPack::pack(batch)), c->call("id_User"), Value(true), Value(), Value(), Value(), Value()};
    const Value got = c->call(QString(names::method::OP_OperSetCheckDateList), args);
    QCOMPARE(answerText(got), answer);
    QCOMPARE(state(batch), after);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_OperHist WHERE Action = 'visa'").toInt(),
             qint64(after.count('V') - (batch.contains(5) ? 1 : 0)));
}

// Catches a stock refusal without the line the editor names, or with the quantities of another line.
void tst_VisaChecks::stockRefusalNamesTheLine() {
    // The purchase turned into a sale of 50 pieces of juice, of which the warehouse holds 50 - 20 sold.
    m_server->execute("UPDATE op_Oper2 SET OperTypeIn = 0 WHERE id_Oper = 3");
    auto c = m_server->login("admin");
    QVERIFY(c);
    QVector<Value> args{
        Value(IdPack::pack({3})), c->call("id_User"), Value(true), Value(), Value(), Value(), Value()};
    QCOMPARE(answerText(c->call(QString(names::method::OP_OperSetCheckDateList), args)), QString("14"));
    QCOMPARE(args[3].toString(), QString("Сок яблочный"));
    QCOMPARE(args[4].toDouble(), -20.0);
    QCOMPARE(args[5].toDouble(), 50.0);
    QCOMPARE(args[6].toString(), QString("шт"));
}

void tst_VisaChecks::unvisaOfEachOperationOnItsOwn_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("withdrawn"); // a visa right user/user's group loses; 0: none
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("after"); // operations 3, 4, 5, 6

    // Before: 3 visaed in a closed day, 4 not visaed, 5 and 6 visaed.
    QTest::newRow("administrator") << "admin" << 0 << "0 1 1 1 0"
                                   << "V---";
    QTest::newRow("user") << "user" << 0 << "0 1 1 1 0"
                          << "V---";
    QTest::newRow("user without the shipment visa") << "user" << 18 << "0 1 0 1 0"
                                                    << "V-V-";
    QTest::newRow("user without the finance visa") << "user" << 16 << "0 0 1 0 0"
                                                   << "V--V";
}

// Catches a closed day's or an unknown operation unvisaed, a removal without the visa right of the
// operation's kind, and removals without their history row.
void tst_VisaChecks::unvisaOfEachOperationOnItsOwn() {
    QFETCH(QString, login);
    QFETCH(int, withdrawn);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    m_server->execute(
        "UPDATE op_Oper2 SET CheckDate = DateCreate, id_UserChecker = 1 WHERE id_Oper IN (3, 6)");
    m_server->execute("INSERT INTO DD_Day (id_business, DayDate, State) "
                      "SELECT id_business, day_of(DateCreate) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = 3");
    if (withdrawn)
        m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = ?", {withdrawn});
    auto c = m_server->login(login);
    QVERIFY(c);
    const QList<qint64> opers{3, 4, 5, 6};
    QCOMPARE(state(opers), QString("V-VV"));
    const Value got = c->call(names::method::OP_OperDelCheckDateList,
                              {Value(IdPack::pack(QList<qint64>{3, 4, 5, 6, 999}))});
    QCOMPARE(answerText(got), answer);
    QCOMPARE(state(opers), after);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_OperHist WHERE Action = 'unvisa'").toInt(),
             qint64(QString("V-VV").count('V') - after.count('V')));
}

RAVEL_TEST_GUILESS_MAIN(tst_VisaChecks)

} // namespace tst_visachecks

#include "tst_visachecks.moc"
