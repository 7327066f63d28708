/*
 * Checks how IdList::parse turns a comma-separated text of ids into a vector of 64-bit numbers,
 * and how it refuses a text it can't read. Each check is a pair: the _data slot fills a table, and
 * Qt Test runs the slot of the same name once for each row, which fetches the columns by name.
 * Good lists are compared with the exact vector expected, bad ones by the ServerFault thrown. The
 * rows share no state, so they can be added or reordered freely.
 */
#include "server/main/service/ServerFault.h"
#include "server/main/service/packets/IdList.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <limits>

namespace tst_idlist {

using namespace ravel;
using namespace ravel::server;

using IdVector = QVector<qint64>;

class tst_IdList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsAreRead_data();
    void listsAreRead();
    void badItemsAreNamed_data();
    void badItemsAreNamed();
};

void tst_IdList::listsAreRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<IdVector>("ids");
    QTest::newRow("empty: none chosen") << QString() << IdVector{};
    // Empty items are skipped, not refused or read as 0.
    QTest::newRow("commas only") << QStringLiteral(",,,") << IdVector{};
    QTest::newRow("framed in commas") << QStringLiteral(",3,7,") << IdVector{3, 7};
    QTest::newRow("trailing comma") << QStringLiteral("5,") << IdVector{5};
    QTest::newRow("spaces around items") << QStringLiteral(" 3 , 7 ") << IdVector{3, 7};
    QTest::newRow("special negatives") << QStringLiteral("-13,2,-1") << IdVector{-13, 2, -1};
    QTest::newRow("plus sign") << QStringLiteral("+4") << IdVector{4};
    // The result keeps the order of first appearance and is not sorted: 7,3,7,3 gives 7,3.
    QTest::newRow("repeats dropped, first place kept") << QStringLiteral("7,3,7,3") << IdVector{7, 3};
    QTest::newRow("64-bit bounds") << QStringLiteral("9223372036854775807,-9223372036854775808")
                                   << IdVector{std::numeric_limits<qint64>::max(),
                                               std::numeric_limits<qint64>::min()};
}

void tst_IdList::listsAreRead() {
    QFETCH(QString, text);
    QFETCH(IdVector, ids);
    QCOMPARE(IdList::parse(text), ids);
    // A list arriving as a Value must read the same as the plain text.
    QCOMPARE(IdList::parse(Value(text)), ids);
}

void tst_IdList::badItemsAreNamed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("fraction") << QStringLiteral("3,7.5") << QStringLiteral("\"7.5\"");
    // The expected text includes the quotes, so a message quoting the whole list "3,7.5" would not
    // match.
    QTest::newRow("word") << QStringLiteral("3,abc,4") << QStringLiteral("\"abc\"");
    // Spaces are dropped around an item but not inside it, so this is one bad item, not 3 and 7.
    QTest::newRow("two numbers without a comma") << QStringLiteral("3 7") << QStringLiteral("\"3 7\"");
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << QStringLiteral("\"0x10\"");
    QTest::newRow("exponent") << QStringLiteral("1e3") << QStringLiteral("\"1e3\"");
    QTest::newRow("sign alone") << QStringLiteral("5,-") << QStringLiteral("\"-\"");
    QTest::newRow("other digits") << QStringLiteral("٣") << QStringLiteral("\"٣\"");
    // One above the largest qint64, 9223372036854775807, which the good lists accept.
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
        // Reached only when parse returns without throwing; QFAIL then ends this row.
        QFAIL("a bad list was accepted");
    } catch (const ServerFault& e) {
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("идентификатор")), qPrintable(e.message()));
        QVERIFY(e.message().size() < 200);
        QCOMPARE(e.className(), QStringLiteral("EServerError"));
    }
}

RAVEL_TEST_GUILESS_MAIN(tst_IdList)

} // namespace tst_idlist

#include "tst_idlist.moc"
