#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "tests/support/MoneyPostingsFixture.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <tuple>

namespace tst_accountcards {

using namespace ravel;
using namespace ravel::server;

// The account cards and settlements over a real socket, on the trade business of the demo data with
// operations added for their edges: a transfer between own accounts in dollars, a dollar payment settled in
// roubles, an offset, a counterparty's opening balance, rate differences on an account (two in a row) and on
// a counterparty, a profit and a fee on one day, a tiny euro receipt, rows that must not count (deleted, a
// pending revision).
// Every expected figure is summed here from the posting view (v_PostMoney) over the stored operations.

using Fx = test::MoneyPostingsFixture;
constexpr qint64 Cash = Fx::Cash;
constexpr qint64 Bank = Fx::Bank;
constexpr qint64 Buyer = Fx::Buyer;
constexpr qint64 Supplier = Fx::Supplier;
constexpr qint64 Sidorov = Fx::Sidorov;
constexpr qint64 Usd = Fx::Usd;
constexpr qint64 Eur = Fx::Eur;

enum Outcome { Rows, Refused, Empty };

qint64 at(int month, int day, int hour = 12) {
    return Fx::at(month, day, hour);
}

qint64 m4Of(const Value& v) {
    return qRound64(v.toDouble() * 10000);
}

using Posting = test::MoneyPosting;

class tst_AccountCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void secondVersionsEqualThePostings_data();
    void secondVersionsEqualThePostings();
    void firstVersionsEqualThePostings_data();
    void firstVersionsEqualThePostings();
    void docPicksAFixedColumn_data();
    void docPicksAFixedColumn();
    void switchesAndGroups();
    void extendedCardsJoinTheListedAccounts();
    void emptyResultAndEmptyAccount();
    void tinyTurnoverIsSentExactly();
    void rightsAndPermits_data();
    void rightsAndPermits();
    void accountInfos();
    void firstOperationDate();

private:
    QVector<Posting> postings(bool counterparty, qint64 id, const Value& currency) const {
        return m_fx.postings(counterparty, id, currency);
    }
    DataPacket open(SocketConnection& c, const QString& provider,
                    std::initializer_list<std::pair<const char*, Value>> p);

    Fx m_fx;
};

void tst_AccountCards::init() {
    m_fx.start(Fx::Edges::Cards);
}

void tst_AccountCards::cleanup() {
    m_fx.server.reset();
}

DataPacket tst_AccountCards::open(SocketConnection& c, const QString& provider,
                                  std::initializer_list<std::pair<const char*, Value>> p) {
    Params params;
    for (const auto& [name, v] : p)
        setParam(params, QString::fromLatin1(name), v);
    return c.openProvider(provider, params);
}

using Expected = test::ExpectedCard;

Expected expect(const QVector<Posting>& all, qint64 from, qint64 to) {
    return test::expectCard(all, from, to);
}

void tst_AccountCards::secondVersionsEqualThePostings_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<qint64>("object");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("currency"); // 0: every currency
    const qint64 febStart = at(2, 13, 0);
    const qint64 marEnd = at(3, 31, 23);
    QTest::newRow("bank, rate differences at the end")
        << QString(names::provider::dsA2) << Bank << febStart << marEnd << 0ll;
    QTest::newRow("bank in dollars") << QString(names::provider::dsA2) << Bank << febStart << marEnd << Usd;
    QTest::newRow("cash, a transfer's second side")
        << QString(names::provider::dsA2) << Cash << at(1, 1) << marEnd << 0ll;
    QTest::newRow("cash, only an opening")
        << QString(names::provider::dsA2) << Cash << at(3, 10) << marEnd << 0ll;
    QTest::newRow("buyer, ware lines and a rate difference")
        << QString(names::provider::dsB2) << Buyer << at(1, 1) << marEnd << 0ll;
    QTest::newRow("supplier, payment and offset after an opening")
        << QString(names::provider::dsB2) << Supplier << at(2, 6, 0) << marEnd << 0ll;
    QTest::newRow("Sidorov, opening balance in the period")
        << QString(names::provider::dsB2) << Sidorov << at(1, 1) << marEnd << 0ll;
}

// Catches a posting read with the wrong side, sign or currency, a state or turnover summed over the wrong
// rows, the summary rows out of place, a running balance that does not add up, rate differences among the
// others, a live row left out or a deleted one let in.
void tst_AccountCards::secondVersionsEqualThePostings() {
    QFETCH(QString, provider);
    QFETCH(qint64, object);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(qint64, currency);
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const bool counterparty = provider == QString(names::provider::dsB2);
    const Value cur = currency ? Value(currency) : Value();
    const DataPacket d = open(*c, provider,
                              {{counterparty ? "@id_ContrAgent" : "@id_Acc", object},
                               {"@DateFrom", DateTime{from}},
                               {"@DateTo", DateTime{to}},
                               {"@id_User", 2},
                               {"@id_Currency", cur},
                               {"@Det", false}});
    const Expected e = expect(postings(counterparty, object, cur), from, to);
    const auto f = [&](const char* name) { return d.fieldIndex(QString::fromLatin1(name)); };
    const auto v = [&](int row, const char* name) { return d.rows.value(row, f(name)); };

    QVERIFY(d.rows.size() >= 1);
    QCOMPARE(v(0, "NNN").toInt(), -200);
    QCOMPARE(m4Of(v(0, "S1")), e.bsnS1);
    QCOMPARE(m4Of(v(0, "S2")), e.bsnS2);
    QCOMPARE(v(0, "CurrencyShortName").toString(), QStringLiteral("руб."));
    int row = 1;
    for (const auto& [curId, figures] : e.byCurrency) {
        QCOMPARE(v(row, "NNN").toInt(), -100);
        QCOMPARE(v(row, "Id_Currency_Offer").toInt(), curId);
        QCOMPARE(m4Of(v(row, "S1")), figures[0]);
        QCOMPARE(m4Of(v(row, "S2")), figures[1]);
        QCOMPARE(m4Of(v(row, "SumIN")), figures[2]);
        QCOMPARE(m4Of(v(row, "SumOUT")), figures[3]);
        ++row;
    }
    // Operation rows: the period's postings by moment, rate differences after the others.
    QVector<Posting> order = e.rows;
    std::stable_partition(order.begin(), order.end(), [](const Posting& p) { return p.kind != -1; });
    QCOMPARE(int(d.rows.size()) - row, int(order.size()));
    std::map<qint64, qint64> running;
    for (const auto& [curId, figures] : e.byCurrency)
        running[curId] = figures[0];
    qint64 bsn = e.bsnS1;
    for (int i = 0; i < order.size(); ++i, ++row) {
        const Posting& p = order[i];
        QCOMPARE(v(row, "NNN").toInt(), i);
        QCOMPARE(v(row, "id_Oper").toInt(), p.oper);
        QCOMPARE(v(row, "is_Mirr").toBool(), p.mirr);
        QCOMPARE(v(row, "OperVid").toInt(), qint64(p.kind));
        QCOMPARE(v(row, "IsRes").toBool(), false);
        QCOMPARE(m4Of(v(row, "OperSummSysCur")), p.bsn);
        bsn += p.bsn;
        if (p.kind == -1) {
            QCOMPARE(m4Of(v(row, "OperSum_Offer")), p.bsn);
            QCOMPARE(m4Of(v(row, "TotalRez")), bsn);
            continue;
        }
        QCOMPARE(v(row, "OperTypeIn").toBool(), p.in);
        QCOMPARE(v(row, "Id_Currency_Offer").toInt(), p.cur);
        QCOMPARE(m4Of(v(row, "OperSum_Offer")), p.summ);
        QCOMPARE(m4Of(v(row, "OperSum_OfferABS")), std::llabs(p.summ));
        running[p.cur] += p.summ;
        QCOMPARE(m4Of(v(row, "TotalRez")), running[p.cur]);
    }
    QCOMPARE(bsn, e.bsnS2);
}

void tst_AccountCards::firstVersionsEqualThePostings_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<qint64>("object");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("bank card") << QString(names::provider::dsACard) << Bank
                               << QStringList{"Входящий остаток на 13.02.2024: 496 000,00 руб.",
                                              "Оборот: приход 1 110,00, расход 2 050,00 руб.",
                                              "Исходящий остаток на 31.03.2024: 495 060,00 руб.",
                                              "Оборот: приход 0,00, расход 100,00 долл.",
                                              "Исходящий остаток на 31.03.2024: -100,00 долл."};
    QTest::newRow("supplier settlements")
        << QString(names::provider::dsBalanceBy) << Supplier
        << QStringList{"Входящий остаток на 13.02.2024: 0,00 руб.", "Оборот: приход 300,00, расход 0,00 руб.",
                       "Исходящий остаток на 31.03.2024: -300,00 руб."};
}

// Catches the first versions' sides swapped, the running balance or the day's movement off, the rows out of
// moment order with rate differences moved, and the text rows missing or telling other figures than the
// rows.
void tst_AccountCards::firstVersionsEqualThePostings() {
    QFETCH(QString, provider);
    QFETCH(qint64, object);
    QFETCH(QStringList, texts);
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const bool counterparty = provider == QString(names::provider::dsBalanceBy);
    const qint64 from = at(2, 13, 0);
    const qint64 to = DateTime::fromDate(2024, 3, 31, 23, 59, 59, 999).ms;
    const DataPacket d = open(*c, provider,
                              {{counterparty ? "@id_ContrAgent" : "@id_Acc", object},
                               {"@DateFrom", DateTime{from}},
                               {"@DateTo", DateTime{to}},
                               {"@id_User", 2},
                               {"@id_Currency", Value()},
                               {"@DOC", Value()},
                               {"@Det", false}});
    const Expected e = expect(postings(counterparty, object, Value()), from, to);
    const auto f = [&](const char* name) { return d.fieldIndex(QString::fromLatin1(name)); };
    const auto v = [&](int row, const char* name) { return d.rows.value(row, f(name)); };
    QStringList got;
    std::map<qint64, qint64> running;
    for (const auto& [curId, figures] : e.byCurrency)
        running[curId] = figures[0];
    int op = 0;
    for (int row = 0; row < d.rows.size(); ++row) {
        QCOMPARE(v(row, "CAName").toString().isEmpty(), false);
        if (v(row, "isRes").toBool()) {
            QVERIFY2(op == 0 || op == e.rows.size(), "text rows stand around the operations");
            got << v(row, "ExtInfo").toString();
            continue;
        }
        QVERIFY(op < e.rows.size());
        const Posting& p = e.rows[op++];
        QCOMPARE(v(row, "id_Oper").toInt(), p.oper);
        const bool in = v(row, "OperTypeIn").toBool();
        if (p.kind == -1)
            continue;
        QCOMPARE(in, p.in);
        const char* side = counterparty ? (in ? "OperSum_OfferABS_K" : "OperSum_OfferABS_D")
                                        : (in ? "OperSummABS_K" : "OperSummABS_D");
        const char* other = counterparty ? (in ? "OperSum_OfferABS_D" : "OperSum_OfferABS_K")
                                         : (in ? "OperSummABS_D" : "OperSummABS_K");
        QCOMPARE(m4Of(v(row, side)), std::llabs(p.summ));
        QVERIFY(v(row, other).isNull());
        running[p.cur] += p.summ;
        QCOMPARE(m4Of(v(row, "TotalRez")), running[p.cur]);
        // The day's movement of the currency so far.
        qint64 day = 0;
        for (int k = 0; k < op; ++k)
            if (e.rows[k].kind != -1 && e.rows[k].cur == p.cur &&
                e.rows[k].moment / 86400000 == p.moment / 86400000)
                day += e.rows[k].summ;
        QCOMPARE(m4Of(v(row, "DayRez")), day);
    }
    QCOMPARE(op, int(e.rows.size()));
    // The opening text per currency stands first, then each currency's turnover and closing.
    QStringList expected = texts;
    QStringList opening;
    for (const QString& t : got)
        if (t.startsWith(QStringLiteral("Входящий")))
            opening << t;
    QCOMPARE(opening.value(0), texts.value(0));
    got.removeAll(opening.value(0));
    expected.removeFirst();
    for (const QString& t : expected)
        QVERIFY2(got.contains(t), qPrintable(t + QStringLiteral(" ∉ ") + got.join(QStringLiteral(" | "))));
}

void tst_AccountCards::docPicksAFixedColumn_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<Value>("doc");
    QTest::addColumn<QString>("expected");
    QTest::newRow("card: comment") << QString(names::provider::dsACard) << Value(4) << "Возврат аванса";
    QTest::newRow("card: contract") << QString(names::provider::dsACard) << Value(3) << "Д-7";
    QTest::newRow("card: extra text 2") << QString(names::provider::dsACard) << Value(-2) << "Аванс март";
    QTest::newRow("card: extra text 16 is none")
        << QString(names::provider::dsACard) << Value(-16) << QString();
    QTest::newRow("card: unknown item") << QString(names::provider::dsACard) << Value(77) << QString();
    QTest::newRow("settlement: comment")
        << QString(names::provider::dsBalanceBy) << Value(4) << "Возврат аванса";
    QTest::newRow("settlement: own object") << QString(names::provider::dsBalanceBy) << Value(6) << "Касса";
}

// Catches "@DOC" read as anything but its fixed list: a wrong column, an extra-data slot off by one, a value
// outside the list answering something.
void tst_AccountCards::docPicksAFixedColumn() {
    QFETCH(QString, provider);
    QFETCH(Value, doc);
    QFETCH(QString, expected);
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const bool counterparty = provider == QString(names::provider::dsBalanceBy);
    const DataPacket d = open(*c, provider,
                              {{counterparty ? "@id_ContrAgent" : "@id_Acc", counterparty ? Buyer : Cash},
                               {"@DateFrom", DateTime{at(3, 2, 0)}},
                               {"@DateTo", DateTime{at(3, 2, 23)}},
                               {"@id_User", 2},
                               {"@DOC", doc}});
    int found = 0;
    for (int row = 0; row < d.rows.size(); ++row) {
        if (d.rows.value(row, d.fieldIndex("isRes")).toBool())
            continue;
        ++found;
        QCOMPARE(d.rows.value(row, d.fieldIndex("Docz")).toString(), expected);
    }
    QCOMPARE(found, 1);
}

// Catches the column switches ignored and "@Det" not splitting a ware operation into its lines, or
// splitting it into lines whose sums differ from the operation's.
void tst_AccountCards::switchesAndGroups() {
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const DataPacket off =
        open(*c, names::provider::dsA2,
             {{"@id_Acc", Cash}, {"@CalcRez", false}, {"@OpComment", false}, {"@Contract", true}});
    const DataPacket on = open(*c, names::provider::dsA2, {{"@id_Acc", Cash}});
    QCOMPARE(off.rows.size(), on.rows.size());
    bool sawComment = false;
    for (int row = 0; row < on.rows.size(); ++row) {
        if (on.rows.value(row, on.fieldIndex("NNN")).toInt() < 0)
            continue;
        QVERIFY(off.rows.value(row, off.fieldIndex("TotalRez")).isNull());
        QVERIFY(!on.rows.value(row, on.fieldIndex("TotalRez")).isNull());
        QVERIFY(off.rows.value(row, off.fieldIndex("OpComment")).isNull());
        sawComment |= !on.rows.value(row, on.fieldIndex("OpComment")).isNull();
        QCOMPARE(off.rows.value(row, off.fieldIndex("Contract")),
                 on.rows.value(row, on.fieldIndex("Contract")));
    }
    QVERIFY(sawComment);

    const auto sale = [&](bool det) {
        const DataPacket d = open(*c, names::provider::dsB2, {{"@id_ContrAgent", Buyer}, {"@Det", det}});
        QVector<std::tuple<Value, qint64, bool>> rows; // (id_Goods, sum, isGrpOper) of operation 5's rows
        for (int row = 0; row < d.rows.size(); ++row)
            if (d.rows.value(row, d.fieldIndex("id_Oper")).toInt() == 5)
                rows.append({d.rows.value(row, d.fieldIndex("id_Goods")),
                             m4Of(d.rows.value(row, d.fieldIndex("OperSum_Offer"))),
                             d.rows.value(row, d.fieldIndex("isGrpOper")).toBool()});
        return rows;
    };
    const auto whole = sale(false);
    const auto lines = sale(true);
    QCOMPARE(whole.size(), 1);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(std::get<2>(whole[0]), false);
    QVERIFY(std::get<2>(lines[0]) && std::get<2>(lines[1]));
    QVERIFY(!std::get<0>(lines[0]).isNull() && std::get<0>(lines[0]) != std::get<0>(lines[1]));
    QCOMPARE(std::get<1>(lines[0]) + std::get<1>(lines[1]), std::get<1>(whole[0]));
}

// Catches the extended cards reading another business's account, a group's accounts left out, or a
// transfer between two listed accounts counted once.
void tst_AccountCards::extendedCardsJoinTheListedAccounts() {
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const DataPacket both =
        open(*c, names::provider::dsAccAdv,
             {{"@id_AccList", QStringLiteral("1, 2,2")}, {"@id_business", 1}, {"@id_User", 2}});
    const DataPacket bank = open(*c, names::provider::dsA2, {{"@id_Acc", Bank}});
    const DataPacket cash = open(*c, names::provider::dsA2, {{"@id_Acc", Cash}});
    const auto ops = [](const DataPacket& d) {
        return int(std::count_if(d.rows.begin(), d.rows.end(),
                                 [&](const Row& r) { return r.value(d.fieldIndex("NNN")).toInt() >= 0; }));
    };
    QCOMPARE(ops(both), ops(bank) + ops(cash));
    QCOMPARE(m4Of(both.rows.value(0, both.fieldIndex("S2"))),
             m4Of(bank.rows.value(0, bank.fieldIndex("S2"))) +
                 m4Of(cash.rows.value(0, cash.fieldIndex("S2"))));
    // An account of another business listed is left out; -1 or nothing listed answers no rows.
    const DataPacket foreign =
        open(*c, names::provider::dsACard_Adv, {{"@id_AccList", QStringLiteral("3")}, {"@id_business", 1}});
    QCOMPARE(int(foreign.rows.size()), 0);
    QCOMPARE(int(open(*c, names::provider::dsAccAdv, {{"@id_business", -1}}).rows.size()), 0);
    const DataPacket first =
        open(*c, names::provider::dsACard_Adv, {{"@id_AccList", QStringLiteral("1,2")}, {"@id_business", 1}});
    QVERIFY(first.rows.size() > 0);
    QVERIFY(first.fieldIndex("Docz") < 0);
    QVERIFY_THROWS_EXCEPTION(
        std::exception,
        open(*c, names::provider::dsAccAdv, {{"@id_AccList", QStringLiteral("1,x")}, {"@id_business", 1}}));
}

// Catches an empty card answering rows that are not there, or losing its opening state.
void tst_AccountCards::emptyResultAndEmptyAccount() {
    m_fx.server->execute(
        QStringLiteral("INSERT INTO Acc_Acc (id_Acc, id_business, Name) VALUES (50, 1, 'Пустой')"));
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const DataPacket empty = open(*c, names::provider::dsA2, {{"@id_Acc", 50}});
    QCOMPARE(int(empty.rows.size()), 1);
    QCOMPARE(empty.rows.value(0, empty.fieldIndex("NNN")).toInt(), -200);
    QCOMPARE(m4Of(empty.rows.value(0, empty.fieldIndex("S2"))), 0);
    QCOMPARE(int(open(*c, names::provider::dsACard, {{"@id_Acc", 50}}).rows.size()), 0);
    QVERIFY(open(*c, names::provider::dsACard, {{"@id_Acc", Value()}}).fields.size() > 20);
    // A period without movements: the opening stands as the closing, with nothing turned over.
    const DataPacket quiet =
        open(*c, names::provider::dsA2,
             {{"@id_Acc", Bank}, {"@DateFrom", DateTime{at(6, 1)}}, {"@DateTo", DateTime{at(6, 2)}}});
    QCOMPARE(quiet.rows.size(), 3); // -200, roubles, dollars
    for (int row = 1; row < 3; ++row) {
        QCOMPARE(quiet.rows.value(row, quiet.fieldIndex("S1")),
                 quiet.rows.value(row, quiet.fieldIndex("S2")));
        QCOMPARE(m4Of(quiet.rows.value(row, quiet.fieldIndex("SumIN"))), 0);
    }
}

// Catches a turnover rounded on the server: the client leaves one under half a kopeck empty, so the
// server must send it as it is.
void tst_AccountCards::tinyTurnoverIsSentExactly() {
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const DataPacket d = open(*c, names::provider::dsA2, {{"@id_Acc", Cash}, {"@id_Currency", Eur}});
    QCOMPARE(d.rows.size(), 3);
    QCOMPARE(d.rows.value(1, d.fieldIndex("Id_Currency_Offer")).toInt(), Eur);
    QCOMPARE(m4Of(d.rows.value(1, d.fieldIndex("SumIN"))), 40);
    QCOMPARE(m4Of(d.rows.value(1, d.fieldIndex("SumOUT"))), 0);
}

void tst_AccountCards::rightsAndPermits_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("outcome"); // Rows, Refused or Empty
    const QString no2001 = QStringLiteral("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 2001");
    const QString no2002 = QStringLiteral("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 2002");
    const QString ppp = QStringLiteral("UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2");
    const QString permitted =
        ppp +
        QStringLiteral("; INSERT INTO Usr_Permit (id_Group, id_business, id_Acc) VALUES (2, 1, 1); "
                       "INSERT INTO Usr_Permit (id_Group, id_business, id_ContrAgent) VALUES (2, 1, 1)");
    for (const char* p : {"dsACard", "dsA2", "dsACard_Adv", "dsAccAdv"}) {
        QTest::addRow("%s without 2001", p) << no2001 << QString::fromLatin1(p) << int(Refused);
        QTest::addRow("%s without 2002", p) << no2002 << QString::fromLatin1(p) << int(Rows);
    }
    for (const char* p : {"dsBalanceBy", "dsB2"}) {
        QTest::addRow("%s without 2002", p) << no2002 << QString::fromLatin1(p) << int(Refused);
        QTest::addRow("%s without 2001", p) << no2001 << QString::fromLatin1(p) << int(Rows);
    }
    // The right held in the production business only: the trade business's cards stay closed to him.
    const auto elsewhere = [](int func) {
        return QStringLiteral("UPDATE Usr_GroupRight SET id_Business = 2 WHERE id_Group = 2 AND id_Func = %1")
            .arg(func);
    };
    for (const char* p : {"dsACard", "dsA2"})
        QTest::addRow("%s with 2001 in another business", p)
            << elsewhere(2001) << QString::fromLatin1(p) << int(Refused);
    for (const char* p : {"dsBalanceBy", "dsB2"})
        QTest::addRow("%s with 2002 in another business", p)
            << elsewhere(2002) << QString::fromLatin1(p) << int(Refused);
    QTest::newRow("dsAccAdv with 2001 in another business")
        << elsewhere(2001) << QStringLiteral("dsAccAdv") << int(Refused);
    for (const char* p : {"dsACard", "dsA2", "dsBalanceBy", "dsB2"}) {
        QTest::addRow("%s for isPPP without a permit", p) << ppp << QString::fromLatin1(p) << int(Refused);
        QTest::addRow("%s for isPPP with a permit", p) << permitted << QString::fromLatin1(p) << int(Rows);
    }
    // The extended cards keep to the listed accounts the user sees.
    QTest::newRow("dsAccAdv for isPPP without a permit") << ppp << QStringLiteral("dsAccAdv") << int(Empty);
    QTest::newRow("dsACard_Adv for isPPP with a permit")
        << permitted << QStringLiteral("dsACard_Adv") << int(Rows);
}

// Catches a card handed to a user the client would have stopped: without the right in the business, or
// limited by permits that do not name the account or counterparty. A permitted isPPP user gets only the
// operations whose other objects he sees.
void tst_AccountCards::rightsAndPermits() {
    QFETCH(QString, setup);
    QFETCH(QString, provider);
    QFETCH(int, outcome);
    m_fx.server->exec(setup);
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const bool counterparty = provider == u"dsBalanceBy" || provider == u"dsB2";
    const bool adv = provider == u"dsACard_Adv" || provider == u"dsAccAdv";
    // The cash desk and the buyer: both are in the permits of the permitted case.
    const auto call = [&] {
        if (adv)
            return open(*c, provider, {{"@id_AccList", QStringLiteral("1")}, {"@id_business", 1}});
        return open(*c, provider,
                    {{counterparty ? "@id_ContrAgent" : "@id_Acc", counterparty ? Buyer : Cash}});
    };
    if (outcome == Refused) {
        QVERIFY_THROWS_EXCEPTION(std::exception, call());
        return;
    }
    const DataPacket d = call();
    if (outcome == Empty) {
        QCOMPARE(int(d.rows.size()), 0);
        return;
    }
    QVERIFY(d.rows.size() > 0);
    if (setup.contains(QStringLiteral("Usr_Permit"))) {
        // The cash desk's withdrawal from the bank names an account the user does not see.
        for (int row = 0; row < d.rows.size(); ++row)
            QVERIFY(d.rows.value(row, d.fieldIndex("id_Oper")).toInt() != 8);
    }
}

// Catches the account's name and business missing from the card's first call, or handed for an account of
// a business the user does not see.
void tst_AccountCards::accountInfos() {
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    QVector<Value> args{Bank, Value(), Value()};
    QCOMPARE(c->call(names::method::Get_AccInfos, args).toInt(), 1);
    QCOMPARE(args[1].toString(),
             m_fx.server->scalar(QStringLiteral("SELECT Name FROM Acc_Acc WHERE id_Acc = 2")).toString());
    QCOMPARE(args[2].toInt(), 1);
    QVector<Value> foreign{qint64(3), Value(), Value()};
    QCOMPARE(c->call(names::method::Get_AccInfos, foreign).toInt(), -1);

    // An isPPP user learns nothing of an account his permits do not name, and all of one they name.
    m_fx.server->exec(
        QStringLiteral("UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2; "
                       "INSERT INTO Usr_Permit (id_Group, id_business, id_Acc) VALUES (2, 1, 1)"));
    auto ppp = m_fx.server->login("user");
    QVERIFY(ppp);
    QVector<Value> unpermitted{Bank, Value(), Value()};
    QCOMPARE(ppp->call(names::method::Get_AccInfos, unpermitted).toInt(), -1);
    QVERIFY(unpermitted[1].isNull());
    QVector<Value> permitted{Cash, Value(), Value()};
    QCOMPARE(ppp->call(names::method::Get_AccInfos, permitted).toInt(), 1);
    QCOMPARE(permitted[2].toInt(), 1);
}

// Catches "Все время" starting at a deleted, pending or archived operation, or at another business's first
// operation, and the date of a business the user does not see handed out.
void tst_AccountCards::firstOperationDate() {
    const qint64 early = DateTime::fromDate(2020, 6, 1).ms;
    m_fx.addOper({{"OperVid", 2},
                  {"DateCreate", early},
                  {"Id_CurrencyOper", Fx::Rub},
                  {"id_Acc", Bank},
                  {"PriceOper_m4", 10000},
                  {"Deleted", 1}});
    m_fx.addOper({{"OperVid", 2},
                  {"DateCreate", early + 1},
                  {"Id_CurrencyOper", Fx::Rub},
                  {"id_Acc", Bank},
                  {"PriceOper_m4", 10000},
                  {"HidedOper", 1}});
    m_fx.server->execute(QStringLiteral("UPDATE op_Oper2 SET id_business = 2 WHERE id_Oper = "
                                        "(SELECT MIN(id_Oper) FROM op_Oper2 WHERE id_business = 1)"));
    const qint64 first = m_fx.server
                             ->scalar(QStringLiteral(
                                 "SELECT MIN(DateCreate) FROM op_Oper2 WHERE id_business = 1 AND Deleted = 0 "
                                 "AND HidedOper = 0 AND id_Arc IS NULL"))
                             .toInt();
    QVERIFY(first > early);

    auto c = m_fx.server->login("user");
    QVERIFY(c);
    QVector<Value> args{qint64(1), Value()};
    QCOMPARE(c->call(names::method::GetBsnFirstOperDate, args).toInt(), 1);
    QCOMPARE(args[1].toDateTime().ms, first);
    QVector<Value> unseen{qint64(2), Value()};
    QCOMPARE(c->call(names::method::GetBsnFirstOperDate, unseen).toInt(), -1);
    QVERIFY(unseen[1].isNull());

    // A business without operations has no first day.
    auto admin = m_fx.server->login("admin");
    QVERIFY(admin);
    m_fx.server->execute(QStringLiteral("UPDATE op_Oper2 SET Deleted = 1 WHERE id_business = 2"));
    QVector<Value> empty{qint64(2), Value()};
    QCOMPARE(admin->call(names::method::GetBsnFirstOperDate, empty).toInt(), 0);
    QVERIFY(empty[1].isNull());
}

RAVEL_TEST_GUILESS_MAIN(tst_AccountCards)

} // namespace tst_accountcards

#include "tst_accountcards.moc"
