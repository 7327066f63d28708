/*
 * Builds archive rows in an in-memory ClientDataSet and checks what ArcSummLiteModel and the
 * window from ShowArcSummLite make of them, with no server involved. A case lists its rows as Src
 * values, makeFields gives the dataset its columns, append posts one record per Src, and calculate
 * turns the records into tabs of sums and lists of quantities. The fields must exist before append
 * looks them up by name. Expected tabs are string lists made through lines, so the order of
 * headings and currencies is checked along with the figures.
 */
#include "archive/model/ArcSummLiteModel.h"
#include "archive/TArcSumm.h"
#include "platform/data/Field.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace tst_arcsummlite {

using namespace ravel;

// The light sums of the sums window over archive rows made here: roubles (1) are the business currency,
// dollars (2) an operation's own.

// One archive row: its kind, direction and the figures the tabs read (0 and -1 leave a field Null).
struct Src {
    // Cases fill the members by position, so their order is part of the test data. Src{1, false,
    // 1, 300, 300, 120, 0, 180, 7, 3} is an outgoing rouble row of kind 1: sum and offer 300,
    // profit 120, no rate difference, cost 180, ware 7, amount 3, no service.
    int kind = 2;
    bool in = true;
    int currency = 1;
    // append stores this one even when it is 0, so a zero sum reaches the model as a number and
    // not as Null.
    double summ = 0;
    double offer = 0;  // OperSum_OfferCalced, in roubles
    double profit = 0; // OperTotalDeltaCrn
    double rates = 0;  // OperRateDeltaCrn
    double cost = 0;   // CRN_OperSum_Inv, in roubles
    int goods = -1;
    double amount = 0;
    int service = -1;
};
using Rows = QVector<Src>;

void makeFields(ClientDataSet& ds) {
    for (const char* name : {"OperVid", "Id_CurrencyOper", "Id_CurrencyBsn", "Id_CurrencyInv", "Id_Goods",
                             "id_Raw", "id_ExtRaw", "id_Service", "id_Measure"})
        ds.addField(QString::fromLatin1(name), FieldType::Integer);
    ds.addField("OperTypeIn", FieldType::Boolean);
    for (const char* name : {"SummOper", "OperSum_OfferCalced", "OperTotalDeltaCrn", "OperRateDeltaCrn",
                             "CRN_OperSum_Inv", "AmountOper"})
        ds.addField(QString::fromLatin1(name), FieldType::Float);
    for (const char* name :
         {"CurrencyOperShortName", "CurrencyOperName", "CurrencyBsnName", "WareName", "MeasureName"})
        ds.addField(QString::fromLatin1(name), FieldType::String, 50);
    ds.createDataSet();
}

void append(ClientDataSet& ds, const Src& s) {
    auto set = [&ds](const char* name, const Value& v) { ds.fieldByName(name)->setValue(v); };
    // Just an exact 0 becomes an empty Value; a negative figure, such as a rate difference of -1,
    // is stored.
    auto number = [](double v) { return v == 0 ? Value() : Value(v); };
    ds.append();
    set("OperVid", Value(qint64(s.kind)));
    set("OperTypeIn", Value(s.in));
    set("Id_CurrencyOper", Value(qint64(s.currency)));
    set("CurrencyOperShortName", Value(QString(s.currency == 1 ? "руб" : "USD")));
    set("CurrencyOperName", Value(QString(s.currency == 1 ? "Рубль" : "Доллар США")));
    set("Id_CurrencyBsn", Value(qint64(1)));
    set("CurrencyBsnName", Value(QString("руб")));
    set("Id_CurrencyInv", s.cost == 0 ? Value() : Value(qint64(1)));
    set("SummOper", Value(s.summ));
    set("OperSum_OfferCalced", number(s.offer));
    set("OperTotalDeltaCrn", number(s.profit));
    set("OperRateDeltaCrn", number(s.rates));
    set("CRN_OperSum_Inv", number(s.cost));
    if (s.goods > 0) {
        set("Id_Goods", Value(qint64(s.goods)));
        set("WareName", Value(QString("Товар %1").arg(s.goods)));
        set("id_Measure", Value(qint64(1)));
        set("MeasureName", Value(QString("шт")));
    }
    // Writes the same WareName as the ware block above, so a row given both a ware and a service
    // would carry the service's name.
    if (s.service > 0) {
        set("id_Service", Value(qint64(s.service)));
        set("WareName", Value(QString("Услуга %1").arg(s.service)));
    }
    set("AmountOper", number(s.amount));
    ds.post();
}

// A tab as lines: "-1 Всего приходов" for a heading, "-1 руб 100" for a currency's sum.
QStringList lines(const ArcSummLiteModel& m, ArcSummLiteModel::Tab tab) {
    // QString::number prints a double with six significant digits: 240 reads "240", but 1234567
    // would read "1.23457e+06", so the sums of new cases should stay short.
    QStringList out;
    for (const ArcSummLiteModel::SumRow& r : m.sums(tab))
        out << QString::number(r.totalNum) + QLatin1Char(' ') +
                   (r.isTotal ? r.totalName : r.currencyName + QLatin1Char(' ') + QString::number(r.sum));
    return out;
}

class tst_ArcSummLite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabsFromRows_data();
    void tabsFromRows();
    void quantitiesOfWaresAndServices();
    void windowShowsHeadingsAndOpensOnTheFirstTab();
};

void tst_ArcSummLite::tabsFromRows_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("expected");

    Src in{2, true, 1, 100, 100};
    Src out{2, false, 1, 100, 100};
    // A balance of 0 still has its heading and row when money moved both ways.
    QTest::newRow("finance: 100 in and 100 out make 0")
        << Rows{in, out} << int(ArcSummLiteModel::AllKinds) << int(ArcSummLiteModel::Finance)
        << QStringList{"-1 Всего приходов", "-1 руб 100", "-2 Всего расходов",
                       "-2 руб 100",        "-3 Итого",   "-3 руб 0"};
    // kinds is 0 and the tab is filled all the same: Totals does not wait for a kind to be asked
    // for.
    QTest::newRow("totals count the same rows in the business currency")
        << Rows{in, out} << 0 << int(ArcSummLiteModel::Totals)
        << QStringList{"-1 Всего приходов", "-1 руб 100", "-2 Всего расходов",
                       "-2 руб 100",        "-3 Итого",   "-3 руб 0"};
    QTest::newRow("a kind not asked for stays empty") << Rows{in, out} << int(ArcSummLiteModel::KindWarehouse)
                                                      << int(ArcSummLiteModel::Finance) << QStringList{};
    QTest::newRow("zero values make neither rows nor headings")
        << Rows{Src{2, true, 1, 0, 0}} << int(ArcSummLiteModel::AllKinds) << int(ArcSummLiteModel::Finance)
        << QStringList{};
    // The dollar rows go out and add up to 10 + 20 = 30, so their balance is -30 next to 50 in
    // roubles. Profit is 5 + 0 and the rate differences 3 - 1 = 2; the offers of 900 and 1800 do
    // not show in this tab.
    QTest::newRow("each currency its own row, the profit and rate differences in roubles")
        << Rows{Src{2, false, 2, 10, 900, 5, 3}, Src{2, false, 2, 20, 1800, 0, -1}, Src{2, true, 1, 50, 50}}
        << int(ArcSummLiteModel::AllKinds) << int(ArcSummLiteModel::Finance)
        << QStringList{"-1 Всего приходов", "-1 руб 50",
                       "-2 Всего расходов", "-2 USD 30",
                       "-3 Итого",          "-3 USD -30",
                       "-3 руб 50",         "-4 Прибыль",
                       "-4 руб 5",          "-5 Курсовые разницы операций",
                       "-5 руб 2"};
    // Incoming is the purchase of 200 plus the opening balance of 40, which is kind 101. The
    // outgoing 300, its cost and the profit agree as 300 - 180 = 120. The first two groups name
    // the currency in full, cost and profit by its short name.
    QTest::newRow("warehouse: sales at cost with profit, purchases and opening balances in")
        << Rows{Src{1, false, 1, 300, 300, 120, 0, 180, 7, 3}, Src{1, true, 1, 200, 200, 0, 0, 0, 7, 5},
                Src{101, true, 1, 40, 40, 0, 0, 0, 8, 2}}
        << int(ArcSummLiteModel::AllKinds) << int(ArcSummLiteModel::Warehouse)
        << QStringList{"-1 Всего приходов", "-1 Рубль 240", "-2 Всего отгрузок", "-2 Рубль 300",
                       "-3 Себестоимость",  "-3 руб 180",   "-4 Прибыль",        "-4 руб 120"};
    QTest::newRow("offsets have no rate differences")
        << Rows{Src{4, true, 1, 70, 70, 0, 9}} << int(ArcSummLiteModel::AllKinds)
        << int(ArcSummLiteModel::Offsets)
        << QStringList{"-1 Всего приходов", "-1 руб 70", "-3 Итого", "-3 руб 70"};
    // The row also carries a profit and a rate difference of 4 each; neither gets a heading here,
    // and the lone outgoing 15 leaves a balance of -15.
    QTest::newRow("rate changes: incoming, outgoing and their balance")
        << Rows{Src{-1, false, 1, 15, 15, 4, 4}} << int(ArcSummLiteModel::AllKinds)
        << int(ArcSummLiteModel::RateChanges)
        << QStringList{"-2 Всего расходов", "-2 руб 15", "-3 Итого", "-3 руб -15"};
}

void tst_ArcSummLite::tabsFromRows() {
    QFETCH(Rows, rows);
    QFETCH(int, kinds);
    QFETCH(int, tab);
    QFETCH(QStringList, expected);
    ClientDataSet ds;
    makeFields(ds);
    for (const Src& s : rows)
        append(ds, s);
    ArcSummLiteModel m;
    m.calculate(ds, kinds);
    QCOMPARE(lines(m, static_cast<ArcSummLiteModel::Tab>(tab)), expected);
}

// Ware amounts merge per ware and measure, signed by direction, opening balances left out; every service
// row is a quantity row of its own.
void tst_ArcSummLite::quantitiesOfWaresAndServices() {
    // Ware 7 comes to 10 - 4 = 6, without the opening 3 of kind 101, and ware 8 to 5. All three
    // service rows belong to service 4, yet its amounts 2 and 3 are not merged.
    ClientDataSet ds;
    makeFields(ds);
    for (const Src& s :
         {Src{1, true, 1, 100, 100, 0, 0, 0, 7, 10}, Src{1, false, 1, 60, 60, 0, 0, 0, 7, 4},
          Src{101, true, 1, 30, 30, 0, 0, 0, 7, 3}, Src{1, true, 1, 50, 50, 0, 0, 0, 8, 5},
          Src{3, false, 1, 20, 20, 0, 0, 0, -1, 2, 4}, Src{3, false, 1, 30, 30, 0, 0, 0, -1, 3, 4},
          Src{3, true, 1, 5, 5, 0, 0, 0, -1, 0, 4}})
        append(ds, s);
    ArcSummLiteModel m;
    m.calculate(ds, ArcSummLiteModel::AllKinds);
    QCOMPARE(m.wareAmounts().size(), 2);
    QCOMPARE(m.wareAmounts()[0].wareName, QString("Товар 7"));
    QCOMPARE(m.wareAmounts()[0].amount, 6.0);
    QCOMPARE(m.wareAmounts()[0].measureName, QString("шт"));
    QCOMPARE(m.wareAmounts()[1].amount, 5.0);
    // The incoming service row has an amount of 0, stored as Null, and adds no third quantity row,
    // while its 5 roubles do count in the tab below.
    QCOMPARE(m.serviceAmounts().size(), 2);
    QCOMPARE(m.serviceAmounts()[0].amount, 2.0);
    QCOMPARE(m.serviceAmounts()[1].amount, 3.0);
    QCOMPARE(lines(m, ArcSummLiteModel::Services),
             (QStringList{"-1 Всего приходов", "-1 руб 5", "-2 Всего расходов", "-2 руб 50"}));
    // A closed dataset empties what an earlier calculation left.
    ds.close();
    m.calculate(ds, ArcSummLiteModel::AllKinds);
    QVERIFY(m.wareAmounts().isEmpty() && m.serviceAmounts().isEmpty());
    QVERIFY(m.sums(ArcSummLiteModel::Totals).isEmpty());
}

void tst_ArcSummLite::windowShowsHeadingsAndOpensOnTheFirstTab() {
    ClientDataSet ds;
    makeFields(ds);
    append(ds, Src{2, true, 1, 100, 100});
    append(ds, Src{2, false, 1, 100, 100});
    // Puts the cursor on record 2, so the last check fails if the calculation leaves it somewhere
    // else.
    ds.last();
    std::unique_ptr<TArcSumm> w(ShowArcSummLite(ds, ArcSummLiteModel::AllKinds));
    QVERIFY(w);
    QCOMPARE(test::child<QTabWidget>(w.get(), "pcTabs")->count(), 6);
    QCOMPARE(test::child<QTabWidget>(w.get(), "pcTabs")->currentIndex(), 0);
    QCOMPARE(test::child<QTabWidget>(w.get(), "pcTabs")->tabText(3), QString("Услуги"));
    const QByteArray financeGrid = "grdSums" + QByteArray::number(ArcSummLiteModel::Finance);
    auto* finance = test::child<QTableWidget>(w.get(), financeGrid.constData());
    // Three headings and three sums, as in the first row of tabsFromRows_data.
    QCOMPARE(finance->rowCount(), 6);
    QCOMPARE(finance->item(0, 0)->text(), QString("Всего приходов"));
    QVERIFY(finance->item(0, 0)->font().bold());
    QCOMPARE(finance->item(0, 1)->text(), QString());
    QCOMPARE(finance->item(1, 1)->text(), QString("руб"));
    QVERIFY(!finance->item(1, 0)->font().bold());
    QCOMPARE(test::child<QTableWidget>(w.get(), "grdTotals")->rowCount(), 0);
    // The rows' dataset stays where it was.
    QCOMPARE(ds.recNo(), 2);
}

RAVEL_TEST_MAIN(tst_ArcSummLite)

} // namespace tst_arcsummlite

#include "tst_arcsummlite.moc"
