/*
 * Checks the rate history window against a freshly seeded currency database served by a test
 * server. open() logs a user in, builds the window for currency 2 and a period and loads it, and
 * lines() turns the grid into text the tests can compare whole. Login, window and data share the
 * members that init() fills, so a test calls open() after init() has seeded the database.
 */
#include "catalogs/currencies/TRateHist.h"
#include "core/TDM.h"
#include "platform/ui/grid/StringGrid.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QDateEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_ratehist {

using namespace ravel;
using ravel::test::child;

// The grid below its title row as "date: rate, rate" lines.
QStringList lines(const StringGrid& g) {
    // Row 0 holds the titles and column 1 the date, so rates start at column 2. Empty cells keep
    // their place: a rate in the first of three businesses reads "05.02.2024: 91,0000, , ".
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r) {
        QStringList cells;
        for (int c = 2; c < g.colCount(); ++c)
            cells << g.cell(c, r);
        out << g.cell(1, r) + QStringLiteral(": ") + cells.join(QStringLiteral(", "));
    }
    return out;
}

class tst_RateHist : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void ratesStandBesideTheirOwnDates();
    void onlyTheUsersBusinesses();
    void oneDayPeriodTakesTheWholeDay();
    void currencyIsRemembered();

private:
    std::unique_ptr<TRateHist> open(const QString& login, QDate from, QDate to);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

// Qt Test runs this before each test function, so a rate inserted or a currency remembered by one
// test does not reach the next. The store directory is set before a TDM or window exists.
void tst_RateHist::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("RAVEL_USER_STORE_DIR", m_dir->filePath("store").toUtf8());
    m_server = std::make_unique<test::TestServer>();
    server::Database db;
    db.open(m_server->dbPath());
    server::DemoSeed::seedCurrencies(db);
}

// The client goes before the server it is logged in to.
void tst_RateHist::cleanup() {
    m_dm.reset();
    m_server.reset();
}

// Returns null when the login fails, which is why callers check the window first. The TDM stays in
// m_dm and outlives the window, which dies at the end of the test function, before cleanup().
std::unique_ptr<TRateHist> tst_RateHist::open(const QString& login, QDate from, QDate to) {
    m_dm = std::make_unique<TDM>();
    if (!test::logIn(*m_dm, *m_server, login, login))
        return nullptr;
    auto w = std::make_unique<TRateHist>();
    w->SetCurrencyId(Value(2));
    child<QDateEdit>(w.get(), "deFrom")->setDate(from);
    child<QDateEdit>(w.get(), "deTo")->setDate(to);
    w->Load();
    return w;
}

// Each business's own rate rows follow the shared ones: the trading business's change of 5 February must
// not stand beside the production business's 7 February.
void tst_RateHist::ratesStandBesideTheirOwnDates() {
    auto w = open("admin", QDate(2024, 1, 1), QDate(2024, 2, 28));
    QVERIFY(w);
    QCOMPARE(child<ravel::StringGrid>(w.get(), "sgHist")->cell(1, 0), QStringLiteral("Дата"));
    QCOMPARE(child<ravel::StringGrid>(w.get(), "sgHist")->cell(2, 0), QStringLiteral("Торговый дом"));
    QCOMPARE(child<ravel::StringGrid>(w.get(), "sgHist")->cell(3, 0), QStringLiteral("Производство"));
    QCOMPARE(lines(*child<StringGrid>(w.get(), "sgHist")),
             (QStringList{"09.01.2024: 89,7000, 89,7000, 89,7000", "01.02.2024: 90,5000, 90,5000, 90,5000",
                          "05.02.2024: 91,0000, , ", "07.02.2024: , 90,8000, "}));
}

void tst_RateHist::onlyTheUsersBusinesses() {
    auto w = open("user", QDate(2024, 1, 1), QDate(2024, 2, 28));
    QVERIFY(w);
    // Three columns are column 0, the date and a single business.
    QCOMPARE(child<ravel::StringGrid>(w.get(), "sgHist")->colCount(), 3);
    QCOMPARE(lines(*child<StringGrid>(w.get(), "sgHist")),
             (QStringList{"09.01.2024: 89,7000", "01.02.2024: 90,5000", "05.02.2024: 91,0000"}));
}

void tst_RateHist::oneDayPeriodTakesTheWholeDay() {
    {
        server::Database db;
        db.open(m_server->dbPath());
        // The last millisecond of 5 February lies inside a period that starts and ends on that
        // day, so the upper bound must reach past midnight at its start.
        db.execute("INSERT INTO Crn_Rate (Id_Currency, id_business, DateAssign, Rate, Value) VALUES (2, 1, "
                   "?, 93, 1)",
                   {Value(DateTime::fromDate(2024, 2, 5, 23, 59, 59, 999))});
    }
    auto w = open("user", QDate(2024, 2, 5), QDate(2024, 2, 5));
    QVERIFY(w);
    QCOMPARE(lines(*child<StringGrid>(w.get(), "sgHist")),
             (QStringList{"05.02.2024: 91,0000", "05.02.2024 23:59:59: 93,0000"}));
}

void tst_RateHist::currencyIsRemembered() {
    {
        auto w = open("admin", QDate(2024, 1, 1), QDate(2024, 1, 31));
        QVERIFY(w);
        // open() had set currency 2, so the 3 read below can come only from this later choice,
        // carried over to a window that was never given a currency.
        w->SetCurrencyId(Value(3));
    }
    TRateHist again;
    QCOMPARE(again.CurrencyId().toInt(), 3);
}

RAVEL_TEST_MAIN(tst_RateHist)

} // namespace tst_ratehist

#include "tst_ratehist.moc"
