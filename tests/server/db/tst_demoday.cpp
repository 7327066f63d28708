#include "server/app/AppServer.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_demoday {

using namespace ravel;
using namespace ravel::server;

constexpr qint64 DayMs = 86400000;

// A moment the seeds write: from 2023 to 2025 in the stored milliseconds.
bool writtenMoment(const Value& v) {
    return v.kind() == Value::Kind::Integer && v.asInt() >= DateTime::fromDate(2023, 1, 1).ms &&
           v.asInt() < DateTime::fromDate(2025, 1, 1).ms;
}

class tst_DemoDay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void historyEndsOnTheDay_data();
    void historyEndsOnTheDay();
    void aLaterStartMovesNothing();

private:
    QTemporaryDir m_dir;
    QString m_written;
};

QString makeDemo(const QString& path, const QDate& day) {
    AppServer::Options o;
    o.dbPath = path;
    o.demo = true;
    o.demoExtras = true;
    o.passwordIterations = 1;
    o.demoDay = day;
    AppServer::prepareDatabase(o);
    return path;
}

void tst_DemoDay::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_written = makeDemo(m_dir.filePath(QStringLiteral("written.db")), QDate());
}

void tst_DemoDay::historyEndsOnTheDay_data() {
    QTest::addColumn<QDate>("day");
    QTest::newRow("a later year, over a leap day") << QDate(2031, 3, 1);
    QTest::newRow("the trading history's own last day") << QDate(2024, 2, 16);
    QTest::newRow("before the seeds' days") << QDate(2023, 6, 30);
}

// Would catch a figure, text or id changed by the move, a moment moved by a part of a day (its time or an
// interval changed), rows of one history moved apart (an operation away from its documents, its buffer or
// the rates it was made at), a history that does not end on the day or ends after it, and kept archive rows
// left at the old days.
void tst_DemoDay::historyEndsOnTheDay() {
    QFETCH(QDate, day);
    const QString path = makeDemo(m_dir.filePath(day.toString(Qt::ISODate) + QStringLiteral(".db")), day);
    Database db;
    db.open(path);
    db.execute(QStringLiteral("ATTACH DATABASE ? AS w"), {m_written});

    const qint64 dayStart = DateTime::fromQDate(day).ms;
    QHash<QString, QSet<qint64>> shifts; // table -> the shifts of its moments
    qint64 latest = 0;
    int moments = 0;
    const QVector<Row> tables = db.query(QStringLiteral(
        "SELECT name FROM w.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    for (const Row& t : tables) {
        const QString table = t[0].toString();
        // Rebuilt by triggers on every change, so their row ids differ; held to their view below.
        if (table == QLatin1String("op_ArcLine") || table == QLatin1String("op_OperExtRow"))
            continue;
        // In the order of their row ids, or of the key of a table without them.
        const QString sql = db.scalar("SELECT sql FROM w.sqlite_master WHERE name = ?", {table}).toString();
        QString order = QStringLiteral("rowid");
        if (sql.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive)) {
            QStringList keys;
            for (const Row& k :
                 db.query("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {table}))
                keys << k[0].toString();
            order = keys.join(QStringLiteral(", "));
        }
        const QVector<Row> before =
            db.query(QStringLiteral("SELECT * FROM w.\"%1\" ORDER BY %2").arg(table, order));
        bool dated = false;
        for (const Row& r : before)
            for (const Value& v : r)
                dated = dated || writtenMoment(v);
        if (!dated)
            continue;
        const QVector<Row> after =
            db.query(QStringLiteral("SELECT * FROM main.\"%1\" ORDER BY %2").arg(table, order));
        QCOMPARE(after.size(), before.size());
        QStringList columns;
        for (const Row& k : db.query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}))
            columns << k[0].toString();
        for (int i = 0; i < before.size(); ++i)
            for (int c = 0; c < before[i].size(); ++c) {
                const Value& b = before[i][c];
                const Value& a = after[i][c];
                if (!writtenMoment(b)) {
                    QVERIFY2(a == b,
                             qPrintable(QStringLiteral("%1 row %2 column %3").arg(table).arg(i).arg(c)));
                    continue;
                }
                const qint64 shift = a.toInt() - b.toInt();
                QVERIFY2(shift % DayMs == 0, qPrintable(table));
                shifts[table].insert(shift);
                // A power of attorney's term runs past the day it is made out on.
                if (columns[c] != QLatin1String("DateTo"))
                    latest = qMax(latest, a.toInt());
                ++moments;
            }
    }
    QVERIFY(moments > 40);
    QVERIFY2(latest < dayStart + DayMs, "a moment after the day");

    // The trading businesses' operations and the rows dated beside them move as one.
    const QVector<Row> tradeShifts =
        db.query(QStringLiteral("SELECT DISTINCT m.DateCreate - w.DateCreate FROM main.op_Oper2 m JOIN "
                                "w.op_Oper2 w USING (id_Oper) "
                                "WHERE m.id_business <> ?"),
                 {DemoSeed::CostingBusinessId});
    QCOMPARE(tradeShifts.size(), 1);
    const qint64 trade = tradeShifts[0][0].toInt();
    for (const char* table : {"Doc_Doc", "OP_Buff", "Crn_Rate", "MSG_Msg"})
        QCOMPARE(shifts.value(QString::fromLatin1(table)), QSet<qint64>{trade});

    // Each history's last moment falls on the day.
    const auto onTheDay = [&](const char* sql) {
        const qint64 last = db.scalar(QString::fromLatin1(sql)).toInt();
        return last >= dayStart && last < dayStart + DayMs;
    };
    QVERIFY(onTheDay("SELECT MAX(DateCreate) FROM op_Oper2 WHERE id_business = 1"));
    QVERIFY(onTheDay("SELECT MAX(DateCreate) FROM op_Oper2 WHERE id_business = 24"));
    QVERIFY(onTheDay("SELECT MAX(PrjDate) FROM Inv_Project"));
    QVERIFY(onTheDay("SELECT MAX(DateCreate) FROM CA_Comment"));

    // The archive's kept rows stand as their view reads the moved operations.
    QCOMPARE(
        db.scalar("SELECT COUNT(*) FROM (SELECT * FROM op_ArcLine EXCEPT SELECT * FROM v_ArcLine)").toInt(),
        qint64(0));
    QCOMPARE(
        db.scalar("SELECT COUNT(*) FROM (SELECT * FROM v_ArcLine EXCEPT SELECT * FROM op_ArcLine)").toInt(),
        qint64(0));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM op_ArcLine").toInt(),
             db.scalar("SELECT COUNT(*) FROM w.op_ArcLine").toInt());
}

// Would catch a start of the server with the demo option on a later day moving an existing database's
// operations, the user's own among them, to that day again.
void tst_DemoDay::aLaterStartMovesNothing() {
    const QString path = makeDemo(m_dir.filePath(QStringLiteral("kept.db")), QDate(2030, 5, 20));
    const auto dates = [&path] {
        Database db;
        db.open(path);
        return db.query(
            QStringLiteral("SELECT id_Oper, DateCreate, CheckDate FROM op_Oper2 ORDER BY id_Oper"));
    };
    const QVector<Row> first = dates();
    makeDemo(path, QDate(2030, 7, 1));
    QCOMPARE(dates(), first);
}

RAVEL_TEST_GUILESS_MAIN(tst_DemoDay)

} // namespace tst_demoday

#include "tst_demoday.moc"
