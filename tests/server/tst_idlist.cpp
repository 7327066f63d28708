#include "server/main/IdList.h"
#include "server/main/ServerFault.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace ravel;
using namespace ravel::server;

Q_DECLARE_METATYPE(ravel::Value)

using IdVector = QVector<qint64>;

class tst_IdList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsAreRead_data();
    void listsAreRead();
    void badItemsAreNamed_data();
    void badItemsAreNamed();
    void singleIds_data();
    void singleIds();
};

void tst_IdList::listsAreRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<IdVector>("ids");
    QTest::newRow("empty: none chosen") << QString() << IdVector{};
    QTest::newRow("commas only") << QStringLiteral(",,,") << IdVector{};
    QTest::newRow("framed in commas") << QStringLiteral(",3,7,") << IdVector{3, 7};
    QTest::newRow("trailing comma") << QStringLiteral("5,") << IdVector{5};
    QTest::newRow("spaces around items") << QStringLiteral(" 3 , 7 ") << IdVector{3, 7};
    QTest::newRow("special negatives") << QStringLiteral("-13,2,-1") << IdVector{-13, 2, -1};
    QTest::newRow("plus sign") << QStringLiteral("+4") << IdVector{4};
    QTest::newRow("repeats dropped, first place kept") << QStringLiteral("7,3,7,3") << IdVector{7, 3};
    QTest::newRow("64-bit bounds") << QStringLiteral("9223372036854775807,-9223372036854775808")
                                   << IdVector{std::numeric_limits<qint64>::max(),
                                               std::numeric_limits<qint64>::min()};
}

void tst_IdList::listsAreRead() {
    QFETCH(QString, text);
    QFETCH(IdVector, ids);
    QCOMPARE(IdList::parse(text), ids);
    QCOMPARE(IdList::parse(Value(text)), ids);
}

void tst_IdList::badItemsAreNamed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("fraction") << QStringLiteral("3,7.5") << QStringLiteral("\"7.5\"");
    QTest::newRow("word") << QStringLiteral("3,abc,4") << QStringLiteral("\"abc\"");
    QTest::newRow("two numbers without a comma") << QStringLiteral("3 7") << QStringLiteral("\"3 7\"");
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << QStringLiteral("\"0x10\"");
    QTest::newRow("exponent") << QStringLiteral("1e3") << QStringLiteral("\"1e3\"");
    QTest::newRow("sign alone") << QStringLiteral("5,-") << QStringLiteral("\"-\"");
    QTest::newRow("other digits") << QStringLiteral("٣") << QStringLiteral("\"٣\"");
    QTest::newRow("beyond 64 bits") << QStringLiteral("1,9223372036854775808")
                                    << QStringLiteral("\"9223372036854775808\" вне допустимого диапазона");
    QTest::newRow("below 64 bits") << QStringLiteral("-9223372036854775809")
                                   << QStringLiteral("\"-9223372036854775809\" вне допустимого диапазона");
    QTest::newRow("huge item shown by its start")
        << QString(100000, QLatin1Char('z')) << QString(40, QLatin1Char('z')) + QStringLiteral("…\"");
}

// Every refusal is a server error in readable Russian that names the item, never a garbled or huge text.
void tst_IdList::badItemsAreNamed() {
    QFETCH(QString, text);
    QFETCH(QString, named);
    try {
        IdList::parse(text);
        QFAIL("a bad list was accepted");
    } catch (const ServerFault& e) {
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("идентификатор")), qPrintable(e.message()));
        QVERIFY(e.message().size() < 200);
        QCOMPARE(e.className(), QStringLiteral("EServerError"));
    }
}

void tst_IdList::singleIds_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("id");
    QTest::newRow("integer") << Value(qint64(42)) << true << qint64(42);
    QTest::newRow("whole float") << Value(5.0) << true << qint64(5);
    QTest::newRow("lowest float") << Value(-0x1p63) << true << std::numeric_limits<qint64>::min();
    QTest::newRow("text with spaces") << Value(" 12 ") << true << qint64(12);
    QTest::newRow("whole money") << Value(Currency{30000}) << true << qint64(3);
    QTest::newRow("fraction") << Value(5.5) << false << qint64(0);
    QTest::newRow("float at 2^63") << Value(0x1p63) << false << qint64(0);
    QTest::newRow("huge float") << Value(1e300) << false << qint64(0);
    QTest::newRow("not a number") << Value(std::nan("")) << false << qint64(0);
    QTest::newRow("infinity") << Value(std::numeric_limits<double>::infinity()) << false << qint64(0);
    QTest::newRow("money with cents") << Value(Currency{30001}) << false << qint64(0);
    QTest::newRow("text not a number") << Value("12a") << false << qint64(0);
    QTest::newRow("null") << Value() << false << qint64(0);
    QTest::newRow("boolean") << Value(true) << false << qint64(0);
}

// A float is checked before it is cast: a fraction or a value beyond 64 bits is refused, never truncated
// into some other id.
void tst_IdList::singleIds() {
    QFETCH(Value, value);
    QFETCH(bool, ok);
    QFETCH(qint64, id);
    try {
        const qint64 got = IdList::wholeNumber(value, QStringLiteral("Операция"));
        QVERIFY2(ok, "a value that is no whole number was taken");
        QCOMPARE(got, id);
    } catch (const ServerFault& e) {
        QVERIFY2(!ok, qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(QStringLiteral("Операция: нужно целое число")),
                 qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(tst_IdList)
#include "tst_idlist.moc"
