#include "server/db/Database.h"
#include "server/db/ReadTransaction.h"
#include "server/db/Transaction.h"
#include "server/main/service/CheckMemo.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_checkmemo {

using namespace ravel;
using namespace ravel::server;

class tst_CheckMemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answerLastsOneTransaction_data();
    void answerLastsOneTransaction();
    void writeOfAUsersTableForgetsAtOnce();
};

void tst_CheckMemo::answerLastsOneTransaction_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("read finished") << QStringLiteral("read finished");
    QTest::newRow("read dropped") << QStringLiteral("read dropped");
    QTest::newRow("write committed") << QStringLiteral("write committed");
    QTest::newRow("write rolled back") << QStringLiteral("write rolled back");
    QTest::newRow("held committed") << QStringLiteral("held committed");
}

// An answer kept in one transaction is asked again in the next however the first ended, a read that wrote
// nothing too: another connection may have changed it in between. Outside a transaction nothing is kept.
void tst_CheckMemo::answerLastsOneTransaction() {
    QFETCH(QString, end);
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath(QStringLiteral("memo.db")));
    db.exec(QStringLiteral("CREATE TABLE t (a)"));
    CheckMemo memo(db);
    memo.start();
    int asked = 0;
    const auto ask = [&] {
        memo.right(7, 3, Value(2), [&] {
            ++asked;
            return true;
        });
    };
    ask();
    ask();
    QCOMPARE(asked, 2);

    if (end.startsWith(QLatin1String("read"))) {
        ReadTransaction read(db);
        db.query(QStringLiteral("SELECT COUNT(*) FROM t"));
        ask();
        ask();
        if (end == QLatin1String("read finished"))
            read.finish();
    } else if (end == QLatin1String("held committed")) {
        db.begin();
        ask();
        db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        ask();
        db.commit();
    } else {
        Transaction write(db);
        ask();
        db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        ask();
        if (end == QLatin1String("write committed"))
            write.commit();
    }
    QCOMPARE(asked, 3);
    QVERIFY(!db.inTransaction());

    Transaction next(db);
    ask();
    QCOMPARE(asked, 4);
}

// Rights come from the users' and businesses' tables: a row of one written by this connection takes back
// every answer kept, inside the same transaction.
void tst_CheckMemo::writeOfAUsersTableForgetsAtOnce() {
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath(QStringLiteral("memo.db")));
    db.exec(QStringLiteral("CREATE TABLE Usr_Probe (a); CREATE TABLE t (a)"));
    CheckMemo memo(db);
    memo.start();
    int asked = 0;
    const auto ask = [&] {
        memo.standing(7, CheckMemo::Question::Active, Value(), [&] {
            ++asked;
            return true;
        });
    };
    Transaction write(db);
    ask();
    db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    ask();
    QCOMPARE(asked, 1);
    db.execute(QStringLiteral("INSERT INTO Usr_Probe VALUES (1)"));
    ask();
    QCOMPARE(asked, 2);
    write.commit();
}

RAVEL_TEST_GUILESS_MAIN(tst_CheckMemo)

} // namespace tst_checkmemo

#include "tst_checkmemo.moc"
