#include "archive/TArc.h"
#include "archive/frame/TfArc.h"
#include "archive/uFormApi_Arc.h"
#include "core/model/OptionFlags.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DataGrid.h"
#include "server/db/DemoSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/Widgets.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ravel;

// The archive window's grid keeps its layout per user and business: what the user made of the columns
// (width, visibility, order) and the sort come back when the window is opened again.
namespace {

TParamBlnc yearOf(qint64 business) {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = business;
    p.DateFrom = Value(DateTime::fromDate(2024, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2024, 12, 31));
    return p;
}

DataGrid* openArchive(qint64 business) {
    ShowArcWithParams(yearOf(business));
    return TArc::instance() ? test::child<DataGrid>(test::child<TfArc>(TArc::instance(), "fArc1"), "RxDBGrid1")
                            : nullptr;
}

void closeArchive() {
    delete TArc::instance();
    QVERIFY(UserStore::current().flush());
    UserStore::current().reload();
}

QVector<double> summs(ClientDataSet& ds) {
    QVector<double> out;
    for (int row = 0; row < ds.visibleRowCount(); ++row)
        out << ds.valueAt(row, ds.fieldIndex("SummOper")).toDouble();
    return out;
}

} // namespace

class tst_ArcLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void columnsAndSortComeBackAfterReopening();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_ArcLayout::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_dir->path());
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
    Options() = OptionFlags{};
}

void tst_ArcLayout::cleanup() {
    delete TArc::instance();
    m_dm.reset();
    m_server.reset();
    UserStore::setCurrentDirectory(QString());
    m_dir.reset();
}

void tst_ArcLayout::columnsAndSortComeBackAfterReopening() {
    const qint64 trade = server::DemoSeed::TradeBusinessId;
    DataGrid* grid = openArchive(trade);
    QVERIFY(grid);
    const int summ = grid->columnOfField("SummOper");
    const int counterparty = grid->columnOfField("ContrAgentName");
    const int comment = grid->columnOfField("OpComment");
    QVERIFY(summ >= 0 && counterparty >= 0 && comment >= 0);
    const int defaultWidth = grid->columnWidth(summ);
    grid->setColumnWidth(summ, defaultWidth + 57);
    grid->setColumnVisible(counterparty, false);
    grid->moveColumn(comment, 1);
    grid->setSortKeys({{summ, true}});
    ClientDataSet& before = *grid->dataSet();
    const QVector<double> sorted = summs(before);
    QVERIFY(std::is_sorted(sorted.rbegin(), sorted.rend()));
    QVERIFY(sorted.first() > sorted.last());
    closeArchive();

    grid = openArchive(trade);
    QVERIFY(grid);
    QCOMPARE(grid->columnWidth(summ), defaultWidth + 57);
    QVERIFY(!grid->isColumnVisible(counterparty));
    QCOMPARE(grid->columnPosition(comment), 1);
    QCOMPARE(grid->sortKeys().size(), 1);
    QCOMPARE(grid->sortKeys().first().column, summ);
    QVERIFY(grid->sortKeys().first().descending);
    QCOMPARE(summs(*grid->dataSet()), sorted);
    closeArchive();

    // Another business has a layout of its own: the defaults until the user changes them there.
    grid = openArchive(2);
    QVERIFY(grid);
    QCOMPARE(grid->columnWidth(summ), defaultWidth);
    QVERIFY(grid->isColumnVisible(counterparty));
    QVERIFY(grid->sortKeys().isEmpty());
}

QTEST_MAIN(tst_ArcLayout)
#include "tst_arclayout.moc"
