/*
 * Checks the date periods by table: each row fixes a menu item, a "today" and a first-operation
 * day, and names the two dates expected back. QtTest runs the checking method once per row, so a
 * failure is reported under the row's own caption. Because "today" is passed in, the results don't
 * depend on the day the tests run. A separate test compares the shorter card menu's captions,
 * order included.
 */
#include "core/model/ArcDates.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_arcdates {

// The period each date-menu item puts into the date edits, on the days where a calendar rule could slip:
// week starts on a Sunday, quarters, months over a year's end, short months.
class tst_ArcDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void range_data();
    void range();
    void cardMenuIsTheArchiveMenusHead();
};

void tst_ArcDates::range_data() {
    // The names and types here must match the QFETCH lines in range(). The item travels as an int
    // and is cast back to the enum there.
    QTest::addColumn<int>("item");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const QDate may20(2024, 5, 20); // a Monday
    // A null date stands for an unknown first operation; only two of the "all time" rows pass a
    // real one.
    const QDate none;
    using I = ArcDates::Item;
    QTest::newRow("all time, first operation unknown")
        << int(I::AllTime) << may20 << none << ArcDates::earliest() << may20;
    QTest::newRow("all time from the business's first operation")
        << int(I::AllTime) << may20 << QDate(2021, 3, 9) << QDate(2021, 3, 9) << may20;
    // Starting on 1 June with today at 20 May would give a period that ends before it begins, so
    // the start expected is the same as for an unknown first day.
    QTest::newRow("all time, first operation ahead of today")
        << int(I::AllTime) << may20 << QDate(2024, 6, 1) << ArcDates::earliest() << may20;
    QTest::newRow("today") << int(I::Today) << may20 << none << may20 << may20;
    QTest::newRow("yesterday") << int(I::Yesterday) << may20 << none << QDate(2024, 5, 19)
                               << QDate(2024, 5, 19);
    QTest::newRow("yesterday on new year's day")
        << int(I::Yesterday) << QDate(2024, 1, 1) << none << QDate(2023, 12, 31) << QDate(2023, 12, 31);
    QTest::newRow("week start on a Monday") << int(I::WeekStart) << may20 << none << may20 << may20;
    // Weeks run Monday to Sunday: 26 May is the seventh day of its week, so the start is six days
    // back, not the day itself or the next Monday.
    QTest::newRow("week start on a Sunday")
        << int(I::WeekStart) << QDate(2024, 5, 26) << none << may20 << QDate(2024, 5, 26);
    QTest::newRow("month start") << int(I::MonthStart) << may20 << none << QDate(2024, 5, 1) << may20;
    QTest::newRow("quarter start in May")
        << int(I::QuarterStart) << may20 << none << QDate(2024, 4, 1) << may20;
    QTest::newRow("quarter start on its first day")
        << int(I::QuarterStart) << QDate(2024, 10, 1) << none << QDate(2024, 10, 1) << QDate(2024, 10, 1);
    QTest::newRow("quarter start in December")
        << int(I::QuarterStart) << QDate(2024, 12, 31) << none << QDate(2024, 10, 1) << QDate(2024, 12, 31);
    QTest::newRow("last week") << int(I::LastWeek) << QDate(2024, 5, 22) << none << QDate(2024, 5, 13)
                               << QDate(2024, 5, 19);
    // The Sunday still belongs to the week of 20 May, so the answer equals the one for Wednesday
    // 22 May above.
    QTest::newRow("last week on a Sunday")
        << int(I::LastWeek) << QDate(2024, 5, 26) << none << QDate(2024, 5, 13) << QDate(2024, 5, 19);
    QTest::newRow("last month in March, leap year")
        << int(I::LastMonth) << QDate(2024, 3, 15) << none << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("last month in March")
        << int(I::LastMonth) << QDate(2023, 3, 31) << none << QDate(2023, 2, 1) << QDate(2023, 2, 28);
    QTest::newRow("last month over a year")
        << int(I::LastMonth) << QDate(2024, 1, 15) << none << QDate(2023, 12, 1) << QDate(2023, 12, 31);
    // February has no 31st, so one month back from 31 March lands on its last day, the 29th in
    // 2024.
    QTest::newRow("a month back clips the day")
        << int(I::Month) << QDate(2024, 3, 31) << none << QDate(2024, 2, 29) << QDate(2024, 3, 31);
    QTest::newRow("half a year") << int(I::HalfYear) << QDate(2024, 8, 31) << none << QDate(2024, 2, 29)
                                 << QDate(2024, 8, 31);
}

void tst_ArcDates::range() {
    QFETCH(int, item);
    QFETCH(QDate, today);
    QFETCH(QDate, firstDay);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const auto range = ArcDates::range(static_cast<ArcDates::Item>(item), today, firstDay);
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
}

// The cards offer the archive's first eight items under the same captions, so both menus read alike.
void tst_ArcDates::cardMenuIsTheArchiveMenusHead() {
    QStringList card;
    for (ArcDates::Item i : ArcDates::cardItems())
        card.append(ArcDates::caption(i));
    // List equality covers length and order too, so an added, dropped or moved item fails as well
    // as a changed caption.
    QCOMPARE(card, (QStringList{"Все время", "Сегодня", "Вчера", "С начала недели", "С начала месяца",
                                "С начала квартала", "Прошлая неделя", "Прошлый месяц"}));
}

RAVEL_TEST_GUILESS_MAIN(tst_ArcDates)

} // namespace tst_arcdates

#include "tst_arcdates.moc"
