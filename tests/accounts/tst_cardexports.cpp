/*
 * Each data row opens a card or settlements window on the first quarter of 2024, triggers one of
 * its export actions and compares the workbook this writes with a golden text file. The path of
 * that workbook reaches the test through the opener's hook, which collects it in m_opened. init()
 * sets process-wide state (store folder, documents folder, hook, options, failure handler) before
 * the login, and cleanup() takes the hooks and folders back, so each case starts alike.
 */
#include "accounts/TAccCard_v2.h"
#include "accounts/TBalance.h"
#include "accounts/TBalance_v2.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "platform/settings/UserStore.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/ui/DialogService.h"
#include "tests/support/DmFixture.h"
#include "tests/support/MoneyPostingsFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/WorkbookDump.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace tst_cardexports {

using namespace ravel;

using Fx = test::MoneyPostingsFixture;

enum class CardExport { CardSheet, SettlementsSheet, FirstSettlementsSheet, FirstSettlementsForClient };

// An empty Value leaves that side of the filter open: the card passes an account and no
// counterparty, the settlements the reverse. InitParamBlnc runs first so that it cannot overwrite
// the fields set here.
TParamBlnc exportedPeriod(const Value& account, const Value& counterparty) {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Acc = account;
    p.id_ContrAgent = counterparty;
    p.DateFrom = Value(DateTime::fromDate(2024, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2024, 3, 31));
    return p;
}

// The spreadsheets the cards and settlements write, on the trade business's first quarter (payments in
// roubles and dollars, a transfer, rate differences, an opening balance), read back cell by cell and
// compared with golden files kept in tests/accounts/data.
class tst_CardExports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void exportsEqualTheirGoldenFiles_data();
    void exportsEqualTheirGoldenFiles();

private:
    Fx m_fx;
    // Logged in to the server held by m_fx, so it must go before that server does.
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
    QStringList m_opened;
};

void tst_CardExports::init() {
    // QFAIL returns from the lambda only: the case is marked failed, but the code that raised the
    // message runs on.
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->filePath("store"));
    SpreadsheetOpener::setDocumentsFolder(m_store->path());
    SpreadsheetOpener::setAvailableOverride(true);
    m_opened.clear();
    // The hook captures this, so cleanup() has to remove it before the test object dies.
    SpreadsheetOpener::setOpenHook([this](const QString& path) { m_opened.append(path); });
    // The options are shared by the whole process; a case must not inherit those of an earlier
    // one.
    Options() = OptionFlags{};
    m_fx.start(Fx::Edges::Cards);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_fx.server, "user", "user"));
}

void tst_CardExports::cleanup() {
    SpreadsheetOpener::setOpenHook({});
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
    SpreadsheetOpener::setDocumentsFolder({});
    // The client side goes first, then the server it talks to, then the folder holding the store
    // and the workbook. The failure handler stays until the end, so trouble during this teardown
    // is still reported.
    m_dm.reset();
    m_fx.server.reset();
    m_store.reset();
    setScriptFailureHandler({});
}

void tst_CardExports::exportsEqualTheirGoldenFiles_data() {
    // The enum travels as an int, which needs no metatype declaration; the test casts it back.
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("golden");
    QTest::newRow("bank account card") << int(CardExport::CardSheet) << "export_acccard_v2.txt";
    QTest::newRow("buyer's settlements") << int(CardExport::SettlementsSheet) << "export_balance_v2.txt";
    QTest::newRow("buyer's settlements, first version")
        << int(CardExport::FirstSettlementsSheet) << "export_balance.txt";
    QTest::newRow("buyer's settlements for the client")
        << int(CardExport::FirstSettlementsForClient) << "export_balance_client.txt";
}

// Catches a figure written as its text (or with its grouping blanks), a lost merge of the header or the
// state lines, a title without the account or the period, and rows written out of the grid's order.
void tst_CardExports::exportsEqualTheirGoldenFiles() {
    QFETCH(int, what);
    QFETCH(QString, golden);
    // Declared outside the switch so that the window outlives its case and is still there during
    // the comparison; it is destroyed on return, before cleanup() drops the data module.
    std::unique_ptr<QWidget> window;
    switch (static_cast<CardExport>(what)) {
    case CardExport::CardSheet: {
        auto card = std::make_unique<TAccCard_v2>();
        card->Open(exportedPeriod(Fx::Bank, Value()));
        card->actions().aExport->trigger();
        window = std::move(card);
        break;
    }
    case CardExport::SettlementsSheet: {
        auto balance = std::make_unique<TBalance_v2>();
        balance->Open(exportedPeriod(Value(), Fx::Buyer));
        balance->actions().aExport->trigger();
        window = std::move(balance);
        break;
    }
    // Both exports start from the same window and parameters and differ only in the action
    // triggered.
    case CardExport::FirstSettlementsSheet:
    case CardExport::FirstSettlementsForClient: {
        auto balance = std::make_unique<TBalance>();
        balance->Open(exportedPeriod(Value(), Fx::Buyer));
        (what == int(CardExport::FirstSettlementsSheet) ? balance->actions().aExport
                                                        : balance->actions().aExportClient)
            ->trigger();
        window = std::move(balance);
        break;
    }
    }
    // Exactly one file must have been opened. With none, this check returns before first() is
    // called on an empty list.
    QCOMPARE(m_opened.size(), 1);
    test::compareWithGolden(test::dumpWorkbook(m_opened.first()), QStringLiteral(RAVEL_TEST_DATA), golden);
}

RAVEL_TEST_MAIN(tst_CardExports)

} // namespace tst_cardexports

#include "tst_cardexports.moc"
