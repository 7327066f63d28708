#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/operations/OperRecord.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tst_histlines {

using namespace ravel;
using Fx = test::OpSaveFixture;

// The history of an operation keeps only what each save changed; OperRecord::picture puts the whole
// picture of any version back together. Each version's picture must be what the whole operation looked
// like just before that change, whatever the saves in between did to its lines.
class TestHistLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fx.start(); }
    void cleanup() { fx.server.reset(); }

    void everyVersionPicturedAsItWas();
    void picturesWrittenWholeAreReadAsTheyAre();
    void headerKeptAsJsonWritesIt();

private:
    QString current(qint64 id) const {
        server::Database db;
        db.open(fx.server->dbPath());
        return server::OperRecord::current(db, id);
    }
    QString picture(qint64 id, qint64 ver) const {
        server::Database db;
        db.open(fx.server->dbPath());
        return server::OperRecord::picture(db, id, ver);
    }
    qint64 ver(qint64 id) const { return fx.count("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {id}); }

    test::OpSaveFixture fx;
};

// Catches a picture that shows a line as it is now instead of before the change (a price, an added or a
// deleted line, lines replaced by a revision), a header or extra data of the wrong version, and a save of
// one price that writes every line into the history again.
void TestHistLines::everyVersionPicturedAsItWas() {
    auto c = fx.admin();
    QVector<Value> args = Fx::addArgs();
    args[0] = 1;
    args[13] = Fx::Warehouse;
    args[28] = "Закупка";
    c->call("BeginTruns");
    const qint64 id = fx.add(*c, args);
    ClientDataSet lines;
    Fx::openLines(lines, *c, -1);
    for (qint64 goods : {1, 2, 3})
        Fx::appendLine(lines, id, goods, 2.0 * goods, 10.0 * goods);
    QCOMPARE(lines.applyUpdates(0), 0);
    c->call("CommitTrans");

    // The expected picture of each version: the whole operation read just before the change made it.
    QMap<qint64, QString> before;
    auto save = [&](const char* step, const std::function<void()>& change) {
        const qint64 next = ver(id) + 1;
        before[next] = current(id);
        change();
        QVERIFY2(ver(id) == next, step);
    };
    auto linePrice = [&](int row, double price) {
        Fx::openLines(lines, *c, id);
        lines.setRecNo(row);
        lines.edit();
        lines.fieldByName("PriceOper")->setValue(Value(price));
        lines.post();
        QCOMPARE(lines.applyUpdates(0), 0);
    };
    save("header", [&] {
        args[28] = "Закупка, исправлено";
        QCOMPARE(fx.edit(*c, id, args), qint64(1));
    });
    save("price", [&] { linePrice(2, 25.5); });
    const qint64 priceVer = ver(id);
    save("line added", [&] {
        Fx::openLines(lines, *c, id);
        Fx::appendLine(lines, id, 1, 1, 7);
        QCOMPARE(lines.applyUpdates(0), 0);
    });
    save("line deleted", [&] {
        Fx::openLines(lines, *c, id);
        lines.setRecNo(1);
        lines.deleteRecord();
        QCOMPARE(lines.applyUpdates(0), 0);
    });
    save("header and price in one transaction", [&] {
        c->call("BeginTruns");
        args[28] = "Третий раз";
        QCOMPARE(fx.edit(*c, id, args), qint64(1));
        linePrice(1, 99);
        c->call("CommitTrans");
    });
    save("price changed twice in one transaction", [&] {
        c->call("BeginTruns");
        QCOMPARE(fx.edit(*c, id, args), qint64(1));
        linePrice(3, 1);
        linePrice(3, 2);
        c->call("CommitTrans");
    });
    save("visa", [&] {
        QCOMPARE(c->call("OP_OperSetCheckDate_v2", {id, Value()}).toInt(), qint64(1));
    });
    save("revision", [&] {
        fx.server->execute(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, id_UserCreator, "
            "Id_CurrencyOper, RateOper, RateMain, id_Warehouse, id_Repr, id_ContrAgent, Koeff, OpComment, "
            "HidedOper, id_OperEdit) SELECT id_business, OperVid, OperTypeIn, DateCreate, DateLocal, "
            "id_UserCreator, Id_CurrencyOper, RateOper, RateMain, id_Warehouse, id_Repr, id_ContrAgent, "
            "Koeff, 'Из филиала', 1, id_Oper FROM op_Oper2 WHERE id_Oper = ?",
            {id});
        const qint64 rev = fx.count("SELECT MAX(id_Oper) FROM op_Oper2");
        fx.server->execute("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                           "AmountOperBaseMS, PriceOper_m4) VALUES (?, 2, 1, 1, 3, 3, 50000)",
                           {rev});
        QCOMPARE(c->call("OP_DoOk", {rev}).toInt(), qint64(1));
    });

    QVERIFY(picture(id, 1).isNull()); // nothing was there before the creation
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(picture(id, it.key()) == it.value(), qPrintable(QStringLiteral("version %1").arg(it.key())));
    QVERIFY(picture(id, ver(id) + 1).isNull());
    // A changed price keeps its line alone, the history row no line at all.
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperHistLine WHERE id_Oper = ? AND ver = ?", {id, priceVer}),
             qint64(1));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = ? AND Snapshot LIKE '%\"lines\"%'",
                      {id}),
             qint64(0));
}

// Catches a reader that takes a history row written before the lines were kept apart for a row without
// lines, and history lines left behind by an operation that is gone.
void TestHistLines::picturesWrittenWholeAreReadAsTheyAre() {
    auto c = fx.admin();
    QVector<Value> args = Fx::addArgs();
    const qint64 id = fx.add(*c, args);
    const QString whole = current(id);
    QVERIFY(whole.contains(QStringLiteral("\"lines\":[]")));
    fx.server->execute("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) "
                       "VALUES (?, 7, 0, 1, 'edit', ?)",
                       {id, whole});
    QCOMPARE(picture(id, 7), whole);

    fx.server->execute("INSERT INTO op_OperHistLine (id_Oper, ver, id_OperWare, Line) VALUES (?, 2, 1, NULL)",
                       {id});
    fx.server->execute("DELETE FROM op_OperHist WHERE id_Oper = ?", {id});
    fx.server->execute("DELETE FROM op_OperExtData WHERE id_Oper = ?", {id});
    fx.server->execute("DELETE FROM op_Oper2 WHERE id_Oper = ?", {id});
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperHistLine WHERE id_Oper = ?", {id}), qint64(0));
}

// Catches a history row whose header loses digits of a rate, breaks on a quote, backslash or control
// character of a comment, or is written in another form than the rows kept before (QJsonDocument's compact
// form, keys sorted): the header row read back must be the stored one, cell for cell.
void TestHistLines::headerKeptAsJsonWritesIt() {
    auto c = fx.admin();
    const qint64 id = fx.add(*c, Fx::addArgs());
    fx.server->execute("UPDATE op_Oper2 SET OpComment = ?, RateOper = ?, RateInv = ? WHERE id_Oper = ?",
                       {QString::fromUtf8("Кавычка \" и \\, строка\nвторая\tтаб \x01 конец"), 0.1 + 0.2,
                        1e-7, id});
    server::Database db;
    db.open(fx.server->dbPath());
    QJsonObject stored;
    server::Statement row = db.prepare(QStringLiteral("SELECT * FROM op_Oper2 WHERE id_Oper = ?"));
    row.bindAll({Value(id)});
    QVERIFY(row.step());
    for (int i = 0; i < row.columnCount(); ++i) {
        const Value v = row.column(i);
        stored.insert(row.columnName(i), v.isNull() ? QJsonValue() : QJsonValue::fromVariant(v.toVariant()));
    }
    const QJsonObject picture = QJsonDocument::fromJson(server::OperRecord::snapshot(db, id).toUtf8()).object();
    QCOMPARE(picture.value("header").toArray(), QJsonArray{stored});
    QVERIFY(server::OperRecord::snapshot(db, id).contains(
        QStringLiteral("\"header\":") +
        QString::fromUtf8(QJsonDocument(QJsonArray{stored}).toJson(QJsonDocument::Compact)) + QLatin1Char('}')));
}

RAVEL_TEST_GUILESS_MAIN(TestHistLines)

} // namespace tst_histlines

#include "tst_histlines.moc"
