#include "common/Funcs.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

namespace tst_opdata {

using namespace ravel;
using Fx = test::OpSaveFixture;

// The lines an operation carries besides its header, through their providers over a socket: budget lines
// whose rows exist before the operation does, ware lines with their server-kept amounts and costs, and the
// reservation lines with what was written out against them.
class tst_OpData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fx.start(); }
    void cleanup() { fx.server.reset(); }

    void budgetRowsOfANewOperationAreStoredOnTheirFirstChange();
    void budgetLineRefused_data();
    void budgetLineRefused();
    void wareLineRefused_data();
    void wareLineRefused();
    void linesOfAnOperationOutsideTheUsersBusinessRefused_data();
    void linesOfAnOperationOutsideTheUsersBusinessRefused();
    void lineWithoutCostGetsOne();
    void lineEditedInOneCellKeepsItsStoredFigures();
    void reservationLinesCountWhatWasWrittenOut();

private:
    void openBudget(ClientDataSet& ds, SocketConnection& c, qint64 oper, qint64 old = -1) {
        ds.close();
        ds.setProvider(&c, "dsBJ_ByOper");
        ds.setParam("@id_Oper", Value(oper));
        ds.setParam("@id_business", Value(Fx::Trade));
        ds.setParam("@id_Oper_OLD", Value(old));
        ds.open();
    }
    qint64 wareOper(SocketConnection& c, bool in) {
        QVector<Value> args = Fx::addArgs();
        args[0] = 1;
        args[3] = in;
        args[11] = Value();
        args[13] = Fx::Warehouse;
        return fx.add(c, args);
    }

    test::OpSaveFixture fx;
};

// Catches a row read before the operation existed that cannot be stored (its old values name no line),
// a second line for the same budget, and a copy that does not start from the lines copied.
void tst_OpData::budgetRowsOfANewOperationAreStoredOnTheirFirstChange() {
    auto c = fx.admin();
    ClientDataSet bj;
    openBudget(bj, *c, -1);
    QCOMPARE(bj.recordCount(), 2);
    QVERIFY(bj.fieldByName("id_OperRel")->value().isNull());
    const qint64 id = fx.add(*c, Fx::addArgs());
    QVERIFY(bj.locate("id_BJ_Obj", Value(Fx::Budget)));
    bj.edit();
    bj.fieldByName("id_BJ_Item")->setValue(Value(Fx::ItemRent));
    bj.fieldByName("id_Oper")->setValue(Value(id));
    bj.post();
    bj.setParam("@id_Oper", Value(id));
    QCOMPARE(bj.applyUpdates(0), 0);
    QVERIFY(bj.fieldByName("id_OperRel")->value().toInt() > 0);

    openBudget(bj, *c, id);
    QVERIFY(bj.locate("id_BJ_Obj", Value(Fx::Budget)));
    QCOMPARE(bj.fieldByName("Name")->asString(), QStringLiteral("Аренда"));
    bj.edit();
    bj.fieldByName("id_BJ_Item")->setValue(Value(Fx::ItemSalary));
    bj.fieldByName("NotUse")->setValue(Value(true));
    bj.post();
    QCOMPARE(bj.applyUpdates(0), 0);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM BJ_OperRel WHERE id_Oper = ?", {id}), qint64(1));
    QCOMPARE(fx.count("SELECT id_BJ_Item FROM BJ_OperRel WHERE id_Oper = ? AND NotUse = 1", {id}),
             Fx::ItemSalary);

    // A copy is read for no operation, from the lines of the one copied.
    openBudget(bj, *c, -1, id);
    QVERIFY(bj.locate("id_BJ_Obj", Value(Fx::Budget)));
    QCOMPARE(bj.fieldByName("id_BJ_Item")->value(), Value(Fx::ItemSalary));
    QVERIFY(bj.fieldByName("id_Oper")->value().isNull());
}

void tst_OpData::budgetLineRefused_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("item of another budget")
        << "id_BJ_Item" << Value(Fx::OtherItem) << "Статья с кодом 3 не принадлежит бюджету";
    QTest::newRow("budget of another business")
        << "id_BJ_Obj" << Value(3) << "Бюджет с кодом 3 не принадлежит бизнесу операции";
    QTest::newRow("row of another operation")
        << "id_Oper" << Value(5) << "Строка бюджета принадлежит другой операции";
}

// Catches a line that ties an operation to a budget or item it cannot belong to; nothing of the packet
// is stored and the version stays.
void tst_OpData::budgetLineRefused() {
    QFETCH(QString, field);
    QFETCH(Value, value);
    QFETCH(QString, message);
    fx.server->exec("INSERT INTO BJ_Obj (id_BJ_Obj, id_business, Name) VALUES (3, 2, 'Чужой бюджет')");
    auto c = fx.admin();
    const qint64 id = fx.add(*c, Fx::addArgs());
    ClientDataSet bj;
    openBudget(bj, *c, id);
    QVERIFY(bj.locate("id_BJ_Obj", Value(Fx::OtherBudget)));
    bj.edit();
    bj.fieldByName("NotUse")->setValue(Value(true));
    bj.post();
    QVERIFY(bj.locate("id_BJ_Obj", Value(Fx::Budget)));
    bj.edit();
    bj.fieldByName("id_BJ_Item")->setValue(Value(Fx::ItemRent));
    bj.fieldByName(field)->setValue(value);
    bj.post();
    QCOMPARE(bj.applyUpdates(0), 1);
    QCOMPARE(bj.lastApplyResult().errors.first().message, message);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM BJ_OperRel"), qint64(0));
    QCOMPARE(fx.count("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {id}), qint64(1));
}

void tst_OpData::wareLineRefused_data() {
    QTest::addColumn<qint64>("goods");
    QTest::addColumn<QString>("message");
    QTest::newRow("ware of another business") << qint64(5) << "Товар с кодом 5 принадлежит другому бизнесу";
    QTest::newRow("no such ware") << qint64(999) << "Товар с кодом 999 не существует";
}

// Catches a line of a ware from outside the operation's business, or of none.
void tst_OpData::wareLineRefused() {
    QFETCH(qint64, goods);
    QFETCH(QString, message);
    auto c = fx.admin();
    const qint64 id = wareOper(*c, true);
    ClientDataSet lines;
    Fx::openLines(lines, *c, -1);
    Fx::appendLine(lines, id, 1, 1, 10);
    Fx::appendLine(lines, id, goods, 1, 10);
    QCOMPARE(lines.applyUpdates(0), 1);
    QCOMPARE(lines.lastApplyResult().errors.first().message, message);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {id}), qint64(0));
}

void tst_OpData::linesOfAnOperationOutsideTheUsersBusinessRefused_data() {
    QTest::addColumn<bool>("foreignFirst");
    QTest::newRow("foreign operation's line first") << true;
    QTest::newRow("foreign operation's line after the user's own") << false;
}

// Catches a packet whose rows name several operations judged by one of them: a user with ware rights in
// the trade business alone sends lines of his operation and of one in the production business.
void tst_OpData::linesOfAnOperationOutsideTheUsersBusinessRefused() {
    QFETCH(bool, foreignFirst);
    auto a = fx.admin();
    const qint64 own = wareOper(*a, true);
    server::Database db;
    db.open(fx.server->dbPath());
    const qint64 now = DateTime::now().ms;
    db.execute("INSERT INTO op_Oper2 (id_business, OperVid, Correct, OperTypeIn, Id_CurrencyOper, RateOper, "
               "Koeff, OperState, id_UserCreator, DateCreate, DateLocal, RealDataCreate, RateMain, AutoGen) "
               "VALUES (?, 1, 0, 1, 1, 1, 0, 0, 1, ?, ?, ?, 1, 0)",
               {Fx::Production, now, now, now});
    const qint64 foreign = db.lastInsertId();
    fx.addUser("trader", {func::WareOps});
    auto c = fx.login("trader", "trader");
    ClientDataSet lines;
    Fx::openLines(lines, *c, -1);
    const QVector<qint64> opers =
        foreignFirst ? QVector<qint64>{foreign, own, own} : QVector<qint64>{own, own, foreign};
    for (const qint64 oper : opers)
        Fx::appendLine(lines, oper, 1, 1, 10);
    QCOMPARE(lines.applyUpdates(0), 1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper IN (?, ?)", {own, foreign}), qint64(0));
    // His own lines alone go in.
    Fx::openLines(lines, *c, -1);
    Fx::appendLine(lines, own, 1, 1, 10);
    Fx::appendLine(lines, own, 2, 1, 10);
    QCOMPARE(lines.applyUpdates(0), 0);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {own}), qint64(2));
}

// Catches stock valued at nothing: an outgoing line sent without a cost takes the average cost at its
// warehouse (sugar: 100 kg at 60 in the demo opening balance), an incoming one its own price.
void tst_OpData::lineWithoutCostGetsOne() {
    auto c = fx.admin();
    const qint64 out = wareOper(*c, false);
    const qint64 in = wareOper(*c, true);
    ClientDataSet lines;
    Fx::openLines(lines, *c, -1);
    Fx::appendLine(lines, out, 1, 2, 95);
    Fx::appendLine(lines, in, 2, 4, 45);
    QCOMPARE(lines.applyUpdates(0), 0);
    QCOMPARE(fx.server->scalar("SELECT PriceInv_m4 FROM op_OperWare WHERE id_Oper = ?", {out}).toInt(),
             qint64(600000));
    QCOMPARE(fx.server->scalar("SELECT PriceInv_m4 FROM op_OperWare WHERE id_Oper = ?", {in}).toInt(),
             qint64(450000));
    Fx::openLines(lines, *c, out);
    QCOMPARE(lines.fieldByName("PriceInv")->value(), Value(60.0));
    QCOMPARE(lines.fieldByName("WareName")->asString(), QStringLiteral("Сахар"));
}

// Catches a base amount or cost made from cells an edit did not send: a line changed in one cell travels
// as that cell alone, and the line's figures still come from what it stores (a receipt's cost follows its
// price). An edit over a line someone else changed meanwhile is refused and stores nothing.
void tst_OpData::lineEditedInOneCellKeepsItsStoredFigures() {
    auto c = fx.admin();
    const qint64 in = wareOper(*c, true);
    ClientDataSet lines;
    Fx::openLines(lines, *c, -1);
    Fx::appendLine(lines, in, 2, 4, 45);
    QCOMPARE(lines.applyUpdates(0), 0);
    const QString figures = QStringLiteral(
        "SELECT AmountOper || '/' || RealKoef || '/' || AmountOperBaseMS || '/' || PriceInv_m4 || '/' || "
        "PriceOper_m4 FROM op_OperWare WHERE id_Oper = ?");
    Fx::openLines(lines, *c, in);
    lines.edit();
    lines.fieldByName("id_Measure")->setValue(Value(2)); // grams
    lines.post();
    QCOMPARE(lines.applyUpdates(0), 0);
    QCOMPARE(fx.server->scalar(figures, {in}).toString(), QStringLiteral("4.0/0.001/0.004/450000/450000"));
    lines.edit();
    lines.fieldByName("PriceOper")->setValue(Value(50.0));
    lines.post();
    QCOMPARE(lines.applyUpdates(0), 0);
    QCOMPARE(fx.server->scalar(figures, {in}).toString(), QStringLiteral("4.0/0.001/0.004/500000/500000"));

    auto other = fx.admin();
    ClientDataSet theirs;
    Fx::openLines(theirs, *other, in);
    theirs.edit();
    theirs.fieldByName("AmountOper")->setValue(Value(6.0));
    theirs.post();
    QCOMPARE(theirs.applyUpdates(0), 0);
    lines.edit();
    lines.fieldByName("AmountOper")->setValue(Value(5.0));
    lines.post();
    QCOMPARE(lines.applyUpdates(0), 1);
    QCOMPARE(lines.lastApplyResult().errors.first().message,
             QStringLiteral("Операция изменена другим пользователем после того, как была прочитана"));
    QCOMPARE(fx.server->scalar(figures, {in}).toString(), QStringLiteral("6.0/0.001/0.006/500000/500000"));
}

// Catches written-out and issued amounts taken from other wares or from unvisaed children.
void tst_OpData::reservationLinesCountWhatWasWrittenOut() {
    auto c = fx.admin();
    QVector<Value> args = Fx::addArgs();
    args[0] = 201;
    args[11] = Value();
    args[13] = Fx::Warehouse;
    const qint64 rez = fx.add(*c, args);
    ClientDataSet lines;
    Fx::openLines(lines, *c, -1, "dsOperWare201");
    Fx::appendLine(lines, rez, 1, 10, 95);
    Fx::appendLine(lines, rez, 2, 5, 50);
    QCOMPARE(lines.applyUpdates(0), 0);
    for (bool visaed : {true, false}) {
        args[0] = 1;
        args[21] = rez;
        const qint64 child = fx.add(*c, args);
        ClientDataSet ship;
        Fx::openLines(ship, *c, -1);
        Fx::appendLine(ship, child, 1, visaed ? 3 : 4, 95);
        QCOMPARE(ship.applyUpdates(0), 0);
        if (visaed)
            fx.server->execute("UPDATE op_Oper2 SET CheckDate = 1 WHERE id_Oper = ?", {child});
    }
    Fx::openLines(lines, *c, rez, "dsOperWare201");
    QVERIFY(lines.locate("id_Goods", Value(1)));
    QCOMPARE(lines.fieldByName("AmountOperBaseMS_2")->value(), Value(7.0));
    QCOMPARE(lines.fieldByName("AmountOperBaseMS_1")->value(), Value(3.0));
    QCOMPARE(lines.fieldByName("SummOper_1")->value(), Value(285.0));
    QVERIFY(lines.locate("id_Goods", Value(2)));
    QCOMPARE(lines.fieldByName("AmountOperBaseMS_2")->value(), Value(0.0));
}

RAVEL_TEST_GUILESS_MAIN(tst_OpData)

} // namespace tst_opdata

#include "tst_opdata.moc"
