#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "tests/support/TestMain.h"
#include "tests/support/MoneyPostingsFixture.h"

#include <QtTest>

namespace tst_balances {

using namespace ravel;
using namespace ravel::server;

// The money of accounts and counterparties as "UN_AccSumm", "UN_AccSummByCur" and "GetCASumm" answer it,
// held against the posting view of the data model (v_PostMoney) over the demo operations of the trade
// business and a set of further rows chosen for their edges: a transfer between own accounts in dollars, a
// payment offset in another currency, an offset, a counterparty's opening balance, a rate difference, a
// profit, and rows that must not count (deleted, a pending revision, an empty operation).

using Fx = test::MoneyPostingsFixture;
constexpr qint64 Cash = Fx::Cash;
constexpr qint64 Bank = Fx::Bank;
constexpr qint64 Rub = Fx::Rub;
constexpr qint64 Usd = Fx::Usd;

class tst_Balances : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void balancesEqualThePostings();
    void knownBalances_data();
    void knownBalances();
    void balanceOnADateLeavesLaterOperationsOut();
    void objectsOfAnUnseenBusinessAreRefused();
    void balancesByCurrencyEqualTheMethods();

private:
    std::unique_ptr<SocketConnection> login(const QString& user);

    Fx m_fx;
};

void tst_Balances::init() {
    m_fx.start(Fx::Edges::Balances);
}

void tst_Balances::cleanup() {
    m_fx.server.reset();
}

std::unique_ptr<SocketConnection> tst_Balances::login(const QString& user) {
    return m_fx.server->login(user);
}

// Catches a posting rule the methods read differently from the data model: a side, a sign, a currency, a
// kind that counts or not, a row that should be left out.
void tst_Balances::balancesEqualThePostings() {
    auto c = login("admin");
    QVERIFY(c);
    auto view = [this](const char* sql, std::initializer_list<Value> args) {
        return m_fx.server->scalar(QString::fromLatin1(sql), args).toDouble() / 10000.0;
    };
    for (qint64 acc : {Cash, Bank}) {
        for (qint64 cur : {Rub, Usd, qint64(3)})
            QCOMPARE(c->call(names::method::UN_AccSummByCur, {acc, Value(), cur}).toDouble(),
                     view("SELECT TOTAL(Summ_m4) FROM v_PostMoney WHERE ObjKind = 'A' AND ObjId = ? AND "
                          "Id_Currency = ?",
                          {acc, cur}));
        QCOMPARE(c->call(names::method::UN_AccSumm, {acc, Value()}).toDouble(),
                 view("SELECT TOTAL(SummBsn_m4) FROM v_PostMoney WHERE ObjKind = 'A' AND ObjId = ?", {acc}));
    }
    for (qint64 ca : {1, 2, 3})
        for (qint64 cur : {Rub, Usd})
            QCOMPARE(c->call(names::method::GetCASumm, {cur, ca}).toDouble(),
                     -view("SELECT TOTAL(Summ_m4) FROM v_PostMoney WHERE ObjKind = 'C' AND ObjId = ? AND "
                           "Id_Currency = ?",
                           {ca, cur}));
}

void tst_Balances::knownBalances_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<qint64>("object");
    QTest::addColumn<qint64>("currency"); // 0: the business currency
    QTest::addColumn<double>("expected");
    // The bank: 500000 opening, 4000 to the supplier, 2000 to the cash desk, 1110 interest; 100 dollars out.
    QTest::newRow("bank in roubles") << "UN_AccSummByCur" << Bank << Rub << 495110.0;
    QTest::newRow("bank in dollars") << "UN_AccSummByCur" << Bank << Usd << -100.0;
    // The cash desk: 1000 from the buyer, 300 office supplies, 2000 from the bank; 100 dollars in, 50 out.
    QTest::newRow("cash in roubles") << "UN_AccSummByCur" << Cash << Rub << 2700.0;
    QTest::newRow("cash in dollars") << "UN_AccSummByCur" << Cash << Usd << 50.0;
    QTest::newRow("cash in the business currency") << "UN_AccSumm" << Cash << 0ll << 2700.0 + 50 * 91;
    // Sidorov owes 700 from the opening balance: the business owes him -700.
    QTest::newRow("opening balance of a counterparty") << "GetCASumm" << qint64(3) << Rub << -700.0;
}

// Catches a sign turned round (the offset editor reads what the business owes as positive) and a wrong
// side of a transfer.
void tst_Balances::knownBalances() {
    QFETCH(QString, method);
    QFETCH(qint64, object);
    QFETCH(qint64, currency);
    QFETCH(double, expected);
    auto c = login("user");
    QVERIFY(c);
    Value answer;
    if (method == u"UN_AccSummByCur")
        answer = c->call(method, {object, Value(), currency});
    else if (method == u"UN_AccSumm")
        answer = c->call(method, {object, Value()});
    else
        answer = c->call(method, {currency, object});
    QCOMPARE(answer.toDouble(), expected);
}

// Catches the moment argument ignored.
void tst_Balances::balanceOnADateLeavesLaterOperationsOut() {
    auto c = login("user");
    QVERIFY(c);
    QCOMPARE(c->call(names::method::UN_AccSummByCur, {Bank, DateTime::fromDate(2024, 2, 1), Rub}).toDouble(),
             500000.0);
    QCOMPARE(c->call(names::method::UN_AccSummByCur, {Bank, DateTime::fromDate(2024, 2, 7), Rub}).toDouble(),
             496000.0);
}

// Catches money of another business handed to a user who does not see it.
void tst_Balances::objectsOfAnUnseenBusinessAreRefused() {
    auto c = login("user");
    QVERIFY(c);
    QVERIFY_THROWS_EXCEPTION(std::exception, c->call(names::method::UN_AccSumm, {qint64(3), Value()}));
    QVERIFY_THROWS_EXCEPTION(std::exception, c->call(names::method::GetCASumm, {Rub, qint64(4)}));
}

// Catches the per-currency lists of the write-off and settling wizards drifting from the figures the
// methods answer: a currency missing or doubled, a sign turned round, the currency filter ignored, a zero
// balance listed, another business's account answered.
void tst_Balances::balancesByCurrencyEqualTheMethods() {
    auto c = login("user");
    QVERIFY(c);
    const auto rows = [&](const QString& provider, const char* idParam, qint64 id, const Value& currency) {
        Params p;
        setParam(p, QString::fromLatin1(idParam), Value(id));
        setParam(p, QStringLiteral("@Date"), Value());
        setParam(p, QStringLiteral("@Id_Currency"), currency);
        return c->openProvider(provider, p);
    };
    for (qint64 acc : {Cash, Bank}) {
        const DataPacket all = rows(names::provider::dsAccSumm, "@id_Acc", acc, Value());
        QCOMPARE(int(all.rows.size()), 2); // roubles and dollars
        for (int i = 0; i < int(all.rows.size()); ++i) {
            const qint64 cur = all.rows.value(i, 0).toInt();
            QCOMPARE(all.rows.value(i, 1).toDouble(),
                     c->call(names::method::UN_AccSummByCur, {acc, Value(), cur}).toDouble());
            QCOMPARE(all.rows.value(i, 2).toString(),
                     cur == Rub ? QStringLiteral("руб.") : QStringLiteral("долл."));
        }
        const DataPacket one = rows(names::provider::dsAccSumm, "@id_Acc", acc, Value(Usd));
        QCOMPARE(int(one.rows.size()), 1);
        QCOMPARE(one.rows.value(0, 0).toInt(), Usd);
    }
    for (qint64 ca : {1, 2, 3}) {
        const DataPacket all = rows(names::provider::dsCASumm, "@id_ContrAgent", ca, Value());
        for (qint64 cur : {Rub, Usd}) {
            const double owed = c->call(names::method::GetCASumm, {cur, ca}).toDouble();
            int row = -1;
            for (int i = 0; i < int(all.rows.size()); ++i)
                if (all.rows.value(i, 0).toInt() == cur)
                    row = i;
            if (owed == 0) {
                QCOMPARE(row, -1);
                continue;
            }
            QVERIFY(row >= 0);
            QCOMPARE(all.rows.value(row, 4).toDouble(), owed); // "OperSumm": what the business owes
            QCOMPARE(all.rows.value(row, 1).toDouble(), -owed); // "Summ": what the counterparty owes
            QCOMPARE(all.rows.value(row, 3).toInt(), ca);
        }
    }
    QVERIFY_THROWS_EXCEPTION(std::exception, rows(names::provider::dsAccSumm, "@id_Acc", 3, Value()));
}

RAVEL_TEST_GUILESS_MAIN(tst_Balances)

} // namespace tst_balances

#include "tst_balances.moc"
