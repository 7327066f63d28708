#include "server/db/Database.h"
#include "server/db/ReadTransaction.h"
#include "server/db/Transaction.h"
#include "server/main/service/access/AccessCheck.h"
#include "server/main/service/transactions/CheckMemo.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(ravel::server::Access)

namespace tst_checkmemo {

using namespace ravel;
using namespace ravel::server;

class tst_CheckMemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answerLastsOneTransaction_data();
    void answerLastsOneTransaction();
    void writeOfAUsersTableForgetsAtOnce();
    void activeUserKeptUntilTheUsersChange_data();
    void activeUserKeptUntilTheUsersChange();
    void callRowsAskAlikeOnlyWhenTheyReadTheSameArguments_data();
    void callRowsAskAlikeOnlyWhenTheyReadTheSameArguments();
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

void tst_CheckMemo::activeUserKeptUntilTheUsersChange_data() {
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("here");
    QTest::addColumn<bool>("askedAgain");
    const QString other = QStringLiteral("INSERT INTO t VALUES (1)");
    const QString users = QStringLiteral("UPDATE Usr_User SET Disabled = 1");
    QTest::newRow("another table, another connection") << other << false << false;
    QTest::newRow("another table, this connection") << other << true << false;
    QTest::newRow("the users, another connection") << users << false << true;
    QTest::newRow("the users, this connection") << users << true << true;
    QTest::newRow("the users, in a transaction of another connection")
        << QStringLiteral("BEGIN IMMEDIATE; %1; COMMIT").arg(users) << false << true;
    QTest::newRow("the users, rolled back on another connection")
        << QStringLiteral("BEGIN IMMEDIATE; %1; ROLLBACK").arg(users) << false << false;
}

// That the user is active is asked once and kept from request to request, outside any transaction, until a
// row of the users is committed by any connection of the server or written by the session's own: a user
// switched off elsewhere is refused at his next request.
void tst_CheckMemo::activeUserKeptUntilTheUsersChange() {
    QFETCH(QString, write);
    QFETCH(bool, here);
    QFETCH(bool, askedAgain);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.db"));
    Database db;
    db.open(path);
    db.exec(
        QStringLiteral("CREATE TABLE t (a); CREATE TABLE Usr_User (id_User INTEGER PRIMARY KEY, Disabled); "
                       "INSERT INTO Usr_User VALUES (7, 0)"));
    Database elsewhere;
    elsewhere.open(path);
    CheckMemo memo(db);
    memo.start();
    int asked = 0;
    const auto ask = [&] {
        return memo.active(7, [&] {
            ++asked;
            return true;
        });
    };
    QVERIFY(ask());
    QVERIFY(ask());
    QCOMPARE(asked, 1);
    (here ? db : elsewhere).exec(write);
    QVERIFY(ask());
    QCOMPARE(asked, askedAgain ? 2 : 1);
    // Another user's answer is never the kept one.
    memo.active(8, [&] {
        ++asked;
        return true;
    });
    QCOMPARE(asked, askedAgain ? 3 : 2);
}

RAVEL_TEST_GUILESS_MAIN(tst_CheckMemo)

void tst_CheckMemo::callRowsAskAlikeOnlyWhenTheyReadTheSameArguments_data() {
    QTest::addColumn<Access>("access");
    QTest::addColumn<QVector<Value>>("before");
    QTest::addColumn<QVector<Value>>("now");
    QTest::addColumn<bool>("alike");
    const Access byArg = Access::write({1}, BusinessOf::arg(1));
    const Access byRow = Access::write({1}, BusinessOf::row(0, "T", "id").orArg(1));
    // A call has no parameters: an object named by one is none, and its new row's business is read.
    const Access byParamRow = Access::write({1}, BusinessOf::paramRow("@id", "T", "id").orArg(1));
    const Access withRef = Access::write({1}, BusinessOf::any()).withRef(2, "R", "id", "Запись");
    const QVector<Value> first{Value(5), Value(2), Value(7)};
    QTest::newRow("the business argument the same") << byArg << first << QVector<Value>{Value(6), Value(2), Value(8)}
                                                    << true;
    QTest::newRow("another business argument") << byArg << first << QVector<Value>{Value(5), Value(3), Value(7)}
                                               << false;
    QTest::newRow("the business as a float") << byArg << first << QVector<Value>{Value(5), Value(2.0), Value(7)}
                                             << false;
    QTest::newRow("another row") << byRow << first << QVector<Value>{Value(6), Value(2), Value(7)} << false;
    QTest::newRow("a row named: its fallback unread")
        << byRow << first << QVector<Value>{Value(5), Value(3), Value(7)} << true;
    QTest::newRow("a new row in another business")
        << byRow << QVector<Value>{Value(), Value(2)} << QVector<Value>{Value(), Value(3)} << false;
    QTest::newRow("a parameter's row: the same fallback")
        << byParamRow << first << QVector<Value>{Value(6), Value(2), Value(8)} << true;
    QTest::newRow("a parameter's row: another fallback")
        << byParamRow << first << QVector<Value>{Value(5), Value(3), Value(7)} << false;
    QTest::newRow("another reference") << withRef << first << QVector<Value>{Value(5), Value(2), Value(8)}
                                       << false;
    QTest::newRow("a reference missing") << withRef << first << QVector<Value>{Value(5), Value(2)} << false;
}

// A row of a call of many rows passes as the row before did only when every argument its check reads is the
// same: otherwise it is checked again.
void tst_CheckMemo::callRowsAskAlikeOnlyWhenTheyReadTheSameArguments() {
    QFETCH(Access, access);
    QFETCH(QVector<Value>, before);
    QFETCH(QVector<Value>, now);
    QFETCH(bool, alike);
    QCOMPARE(AccessCheck::asksAlike(access, now, before), alike);
}

} // namespace tst_checkmemo

#include "tst_checkmemo.moc"
