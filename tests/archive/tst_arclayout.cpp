/*
 * Drives the real archive window through opening, closing and reopening, and checks what survives:
 * column widths, visibility, order and sort per business, then the business and period last in
 * use. Each visit starts with openArchive and, where a later step depends on stored state, ends
 * with closeArchive, which takes the state through the user store. The test case object is started
 * before each test and stopped after it, so the tests share no window. A separate test measures
 * column widths against the texts they have to show.
 */
#include "archive/TArc.h"
#include "archive/frame/TfArc.h"
#include "archive/uFormApi_Arc.h"
#include "core/TDM.h"
#include "core/input/TBsnSelector.h"
#include "core/model/OptionFlags.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/archive/ArcStoreCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QDateEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_arclayout {

using namespace ravel;

// The archive window's grid keeps its layout per user and business: what the user made of the columns
// (width, visibility, order) and the sort come back when the window is opened again.

TParamBlnc yearOf(qint64 business) {
    // The assignments follow InitParamBlnc so that they override whatever it puts in these fields.
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = business;
    p.DateFrom = Value(DateTime::fromDate(2024, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2024, 12, 31));
    return p;
}

// Yields null when no archive window exists after the call, so callers check the pointer before
// using it.
DataGrid* openArchive(qint64 business) {
    ShowArcWithParams(yearOf(business));
    return TArc::instance() ? test::child<DataGrid>(test::child<TfArc>(TArc::instance(), "fArc1"), "RxDBGrid1")
                            : nullptr;
}

// The window goes first, then the store is flushed and reloaded, so that the next opening depends
// on what was written and not on a living window.
void closeArchive() {
    delete TArc::instance();
    QVERIFY(UserStore::current().flush());
    UserStore::current().reload();
}

// Reads the rows in the order the data set shows them, so the result reflects the sort as well as
// the values.
QVector<double> summs(ClientDataSet& ds) {
    QVector<double> out;
    for (int row = 0; row < ds.visibleRowCount(); ++row)
        out << ds.valueAt(row, ds.fieldIndex("SummOper")).toDouble();
    return out;
}

class tst_ArcLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void columnsAndSortComeBackAfterReopening();
    void columnsShowTheirTitlesAndTotalsWhole();
    void archiveComesBackOnItsBusinessAndPeriod();

private:
    test::ArcStoreCase m_case;
};

void tst_ArcLayout::init() {
    QVERIFY(m_case.start());
}

void tst_ArcLayout::cleanup() {
    m_case.stop();
}

void tst_ArcLayout::columnsAndSortComeBackAfterReopening() {
    const qint64 trade = server::DemoSeed::TradeBusinessId;
    // Columns fit their rows: the other business's own width first, as it shows before any change.
    DataGrid* grid = openArchive(2);
    QVERIFY(grid);
    const int otherWidth = grid->columnWidth(grid->columnOfField("SummOper"));
    closeArchive();

    grid = openArchive(trade);
    QVERIFY(grid);
    const int summ = grid->columnOfField("SummOper");
    const int counterparty = grid->columnOfField("ContrAgentName");
    const int comment = grid->columnOfField("OpComment");
    QVERIFY(summ >= 0 && counterparty >= 0 && comment >= 0);
    const int defaultWidth = grid->columnWidth(summ);
    // The new width is relative to the measured one, so it differs from the default whatever the
    // font.
    grid->setColumnWidth(summ, defaultWidth + 57);
    grid->setColumnVisible(counterparty, false);
    grid->moveColumn(comment, 1);
    grid->setSortKeys({{summ, true}});
    ClientDataSet& before = *grid->dataSet();
    const QVector<double> sorted = summs(before);
    // Ascending from the back means descending from the front, equal neighbours allowed: 2400,
    // 950, 950 passes. Equal sums throughout would pass too, hence the next check.
    QVERIFY(std::is_sorted(sorted.rbegin(), sorted.rend()));
    QVERIFY(sorted.first() > sorted.last());
    closeArchive();

    grid = openArchive(trade);
    QVERIFY(grid);
    // Column numbers taken from the first grid still hold here: they name the column, not its
    // place, so the comment column keeps its number although it now stands at position 1.
    QCOMPARE(grid->columnWidth(summ), defaultWidth + 57);
    QVERIFY(!grid->isColumnVisible(counterparty));
    QCOMPARE(grid->columnPosition(comment), 1);
    QCOMPARE(grid->sortKeys().size(), 1);
    QCOMPARE(grid->sortKeys().first().column, summ);
    QVERIFY(grid->sortKeys().first().descending);
    // The restored key must also be applied to the rows, not merely remembered.
    QCOMPARE(summs(*grid->dataSet()), sorted);
    closeArchive();

    // Another business has a layout of its own: the defaults until the user changes them there.
    grid = openArchive(2);
    QVERIFY(grid);
    QCOMPARE(grid->columnWidth(summ), otherWidth);
    // Were the two widths equal by chance, the comparison above could not tell this business's own
    // layout from a leaked one.
    QVERIFY(otherWidth != defaultWidth + 57);
    QVERIFY(grid->isColumnVisible(counterparty));
    QVERIFY(grid->sortKeys().isEmpty());
}

// Columns of fixed widths cut their titles ("іход/ Рас" of "Приход/ Расход"), cells and totals ("1 00…"):
// every column but the upright pictures' is as wide as its title, its rows and its total.
void tst_ArcLayout::columnsShowTheirTitlesAndTotalsWhole() {
    DataGrid* grid = openArchive(server::DemoSeed::TradeBusinessId);
    QVERIFY(grid);
    QVERIFY(grid->footerRowCount() > 0);
    const QFontMetrics fm = grid->view()->fontMetrics();
    int checked = 0;
    int totals = 0;
    for (int c : grid->visibleColumns()) {
        if (grid->column(c).verticalTitle)
            continue;
        // Only the part after the last bar counts, as with "A|B" giving "B"; a title without a bar
        // is taken whole.
        const QString title = grid->columnTitle(c).section(QLatin1Char('|'), -1);
        QVERIFY2(grid->columnWidth(c) > fm.horizontalAdvance(title), qPrintable(title));
        for (int row = 0; row < grid->dataSet()->visibleRowCount(); ++row) {
            const QString text = grid->view()->model()->index(row, c).data().toString();
            QVERIFY2(grid->columnWidth(c) > fm.horizontalAdvance(text), qPrintable(title + ": " + text));
        }
        if (const QString total = grid->footerText(c, 0); !total.isEmpty()) {
            QVERIFY2(grid->columnWidth(c) > fm.horizontalAdvance(total), qPrintable(title + ": " + total));
            ++totals;
        }
        ++checked;
    }
    // These minimums keep the test from passing on a grid whose columns or totals were nearly all
    // skipped.
    QVERIFY(checked > 20);
    QVERIFY(totals >= 3);
    QCOMPARE(grid->columnTitle(grid->columnOfField("TypeName")), QString("Приход/ Расход"));
}

// After a restart the archive asked for the business from the top of the list again and showed today.
void tst_ArcLayout::archiveComesBackOnItsBusinessAndPeriod() {
    QVERIFY(openArchive(2));
    auto* frame = test::child<TfArc>(TArc::instance(), "fArc1");
    test::child<QDateEdit>(frame, "dtFrom")->setDate(QDate(2024, 3, 1));
    test::child<QDateEdit>(frame, "dtTo")->setDate(QDate(2024, 3, 31));
    closeArchive();

    Value offered;
    ModalScript dialogs;
    // Queued before ShowArc, because the dialog is answered while that call runs. Accepting
    // without touching the selection records what the chooser offers by itself.
    dialogs.add([&offered](QDialog& d) {
        auto* chooser = qobject_cast<TBsnSelector*>(&d);
        QVERIFY(chooser);
        offered = chooser->currentId();
        d.accept();
    });
    ShowArc(Value(), Value());
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(offered.toInt(), qint64(2));
    QVERIFY(TArc::instance());
    // The earlier frame was destroyed along with its window, so the pointer has to be looked up
    // again.
    frame = test::child<TfArc>(TArc::instance(), "fArc1");
    QCOMPARE(frame->model().FBusiness.toInt(), qint64(2));
    QCOMPARE(test::child<QDateEdit>(frame, "dtFrom")->date(), QDate(2024, 3, 1));
    QCOMPARE(test::child<QDateEdit>(frame, "dtTo")->date(), QDate(2024, 3, 31));
    // The date editors alone could be right while the rows were asked for another period, so the
    // query's parameter is checked too.
    QCOMPARE(frame->model().dataSet()->param("@DateFrom").toDateTime(), DateTime::fromDate(2024, 3, 1));
}

RAVEL_TEST_MAIN(tst_ArcLayout)

} // namespace tst_arclayout

#include "tst_arclayout.moc"
