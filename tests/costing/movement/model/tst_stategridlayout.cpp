/*
 * Checks how warehouse balance rows become the cells of a state grid, and how a cell's text is
 * formatted for display. The layout test builds a dataset from sample rows, lets StateGridLayout
 * fill a grid and compares a text dump of it with the expected lines, so an extra, missing or
 * misplaced row fails. The formatting test calls displayText on its own, because the cells in the
 * dump still hold the plain text, such as "2,5".
 */
#include "costing/movement/model/StateGridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "tests/costing/movement/model/MovPackets.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_stategridlayout {

using namespace ravel;
using ravel::test::WareStateRow;

// The grid as lines of "text/style/span" per written cell, row by row: a table a reader can check by eye.
QStringList gridLines(const StateGridLayout& g) {
    // Cells that were not written are skipped, and the span is added only above 1: a header over
    // four columns reads "text/4x4", a plain figure "10/0". A row without cells would still give
    // an empty line, so the row count is compared too.
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= StateGridLayout::DataColumns; ++c)
            if (const StateGridCell* cell = g.cell(r, c))
                cells << QStringLiteral("%1/%2%3")
                             .arg(cell->text)
                             .arg(cell->style)
                             .arg(cell->span > 1 ? QStringLiteral("x%1").arg(cell->span) : QString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// A row of the sum section (0), without measure or price. An empty warehouse makes it a total,
// which the layout draws in style 3 and without a title.
WareStateRow sumRow(Value wh, const char* whName, double total) {
    return {0, wh, QString::fromUtf8(whName), Value(total), {}, Value(), QStringLiteral("руб")};
}

// A row of the quantity section (1), which adds the measure and a fixed average price of 2.5,
// expected in the grid as "2,5".
WareStateRow amountRow(Value wh, const char* whName, double total) {
    return {1,
            wh,
            QString::fromUtf8(whName),
            Value(total),
            QStringLiteral("шт"),
            Value(2.5),
            QStringLiteral("руб")};
}

class tst_StateGridLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void numbersAndTexts_data();
    void numbersAndTexts();
};

// The heading lines both sections share across the cases. The sum section has two columns, so its
// currency spans three to fill the same four columns the quantity section uses singly.
const QString sumHead = QStringLiteral("Сумма остатков/4x4");
const QString sumCols = QStringLiteral("Сумма/4|Валюта/4x3");
const QString amountHead = QStringLiteral("Количество остатков/4x4");
const QString amountCols = QStringLiteral("Кол-во/4|Ед. измерения/4|Ср. цена/4|Валюта/4");

void tst_StateGridLayout::layout_data() {
    QTest::addColumn<QVector<WareStateRow>>("rows");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("lines");
    // A dataset that was never opened and an open one without rows must look the same: one merged
    // "пусто" line and no headers.
    QTest::newRow("closed") << QVector<WareStateRow>{} << false << QStringList{"пусто/1x4"};
    QTest::newRow("empty") << QVector<WareStateRow>{} << true << QStringList{"пусто/1x4"};
    QTest::newRow("sum rows only, no quantity header")
        << QVector<WareStateRow>{sumRow(Value(1), "Главный", 10), sumRow(Value(), "", 10)} << true
        << QStringList{sumHead, sumCols, "Склад: Главный/2x4", "10/0|руб/0x3", "10/3|руб/3x3"};
    // The sum headers are expected even without sum rows; the quantity headers come right after
    // them, before the first warehouse title.
    QTest::newRow("quantity rows only follow the sum headers at once")
        << QVector<WareStateRow>{amountRow(Value(1), "Главный", 3)} << true
        << QStringList{
               sumHead, sumCols, amountHead, amountCols, "Склад: Главный/2x4", "3/0|шт/0|2,5/0|руб/0"};
    QTest::newRow("same warehouse across the sections gets no second title")
        << QVector<WareStateRow>{sumRow(Value(1), "Главный", 10), amountRow(Value(1), "Главный", 3)} << true
        << QStringList{sumHead,    sumCols,    "Склад: Главный/2x4",  "10/0|руб/0x3",
                       amountHead, amountCols, "3/0|шт/0|2,5/0|руб/0"};
    // The warehouses run 1, empty, 1. Remembering the total's empty warehouse as the last one
    // would put a second "Склад: Главный" above the quantity row.
    QTest::newRow("a total between does not reset the last warehouse")
        << QVector<WareStateRow>{sumRow(Value(1), "Главный", 10), sumRow(Value(), "", 10),
                                 amountRow(Value(1), "Главный", 3)}
        << true << QStringList{sumHead,        sumCols,    "Склад: Главный/2x4", "10/0|руб/0x3",
                               "10/3|руб/3x3", amountHead, amountCols,           "3/0|шт/0|2,5/0|руб/0"};
    QTest::newRow("another warehouse gets its title")
        << QVector<WareStateRow>{sumRow(Value(1), "Главный", 10), amountRow(Value(2), "123", 3)} << true
        << QStringList{sumHead,    sumCols,    "Склад: Главный/2x4", "10/0|руб/0x3",
                       amountHead, amountCols, "Склад: 123/2x4",     "3/0|шт/0|2,5/0|руб/0"};
}

// Would catch the quantity headers written twice or not at all, a title repeated for the warehouse that
// already has one, a total taken for a warehouse, or merges over the wrong columns.
void tst_StateGridLayout::layout() {
    QFETCH(QVector<WareStateRow>, rows);
    QFETCH(bool, open);
    QFETCH(QStringList, lines);
    ClientDataSet ds;
    if (open) {
        // Starts from a packet without rows and appends the row of a one-row packet for each
        // sample, so the "empty" case still gives an open dataset with its fields.
        DataPacket p = test::wareStatePacket({});
        for (const WareStateRow& r : rows)
            p.rows.push_back(test::wareStatePacket({r}).rows.first());
        ds.setData(p);
    }
    QCOMPARE(gridLines(StateGridLayout::fill(ds)), lines);
}

void tst_StateGridLayout::numbersAndTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("decimal comma") << "1234,5"
                                   << "1\u00A0234,50";
    QTest::newRow("negative") << "-1234567"
                              << "-1\u00A0234\u00A0567,00";
    // The digits are only part of the title, so it must not be formatted as 123,00.
    QTest::newRow("warehouse title with a number name") << "Склад: 123"
                                                        << "Склад: 123";
    QTest::newRow("measure") << "шт"
                             << "шт";
    QTest::newRow("empty") << ""
                           << "";
}

// Would catch a group separator placed wrongly after the minus sign, missing decimals, or an empty
// text shown as a zero.
void tst_StateGridLayout::numbersAndTexts() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(StateGridLayout::displayText(text), shown);
}

RAVEL_TEST_GUILESS_MAIN(tst_StateGridLayout)

} // namespace tst_stategridlayout

#include "tst_stategridlayout.moc"
