#include "platform/ui/grid/GridCellKeys.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <tuple>

namespace tst_gridcellkeys {

using namespace ravel;

// A grid of cell widgets: a caption column without input, a value column of line edits and a third column
// with a list in row 0 only. Row 1's edit is read-only, row 2 is hidden; the grid is short, so the last
// rows lie scrolled away.
class TestGridCellKeys : public QObject {
    Q_OBJECT

    static QTableWidget* makeGrid(QWidget* parent) {
        auto* grid = new QTableWidget(8, 3, parent);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int r = 0; r < grid->rowCount(); ++r) {
            grid->setItem(r, 0, new QTableWidgetItem(QStringLiteral("Параметр %1").arg(r)));
            auto* edit = new QLineEdit(grid);
            edit->setObjectName(QStringLiteral("ed%1").arg(r));
            grid->setCellWidget(r, 1, edit);
        }
        auto* box = new QComboBox(grid);
        box->setObjectName(QStringLiteral("cb"));
        box->addItems({QString(), QStringLiteral("Да"), QStringLiteral("Нет")});
        grid->setCellWidget(0, 2, box);
        grid->findChild<QLineEdit*>(QStringLiteral("ed1"))->setReadOnly(true);
        grid->setRowHidden(2, true);
        grid->verticalHeader()->setDefaultSectionSize(30);
        return grid;
    }

private Q_SLOTS:
    // Enter passes over a cell without input, a read-only cell and a hidden row, and brings a cell scrolled
    // away into view with the focus in its widget; past the last row it wraps within that row.
    void enterGoesToTheNextCellThatTakesInput() {
        QWidget window;
        QTableWidget* grid = makeGrid(&window);
        grid->resize(300, 150);
        window.resize(320, 170);
        new GridCellKeys(grid);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* box = grid->findChild<QComboBox*>(QStringLiteral("cb"));
        auto* ed0 = grid->findChild<QLineEdit*>(QStringLiteral("ed0"));
        ed0->setFocus();
        QTest::keyClick(ed0, Qt::Key_Return);
        QCOMPARE(window.focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(window.focusWidget(), grid->findChild<QLineEdit*>(QStringLiteral("ed3")));
        auto* ed7 = grid->findChild<QLineEdit*>(QStringLiteral("ed7"));
        for (int r : {3, 4, 5, 6})
            QTest::keyClick(grid->findChild<QLineEdit*>(QStringLiteral("ed%1").arg(r)), Qt::Key_Return);
        QCOMPARE(window.focusWidget(), ed7);
        QVERIFY(ed7->isVisible());
        QCOMPARE(grid->currentRow(), 7);
        // The last row has one cell that takes input: Enter stays on it.
        QTest::keyClick(ed7, Qt::Key_Return);
        QCOMPARE(window.focusWidget(), ed7);
    }

    // Enter in an editor of the view's own commits the text once, to that view, and moves on: the delegate
    // does not commit the closed editor again ("commitData called with an editor that does not belong to
    // this view").
    void enterCommitsTheViewsEditorOnce() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
        QWidget window;
        auto* grid = new QTableWidget(2, 2, &window);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                grid->setItem(r, c, new QTableWidgetItem);
        grid->resize(300, 150);
        new GridCellKeys(grid);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const auto& [row, col, text] : {std::tuple{0, 0, "12,5"}, std::tuple{0, 1, "кг"}}) {
            grid->setCurrentCell(row, col);
            grid->editItem(grid->item(row, col));
            QTest::qWait(20);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->insert(QString::fromUtf8(text));
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(20);
            QCOMPARE(grid->item(row, col)->text(), QString::fromUtf8(text));
        }
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(grid->currentColumn(), 0);
    }

    // Esc empties a list given its clearing item and leaves any other list as chosen.
    void escChoosesTheClearingItem() {
        QWidget window;
        QTableWidget* grid = makeGrid(&window);
        auto* keys = new GridCellKeys(grid);
        auto* box = grid->findChild<QComboBox*>(QStringLiteral("cb"));
        box->setCurrentIndex(2);
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(box->currentIndex(), 2);
        keys->setEscItem(box, 0);
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(box->currentIndex(), 0);
    }
};

RAVEL_TEST_MAIN(TestGridCellKeys)

} // namespace tst_gridcellkeys

#include "tst_gridcellkeys.moc"
