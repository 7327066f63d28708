/*
 * Checks behaviour shared by the catalog dialogs: moving lines between the two lists of TListPair,
 * the id text built from the chosen side, and turning a memo into text. The widgets are created
 * directly and need no database session. The pair is filled by Load, worked through its buttons
 * and then read back.
 */
#include "catalogs/admin/TListPair.h"
#include "catalogs/base/TDetailForm.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

namespace tst_catalogpattern {

using ravel::test::child;

class tst_CatalogPattern : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void movedLinesArriveInReverseOrder();
    void membershipTextHasACommaAroundEveryId();
    void memoToText_data();
    void memoToText();
};

void tst_CatalogPattern::movedLinesArriveInReverseOrder() {
    TListPair pair;
    // The first argument holds the members and the second the full set. Id 7 is in both, so four
    // of the five lines are offered.
    pair.Load({{7, "Г"}}, {{1, "A"}, {2, "B"}, {3, "C"}, {7, "Г"}, {4, "D"}});
    auto* all = child<QListWidget>(pair, "AFListBox");
    auto* selected = child<QListWidget>(pair, "SFListBox");
    QCOMPARE(all->count(), 4); // the member is not offered again
    for (int i = 0; i < 3; ++i)
        all->item(i)->setSelected(true);
    child<QToolButton>(pair, "btnAdd")->click();
    QStringList right;
    for (int i = 0; i < selected->count(); ++i)
        right << pair.itemOf(i, selected).Name;
    // A, B and C were marked from top to bottom but land as C, B, A below the existing member.
    QCOMPARE(right, (QStringList{"Г", "C", "B", "A"}));
    // The line that took the place of the last moved one is selected in the source.
    QCOMPARE(all->count(), 1);
    QVERIFY(all->item(0)->isSelected());
    // Emptying the source must disable both add buttons.
    child<QToolButton>(pair, "btnAddAll")->click();
    QVERIFY(!child<QToolButton>(pair, "btnAdd")->isEnabled() &&
            !child<QToolButton>(pair, "btnAddAll")->isEnabled());
    QVERIFY(child<QToolButton>(pair, "btnRemove")->isEnabled());
}

void tst_CatalogPattern::membershipTextHasACommaAroundEveryId() {
    TListPair pair;
    pair.Load({{3, "Три"}, {7, "Семь"}}, {});
    auto* all = child<QListWidget>(pair, "AFListBox");
    auto* selected = child<QListWidget>(pair, "SFListBox");
    QCOMPARE(pair.SelectedIdText(), QStringLiteral(",3,7,"));
    child<QToolButton>(pair, "btnRemoveAll")->click();
    // An empty selection gives a single comma, not an empty string and not two commas.
    QCOMPARE(pair.SelectedIdText(), QStringLiteral(","));
    MoveDroppedItems(selected, all); // nothing selected: the last line is taken
    QCOMPARE(pair.SelectedIdText(), QStringLiteral(","));
}

void tst_CatalogPattern::memoToText_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one line") << "ул. Ленина"
                              << "ул. Ленина";
    QTest::newRow("two lines") << "ул. Ленина\nд. 1"
                               << "ул. Ленина\nд. 1";
    // A final line break is dropped, while a break between lines is kept.
    QTest::newRow("trailing break") << "ул. Ленина\n"
                                    << "ул. Ленина";
}

void tst_CatalogPattern::memoToText() {
    QFETCH(QString, memo);
    QFETCH(QString, text);
    QPlainTextEdit edit;
    edit.setPlainText(memo);
    QCOMPARE(MemoToText(&edit), text);
}

RAVEL_TEST_MAIN(tst_CatalogPattern)

} // namespace tst_catalogpattern

#include "tst_catalogpattern.moc"
