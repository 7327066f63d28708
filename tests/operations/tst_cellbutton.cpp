/*
 * Checks the button that a delegate puts into the second column of a table, through a real shown
 * window. One test grabs the viewport and compares each row's button with the same button painted
 * directly by the style; the other sends mouse clicks and counts the delegate's signal. Both take
 * the button's place from the delegate's own buttonRect, and both wait until the window is exposed
 * before they use cell geometry.
 */
#include "operations/ware/CellButtonDelegate.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>

namespace tst_cellbutton {

// A shown table whose second column has the buttons.
struct ButtonGrid {
    explicit ButtonGrid(int rows) : model(rows, 2) {
        view.setModel(&model);
        buttons = new CellButtonDelegate(&view);
        view.setItemDelegateForColumn(1, buttons);
        view.resize(400, 200);
        view.show();
    }
    // Declared before the view, so it is destroyed after the view that shows it.
    QStandardItemModel model;
    QTableView view;
    CellButtonDelegate* buttons = nullptr;
};

class TestCellButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Would catch a copied button that is not what the style draws in that cell: drawn at another place or
    // size, or a copy kept from shorter rows, on an enabled and a disabled grid.
    void buttonsLookAsTheStyleDrawsThem() {
        ButtonGrid grid(3);
        QStandardItemModel& model = grid.model;
        QTableView& view = grid.view;
        for (int r = 0; r < 3; ++r)
            model.setItem(r, 1, new QStandardItem(QStringLiteral("Товар %1").arg(r)));
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The taller height comes second, so a button picture kept from the 20-pixel rows would no
        // longer match at 28.
        for (const int height : {20, 28}) {
            view.verticalHeader()->setDefaultSectionSize(height);
            for (const bool enabled : {true, false}) {
                view.setEnabled(enabled);
                const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                for (int r = 0; r < 3; ++r) {
                    const QRect at = CellButtonDelegate::buttonRect(view.visualRect(model.index(r, 1)));
                    QImage expected(at.size(), QImage::Format_RGB32);
                    // The shot's own corner pixel serves as background, so whatever the style
                    // leaves unpainted matches the cell.
                    expected.fill(shot.pixel(at.left(), at.bottom()));
                    QPainter p(&expected);
                    // A painter on an image does not start with the viewport's font, and the dots
                    // would differ.
                    p.setFont(view.viewport()->font());
                    QStyleOptionButton button;
                    button.rect = expected.rect();
                    button.text = QStringLiteral("...");
                    button.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
                    view.style()->drawControl(QStyle::CE_PushButton, &button, &p, &view);
                    p.end();
                    // The cell's background shows through the button's rounded corners: compare inside.
                    const QRect inner = expected.rect().adjusted(2, 2, -2, -2);
                    // The inner rectangle is relative to the button, so it is moved to the
                    // button's place for the shot only.
                    QCOMPARE(shot.copy(inner.translated(at.topLeft())), expected.copy(inner));
                }
            }
        }
    }

    void clickOnTheButtonIsReported() {
        ButtonGrid grid(2);
        QTableView& view = grid.view;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy clicked(grid.buttons, &CellButtonDelegate::buttonClicked);
        const QRect cell = view.visualRect(grid.model.index(1, 1));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CellButtonDelegate::buttonRect(cell).center());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 1);
        // Two pixels into the cell is outside the button; the spy accumulates, so a count still at
        // 1 means no new signal.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(2, 2));
        QCOMPARE(clicked.count(), 1);
    }
};

RAVEL_TEST_MAIN(TestCellButton)

} // namespace tst_cellbutton

#include "tst_cellbutton.moc"
