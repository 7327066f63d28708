/*
 * Checks the balance rules that need no server: which details and commands a row offers, how its
 * titles and amounts read, and how a moment passes between a Value and the date and time pickers.
 * The tests call static functions on small rows or picker states and compare what comes back,
 * mostly from tables with one case a line. No state is shared between tests. Article numbers (ord)
 * drive most of the outcomes, so a changed rule shows up as the table row for that number.
 */
#include "balances/model/BalanceMoment.h"
#include "balances/model/BalanceRules.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_balancerules {

using namespace ravel;

// A top row has a Null parent and any other has parent 1; the commands for the first level depend
// on this difference.
BalanceRow ruleRow(int ord, bool top = false) {
    BalanceRow r;
    r.ord = ord;
    r.parent = top ? Value() : Value(1);
    return r;
}

class tst_BalanceRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void categoryRecordsCarryOneFlag_data();
    void categoryRecordsCarryOneFlag();
    void articleDetailTitlesAndOffers_data();
    void articleDetailTitlesAndOffers();
    void checkRowOnScreenAndPaper_data();
    void checkRowOnScreenAndPaper();
    void amountTexts_data();
    void amountTexts();
    void firstLevelCommands_data();
    void firstLevelCommands();
    void detailCaptionsAndKeys();
    void momentsReadAndPlaced_data();
    void momentsReadAndPlaced();
    void placingTheShownMomentChangesNothing();
};

void tst_BalanceRules::categoryRecordsCarryOneFlag_data() {
    QTest::addColumn<int>("ord");
    QTest::addColumn<QString>("flags"); // isRawZ isNotRawZ isCRN isUp isDown isInFromManuf
    // One character for each flag, in the order given above, so "100000" is isRawZ alone. Several
    // articles share a flag, as 80, 95 and 115 do.
    QTest::newRow("60 raw") << 60 << "100000";
    QTest::newRow("91 raw") << 91 << "100000";
    QTest::newRow("80 rates") << 80 << "001000";
    QTest::newRow("95 rates") << 95 << "001000";
    QTest::newRow("115 rates") << 115 << "001000";
    QTest::newRow("90 other costs") << 90 << "010000";
    QTest::newRow("98 loss") << 98 << "000010";
    QTest::newRow("140 from production") << 140 << "000001";
    QTest::newRow("150 profit") << 150 << "000100";
    QTest::newRow("160 profit") << 160 << "000100";
    QTest::newRow("163 profit") << 163 << "000100";
}

// Would catch an article detailed under another category, or two flags set at once.
void tst_BalanceRules::categoryRecordsCarryOneFlag() {
    QFETCH(int, ord);
    QFETCH(QString, flags);
    BalanceRow r = ruleRow(ord);
    r.mn = 10;
    const Value at(DateTime::fromDate(2024, 3, 10, 23, 59, 59, 999));
    // An article in the table must also be offered the category detail, so the offer and the
    // record cannot drift apart.
    QVERIFY(BalanceRules::categoryDetailOffered(ord));
    const TBlnDetailData d = BalanceRules::categoryRecord(Value(1), at, r);
    QString got;
    // The order of this list is what gives the table's strings their meaning; a flag moved here
    // means every string has to be rewritten.
    for (bool f : {d.isRawZ, d.isNotRawZ, d.isCRN, d.isUp, d.isDown, d.isInFromManuf})
        got += f ? '1' : '0';
    QCOMPARE(got, flags);
    QCOMPARE(d.id_business.toInt(), 1);
    QCOMPARE(d.DateTo.toDateTime(), at.toDateTime());
    // The record also takes the row's mn, which is how the detail is narrowed to it.
    QCOMPARE(d.id_Manufact.toInt(), 10);
}

void tst_BalanceRules::articleDetailTitlesAndOffers_data() {
    QTest::addColumn<int>("ord");
    QTest::addColumn<bool>("caGroup");
    QTest::addColumn<bool>("mnGroup");
    QTest::addColumn<bool>("children");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("title");
    // A row without children adds " - " and its own name to the article's title; a branch shows
    // the title alone.
    QTest::newRow("90 leaf") << 90 << false << false << false << true << "Несырьевые затраты - Строка";
    // The same article as above loses its offer once the row has a counterparty group; for 91
    // below a manufacture group does the same.
    QTest::newRow("90 counterparty group") << 90 << true << false << true << false << "Несырьевые затраты";
    QTest::newRow("91 branch") << 91 << false << false << true << true << "Сырьевые затраты";
    QTest::newRow("91 manufacture group") << 91 << false << true << true << false << "Сырьевые затраты";
    QTest::newRow("95") << 95 << false << false << true << true << "Курсовая разница";
    QTest::newRow("115 leaf") << 115 << false << false << false << true << "Курсовая разница - Строка";
    QTest::newRow("140") << 140 << false << false << true << true << "Приход с производства";
    QTest::newRow("163 leaf") << 163 << false << false << false << true << "Прибыль - Строка";
    QTest::newRow("60 untitled") << 60 << false << false << true << true << "";
    // Article 98 has no title of its own but still adds the row's name, so the text starts with
    // the separator.
    QTest::newRow("98 leaf untitled") << 98 << false << false << false << true << " - Строка";
    // Money has no article detail. Its title is not compared, so the empty string here stands for
    // no expectation.
    QTest::newRow("20 money") << 20 << false << false << true << false << "";
}

// Would catch a detail offered on a group it cannot narrow to, or a title not naming the row it lists.
void tst_BalanceRules::articleDetailTitlesAndOffers() {
    QFETCH(int, ord);
    QFETCH(bool, caGroup);
    QFETCH(bool, mnGroup);
    QFETCH(bool, children);
    QFETCH(bool, offered);
    QFETCH(QString, title);
    BalanceRow r = ruleRow(ord);
    r.name = QStringLiteral("Строка");
    r.caGroup = caGroup ? Value(4) : Value();
    r.mnGroup = mnGroup ? Value(4) : Value();
    // Account and counterparty are set on every row, those without an offer included, to check
    // that the record copies both.
    r.acc = 5;
    r.ca = 6;
    QCOMPARE(BalanceRules::articleDetailOffered(r), offered);
    if (ord != 20)
        QCOMPARE(BalanceRules::articleTitle(r, children), title);
    const Value from(DateTime::fromDate(2024, 2, 1));
    const Value to(DateTime::fromDate(2024, 3, 1));
    // The end comes before the start in the arguments. Both are Values, so swapping them would
    // compile, and the different dates here are what tells them apart.
    const TBlnDetailData d = BalanceRules::articleRecord(Value(2), to, from, r);
    QCOMPARE(d.OrdNum, ord);
    QCOMPARE(d.id_Acc.toInt(), 5);
    QCOMPARE(d.id_ContrAgent.toInt(), 6);
    QCOMPARE(d.DateFrom.toDateTime(), from.toDateTime());
}

// The screen's tolerance ends somewhere between 0.004 and 0.007 and the paper's between 0.007 and
// 0.02. At 0.007 they disagree: a fault on the screen, zero on paper.
void tst_BalanceRules::checkRowOnScreenAndPaper_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.004") << 0.004 << int(BalanceLook::CheckZero) << int(BalanceLook::CheckZero) << "0,00";
    // Rounding to two places leaves a negative zero, and the text must drop its sign.
    QTest::newRow("-0.004") << -0.004 << int(BalanceLook::CheckZero) << int(BalanceLook::CheckZero) << "0,00";
    QTest::newRow("0.007") << 0.007 << int(BalanceLook::CheckFault) << int(BalanceLook::CheckZero) << "0,01";
    QTest::newRow("0.02") << 0.02 << int(BalanceLook::CheckFault) << int(BalanceLook::CheckFault) << "0,02";
}

// Would catch the paper's tolerance used on the screen or the reverse, or a remainder shown as "-0,00".
void tst_BalanceRules::checkRowOnScreenAndPaper() {
    QFETCH(double, amount);
    QFETCH(int, screen);
    QFETCH(int, paper);
    QFETCH(QString, text);
    BalanceRow r = ruleRow(110, true);
    r.sum = amount;
    // The last argument picks the paper's tolerance; the row and the other argument stay the same,
    // so a difference comes from that alone.
    QCOMPARE(int(BalanceRules::look(r, true, false)), screen);
    QCOMPARE(int(BalanceRules::look(r, true, true)), paper);
    QCOMPARE(BalanceRules::amountText(r.sum, BalanceRules::AmountFormat, 110), text);
}

void tst_BalanceRules::amountTexts_data() {
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<int>("ord");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    const QString grouped = BalanceRules::AmountFormat;
    // Rounded to two places, with no-break spaces between thousands and a plain minus in front:
    // -1234567.891 reads as -1 234 567,89.
    QTest::newRow("negative") << QVariant(-1234567.891) << 20 << grouped << "-1\u00A0234\u00A0567,89";
    QTest::newRow("positive") << QVariant(1500.0) << 70 << grouped << "1\u00A0500,00";
    // The precise format keeps six places, so 0.1234567 is rounded up in the last one to 0,123457.
    QTest::newRow("precise") << QVariant(0.1234567) << 70 << QString(BalanceRules::PreciseFormat)
                             << "0,123457";
    QTest::newRow("null") << QVariant() << 70 << grouped << "";
    // Article 200 shows no amount even when the row has one, here 5.0.
    QTest::newRow("separator") << QVariant(5.0) << 200 << grouped << "";
}

void tst_BalanceRules::amountTexts() {
    QFETCH(QVariant, amount);
    QFETCH(int, ord);
    QFETCH(QString, format);
    QFETCH(QString, text);
    // An invalid QVariant stands for Null in the table, so a missing amount is not mistaken for 0,
    // which would have a text.
    const Value v = amount.isValid() ? Value(amount.toDouble()) : Value();
    QCOMPARE(BalanceRules::amountText(v, format, ord), text);
}

void tst_BalanceRules::firstLevelCommands_data() {
    QTest::addColumn<int>("ord");
    QTest::addColumn<bool>("top");
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("toRoot");
    QTest::addColumn<bool>("fromRoot");
    // The same account is offered one direction only: to the first level while it is under an
    // article, and back once it has no parent.
    QTest::newRow("account under money") << 20 << false << "acc" << true << false;
    QTest::newRow("account on top") << 20 << true << "acc" << false << true;
    QTest::newRow("counterparty group") << 70 << false << "caGroup" << true << false;
    // A group of -1 is not Null, yet it counts as no object, so neither command is offered.
    QTest::newRow("no group (negative)") << 70 << false << "negativeGroup" << false << false;
    QTest::newRow("no object") << 70 << false << "" << false << false;
    // A valid counterparty is not enough by itself, as article 163 does not offer the first level.
    QTest::newRow("profit counterparty") << 163 << false << "ca" << false << false;
}

// Would catch the commands offered on an article's own row or on a row of an article that has no first
// level.
void tst_BalanceRules::firstLevelCommands() {
    QFETCH(int, ord);
    QFETCH(bool, top);
    QFETCH(QString, object);
    QFETCH(bool, toRoot);
    QFETCH(bool, fromRoot);
    BalanceRow r = ruleRow(ord, top);
    // At most one object is set for each case; an empty name matches none of these and leaves the
    // row without one.
    if (object == "acc")
        r.acc = 5;
    if (object == "ca")
        r.ca = 5;
    if (object == "caGroup")
        r.caGroup = 5;
    if (object == "negativeGroup")
        r.caGroup = -1;
    // With false the question is whether the row can go to the first level, with true whether it
    // can be taken back from there.
    QCOMPARE(BalanceRules::firstLevelOffered(r, false), toRoot);
    QCOMPARE(BalanceRules::firstLevelOffered(r, true), fromRoot);
}

void tst_BalanceRules::detailCaptionsAndKeys() {
    TBlnDetailData d;
    InitBlnDetailData(d);
    // With no flag set the caption falls back to the general one.
    QCOMPARE(BalanceRules::categoryCaption(d), QStringLiteral("Детализация баланса"));
    d.isDown = true;
    QCOMPARE(BalanceRules::categoryCaption(d), QStringLiteral("Убыток"));
    // The key writes out the six flags in a row as True or False, and isDown is the fifth.
    QCOMPARE(BalanceRules::flagsKey(d), QStringLiteral("FalseFalseFalseFalseTrueFalse"));
    d.isDown = false;
    // With two flags set the caption follows isUp and ignores isInFromManuf, so the order in which
    // the flags are tested matters.
    d.isUp = true;
    d.isInFromManuf = true;
    QCOMPARE(BalanceRules::categoryCaption(d), QStringLiteral("Прибыль"));
}

void tst_BalanceRules::momentsReadAndPlaced_data() {
    QTest::addColumn<QDateTime>("moment"); // invalid: Null
    QTest::addColumn<bool>("end");
    QTest::addColumn<bool>("endOfDayUnticked");
    QTest::addColumn<bool>("dateTicked");
    QTest::addColumn<bool>("timeTicked");
    QTest::addColumn<QDateTime>("readBack");
    const QDateTime endOfDay(QDate(2024, 3, 10), QTime(23, 59, 59, 999));
    const QDateTime ten(QDate(2024, 3, 10), QTime(10, 0, 1));
    const QDateTime midnight(QDate(2024, 3, 10), QTime(0, 0));
    // The last millisecond of a day may be shown as the day with its time unticked. The next row
    // turns that off, and the same moment then keeps its time ticked.
    QTest::newRow("end of day, day alone") << endOfDay << true << true << true << false << endOfDay;
    QTest::newRow("end of day, as a time") << endOfDay << true << false << true << true << endOfDay;
    QTest::newRow("a second after ten") << ten << true << true << true << true << ten;
    // Midnight leaves the time unticked, and an unticked time read as an end means the whole day,
    // so 0:00 comes back as 23:59:59.999. Read as a start, two rows down, it stays midnight.
    QTest::newRow("midnight as of") << midnight << true << true << true << false
                                    << QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 999));
    QTest::newRow("midnight as a start") << midnight << false << true << true << false << midnight;
    QTest::newRow("none") << QDateTime() << true << true << false << false << QDateTime();
}

// Would catch a moment the pickers cannot give back, the end of a day shown as a time, or a Null moment
// that leaves the date ticked.
void tst_BalanceRules::momentsReadAndPlaced() {
    QFETCH(QDateTime, moment);
    QFETCH(bool, end);
    QFETCH(bool, endOfDayUnticked);
    QFETCH(bool, dateTicked);
    QFETCH(bool, timeTicked);
    QFETCH(QDateTime, readBack);
    // Differs from every moment in the table, so place() always has a change to report here.
    const MomentPickerState shown{true, QDate(2020, 1, 1), true, QTime(8, 0)};
    const Value v = moment.isValid() ? Value(DateTime::fromQDateTime(moment)) : Value();
    const auto placed = BalanceMoment::place(v, shown, end, endOfDayUnticked);
    // Must come before placed is dereferenced: place() gives nothing back when there is no change,
    // and a failed QVERIFY leaves the function.
    QVERIFY(placed);
    QCOMPARE(placed->dateTicked, dateTicked);
    QCOMPARE(placed->timeTicked, timeTicked);
    // Reads with the same end as place() was given, since that is what decides how an unticked
    // time is understood.
    const Value back = BalanceMoment::read(*placed, end);
    QCOMPARE(back.isNull(), !readBack.isValid());
    if (readBack.isValid())
        QCOMPARE(back.toDateTime(), DateTime::fromQDateTime(readBack));
}

void tst_BalanceRules::placingTheShownMomentChangesNothing() {
    const MomentPickerState shown{true, QDate(2024, 3, 10), true, QTime(9, 59, 59)};
    // Reading the pickers and placing the result again gives no new state, so pickers that already
    // show the moment are left alone.
    QVERIFY(!BalanceMoment::place(BalanceMoment::read(shown, true), shown, true, false));
    // Holds for Null too: placed on a default picker state it changes nothing.
    QVERIFY(!BalanceMoment::place(Value(), MomentPickerState{}, true, false));
    // The shift is in seconds, so -1 takes 10:00:00 to 9:59:59, across the minute and the hour.
    QCOMPARE(BalanceMoment::shifted(Value(DateTime::fromDate(2024, 3, 10, 10)), -1).toDateTime(),
             DateTime::fromDate(2024, 3, 10, 9, 59, 59));
}

RAVEL_TEST_GUILESS_MAIN(tst_BalanceRules)

} // namespace tst_balancerules

#include "tst_balancerules.moc"
