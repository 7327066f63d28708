/*
 * Checks that a column of tool buttons mirrors the actions added to it. The single test builds the
 * column in a window, shows it to measure the layout, then changes the actions and looks for the
 * effect on their buttons. The steps build on each other: geometry and visibility mean something
 * only once the window is exposed, and the removal comes last.
 */
#include "platform/ui/grid/ActionColumn.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tst_actioncolumn {

using namespace ravel;

class TestActionColumn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Buttons in the order of their actions, a gap where a separator stands, each one following its action.
    void buttonsFollowTheirActions() {
        QWidget window;
        auto* column = new ActionColumn(&window);
        QAction* add = column->addAction(QStringLiteral("Добавить товар"));
        QAction* remove = column->addAction(QStringLiteral("Убрать товар"));
        column->addSeparator();
        QAction* sum = column->addAction(QStringLiteral("Ввести сумму товара"));
        auto* first = qobject_cast<QToolButton*>(column->widgetForAction(add));
        auto* second = qobject_cast<QToolButton*>(column->widgetForAction(remove));
        auto* third = qobject_cast<QToolButton*>(column->widgetForAction(sum));
        QVERIFY(first && second && third);
        // Shown with the window, not from inside a later layout pass.
        QVERIFY(!first->isHidden() && !third->isHidden());

        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(first->geometry().bottom() < second->geometry().top());
        // The distance between neighbours with no separator, used as the yardstick so that the
        // check holds for whatever spacing the style gives.
        const int plain = second->geometry().top() - first->geometry().bottom();
        QVERIFY2(third->geometry().top() - second->geometry().bottom() > plain, "no gap at the separator");
        QCOMPARE(first->width(), third->width());

        remove->setEnabled(false);
        QVERIFY(!second->isEnabled());
        sum->setText(QStringLiteral("Рассчитать"));
        QCOMPARE(third->text(), QStringLiteral("Рассчитать"));
        // isVisible() also needs a shown window, unlike isHidden() above, so this works only after
        // show().
        add->setVisible(false);
        QVERIFY(!first->isVisible());
        add->setVisible(true);
        QVERIFY(first->isVisible());

        // Spying on the action while clicking the button proves the click is passed on, exactly
        // once.
        QSignalSpy fired(sum, &QAction::triggered);
        QTest::mouseClick(third, Qt::LeftButton);
        QCOMPARE(fired.count(), 1);

        column->removeAction(sum);
        QVERIFY(!column->widgetForAction(sum));
    }
};

RAVEL_TEST_MAIN(TestActionColumn)

} // namespace tst_actioncolumn

#include "tst_actioncolumn.moc"
