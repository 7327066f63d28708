/*
 * Drives the window that reads currency rates from web pages, and the wizard that describes such
 * pages, against a local web server and a seeded test database. A test publishes a page under the
 * address stored for source 1, opens the updater, lets it read, ticks rows and saves, then looks
 * into the database file directly to see what was written. Message boxes and modal dialogs are
 * answered by scripts, which must be filled before the call that opens them. init() builds the
 * server, login and web server afresh for each test, and settings go to a temporary store.
 */
#include "catalogs/currencies/CrnCommon.h"
#include "catalogs/currencies/TCurRateUpdater.h"
#include "catalogs/currencies/TFormParser.h"
#include "catalogs/currencies/model/CrnTexts.h"
#include "core/TDM.h"
#include "core/input/InputBoxes.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/NumberParser.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/grid/StringGrid.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LoggedErrors.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_rateupdate {

using namespace ravel;
using ravel::test::LocalHttpServer;
using namespace crn;
using ravel::test::child;

// A template, not a finished path: BuildRateURL() puts the date into it. Tests publish their page
// under the result for today, while the database keeps the template itself.
const QByteArray CbTemplatePath = "/cb/*yyyy/*mm/*dd";

// The text is sent as windows-1251 bytes and the page says so in its meta tag, so Cyrillic names
// come out right only if the reader follows the declared charset. The encoder returns a lazy
// result, hence the explicit QByteArray.
QByteArray cp1251Page(const QString& html) {
    QStringEncoder enc("windows-1251");
    return R"(<html><head><meta http-equiv="Content-Type" content="text/html; charset=windows-1251"></head>)" +
           QByteArray(enc.encode(html)) + "</html>";
}

// Cells go into the markup unescaped, which lets a caller see exactly the HTML it wrote.
QString row(const QStringList& cells) {
    return QStringLiteral("<tr><td>") + cells.join(QStringLiteral("</td><td>")) +
           QStringLiteral("</td></tr>");
}

// Columns as the demo's first source reads them: code, ISO, units, name, rate.
QString ratesTable() {
    // The last two rows are there to be mismatched: "US" is a part of "USD", and the other has no
    // code. The tenge row tests units: 210 for 1 000 is 0.21 apiece, so 21.0 for the catalog's
    // hundred.
    return QStringLiteral("<p>Курсы на сегодня</p><table class=rates>") +
           row({"Цифр. код", "Букв. код", "Единиц", "Валюта", "Курс"}) +
           row({"840", "USD", "1", "Доллар США", "92,5"}) + row({"978", "EUR", "1", "Евро", "99,10"}) +
           row({"398", "KZT", "1 000", "Тенге", "210"}) + row({"826", "GBP", "1", "Фунт", "116"}) +
           row({"1", "US", "1", "Часть", "5"}) + row({"2", "", "1", "Без кода", "7"}) +
           QStringLiteral("</table>");
}

// Ordering by id makes two snapshots comparable with one QCOMPARE and puts the row with the
// highest id last, where a test can pick up the rate just saved.
QVector<Row> rateRows(const test::TestServer& server) {
    server::Database db;
    db.open(server.dbPath());
    return db.query(QStringLiteral("SELECT Id_Currency, id_business, Rate FROM Crn_Rate ORDER BY id_Rate"));
}

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row, with init() and cleanup() around each run.
class tst_RateUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readsSourcesAndSavesTickedRates();
    void failingPageChangesNoRate_data();
    void failingPageChangesNoRate();
    void okNeedsATickedNewRate();
    void answeringNoClosesWithoutSaving();
    void typedRateThatIsNoRateIsRefused_data();
    void typedRateThatIsNoRateIsRefused();
    void refusedSaveSaysWhyKeepsTheWindowAndWritesNothing();
    void lostServerIsToldAsSuchAndLogged();
    void sourceSetUpByTheWizardFeedsTheUpdate();
    void wizardRefusesUnreadableTablesAndEqualColumns();

private:
    void pointSourceAt(const QString& urlTemplate);
    TCurRateUpdater* openUpdater();

    // Holds the user store. It is not reset in cleanup(), so the directory lasts until the next
    // init() replaces it or the test object dies.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<LocalHttpServer> m_web;
};

// The order matters: the store is redirected before anything can read settings, the currencies are
// seeded before the login, and the web server must exist before its address can be written into
// source 1. A failed login here makes Qt Test skip the test function.
void tst_RateUpdate::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("RAVEL_USER_STORE_DIR", m_dir->filePath("store").toUtf8());
    UserStore::setCurrentDirectory(m_dir->filePath("store"));
    m_server = std::make_unique<test::TestServer>();
    {
        server::Database db;
        db.open(m_server->dbPath());
        server::DemoSeed::seedCurrencies(db);
    }
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
    m_web = std::make_unique<LocalHttpServer>();
    pointSourceAt(m_web->url(CbTemplatePath));
}

void tst_RateUpdate::cleanup() {
    // The client is dropped while its server still exists.
    m_dm.reset();
    m_server.reset();
    m_web.reset();
}

// Writes past the application server, straight into the database file. Source 1 is the one the
// seeded currencies refer to, so this has to happen before the updater reads.
void tst_RateUpdate::pointSourceAt(const QString& urlTemplate) {
    server::Database db;
    db.open(m_server->dbPath());
    db.execute(QStringLiteral("UPDATE Crn_URL SET URL = ? WHERE Id_URL = 1"), {urlTemplate});
}

// The caller owns the returned window and puts it into a unique_ptr. The business is set before
// FillRows(), because the rows and their current rates are those of that business.
TCurRateUpdater* tst_RateUpdate::openUpdater() {
    auto* w = new TCurRateUpdater;
    w->SetBusiness(Value(server::DemoSeed::TradeBusinessId));
    w->FillRows();
    return w;
}

void tst_RateUpdate::readsSourcesAndSavesTickedRates() {
    const QString path = BuildRateURL(QString::fromLatin1(CbTemplatePath), QDate::currentDate());
    m_web->setPage(path.toLatin1(), cp1251Page(ratesTable()));
    std::unique_ptr<TCurRateUpdater> w(openUpdater());
    QCOMPARE(w->RowCount(), 3); // the dollar, the euro and the tenge; never the base currency
    QCOMPARE(w->Row(w->RowOfISO("USD")).Rate.toDouble(), 91.0); // the trading business's own dollar rate

    {
        MessageScript msgs;
        // ReadRates() ends a successful reading with a message box, so its answer is queued first.
        msgs.answer(MessageButton::Ok);
        w->ReadRates();
        QCOMPARE(msgs.texts(), QStringList{TxtRatesRead});
    }
    // One download serves all the currencies of a source; they do not fetch the page one by one.
    QCOMPARE(m_web->requests(), 1);
    // Sources get their columns to the right of the fixed ones, titled with the source's name in
    // row 0.
    QCOMPARE(child<ravel::StringGrid>(w.get(), "sgRates")->cell(TCurRateUpdater::FixedColumns, 0),
             QStringLiteral("Центральный банк"));
    QCOMPARE(w->Row(w->RowOfISO("USD")).NewRate.toDouble(), 92.5);
    QCOMPARE(w->Row(w->RowOfISO("EUR")).NewRate.toDouble(), 99.1);
    // A thousand tenge on the page (its units grouped as pages group them), a hundred in the catalog.
    QCOMPARE(w->Row(w->RowOfISO("KZT")).NewRate.toDouble(), 21.0);
    // A page code that is only part of a known one, and an empty one, take no known currency's rate.
    QCOMPARE(w->RowCount(), 5);
    // "US" becomes a row of its own. A null Id_Currency marks a row that has no currency in this
    // business's catalog yet. With the pound that makes 3 + 2 = 5 rows; the page row without a
    // code adds none.
    const TRate& us = w->Row(w->RowOfISO("US"));
    QVERIFY(us.Id_Currency.isNull());
    QCOMPARE(w->Row(w->RowOfISO("USD")).Texts, QStringList{"92,5"});
    const TRate& gbp = w->Row(w->RowOfISO("GBP"));
    QVERIFY(gbp.Id_Currency.isNull()); // the pound belongs to the other business
    QCOMPARE(gbp.Name, QStringLiteral("Фунт"));
    QCOMPARE(gbp.NumberCode, QStringLiteral("826"));
    QCOMPARE(gbp.NewRate.toDouble(), 116.0);

    // Reading again shows only the second reading's texts.
    {
        MessageScript msgs;
        msgs.answer(MessageButton::Ok);
        w->ReadRates();
    }
    QCOMPARE(w->Row(w->RowOfISO("USD")).Texts, QStringList{"92,5"});
    // Still one source column: a second reading replaces the first one's column rather than adding
    // another.
    QCOMPARE(child<ravel::StringGrid>(w.get(), "sgRates")->colCount(), TCurRateUpdater::FixedColumns + 1);

    // One ticked row of each kind: the dollar has a currency to add a rate to, while the pound
    // must first be added as a currency.
    w->ToggleTick(w->RowOfISO("USD"));
    w->ToggleTick(w->RowOfISO("GBP"));
    QVERIFY(w->OkEnabled());
    QVERIFY(w->SaveRates());

    server::Database db;
    db.open(m_server->dbPath());
    // The shared dollar changed in the trading business only.
    QCOMPARE(db.scalar("SELECT Rate FROM Crn_Rate WHERE Id_Currency = 2 AND id_business = 1 "
                       "ORDER BY DateAssign DESC LIMIT 1")
                 .toDouble(),
             92.5);
    QCOMPARE(db.scalar("SELECT Rate FROM Crn_Currency WHERE Id_Currency = 2").toDouble(), 90.5);
    // This currency was not ticked, so the save writes no rate for it.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Crn_Rate WHERE Id_Currency = 3 AND id_business = 1").toInt(), 0);
    // The filter on id_Bsn is needed because another business has a pound of its own. The new
    // currency takes its name and rate from the page, but no source: Id_URL stays null.
    const QVector<Row> added =
        db.query("SELECT id_Bsn, Name, FastAccess, AvForPay, Rate, Id_URL FROM Crn_Currency "
                 "WHERE ISOCode = 'GBP' AND id_Bsn = 1");
    QCOMPARE(added.size(), 1);
    QCOMPARE(added[0][1].toString(), QStringLiteral("Фунт"));
    QCOMPARE(added[0][2].toInt(), 0);
    QCOMPARE(added[0][3].toInt(), 1);
    QCOMPARE(added[0][4].toDouble(), 116.0);
    QVERIFY(added[0][5].isNull());

    // Loading again must bring the saved 92.5 back as the current rate in place of 91.0.
    w->FillRows();
    QCOMPARE(w->Row(w->RowOfISO("USD")).Rate.toDouble(), 92.5);
}

// Both messages end with the source's name. A page that never answers is a load error; one that
// arrives but cannot be used is a parse error.
void tst_RateUpdate::failingPageChangesNoRate_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("message");
    const QString load = TxtPageLoadError + QStringLiteral("Центральный банк");
    const QString parse = TxtPageParseError + QStringLiteral("Центральный банк");
    QTest::newRow("time-out") << QByteArray() << true << load;
    QTest::newRow("no table") << cp1251Page("<p>Курсы временно недоступны</p>") << false << parse;
    QTest::newRow("rows of different widths") << cp1251Page("<table>" + row({"a", "b", "c", "d", "e"}) +
                                                            row({"840", "USD", "1", "Доллар"}) + "</table>")
                                              << false << parse;
    // These rows agree in width, but three columns are too few for a source that takes its rate
    // from the fifth.
    QTest::newRow("narrower than the columns")
        << cp1251Page("<table>" + row({"a", "b", "c"}) + row({"840", "USD", "1"}) + "</table>") << false
        << parse;
    QTest::newRow("nested table") << cp1251Page("<table><tr><td><table></table></td></tr></table>") << false
                                  << parse;
}

void tst_RateUpdate::failingPageChangesNoRate() {
    QFETCH(QByteArray, body);
    QFETCH(bool, silent);
    QFETCH(QString, message);
    {
        // A short time-out keeps the row with the silent server from waiting long. It is written
        // before ReadRates() runs, and the key is closed by the end of the block.
        RegistryKey key;
        QVERIFY(key.openKey(RegKeyPath() + "\\" + RegRateSourcesKey, true));
        key.writeInteger(RegRateTimeoutMs, 300);
    }
    const QString path = BuildRateURL(QString::fromLatin1(CbTemplatePath), QDate::currentDate());
    LocalHttpServer::Page page;
    page.body = body;
    page.silent = silent;
    m_web->setPage(path.toLatin1(), page);
    const QVector<Row> before = rateRows(*m_server);

    std::unique_ptr<TCurRateUpdater> w(openUpdater());
    // No answer is queued, because the failure reaches the caller as an Error rather than as a
    // message box. QFAIL is reached only if ReadRates() returns normally.
    try {
        MessageScript msgs;
        w->ReadRates();
        QFAIL("the page was read");
    } catch (const Error& e) {
        QCOMPARE(e.message(), message);
    }
    // The exception must leave no half-read state behind: no new rates, no page texts, no added
    // rows and nothing to save.
    for (int i = 0; i < w->RowCount(); ++i) {
        QVERIFY(w->Row(i).NewRate.isNull());
        QVERIFY(w->Row(i).Texts.isEmpty());
    }
    QCOMPARE(w->RowCount(), 3);
    QVERIFY(!w->OkEnabled());
    QCOMPARE(rateRows(*m_server), before);
}

// OK needs a row that is both ticked and given a rate different from its present one; the steps
// below supply these one at a time.
void tst_RateUpdate::okNeedsATickedNewRate() {
    std::unique_ptr<TCurRateUpdater> w(openUpdater());
    w->SetAllTicks(true);
    QVERIFY(!w->OkEnabled()); // ticked, but nothing new
    w->Row(0).NewRate = w->Row(0).Rate;
    QVERIFY(!w->OkEnabled()); // the same rate is no new rate
    // The value is written straight into the row, so the ticks are set again before the state of
    // the button itself is checked.
    w->Row(1).NewRate = 1.5;
    w->SetAllTicks(true);
    QVERIFY(child<QPushButton>(w.get(), "btnOk")->isEnabled());
    QVERIFY(w->SaveRates());
    QCOMPARE(rateRows(*m_server).last()[2].toDouble(), 1.5);
}

void tst_RateUpdate::answeringNoClosesWithoutSaving() {
    std::unique_ptr<TCurRateUpdater> w(openUpdater());
    MessageScript msgs;
    // The answers are used in order: the first accept() takes Cancel and leaves one pending, the
    // second takes No. accept() is called directly, so the question appears although no row is
    // ticked.
    msgs.answer(MessageButton::Cancel).answer(MessageButton::No);
    w->accept();
    QCOMPARE(w->result(), 0);
    QVERIFY(msgs.pending() == 1);
    w->accept();
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QCOMPARE(msgs.log().first().caption, CapSaveNewRates);
}

// A source made in the wizard is stored as the user set it up and is what the next update reads.
void tst_RateUpdate::typedRateThatIsNoRateIsRefused_data() {
    // An empty message means the text is accepted, and a null rate means the row must stay without
    // a new one. "0" and "-5" are readable numbers and so get a different message from "abc". "1
    // 234,5" must give 1234.5, with the space as grouping and the comma as decimal sign.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Value>("rate");
    // Builds the expected text with the parser's own message function, so the test follows its
    // wording.
    const auto notANumber = [](const QString& text) {
        return NumberParser::message(NumberParser::Status::NotANumber, text, crn::TxtRateLabel);
    };
    QTest::newRow("letters") << "abc" << notANumber("abc") << Value();
    QTest::newRow("two decimal commas") << "1,2,3" << notANumber("1,2,3") << Value();
    QTest::newRow("zero") << "0" << TxtRateNotPositive << Value();
    QTest::newRow("negative") << "-5" << TxtRateNotPositive << Value();
    QTest::newRow("grouped, decimal comma") << "1 234,5" << QString() << Value(1234.5);
}

// Catches a rate box that takes "abc" as 0.0000 (or a rate the server refuses) into a row the user may
// then tick and save.
void tst_RateUpdate::typedRateThatIsNoRateIsRefused() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(Value, rate);
    // Failures inside the scripted dialogs are turned into test failures. The handler stays in
    // force after this function unless it is cleared, as the last line does.
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    std::unique_ptr<TCurRateUpdater> w(openUpdater());
    const int usd = w->RowOfISO("USD");
    // EditRate() takes no row and works on the grid's current one. Grid row 0 is the title row, so
    // data row n sits at n + 1.
    child<ravel::StringGrid>(w.get(), "sgRates")->setCurrentCell(1, usd + 1);
    const QVector<Row> before = rateRows(*m_server);

    // The user types into the box and presses OK once; a refused text leaves him cancelling the box.
    int boxesShown = 0;
    // The text is typed on the first showing only. If the box is still open after OK, or is shown
    // again, it is cancelled, so a refused text cannot keep the test in the dialog.
    const ModalScript::Handler typeOnce = [&](QDialog& d) {
        auto* box = qobject_cast<TFrmInputBox*>(&d);
        QVERIFY(box);
        if (++boxesShown == 1) {
            test::child<QLineEdit>(box, "RxCalcEdit1")->setText(typed);
            test::child<QPushButton>(box, "btnOK")->click();
        }
        if (box->isVisible())
            test::child<QPushButton>(box, "btnCancel")->click();
    };
    ModalScript dialogs;
    // Queued twice because a refused text may bring the box up a second time.
    dialogs.add(typeOnce).add(typeOnce);
    MessageScript msgs;
    // An answer is queued just for the refused texts; an accepted one must pass without a message.
    if (!message.isEmpty())
        msgs.answer(MessageButton::Ok);
    w->EditRate();
    QCOMPARE(msgs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(w->Row(usd).NewRate, rate);
    QCOMPARE(w->OkEnabled(), false); // nothing ticked yet
    // Typing a rate does not tick the row. Once ticked, OK opens up for 1234.5 but stays closed
    // for a refused text, since the row has no new rate.
    w->ToggleTick(usd);
    QCOMPARE(w->OkEnabled(), !rate.isNull());
    QCOMPARE(rateRows(*m_server), before);
    setScriptFailureHandler({});
}

// Catches a save refused half-way that closes the window without a word, keeps what was written before the
// refusal, or leaves a row holding the id of a currency that the rollback took back.
void tst_RateUpdate::refusedSaveSaysWhyKeepsTheWindowAndWritesNothing() {
    const QString path = BuildRateURL(QString::fromLatin1(CbTemplatePath), QDate::currentDate());
    m_web->setPage(path.toLatin1(), cp1251Page(ratesTable()));
    std::unique_ptr<TCurRateUpdater> w(openUpdater());
    {
        MessageScript msgs;
        msgs.answer(MessageButton::Ok);
        w->ReadRates();
    }
    const int usd = w->RowOfISO("USD"), gbp = w->RowOfISO("GBP"), part = w->RowOfISO("US");
    // The refused row has to come last, so that the dollar's rate and the new pound are already
    // written when the refusal forces them back.
    QVERIFY(usd < gbp && gbp < part); // saved in this order
    for (int row : {usd, gbp, part})
        w->ToggleTick(row);
    w->Row(part).NewRate = -1.0; // a currency the server does not add
    // Taken before the save, to be compared after it.
    const QVector<Row> rates = rateRows(*m_server);
    const qint64 currencies = m_server->scalar("SELECT COUNT(*) FROM Crn_Currency").toInt();
    // The window has to be on screen for the later visibility check to tell whether the refusal
    // closed it.
    w->show();

    MessageScript msgs;
    // Yes goes to the question whether to save, Ok to the message about the refusal.
    msgs.answer(MessageButton::Yes).answer(MessageButton::Ok);
    w->accept();
    QCOMPARE(msgs.texts(), (QStringList{TxtSaveNewRates, TxtCurrencyRefused.arg("Часть")}));
    QCOMPARE(msgs.log().last().caption, CapRatesNotSaved);
    QVERIFY(w->isVisible());
    // The cursor is put on the row that was refused; the added 1 is the title row.
    QCOMPARE(child<ravel::StringGrid>(w.get(), "sgRates")->currentRow(), part + 1);
    QCOMPARE(rateRows(*m_server), rates);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM Crn_Currency").toInt(), currencies);
    // The id given to the pound during the save must be cleared again. A null id is what makes the
    // next attempt add the currency instead of writing a rate for one that is no longer there.
    QVERIFY(w->Row(gbp).Id_Currency.isNull());

    // Without the refused row the rest is saved and the window closes.
    w->ToggleTick(part);
    // The same script goes on: its first two answers are used up, and this one is for the second
    // question.
    msgs.answer(MessageButton::Yes);
    w->accept();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!w->Row(gbp).Id_Currency.isNull());
    QCOMPARE(
        m_server->scalar("SELECT COUNT(*) FROM Crn_Currency WHERE ISOCode = 'GBP' AND id_Bsn = 1").toInt(),
        1);
    // Rates with the same DateAssign are told apart by id, so the row added later wins.
    QCOMPARE(m_server
                 ->scalar("SELECT Rate FROM Crn_Rate WHERE Id_Currency = 2 AND id_business = 1 "
                          "ORDER BY DateAssign DESC, id_Rate DESC LIMIT 1")
                 .toDouble(),
             92.5);
}

// Catches a server lost during the save told as the save's own failure without the connection's words, or
// missing from "Error.log": the window keeps its rows for another try.
void tst_RateUpdate::lostServerIsToldAsSuchAndLogged() {
    // Set up before the connection is lost, so the error is caught when it is logged. Entries
    // carry the user's FIO.
    test::LoggedErrors errors(m_dm->FIO);
    QVERIFY(errors.installed());
    const QString path = BuildRateURL(QString::fromLatin1(CbTemplatePath), QDate::currentDate());
    m_web->setPage(path.toLatin1(), cp1251Page(ratesTable()));
    std::unique_ptr<TCurRateUpdater> w(openUpdater());
    {
        MessageScript msgs;
        msgs.answer(MessageButton::Ok);
        w->ReadRates();
    }
    w->ToggleTick(w->RowOfISO("USD"));
    w->show();
    const QString lost =
        QStringLiteral("Соединение с сервером приложений 127.0.0.1:%1 потеряно (сервер закрыл соединение)")
            .arg(m_server->port());
    // The server goes away after the rates were read but before the save, so the save itself meets
    // the lost connection.
    m_server->stopListening();
    MessageScript msgs;
    msgs.answer(MessageButton::Yes).answer(MessageButton::Ok);
    w->accept();
    // The user sees the save's own words, then the connection's, closed with a full stop. The log
    // entry below has the raw text without the added stop, and exactly one entry is expected.
    QCOMPARE(msgs.texts(), (QStringList{TxtSaveNewRates, TxtRatesNotSaved + "Ошибка связи с сервером\r\n" +
                                                             DialogService::withFullStop(lost)}));
    QCOMPARE(msgs.log().last().caption, CapRatesNotSaved);
    QCOMPARE(errors.entries(), QStringList{"ESocketError - " + m_dm->FIO + " - " + lost});
    QVERIFY(w->isVisible());
}

void tst_RateUpdate::sourceSetUpByTheWizardFeedsTheUpdate() {
    // A small table stands before the rates, so the wizard has to be led to table 2 and that
    // number has to be stored.
    const QString html = QStringLiteral("<table><tr><td>x</td></tr></table>") + ratesTable();
    m_web->setPage("/kz", QStringLiteral("<meta charset=utf-8>%1").arg(html).toUtf8());
    int id = -1;
    {
        ModalScript modal;
        MessageScript msgs;
        msgs.answer(MessageButton::Ok);
        // ShowURLParser() blocks while the wizard is open, so the steps are queued beforehand and
        // run from inside the dialog.
        modal.add([this](QDialog& d) {
            auto* w = qobject_cast<TFormParser*>(&d);
            QVERIFY(w);
            child<QLineEdit>(w, "edName")->setText(QStringLiteral("Тест"));
            child<QLineEdit>(w, "edURL")->setText(m_web->url("/kz"));
            w->NextPage();
            QCOMPARE(w->PageIndex(), 1);
            QCOMPARE(w->TableCount(), 0); // nothing is downloaded before "Разбор"
            w->Parse();
            QCOMPARE(w->TableCount(), 2);
            // Tables are counted from 1; 0 means that none is shown yet, so two steps forward
            // reach the second.
            QCOMPARE(child<QLabel>(w, "lblTable")->text(), QStringLiteral("Таблица 0 из 2"));
            w->ShowTable(w->ShownTable() + 1);
            w->ShowTable(w->ShownTable() + 1);
            QCOMPARE(w->ShownTable(), 2);
            w->UseTable();
            QVERIFY(!child<QPushButton>(w, "btnUse")->isEnabled());
            w->NextPage();
            QCOMPARE(w->PageIndex(), 2);
            // Each list offers the five columns of the chosen table, labelled by its first row.
            QCOMPARE(child<QComboBox>(w, "cbCols0")->count(), 5);
            QCOMPARE(child<QComboBox>(w, "cbCols4")->itemText(4), QStringLiteral("Курс"));
            // List positions count from 0 but are stored from 1: picks 3, 1, 0, 2, 4 are saved as
            // columns 4, 2, 1, 3, 5, which the query below checks in the same order.
            const int picks[5] = {3, 1, 0, 2, 4}; // name, ISO, code, units, rate
            for (int i = 0; i < 5; ++i)
                child<QComboBox>(w, QByteArray("cbCols" + QByteArray::number(i)).constData())
                    ->setCurrentIndex(picks[i]);
            w->accept();
        });
        QVERIFY(ShowURLParser(id));
        QCOMPARE(msgs.texts(), QStringList{TxtDataSaved});
    }
    server::Database db;
    db.open(m_server->dbPath());
    const QVector<Row> src =
        db.query("SELECT Name, URL, UseTable, ColName, ColISO, ColCode, ColPieces, ColRate "
                 "FROM Crn_URL WHERE Id_URL = ?",
                 {id});
    QCOMPARE(src.size(), 1);
    QCOMPARE(src[0][0].toString(), QStringLiteral("Тест"));
    QCOMPARE(src[0][1].toString(), m_web->url("/kz"));
    QCOMPARE(src[0][2].toInt(), 2);
    QCOMPARE((QList<qint64>{src[0][3].toInt(), src[0][4].toInt(), src[0][5].toInt(), src[0][6].toInt(),
                            src[0][7].toInt()}),
             (QList<qint64>{4, 2, 1, 3, 5}));

    // Moves the currencies from source 1 to the new one. It must come before openUpdater(), which
    // loads the rows; the column title then proves which source was read.
    db.execute("UPDATE Crn_Currency SET Id_URL = ? WHERE Id_URL = 1", {id});
    std::unique_ptr<TCurRateUpdater> w(openUpdater());
    MessageScript msgs;
    msgs.answer(MessageButton::Ok);
    w->ReadRates();
    QCOMPARE(child<ravel::StringGrid>(w.get(), "sgRates")->cell(TCurRateUpdater::FixedColumns, 0),
             QStringLiteral("Тест"));
    QCOMPARE(w->Row(w->RowOfISO("EUR")).NewRate.toDouble(), 99.1);
}

void tst_RateUpdate::wizardRefusesUnreadableTablesAndEqualColumns() {
    // The second row is one cell short, which makes the table unreadable.
    m_web->setPage("/bad", QByteArray("<table><tr><td>a</td><td>b</td></tr><tr><td>1</td></tr></table>"));
    TFormParser w;
    MessageScript msgs;
    msgs.answer(MessageButton::Ok)
        .answer(MessageButton::Ok)
        .answer(MessageButton::Ok)
        .answer(MessageButton::Ok);
    // Without an address the wizard stays on its first page, so NextPage() is called again once
    // one is entered.
    w.NextPage(); // no address yet
    child<QLineEdit>(w, "edURL")->setText(m_web->url("/bad"));
    w.NextPage();
    w.Parse();
    w.ShowTable(1);
    QCOMPARE(child<ravel::StringGrid>(w, "sgTable")->cell(0, 0), TxtTableUnreadable);
    // An unreadable table can be shown but not chosen, so the following NextPage() finds no table
    // and the wizard stays on page 1.
    w.UseTable();
    w.NextPage(); // no table chosen
    QCOMPARE(msgs.texts(), (QStringList{TxtNoAddress, TxtTableNotParsable, TxtNoTableChosen}));
    QCOMPARE(w.PageIndex(), 1);

    // A page that cannot be fetched stops "Разбор" with the address.
    child<QLineEdit>(w, "edURL")->setText(m_web->url("/none"));
    // Nothing is published under this address. The failure comes as an Error naming the address,
    // not as a message box.
    try {
        w.Parse();
        QFAIL("parsed a missing page");
    } catch (const Error& e) {
        QCOMPARE(e.message(), TxtCannotReadPage + m_web->url("/none"));
    }
}

RAVEL_TEST_RUN(tst_RateUpdate, ravel::GuardedApplication)

} // namespace tst_rateupdate

#include "tst_rateupdate.moc"
