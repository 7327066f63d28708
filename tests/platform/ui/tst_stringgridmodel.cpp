#include "platform/ui/grid/StringGridModel.h"
#include "tests/support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_stringgridmodel {

using namespace ravel;

class TestStringGridModel : public QObject {
    Q_OBJECT

private:
    // What a test reads of a cell besides its text, in one line.
    static QString lookOf(const StringGridModel& m, int col, int row) {
        const StringGridCellLook& l = m.look(col, row);
        return QStringLiteral("%1 %2 %3 %4")
            .arg(l.object.isValid() ? l.object.toString() : QStringLiteral("-"),
                 l.bold ? QStringLiteral("bold") : QStringLiteral("plain"),
                 l.background.isValid() ? l.background.name() : QStringLiteral("-"),
                 l.alignment ? QString::number(int(*l.alignment)) : QStringLiteral("-"));
    }

private Q_SLOTS:
    // Would catch cells alike each keeping a look of their own (a card's grid grows by a look a cell),
    // or one cell's change reaching the cells that shared its look.
    void alikeCellsShareOneLook() {
        StringGridModel m;
        m.setSize(4, 1000);
        for (int r = 0; r < 1000; ++r) {
            for (int c = 0; c < 4; ++c) {
                m.setText(c, r, QString::number(r * 4 + c));
                m.setObject(c, r, c == 0 ? 5 : 0);
                if (c == 0)
                    m.setBold(c, r, true);
            }
        }
        QCOMPARE(m.lookCount(), 4); // plain; object 5; object 5 bold; object 0
        m.setBackground(1, 7, QColor(Qt::red));
        QCOMPARE(lookOf(m, 1, 7), QStringLiteral("0 plain #ff0000 -"));
        QCOMPARE(lookOf(m, 1, 8), QStringLiteral("0 plain - -"));
        QCOMPARE(lookOf(m, 0, 8), QStringLiteral("5 bold - -"));
        QCOMPARE(m.text(3, 999), QStringLiteral("3999"));
        // Outside the grid: nothing, and no growth.
        QCOMPARE(m.text(4, 0), QString());
        QCOMPARE(lookOf(m, 0, 1000), QStringLiteral("- plain - -"));
        QCOMPARE(m.rowCount(), 1000);
    }

    // Would catch a shared look handing one owner's object to another of another type: an id kept as a
    // qint64 must come back as one, not as the int 1 another cell holds.
    void objectsOfOtherTypesStayApart() {
        StringGridModel m;
        m.setObject(0, 0, 1);
        m.setObject(1, 0, qint64(1));
        m.setObject(2, 0, QStringLiteral("1"));
        m.setObject(3, 0, 1.0);
        QCOMPARE(m.look(0, 0).object.typeId(), int(QMetaType::Int));
        QCOMPARE(m.look(1, 0).object.typeId(), int(QMetaType::LongLong));
        QCOMPARE(m.look(2, 0).object.typeId(), int(QMetaType::QString));
        QCOMPARE(m.look(3, 0).object.typeId(), int(QMetaType::Double));
        QCOMPARE(m.lookCount(), 5);
    }

    // Changes of one part of a look, repeated cell after cell, take a shortcut: it must still start from
    // each cell's own look, or a cell would lose its bold or its object to its neighbour's.
    void repeatedChangesKeepEachCellsOtherParts() {
        StringGridModel m;
        m.setSize(3, 2);
        m.setBold(0, 0, true);
        m.setObject(1, 0, 7);
        for (int c = 0; c < 3; ++c)
            m.setBackground(c, 0, QColor(Qt::gray));
        m.setAlignment(2, 1, Qt::AlignCenter);
        m.setAlignment(0, 1, Qt::AlignCenter);
        m.setObject(0, 1, 7);
        m.setObject(2, 1, 7);
        QCOMPARE(lookOf(m, 0, 0), QStringLiteral("- bold #a0a0a4 -"));
        QCOMPARE(lookOf(m, 1, 0), QStringLiteral("7 plain #a0a0a4 -"));
        QCOMPARE(lookOf(m, 2, 0), QStringLiteral("- plain #a0a0a4 -"));
        QCOMPARE(lookOf(m, 0, 1), QStringLiteral("7 plain - 132"));
        QCOMPARE(lookOf(m, 2, 1), QStringLiteral("7 plain - 132"));
        m.setBold(0, 0, false);
        m.setBackground(0, 0, QColor());
        QCOMPARE(lookOf(m, 0, 0), QStringLiteral("- plain - -"));
    }

    // Would catch looks that stay at their place while texts move, or a reorder that splits a row.
    void looksMoveWithTheirRows() {
        StringGridModel m;
        m.setSize(2, 4);
        for (int r = 0; r < 4; ++r) {
            m.setText(0, r, QString::number(r));
            m.setObject(1, r, r * 10);
        }
        m.setBold(0, 2, true);
        m.insertGridRows(1, 2);
        QCOMPARE(m.text(0, 4), QStringLiteral("2"));
        QCOMPARE(lookOf(m, 0, 4), QStringLiteral("- bold - -"));
        QCOMPARE(lookOf(m, 1, 4), QStringLiteral("20 plain - -"));
        QCOMPARE(lookOf(m, 1, 1), QStringLiteral("- plain - -"));
        m.removeGridRows(0, 2);
        QCOMPARE(m.text(0, 2), QStringLiteral("2"));
        QCOMPARE(lookOf(m, 1, 3), QStringLiteral("30 plain - -"));
        m.setText(0, 0, QStringLiteral("x"));
        m.permuteRows(1, {2, 1, 0}); // rows 1, 2, 3 become 3, 2, 1
        QCOMPARE(m.text(0, 1), QStringLiteral("3"));
        QCOMPARE(lookOf(m, 1, 1), QStringLiteral("30 plain - -"));
        QCOMPARE(lookOf(m, 0, 2), QStringLiteral("- bold - -"));
        QCOMPARE(m.text(0, 3), QStringLiteral("1"));
        QCOMPARE(m.text(0, 0), QStringLiteral("x"));
        // A change of the column count keeps each cell's look at its column and row.
        m.setSize(3, 4);
        QCOMPARE(lookOf(m, 0, 2), QStringLiteral("- bold - -"));
        QCOMPARE(lookOf(m, 1, 1), QStringLiteral("30 plain - -"));
        QCOMPARE(lookOf(m, 2, 1), QStringLiteral("- plain - -"));
    }

    // A cell given ever new objects (an operation id per refresh) must not grow the store without end,
    // and dropping the unused looks must leave every cell its own, the shortcut of repeated changes too.
    void unusedLooksAreDropped() {
        StringGridModel m;
        m.setSize(2, 2);
        m.setBold(1, 1, true);
        m.setObject(1, 0, QStringLiteral("kept"));
        for (int i = 0; i < 5000; ++i) {
            m.setObject(0, 0, i);
            m.setBold(0, 0, true);
        }
        QVERIFY2(m.lookCount() <= 1100, qPrintable(QString::number(m.lookCount())));
        QCOMPARE(lookOf(m, 0, 0), QStringLiteral("4999 bold - -"));
        QCOMPARE(lookOf(m, 1, 0), QStringLiteral("kept plain - -"));
        QCOMPARE(lookOf(m, 1, 1), QStringLiteral("- bold - -"));
        m.setBold(1, 0, true);
        QCOMPARE(lookOf(m, 1, 0), QStringLiteral("kept bold - -"));
        m.clearCells(false);
        QCOMPARE(m.lookCount(), 1);
        QCOMPARE(lookOf(m, 1, 1), QStringLiteral("- plain - -"));
    }

    void clearingKeepsFixedCells() {
        StringGridModel m;
        m.setSize(2, 2);
        m.setFixed(1, 1);
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 2; ++c) {
                m.setText(c, r, QStringLiteral("t"));
                m.setBold(c, r, true);
            }
        }
        m.clearCells(true);
        QCOMPARE(m.text(0, 1), QStringLiteral("t"));
        QCOMPARE(m.text(1, 0), QStringLiteral("t"));
        QCOMPARE(m.text(1, 1), QString());
        QVERIFY(m.look(0, 1).bold);
        QVERIFY(!m.look(1, 1).bold);
    }

    // A fill must not send a signal per cell: the view hears once, after the fill, of the block it
    // changed; an edit made in the view is told at once and as the user's (no roles named).
    void changesReachTheViewOnceAsOneRange() {
        StringGridModel m;
        m.setSize(6, 100);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        for (int r = 10; r < 60; ++r) {
            m.setText(2, r, QStringLiteral("a"));
            m.setObject(4, r, r);
            m.setBold(3, r, true);
        }
        QCOMPARE(changed.size(), 0);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), m.index(10, 2));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), m.index(59, 4));
        QVERIFY(!changed.at(0).at(2).value<QList<int>>().isEmpty());

        // A reset in between told the view of everything: nothing is left to tell.
        m.setText(1, 1, QStringLiteral("b"));
        m.setSize(6, 0);
        QTest::qWait(1);
        QCOMPARE(changed.size(), 1);

        m.setSize(6, 3);
        QVERIFY(m.setData(m.index(2, 5), QStringLiteral("edited"), Qt::EditRole));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).toModelIndex(), m.index(2, 5));
        QVERIFY(changed.at(1).at(2).value<QList<int>>().isEmpty());
        QCOMPARE(m.text(5, 2), QStringLiteral("edited"));
    }
};

RAVEL_TEST_GUILESS_MAIN(TestStringGridModel)

} // namespace tst_stringgridmodel

#include "tst_stringgridmodel.moc"
