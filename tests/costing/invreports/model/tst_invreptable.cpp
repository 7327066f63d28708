/*
 * Checks the arithmetic and commands of the order comparison table, and the loss report's sums,
 * against scripted server replies. Each test queues packets on a ScriptedConnection, hands that
 * connection to a model, lets the model read, and then compares computed fields, loss marks,
 * filters or sent parameters with expected text. Replies must be queued before the call that uses
 * them, because the model reads during open(), refresh(), calculate() or unvisaFact(). The data
 * tables hold rows as short strings or numbers, with an empty field written as "-" or NaN, since
 * an empty value and a zero give different results.
 */
#include "common/Names.h"
#include "costing/invreports/model/InvLossModel.h"
#include "costing/invreports/model/InvRepListModel.h"
#include "platform/data/Field.h"
#include "tests/costing/invreports/model/InvRepPackets.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_invreptable {

using namespace ravel;
using namespace ravel::test;
using namespace invrep;

// Packets are queued under this name, so it has to be the provider the models open.
const QString Provider = QString(names::provider::dsInv_Rep);

// A figure as a test reads it: "-" for none, else rounded to four decimals.
QString shown(const Value& v) {
    // Null gets its own sign because "no difference" and a difference of 0 are separate outcomes.
    // Rounding removes floating-point noise, so 1 - 1.004 reads "-0.004", as well as a millisecond
    // lost when fractional hours are turned into a date-time. The 'g' format drops trailing zeros,
    // so 10.0 reads "10".
    return v.isNull() ? QStringLiteral("-")
                      : QString::number(std::round(v.toDouble() * 10000) / 10000, 'g', 12);
}

// The comparison table's arithmetic over what "dsInv_Rep" answered: the differences (plan minus fact), the
// hours by the costing's rule, the loss marks and filters, the loss report's sums, and the table's commands.
class tst_InvRepTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot ending in _data with the test of the same name and runs the test once
    // per row, so the two have to be renamed together.
    void costDifferences_data();
    void costDifferences();
    void stageHours_data();
    void stageHours();
    void rawMaterialLossMarks();
    void lossReportSums_data();
    void lossReportSums();
    void tableKeepsItsOrderAndPeriod();
    void unvisaOfTheFact();
};

// Fields of one row: Inv1, Inv2, Amount2, Klishe_Inv1, Klishe_Inv2 ("-" empty); what the table computes;
// the loss marks as letters (c cost, q cost on the quantity, k cliché) and the filters that keep the row.
void tst_InvRepTable::costDifferences_data() {
    // Column names and types must match the QFETCH lines of the test exactly. Plain literals
    // streamed into a row are stored as QString, which is why those columns are QString.
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QString>("delta");
    QTest::addColumn<QString>("deltaVal");
    QTest::addColumn<QString>("cliche");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("filters"); // f film, k cliché
    // 100 - 110 = -10 per unit, and -10 * 5 = -50 on the quantity.
    QTest::newRow("plan 100, fact 110 on 5") << QStringList{"100", "110", "5", "-", "-"} << "-10"
                                             << "-50"
                                             << "-"
                                             << "cq"
                                             << "f";
    // With the next row this brackets the loss bound: -0.004 still passes as even, -0.006 is
    // marked. The difference itself is shown either way; only the mark and the filter depend on
    // the bound.
    QTest::newRow("-0.004 is no loss") << QStringList{"0", "0.004", "1", "-", "-"} << "-0.004"
                                       << "-0.004"
                                       << "-"
                                       << ""
                                       << "";
    QTest::newRow("-0.006 is a loss") << QStringList{"0", "0.006", "1", "-", "-"} << "-0.006"
                                      << "-0.006"
                                      << "-"
                                      << "cq"
                                      << "f";
    QTest::newRow("profit is not marked") << QStringList{"110", "100", "5", "3", "1"} << "10"
                                          << "50"
                                          << "2"
                                          << ""
                                          << "";
    // -10 per unit is marked, but on a quantity of 0 the loss is 0. The film filter drops the row,
    // so it follows the loss on the quantity and not the one per unit.
    QTest::newRow("no fact quantity counts 0") << QStringList{"100", "110", "-", "-", "-"} << "-10"
                                               << "0"
                                               << "-"
                                               << "c"
                                               << "";
    // Empty costs give a difference of 0, while the cliché difference stays empty when both its
    // sides are.
    QTest::newRow("no costs at all") << QStringList{"-", "-", "-", "-", "-"} << "0"
                                     << "0"
                                     << "-"
                                     << ""
                                     << "";
    // One cliché side is enough for a difference: 0 - 3 = -3. The costs are even, so only the
    // cliché filter keeps the row.
    QTest::newRow("cliché fact alone counts plan 0") << QStringList{"1", "1", "1", "-", "3"} << "0"
                                                     << "0"
                                                     << "-3"
                                                     << "k"
                                                     << "k";
    // The missing fact counts as 0, so 3 - 0 = 3 is a profit and gets no mark.
    QTest::newRow("cliché plan alone") << QStringList{"1", "1", "1", "3", "-"} << "0"
                                       << "0"
                                       << "3"
                                       << ""
                                       << "";
    // The cliché difference is held to the same tolerance as the costs.
    QTest::newRow("cliché loss of -0.004") << QStringList{"1", "1", "1", "1", "1.004"} << "0"
                                           << "0"
                                           << "-0.004"
                                           << ""
                                           << "";
}

void tst_InvRepTable::costDifferences() {
    QFETCH(QStringList, input);
    QFETCH(QString, delta);
    QFETCH(QString, deltaVal);
    QFETCH(QString, cliche);
    QFETCH(QString, marks);
    QFETCH(QString, filters);
    InvRepRow row{{"PrjNum", Value(1)}, {"id_Project", Value(11)}};
    const QStringList names{"Inv1", "Inv2", "Amount2", "Klishe_Inv1", "Klishe_Inv2"};
    // A "-" leaves the key out of the row, so the packet carries Null for that field instead of 0.
    for (int i = 0; i < names.size(); ++i)
        if (input[i] != "-")
            row[names[i]] = Value(input[i].toDouble());
    ScriptedConnection c;
    c.rows(Provider, invRepPacket({row}));
    InvRepListModel m(c);
    m.open(-1, QDate(2030, 1, 1), QDate(2030, 1, 31));
    ClientDataSet& ds = m.rows();
    QCOMPARE(shown(ds.fieldByName(CostDeltaField)->value()), delta);
    QCOMPARE(shown(ds.fieldByName(CostDeltaQtyField)->value()), deltaVal);
    QCOMPARE(shown(ds.fieldByName(ClicheDeltaField)->value()), cliche);
    QString seen;
    // lossAt() counts rows from 0, unlike setRecNo(), which counts from 1.
    seen += m.lossAt(0, ds.fieldIndex(CostDeltaField)) ? "c" : "";
    seen += m.lossAt(0, ds.fieldIndex(CostDeltaQtyField)) ? "q" : "";
    seen += m.lossAt(0, ds.fieldIndex(ClicheDeltaField)) ? "k" : "";
    QCOMPARE(seen, marks);
    QVERIFY(!m.lossAt(0, ds.fieldIndex(QStringLiteral("Inv2")))); // a plain figure is never marked
    QString kept;
    // The set holds one row, so the record count under a filter is 1 when the row is kept and 0
    // when it is hidden. Going back to All must bring the row back, which shows that filtering
    // hides rows without discarding them.
    m.table().setFilter(LossFilter::Film);
    kept += ds.recordCount() == 1 ? "f" : "";
    m.table().setFilter(LossFilter::Cliche);
    kept += ds.recordCount() == 1 ? "k" : "";
    QCOMPARE(kept, filters);
    m.table().setFilter(LossFilter::All);
    QCOMPARE(ds.recordCount(), 1);
}

// Plan and fact durations (days, hours; "-" none), then the hours the table shows and their difference.
void tst_InvRepTable::stageHours_data() {
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("fact");
    QTest::addColumn<QString>("planHours");
    QTest::addColumn<QString>("factHours");
    QTest::addColumn<QString>("delta");
    QTest::addColumn<bool>("loss");
    // 1 * 24 + 6 = 30 hours against 24 + 5 = 29.
    QTest::newRow("a day and six hours") << "1 6"
                                         << "1 5"
                                         << "30"
                                         << "29"
                                         << "1" << false;
    QTest::newRow("fact over plan") << "0 1"
                                    << "0 3"
                                    << "1"
                                    << "3"
                                    << "-2" << true;
    // 2 - 2.04 = -0.04 is too small to count, so the difference is empty and not 0. Both hour
    // figures still show their exact values.
    QTest::newRow("under 0.05 h is no difference") << "0 2"
                                                   << "0 2.04"
                                                   << "2"
                                                   << "2.04"
                                                   << "-" << false;
    QTest::newRow("0.06 h is one") << "0 2.06"
                                   << "0 2"
                                   << "2.06"
                                   << "2"
                                   << "0.06" << false;
    // Thirty days end on a 29th: every whole day counts, not just the hours of that day.
    QTest::newRow("a month of work") << "30 2"
                                     << "0 2"
                                     << "722"
                                     << "2"
                                     << "720" << false;
    QTest::newRow("no durations") << "-"
                                  << "-"
                                  << "0"
                                  << "0"
                                  << "-" << false;
    // The missing fact shows as 0 hours, and the whole plan becomes the difference: 1.5 - 0 = 1.5.
    QTest::newRow("no fact yet") << "0 1.5"
                                 << "-"
                                 << "1.5"
                                 << "0"
                                 << "1.5" << false;
}

void tst_InvRepTable::stageHours() {
    QFETCH(QString, plan);
    QFETCH(QString, fact);
    QFETCH(QString, planHours);
    QFETCH(QString, factHours);
    QFETCH(QString, delta);
    QFETCH(bool, loss);
    // Splits "days hours": "1 6" becomes one day and six hours. A "-" becomes Null, not a duration
    // of zero length.
    const auto dur = [](const QString& s) {
        if (s == "-")
            return Value();
        const QStringList p = s.split(' ');
        return invDuration(p[0].toInt(), p[1].toDouble());
    };
    ScriptedConnection c;
    // Every stage alike: the stages are four copies of one rule, and each must be wired to its own fields.
    InvRepRow row{{"id_Project", Value(1)}};
    for (const QString& s : StageParts) {
        // Suffix 1 is the plan and 2 the fact, in the duration fields and in the hour fields read
        // back below.
        row[durationField(s, 1)] = dur(plan);
        row[durationField(s, 2)] = dur(fact);
    }
    c.rows(Provider, invRepPacket({row}));
    InvRepListModel m(c);
    m.open(-1, QDate(2030, 1, 1), QDate(2030, 1, 1));
    const ClientDataSet& ds = m.rows();
    for (const QString& s : StageParts) {
        QCOMPARE(shown(ds.fieldByName(hoursField(s, 1))->value()), planHours);
        QCOMPARE(shown(ds.fieldByName(hoursField(s, 2))->value()), factHours);
        QCOMPARE(shown(ds.fieldByName(hoursDeltaField(s))->value()), delta);
        QCOMPARE(m.lossAt(0, ds.fieldIndex(hoursDeltaField(s))), loss);
    }
}

// The raw-material differences come from the server and are marked by the same bound.
void tst_InvRepTable::rawMaterialLossMarks() {
    ScriptedConnection c;
    c.rows(Provider, invRepPacket({{{"Raw_FormDelta", Value(-0.006)},
                                    {"Raw_PrintDelta", Value(-0.004)},
                                    {"Raw_LamDelta", Value(5.0)},
                                    {"id_Project", Value(1)}}}));
    InvRepListModel m(c);
    m.open(-1, QDate(2030, 1, 1), QDate(2030, 1, 1));
    const ClientDataSet& ds = m.rows();
    QVERIFY(m.lossAt(0, ds.fieldIndex(QStringLiteral("Raw_FormDelta"))));
    QVERIFY(!m.lossAt(0, ds.fieldIndex(QStringLiteral("Raw_PrintDelta"))));
    QVERIFY(!m.lossAt(0, ds.fieldIndex(QStringLiteral("Raw_LamDelta"))));
    // The packet leaves this field empty, and an empty difference is not a loss.
    QVERIFY(!m.lossAt(0, ds.fieldIndex(QStringLiteral("Raw_RezDelta"))));
}

// Orders as (plan cost, fact cost, fact quantity, cliché plan, cliché fact), then the three edits.
void tst_InvRepTable::lossReportSums_data() {
    QTest::addColumn<QVector<QVector<double>>>("orders");
    QTest::addColumn<QStringList>("edits");
    // The columns hold doubles, which have no empty value, so NaN stands for a missing figure.
    const double none = qQNaN();
    QTest::newRow("no orders") << QVector<QVector<double>>{} << QStringList{"0,00", "0,00", "0,00"};
    // Profits of (110 - 100) * 5 = 50 and 3 - 1 = 2 leave the sums at zero: the report adds up
    // losses alone.
    QTest::newRow("only profits") << QVector<QVector<double>>{{110, 100, 5, 3, 1}}
                                  << QStringList{"0,00", "0,00", "0,00"};
    QTest::newRow("-0.004 adds nothing")
        << QVector<QVector<double>>{{0, 0.004, 1, none, none}} << QStringList{"0,00", "0,00", "0,00"};
    // Film: (100 - 110) * 5 = -50 and (10 - 12) * 100 = -200 make -250. Cliché: 0 - 2.5 = -2.5 and
    // 1 - 1.5 = -0.5 make -3; the second order's profit of 4 - 3 = 1 does not offset them. The
    // total is -253.
    QTest::newRow("losses of both kinds")
        << QVector<QVector<double>>{{100, 110, 5, none, 2.5}, {10, 12, 100, 4, 3}, {7, 7, 1, 1, 1.5}}
        << QStringList{"-250,00", "-3,00", "-253,00"};
    // Money as every window shows it, thousands grouped.
    QTest::newRow("thousands grouped") << QVector<QVector<double>>{{0, 12.5, 100, none, none}}
                                       << QStringList{"-1\u00A0250,00", "0,00", "-1\u00A0250,00"};
}

void tst_InvRepTable::lossReportSums() {
    QFETCH(QVector<QVector<double>>, orders);
    QFETCH(QStringList, edits);
    QVector<InvRepRow> rows;
    int id = 0;
    for (const QVector<double>& o : orders) {
        InvRepRow r{{"id_Project", Value(++id)}};
        const QStringList names{"Inv1", "Inv2", "Amount2", "Klishe_Inv1", "Klishe_Inv2"};
        // NaN has to be tested with qIsNaN(), since it compares unequal even to itself.
        for (int i = 0; i < names.size(); ++i)
            if (!qIsNaN(o[i]))
                r[names[i]] = Value(o[i]);
        rows << r;
    }
    ScriptedConnection c;
    c.rows(Provider, invRepPacket(rows));
    InvLossModel m(c);
    // calculate() does its own reading, so no open() comes first.
    const InvLossModel::Sums s = m.calculate(QDate(2030, 1, 1), QDate(2030, 1, 31));
    QCOMPARE(
        (QStringList{InvLossModel::text(s.film), InvLossModel::text(s.cliche), InvLossModel::text(s.total)}),
        edits);
    // The report is never kept to one order, and asks whole days.
    QCOMPARE(c.openedParams().size(), 1);
    const Params& p = c.openedParams().first();
    QVERIFY(paramValue(p, QStringLiteral("@id_Project")).isNull());
    QCOMPARE(paramValue(p, QStringLiteral("@DateFrom")).toDateTime(), DateTime::fromDate(2030, 1, 1));
    QCOMPARE(paramValue(p, QStringLiteral("@DateTo")).toDateTime(), DateTime::fromDate(2030, 1, 31).dayEnd());
}

// Opened for one order, the table stays kept to it when refreshed for other dates, and stands on the order
// it stood on.
void tst_InvRepTable::tableKeepsItsOrderAndPeriod() {
    ScriptedConnection c;
    // PrjNum is kept apart from id_Project, so finding 2 as the current order proves that the id
    // is used and not the number 102.
    const auto order = [](int id) {
        return InvRepRow{{"id_Project", Value(id)}, {"PrjNum", Value(id + 100)}};
    };
    c.rows(Provider, invRepPacket({order(1), order(2), order(3)}));
    // Order 2 is the only one in both packets, so the table can find its place again only through
    // it.
    c.rows(Provider, invRepPacket({order(4), order(2), order(5)}));
    InvRepListModel m(c);
    m.open(2, QDate(2030, 2, 1), QDate(2030, 2, 10));
    m.rows().setRecNo(2);
    m.refresh(QDate(2030, 3, 1), QDate(2030, 3, 5));
    QCOMPARE(m.table().currentOrder(), 2);
    QCOMPARE(m.rows().recNo(), 2);
    const Params& p = c.openedParams().last();
    // refresh() is given dates alone, so the order id has to come from the earlier open().
    QCOMPARE(paramValue(p, QStringLiteral("@id_Project")).toInt(), 2);
    QCOMPARE(paramValue(p, QStringLiteral("@DateFrom")).toDateTime(), DateTime::fromDate(2030, 3, 1));
    QCOMPARE(paramValue(p, QStringLiteral("@DateTo")).toDateTime(), DateTime::fromDate(2030, 3, 5).dayEnd());
    QCOMPARE(InvRepListModel::exportTitle(InvRepListModel::Caption, QDate(2030, 3, 1), QDate(2030, 3, 5)),
             QStringLiteral("Сравнительная таблица по себестоимости 01-03-2030-05-03-2030"));
}

// Taking back a fact visa sends the order with an empty date and reads again; an order whose fact was sent
// on offers no unvisa and sends nothing; an empty table offers no command.
void tst_InvRepTable::unvisaOfTheFact() {
    ScriptedConnection c;
    const InvRepRow open{{"id_Project", Value(7)}};
    const InvRepRow sent{{"id_Project", Value(8)}, {"SendFact", Value(DateTime::fromDate(2030, 1, 2))}};
    // One packet for each read, in order: open(), refresh(), and the reading that follows the
    // unvisa.
    c.rows(Provider, invRepPacket({}));
    c.rows(Provider, invRepPacket({open, sent}));
    c.rows(Provider, invRepPacket({open, sent}));
    InvRepListModel m(c);
    m.open(-1, QDate(2030, 1, 1), QDate(2030, 1, 2));
    QVERIFY(!m.enabled().edit && !m.enabled().unvisa);
    m.refresh(QDate(2030, 1, 1), QDate(2030, 1, 2));
    QVERIFY(m.enabled().edit && m.enabled().unvisa);
    c.answer(names::method::Inv_ProjectSetCheckDateFact, Value(1));
    QVERIFY(m.unvisaFact(QDate(2030, 1, 1), QDate(2030, 1, 2)));
    // After the refresh the table stands on the first row, so order 7 is the one sent.
    QCOMPARE(c.calls().size(), 1);
    QCOMPARE(c.calls().first().args.first().toInt(), 7);
    QVERIFY(c.calls().first().args.at(1).isNull());
    QCOMPARE(c.opened().size(), 3);
    // Moves to order 8, whose SendFact is filled: editing stays available while the unvisa does
    // not.
    m.rows().setRecNo(2);
    QVERIFY(m.enabled().edit && !m.enabled().unvisa);
    QVERIFY(!m.unvisaFact(QDate(2030, 1, 1), QDate(2030, 1, 2)));
    // The count is still the 1 from the earlier unvisa, so the refusal happened without asking the
    // server.
    QCOMPARE(c.calls().size(), 1);
    QVERIFY(c.exhausted());
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below for
// the meta-object code to link.
RAVEL_TEST_GUILESS_MAIN(tst_InvRepTable)

} // namespace tst_invreptable

#include "tst_invreptable.moc"
