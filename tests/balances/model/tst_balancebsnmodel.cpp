/*
 * Checks what BalanceBsnModel asks of the server and what it makes of the answers. Each test
 * scripts its own ScriptedSession for user 7, builds the model over that session, makes the call,
 * then reads back the recorded opens, parameters or method calls. Answers have to be scripted
 * before the model is called. The cases cover the balance request and the closing, currency header
 * rows, a missing business, the first level command and the information line.
 */
#include "balances/model/BalanceBsnModel.h"
#include "common/Names.h"
#include "tests/balances/model/BalancePackets.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_balancebsnmodel {

using namespace ravel;
using ravel::test::BalPacketRow;
using ravel::test::ScriptedSession;

// Looks at the name alone, so a parameter sent as Null still counts as sent. That separates "not
// sent" from "sent empty", which reading the value would not show.
bool sentParam(const Params& ps, const QString& name) {
    return std::any_of(ps.begin(), ps.end(), [&](const Param& p) { return p.name == name; });
}

// Qt Test runs the private slots in their order here; a slot ending in _data fills the table for
// its namesake, which then runs once for each row.
class tst_BalanceBsnModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whatTheBalanceSends_data();
    void whatTheBalanceSends();
    void headerRowsNameColumnsAndLeaveTheTree();
    void nothingIsReadWithoutABusiness();
    void showInRootNamesTheRowsObjectOnly_data();
    void showInRootNamesTheRowsObjectOnly();
    void infoLine();
};

void tst_BalanceBsnModel::whatTheBalanceSends_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<bool>("deltaz");
    QTest::addColumn<bool>("curRez");
    QTest::addColumn<QVariant>("user");  // Null: not sent
    QTest::addColumn<QVariant>("minCA"); // Null: sent empty
    QTest::addColumn<bool>("curRezSent");
    QTest::newRow("balance") << 0 << false << false << false << QVariant(7) << QVariant(12.5) << false;
    // Mode -1 turns user 7 into -7, while mode 0 in the row above sends 7 as it is.
    QTest::newRow("state of counterparties")
        << -1 << false << false << true << QVariant(-7) << QVariant(12.5) << true;
    // curRez is false here and still expected as sent, because deltaz alone is enough to ask for
    // the currencies.
    QTest::newRow("changes ask the currencies")
        << 0 << false << true << false << QVariant(7) << QVariant(12.5) << true;
    QTest::newRow("closing") << 0 << true << true << false << QVariant() << QVariant() << true;
}

// Would catch a mode sent as the plain user id, a closing that names a user or a threshold, or the change
// columns asked without the currencies they need.
void tst_BalanceBsnModel::whatTheBalanceSends() {
    QFETCH(int, mode);
    QFETCH(bool, closing);
    QFETCH(bool, deltaz);
    QFETCH(bool, curRez);
    QFETCH(QVariant, user);
    QFETCH(QVariant, minCA);
    QFETCH(bool, curRezSent);
    ScriptedSession s(7);
    // No rows are needed, since this test looks at the request only.
    s.server.rows(names::provider::dsBal_v2, test::balancePacket({}));
    BalanceBsnModel model(s.session);
    model.setMode(mode);
    // The row with mode -1 still expects -7 after this call, so 0 must not put the mode back.
    model.setMode(0); // a reload leaves the mode
    BalanceRequest rq;
    // The request is filled in the same way for both calls, moment and threshold included, so a
    // closing has to drop them by itself.
    rq.business = 3;
    rq.moment = Value(DateTime::fromDate(2024, 3, 10, 9, 59, 59));
    rq.minCA = 12.5;
    rq.deltaz = deltaz;
    rq.curRez = curRez;
    closing ? model.closePeriod(rq) : model.load(rq);
    QCOMPARE(s.server.opened(), QStringList{names::provider::dsBal_v2});
    const Params& p = s.server.openedParams().first();
    QCOMPARE(p.first().name, QStringLiteral("@RETURN_VALUE"));
    QCOMPARE(paramValue(p, "@id_business").toInt(), 3);
    QCOMPARE(paramValue(p, "@ClosePeriod").toBool(), closing);
    // A closing sends the moment as Null although rq.moment is set; a plain load sends it on.
    QCOMPARE(paramValue(p, "@Date").isNull(), closing);
    QCOMPARE(paramValue(p, "@CurRez").toBool(), curRezSent);
    QCOMPARE(paramValue(p, "@TechMode").toInt(), 0);
    QCOMPARE(sentParam(p, "@id_User"), user.isValid());
    if (user.isValid())
        QCOMPARE(paramValue(p, "@id_User").toInt(), user.toLongLong());
    // The threshold of a closing is Null and not 0, so the check is on isNull() before any number
    // is compared.
    QCOMPARE(paramValue(p, "@MinCA").isNull(), !minCA.isValid());
    if (minCA.isValid())
        QCOMPARE(paramValue(p, "@MinCA").toDouble(), minCA.toDouble());
}

// Would catch a header row shown in the tree, a code outside 1..5 naming a column, or the names mixed up.
void tst_BalanceBsnModel::headerRowsNameColumnsAndLeaveTheTree() {
    ScriptedSession s(7);
    // Level -13 marks a header row whose ord is the column number. Numbers 2 and 1 are within 1..5
    // and name columns; 7 is outside and names none.
    s.server.rows(names::provider::dsBal_v2,
                  test::balancePacket({test::bal(1, Value(), -13, "Доллар", 2, Value()),
                                       test::bal(2, Value(), 0, "Деньги", 20, Value(1500.0)),
                                       test::bal(3, Value(), -13, "Рубль", 1, Value()),
                                       test::bal(4, Value(2), 1, "Касса", 20, Value(1500.0), Value(5)),
                                       test::bal(5, Value(), -13, "Юань", 7, Value())}));
    BalanceBsnModel model(s.session);
    BalanceRequest rq;
    rq.business = 1;
    model.load(rq);
    QCOMPARE(model.currencyColumns().size(), 2);
    // Columns keep the order in which their header rows came, 2 before 1, and are not sorted by
    // number.
    QCOMPARE(model.currencyColumns()[0].number, 2);
    QCOMPARE(model.currencyColumns()[0].name, QStringLiteral("Доллар"));
    QCOMPARE(model.currencyColumns()[1].number, 1);
    // Five rows came and three were headers, the one numbered 7 included, so two stay in the tree.
    QCOMPARE(model.rows().recordCount(), 2);
    QCOMPARE(model.row(4).name, QStringLiteral("Касса"));
    QCOMPARE(model.row(4).acc.toInt(), 5);
    QCOMPARE(model.row(4).parent.toInt(), 2);
    // Row 1 was a header, so asking for its id gives a row with an empty name.
    QVERIFY(model.row(1).name.isEmpty());
}

// Would catch a request for no business (-1 from an empty chooser) reaching the server.
void tst_BalanceBsnModel::nothingIsReadWithoutABusiness() {
    ScriptedSession s(7);
    BalanceBsnModel model(s.session);
    BalanceRequest rq;
    rq.business = -1;
    // Loading, closing and the information line each have to stop at -1 before anything is opened,
    // which the shared list of opened providers shows afterwards.
    model.load(rq);
    model.closePeriod(rq);
    QVERIFY(model.readInfo(Value(-1), Value()).isEmpty());
    QVERIFY(s.server.opened().isEmpty());
    QVERIFY(!model.hasRows());
}

void tst_BalanceBsnModel::showInRootNamesTheRowsObjectOnly_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("answer");
    // The position is the index of the argument that must carry the id, and the answer is what the
    // scripted server returns.
    QTest::newRow("account") << 0 << 1;
    QTest::newRow("account group") << 1 << 1;
    QTest::newRow("counterparty") << 4 << -1;
    QTest::newRow("counterparty group") << 5 << 1;
}

// Would catch a second id sent beside the object's (the server would take the first one given) or the
// server's refusal lost.
void tst_BalanceBsnModel::showInRootNamesTheRowsObjectOnly() {
    QFETCH(int, position);
    QFETCH(int, answer);
    ScriptedSession s(7);
    s.server.answer(names::method::UN_ShowInRoot, answer);
    BalanceBsnModel model(s.session);
    BalanceRow r;
    r.parent = 1;
    r.acc = position == 0 ? Value(5) : Value();
    r.accGroup = position == 1 ? Value(6) : Value();
    r.ca = position == 4 ? Value(7) : Value();
    // Set in all four cases, so the account, its group and the counterparty must each win over it;
    // it is sent at position 5 only when the other three are Null.
    r.caGroup = Value(8); // the counterparty's group stands beside a counterparty
    QCOMPARE(model.showInRoot(r, true), answer);
    QCOMPARE(s.server.methods(), QStringList{names::method::UN_ShowInRoot});
    const QVector<Value> args = s.server.calls().first().args;
    QCOMPARE(args.size(), 9);
    // The first eight arguments are places for ids and just one may be filled; the ninth says
    // which way the row is moved.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(args[i].isNull(), i != position);
    QCOMPARE(args[8].toBool(), true);
}

// The line is put together from one row: the name from NAMEMain and the number from Cnt, here 4.
void tst_BalanceBsnModel::infoLine() {
    ScriptedSession s(7);
    DataPacket p;
    p.fields = {{QStringLiteral("Cnt"), FieldType::Integer},
                {QStringLiteral("NAMEMain"), FieldType::String, 255}};
    p.rows.append({Value(4), Value("Рубль")});
    s.server.rows(names::provider::dsBsnData, p);
    BalanceBsnModel model(s.session);
    QCOMPARE(model.readInfo(Value(1), Value()),
             QStringLiteral("Валюта: Рубль, не завизированных операций 4"));
}

RAVEL_TEST_GUILESS_MAIN(tst_BalanceBsnModel)

} // namespace tst_balancebsnmodel

#include "tst_balancebsnmodel.moc"
