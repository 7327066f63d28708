/*
 * Drives one server call, the adding of a ware line, through a logged-in connection and then reads
 * the tables to see what it left behind. Each test gets a freshly started fixture; `wareOper`
 * creates an operation to hang a line on, `line` builds the call's arguments and `num` queries the
 * server directly, past the connection under test. One table of cases checks the stored figures
 * and the history, the other checks that a refused line changes nothing.
 */
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_wizline {

using namespace ravel;
using Fx = test::OpSaveFixture;

// "OP_OperWareAdd_BackToCA", the wizards' line call: the rules of the editor's line packets, the stock rule
// at once, and what it stores. Demo stock at the main warehouse: sugar (1) 90 at an average cost of 60.
class tst_WizLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_fx.start();
        m_c = m_fx.admin();
        QVERIFY(m_c);
    }
    // The connection goes before the server it talks to.
    void cleanup() {
        m_c.reset();
        m_fx.server.reset();
    }
    void lineStoredWithItsCostAndHistory_data();
    void lineStoredWithItsCostAndHistory();
    void refusals_data();
    void refusals();

private:
    /// A ware operation at the main warehouse, incoming or outgoing, without lines.
    qint64 wareOper(bool in) {
        // Starts from the fixture's ready argument list and overwrites by position, so a change in
        // the order of those arguments must be repeated here.
        QVector<Value> a = Fx::addArgs();
        a[0] = 1;
        a[3] = in;
        a[4] = Fx::Rub;
        a[5] = 0.0;
        a[11] = Value();
        a[13] = Fx::Warehouse;
        a[20] = Fx::Rub;
        return m_fx.add(*m_c, a);
    }
    // The fixed 12.5 has no parameter because the storing test expects it back unchanged, as
    // 125000 in `SummSys_m4`.
    QVector<Value> line(qint64 oper, qint64 goods, double amount, double price, bool flag) {
        return {oper, goods, 1, amount, price, Value(12.5), flag};
    }
    qint64 num(const QString& sql, std::initializer_list<Value> args = {}) {
        return m_fx.server->scalar(sql, args).toInt();
    }

    Fx m_fx;
    std::unique_ptr<SocketConnection> m_c;
};

// `cost` is the expected inventory price. The line is priced at 75, so 60 shows that the average
// was taken; only the receipt with the flag off keeps its own 75.
void tst_WizLine::lineStoredWithItsCostAndHistory_data() {
    QTest::addColumn<bool>("in");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<double>("cost");
    QTest::newRow("write-off at the average") << false << true << 60.0;
    QTest::newRow("receipt at its price") << true << false << 75.0;
    QTest::newRow("receipt at the average") << true << true << 60.0;
}

void tst_WizLine::lineStoredWithItsCostAndHistory() {
    QFETCH(bool, in);
    QFETCH(bool, flag);
    QFETCH(double, cost);
    const qint64 oper = wareOper(in);
    QVERIFY(oper > 0);
    // Counted after the operation exists, so that only what the line adds is measured.
    const qint64 history = num("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = ?", {oper});
    QVector<Value> args = line(oper, 1, 4, 75, flag);
    const qint64 id = m_c->call("OP_OperWareAdd_BackToCA", args).toInt();
    QVERIFY(id > 0);
    QCOMPARE(num("SELECT id_Oper FROM op_OperWare WHERE id_OperWare = ?", {id}), oper);
    QCOMPARE(num("SELECT AmountOperBaseMS FROM op_OperWare WHERE id_OperWare = ?", {id}), 4ll);
    // The `_m4` columns hold ten-thousandths: 75 becomes 750000.
    QCOMPARE(num("SELECT PriceOper_m4 FROM op_OperWare WHERE id_OperWare = ?", {id}), 750000ll);
    QCOMPARE(num("SELECT SummSys_m4 FROM op_OperWare WHERE id_OperWare = ?", {id}), 125000ll);
    QCOMPARE(num("SELECT PriceInv_m4 FROM op_OperWare WHERE id_OperWare = ?", {id}), qint64(cost * 10000));
    QCOMPARE(num("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = ?", {oper}), history + 1);
}

void tst_WizLine::refusals_data() {
    QTest::addColumn<int>("oper"); // 0: a new outgoing one
    QTest::addColumn<qint64>("goods");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("reason");
    QTest::newRow("visaed operation") << 5 << qint64(1) << 1.0 << QStringLiteral("завизирована");
    QTest::newRow("payment has no lines") << 4 << qint64(1) << 1.0 << QStringLiteral("нет строк товаров");
    QTest::newRow("ware of another business") << 0 << qint64(5) << 1.0 << QStringLiteral("другому бизнесу");
    QTest::newRow("unknown ware") << 0 << qint64(999) << 1.0 << QStringLiteral("не существует");
    // One more than the 90 in stock; the reason must name the ware.
    QTest::newRow("more than the stock") << 0 << qint64(1) << 91.0 << QStringLiteral("Сахар");
}

// Every refusal names its reason and stores nothing: no line, no version.
void tst_WizLine::refusals() {
    QFETCH(int, oper);
    QFETCH(qint64, goods);
    QFETCH(double, amount);
    QFETCH(QString, reason);
    // A new operation is made before the counts below are taken, so its own creation cannot upset
    // them.
    const qint64 id = oper ? oper : wareOper(false);
    const qint64 lines = num("SELECT COUNT(*) FROM op_OperWare");
    const qint64 ver = num("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {id});
    // Stays empty if the call is accepted, and then the check for the reason fails.
    QString message;
    try {
        QVector<Value> args = line(id, goods, amount, 70, true);
        m_c->call("OP_OperWareAdd_BackToCA", args);
    } catch (const Error& e) {
        message = e.message();
    }
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(num("SELECT COUNT(*) FROM op_OperWare"), lines);
    QCOMPARE(num("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {id}), ver);
}

RAVEL_TEST_MAIN(tst_WizLine)

} // namespace tst_wizline

#include "tst_wizline.moc"
