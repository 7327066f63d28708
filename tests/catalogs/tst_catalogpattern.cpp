#include "catalogs/admin/TListPair.h"
#include "catalogs/base/TDetailForm.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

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
    pair.Load({{7, "Г"}}, {{1, "A"}, {2, "B"}, {3, "C"}, {7, "Г"}, {4, "D"}});
    QCOMPARE(pair.AFListBox->count(), 4); // the member is not offered again
    for (int i = 0; i < 3; ++i)
        pair.AFListBox->item(i)->setSelected(true);
    pair.btnAdd->click();
    QStringList right;
    for (int i = 0; i < pair.SFListBox->count(); ++i)
        right << pair.itemOf(i, pair.SFListBox).Name;
    QCOMPARE(right, (QStringList{"Г", "C", "B", "A"}));
    // The line that took the place of the last moved one is selected in the source.
    QCOMPARE(pair.AFListBox->count(), 1);
    QVERIFY(pair.AFListBox->item(0)->isSelected());
    pair.btnAddAll->click();
    QVERIFY(!pair.btnAdd->isEnabled() && !pair.btnAddAll->isEnabled());
    QVERIFY(pair.btnRemove->isEnabled());
}

void tst_CatalogPattern::membershipTextHasACommaAroundEveryId() {
    TListPair pair;
    pair.Load({{3, "Три"}, {7, "Семь"}}, {});
    QCOMPARE(pair.SelectedIdText(), QStringLiteral(",3,7,"));
    pair.btnRemoveAll->click();
    QCOMPARE(pair.SelectedIdText(), QStringLiteral(","));
    MoveDroppedItems(pair.SFListBox, pair.AFListBox); // nothing selected: the last line is taken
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

QTEST_MAIN(tst_CatalogPattern)
#include "tst_catalogpattern.moc"
