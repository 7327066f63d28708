/*
 * Drives the organisation editor, the two selectors and the reference window through their real
 * dialogs, and checks the outcome both in the widgets and in the server's database. A test queues
 * dialog steps and message answers first, then makes the blocking call that opens a window; the
 * steps run inside that call, and the checks on results follow it. The server and its rows are
 * shared by the whole class, so a change that would disturb other tests is undone by the test that
 * made it. The login, the settings directory and the registered openers belong to a single test
 * and are dropped after it.
 */
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "documents/orgs/DocOrgOpeners.h"
#include "documents/orgs/TDocDict.h"
#include "documents/orgs/TDocOrg.h"
#include "documents/orgs/TfDocOrg.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/editors/DigitsOnly.h"
#include "platform/ui/grid/DataGrid.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace tst_docorgwindows {

using namespace ravel;
using ravel::test::child;
using server::DemoSeed;

constexpr qint64 Trade = DemoSeed::TradeBusinessId;
// An organisation already stored for Trade. It is the default one that the first test puts back,
// and the one the cancelled edit must leave as it was.
constexpr qint64 TradeOrg = 1;
constexpr qint64 ServiceOrg = 3; // of the production business, without banks

// The organisation windows offscreen against the server: the editor keeps what the user typed when the save
// fails, the selectors hand back what the user chose, and "НСИ" opens the list. One server for the class.
class tst_DocOrgWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void editorKeepsInputAfterAFailedSave();
    void editorRefusesAnEmptyNameAndCancelSendsNothing();
    void organisationPickerReturnsTheChosenOne();
    void bankPickerAddsAndReturnsTheChosenBank();
    void referenceWindowOpensFromTheMainCommand();

private:
    void logIn(const QString& user);
    // Returns whatever single number the query yields, not just a COUNT.
    qint64 count(const QString& sql) const { return m_server->scalar(sql).toInt(); }

    // The server lives from initTestCase() to cleanupTestCase(), the other two for one test.
    // Members are destroyed in reverse order, so the client side would still go before the server
    // it talks to.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
};

// The demo documents are written straight into the server's file through a local Database object
// that ends with this function. Seeding happens once, so rows written by one test are still there
// for the next.
void tst_DocOrgWindows::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
    server::Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedDocuments(db);
}

void tst_DocOrgWindows::cleanupTestCase() {
    m_server.reset();
}

// Runs before each test. The fresh directory keeps settings stored by one test from reaching
// another, and the handler turns a dialog script's complaint into a test failure.
void tst_DocOrgWindows::init() {
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->filePath("store"));
}

// Undoes what a test may have left in global places. Deleting a null instance does nothing, so
// tests that never opened the reference window pass through here too. The window goes while the
// TDM is still alive, and resetting the QTemporaryDir removes the directory from disk.
void tst_DocOrgWindows::cleanup() {
    delete TDocDict::instance();
    Openers::get().clear();
    m_dm.reset();
    m_store.reset();
    setScriptFailureHandler({});
}

void tst_DocOrgWindows::logIn(const QString& user) {
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, user, user));
}

// The save fails at the bank list: the message shows, the editor stays with every field and list entry as
// typed, nothing is stored, and the next OK saves it all.
void tst_DocOrgWindows::editorKeepsInputAfterAFailedSave() {
    logIn("user");
    // Refuses only a bank of this name, which the second dialog step types. The organisation's own
    // row would be accepted, so the test shows that a failure further on in the save leaves no
    // half of it behind.
    m_server->exec("CREATE TRIGGER refuse_bank BEFORE INSERT ON Doc_OrgBank WHEN NEW.Bank = 'Банк отказа' "
                   "BEGIN SELECT RAISE(ABORT, 'банк отклонен'); END");
    const qint64 orgsBefore = count("SELECT COUNT(*) FROM Doc_Org");
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    ModalScript modal;
    // Steps are taken in the order they were added, one for each dialog that opens. This one runs
    // in the organisation editor; the next one runs in the bank editor, nested inside the aBankAdd
    // trigger below, which returns once that editor has closed.
    modal.add([&](QDialog& d) {
        // A new organisation has no banks or VAT entries yet, so there is nothing to edit or
        // delete.
        QVERIFY(!test::actionOf(d, "aBankEdit")->isEnabled());
        QVERIFY(!test::actionOf(d, "aVATDel")->isEnabled());
        child<QLineEdit>(d, "edOrgName")->setText(QStringLiteral("=ООО «Формула»"));
        child<QLineEdit>(d, "edINN")->setText(QStringLiteral("7701234567"));
        child<QCheckBox>(d, "cbDefOrg")->setChecked(true);
        test::actionOf(d, "aBankAdd")->trigger();
        child<QPushButton>(d, "btnOk")->click();
        QCOMPARE(messages.log().size(), 1);
        QCOMPARE(messages.log().last().text, DialogService::withFullStop(docorgtext::TxtSaveError));
        QVERIFY(d.isVisible());
        QCOMPARE(child<QLineEdit>(d, "edOrgName")->text(), QStringLiteral("=ООО «Формула»"));
        QCOMPARE(child<QLineEdit>(d, "edINN")->text(), QStringLiteral("7701234567"));
        QVERIFY(child<QCheckBox>(d, "cbDefOrg")->isChecked());
        QCOMPARE(child<DataGrid>(d, "grBank")->dataSet()->recordCount(), 1);
        // With the cause gone, the same open editor is confirmed again without retyping. Dropping
        // the trigger here also keeps it out of the shared database for later tests.
        m_server->exec("DROP TRIGGER refuse_bank");
        child<QPushButton>(d, "btnOk")->click();
    });
    modal.add([](QDialog& d) {
        QVERIFY(child<QCheckBox>(d, "cbDefault")->isChecked()); // the first bank is offered as the default
        child<QLineEdit>(d, "edBank")->setText(QStringLiteral("Банк отказа"));
        auto* bik = child<QLineEdit>(d, "edBIK");
        // Real key presses are needed for the refusal to be seen: of "04452522x5" the "x" is
        // dropped and the "5" after it still arrives, giving 044525225.
        QTest::keyClicks(bik, "04452522x5"); // the letter is refused in place, named in a note
        QCOMPARE(bik->text(), QStringLiteral("044525225"));
        QCOMPARE(DigitsOnly::note(bik)->text(), QStringLiteral("В поле «БИК» допускаются только цифры"));
        child<QPushButton>(d, "btnOk")->click();
    });
    // -1 asks for a new organisation; the call writes the stored key back into this variable.
    qint64 id = -1;
    QVERIFY(ShowDocOrg(nullptr, Trade, id));
    QVERIFY(id > 0);
    // OK was pressed twice. Had the failed attempt kept its organisation row, the count would have
    // grown by 2.
    QCOMPARE(count("SELECT COUNT(*) FROM Doc_Org"), orgsBefore + 1);
    QCOMPARE(m_server->scalar("SELECT OrgName FROM Doc_Org WHERE id_Doc_Org = ?", {id}).toString(),
             QStringLiteral("=ООО «Формула»"));
    // 7701234567 does not fit in 32 bits, hence the comparison as qint64.
    QCOMPARE(m_server->scalar("SELECT INN FROM Doc_Org WHERE id_Doc_Org = ?", {id}).toInt(),
             qint64{7701234567});
    // The BIK is compared as a number, so the leading zero is gone: 044525225 becomes 44525225.
    QCOMPARE(m_server->scalar("SELECT BIK FROM Doc_OrgBank WHERE id_Doc_Org = ?", {id}).toInt(),
             qint64{44525225});
    // The new organisation was saved as the default, so exactly one default means the former one
    // lost its mark.
    QCOMPARE(
        count(
            QStringLiteral("SELECT COUNT(*) FROM Doc_Org WHERE DefOrg <> 0 AND id_business = %1").arg(Trade)),
        qint64{1});
    // Makes TradeOrg the default again for the tests that follow. The comparison yields 1 for its
    // row and 0 for the business's others, so one statement both sets and clears the mark.
    m_server->execute("UPDATE Doc_Org SET DefOrg = (id_Doc_Org = ?) WHERE id_business = ?",
                      {TradeOrg, Trade});
}

// Opens an existing organisation, has a blank name refused, then cancels. The bank added meanwhile
// was confirmed in its own dialog, yet it must vanish with the cancelled editor.
void tst_DocOrgWindows::editorRefusesAnEmptyNameAndCancelSendsNothing() {
    logIn("user");
    const qint64 banksBefore = count("SELECT COUNT(*) FROM Doc_OrgBank");
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    ModalScript modal;
    modal.add([&](QDialog& d) {
        QCOMPARE(d.windowTitle(), docorgtext::CapDocOrg);
        test::actionOf(d, "aBankAdd")->trigger();
        // One bank already stored plus the one just added, which so far exists only in the editor.
        QCOMPARE(child<DataGrid>(d, "grBank")->dataSet()->recordCount(), 2);
        // Spaces alone count as an empty name.
        child<QLineEdit>(d, "edOrgName")->setText(QStringLiteral("   "));
        child<QPushButton>(d, "btnOk")->click();
        QCOMPARE(messages.log().size(), 1);
        QCOMPARE(messages.log().first().caption, QStringLiteral("Введены не все данные"));
        QCOMPARE(messages.log().first().text, QStringLiteral("Не введено название"));
        QVERIFY(d.isVisible());
        child<QPushButton>(d, "btnCancel")->click();
    });
    modal.add([](QDialog& d) {
        child<QLineEdit>(d, "edBank")->setText(QStringLiteral("Не сохранится"));
        child<QPushButton>(d, "btnOk")->click();
    });
    qint64 id = TradeOrg;
    QVERIFY(!ShowDocOrg(nullptr, Trade, id));
    QCOMPARE(id, TradeOrg);
    QCOMPARE(count("SELECT COUNT(*) FROM Doc_OrgBank"), banksBefore);
}

void tst_DocOrgWindows::organisationPickerReturnsTheChosenOne() {
    logIn("user");
    RegisterDocOrgOpeners();
    ModalScript modal;
    modal.add([](QDialog& d) {
        auto* grid = child<DataGrid>(d, "RxDBGrid1");
        QCOMPARE(grid->dataSet()->recNo(), 1); // the preselected id is not listed
        auto* filter = child<QLineEdit>(d, "FilterEdit");
        // insert() adds at the cursor and keeps what is there, as typing does. The second insert
        // below therefore narrows the filter further, until no row matches and OK goes off.
        filter->insert(QStringLiteral("торг")); // typed
        QCOMPARE(filter->text(), QStringLiteral("ТОРГ"));
        QCOMPARE(grid->dataSet()->recordCount(), 1);
        filter->insert(QStringLiteral("zzz"));
        QCOMPARE(grid->dataSet()->recordCount(), 0);
        QVERIFY(!child<QPushButton>(d, "btnOk")->isEnabled());
        filter->clear();
        QVERIFY(grid->dataSet()->locate(docorgtext::OrgKey, Value(TradeOrg)));
        QVERIFY(child<QPushButton>(d, "btnOk")->isEnabled());
        // The signal alone must accept the dialog; OK is never clicked in this step.
        Q_EMIT grid->rowActivated(grid->currentRow()); // a double click picks
    });
    DocOrgChoice choice;
    // An id that no listed organisation has, so the picker has to fall back to the first row.
    choice.id = Value(9999);
    QVERIFY(Openers::get().SelectDocOrg(nullptr, Trade, choice));
    QCOMPARE(choice.id.toInt(), TradeOrg);
    QCOMPARE(choice.OrgName.toString(), QStringLiteral("ООО «Торговый дом «Северный»"));
    QCOMPARE(choice.KPP.toString(), QStringLiteral("771501001"));
    QCOMPARE(choice.Chif.toString(), QStringLiteral("Соколов Андрей Викторович"));

    // Cancel writes nothing back.
    ModalScript cancel;
    cancel.reject();
    DocOrgChoice untouched;
    // The choice goes in with just an id. A name appearing in it after Cancel would show that the
    // picker had written to it.
    untouched.id = Value(TradeOrg);
    QVERIFY(!Openers::get().SelectDocOrg(nullptr, Trade, untouched));
    QVERIFY(untouched.OrgName.isNull());
}

void tst_DocOrgWindows::bankPickerAddsAndReturnsTheChosenBank() {
    logIn("admin");
    RegisterDocOrgOpeners();
    // Builds the step for one bank editor. The inner lambda captures by value because it runs
    // after this call has returned; the pointers stay valid since they point to string literals.
    const auto bank = [](const char* name, const char* bik, bool expectDefault) {
        return [=](QDialog& d) {
            QCOMPARE(child<QCheckBox>(d, "cbDefault")->isChecked(), expectDefault);
            child<QLineEdit>(d, "edBank")->setText(QString::fromUtf8(name));
            child<QLineEdit>(d, "edBIK")->setText(QString::fromLatin1(bik));
            // Appends the first character of the BIK. Both BIKs start with "0", so both banks get
            // the account 407028100000000000.
            child<QLineEdit>(d, "edAcc")->setText(QStringLiteral("40702810000000000") + bik[0]);
            child<QPushButton>(d, "btnOk")->click();
        };
    };
    ModalScript modal;
    // The picker's step comes first, and the two bank steps queued after it are used up by its two
    // aAdd triggers, in that order. OK starts disabled because ServiceOrg has no banks, and the
    // first one added enables it.
    modal.add([](QDialog& d) {
        QCOMPARE(d.windowTitle(), docorgtext::CapSelectOrg);
        QVERIFY(!child<QPushButton>(d, "btnOk")->isEnabled());
        test::actionOf(d, "aAdd")->trigger();
        QVERIFY(child<QPushButton>(d, "btnOk")->isEnabled());
        test::actionOf(d, "aAdd")->trigger();
        auto* grid = child<DataGrid>(d, "grBank");
        QCOMPARE(grid->dataSet()->recordCount(), 2);
        QVERIFY(grid->dataSet()->locate(docorgtext::Bank, Value(QStringLiteral("Второй"))));
        child<QPushButton>(d, "btnOk")->click();
    });
    modal.add(bank("Первый", "044525225", true));
    modal.add(bank("Второй", "042908612", false));
    DocOrgBankChoice choice;
    QVERIFY(Openers::get().SelectDocOrgBank(nullptr, ServiceOrg, choice));
    QCOMPARE(choice.Bank.toString(), QStringLiteral("Второй"));
    QCOMPARE(choice.BIK.toInt(), qint64{42908612});
    QCOMPARE(choice.Acc.toString(), QStringLiteral("407028100000000000"));
    // The bank steps never fill this field, and it comes back as null.
    QVERIFY(choice.CorAcc.isNull());
    // Each bank was stored as it was added, the first as the default.
    QCOMPARE(m_server
                 ->scalar("SELECT group_concat(Bank || ':' || DefBank, ' ') FROM Doc_OrgBank "
                          "WHERE id_Doc_Org = ?",
                          {ServiceOrg})
                 .toString(),
             QStringLiteral("Первый:1 Второй:0"));
}

void tst_DocOrgWindows::referenceWindowOpensFromTheMainCommand() {
    logIn("user");
    RegisterDocOrgOpeners();
    // A reference to the registered command, called three times below: to open the window, to
    // bring it forward, and to be refused.
    Opener<Openers::Command>& nsi = Openers::get().command(MainCommand::aDocDict);
    QVERIFY(nsi.isSet());
    nsi(nullptr);
    TDocDict* w = TDocDict::instance();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Нормативно-справочная информация"));
    // No business chosen yet: an empty list that cannot grow.
    QCOMPARE(w->orgs().model().rows().recordCount(), 0);
    QVERIFY(!w->orgs().actions().aAdd->isEnabled());
    // Choosing the business is what fills the list and allows adding.
    w->businessSelector().SetID_Bsn(Value(Trade));
    QVERIFY(w->orgs().actions().aAdd->isEnabled());
    QVERIFY(w->orgs().model().rows().locate(docorgtext::OrgKey, Value(TradeOrg)));
    nsi(nullptr); // a second "НСИ" brings the same window forward
    QCOMPARE(TDocDict::instance(), w);

    // An organisation added through the editor is the current row afterwards.
    {
        ModalScript modal;
        modal.add([](QDialog& d) {
            child<QLineEdit>(d, "edOrgName")->setText(QStringLiteral("ООО «Добавленная»"));
            child<QPushButton>(d, "btnOk")->click();
        });
        // Returns after the editor has closed, so the new row can be looked up straight away.
        w->orgs().actions().aAdd->trigger();
    }
    const qint64 added =
        m_server->scalar("SELECT id_Doc_Org FROM Doc_Org WHERE OrgName = 'ООО «Добавленная»'").toInt();
    QVERIFY(added > 0);
    QCOMPARE(w->orgs().model().currentId(), added);

    // Deleting asks, and the row stays until "Обновить".
    const qint64 id = m_server->scalar("SELECT MAX(id_Doc_Org) FROM Doc_Org").toInt() + 1;
    // Inserted behind the window's back under a free key, so the list learns of it only through
    // the refresh below.
    m_server->execute("INSERT INTO Doc_Org (id_Doc_Org, id_business, OrgName) VALUES (?, ?, 'Удаляемая')",
                      {id, Trade});
    w->orgs().actions().aRefresh->trigger();
    QVERIFY(w->orgs().model().locate(id));
    {
        MessageScript messages;
        messages.answer(MessageButton::Yes);
        w->orgs().actions().aDel->trigger();
        QCOMPARE(messages.texts(), QStringList{"Удалить значение?"});
    }
    // The row is still current in the list although the database no longer has it.
    QCOMPARE(w->orgs().model().currentId(), id);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Doc_Org WHERE id_Doc_Org = %1").arg(id)), qint64{0});
    w->orgs().actions().aRefresh->trigger();
    QVERIFY(!w->orgs().model().rows().locate(docorgtext::OrgKey, Value(id)));
    // The window must be gone before the next command; otherwise an existing one could simply be
    // brought forward and the right would not be put to the test.
    delete w;

    // Without right 26 the window does not open.
    m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Func = 26",
                      {DemoSeed::UserGroupId});
    {
        MessageScript messages;
        messages.answer(MessageButton::Ok);
        // The refusal is one message followed by a SilentAbort. The login is still the one from
        // the start of the test, so removing the right takes effect without logging in again.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, nsi(nullptr));
        QCOMPARE(messages.log().size(), 1);
    }
    // The group's right is put back for Trade, since the database outlives this test.
    m_server->execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, 26)",
                      {DemoSeed::UserGroupId, Trade});
    QVERIFY(!TDocDict::instance());
}

RAVEL_TEST_MAIN(tst_DocOrgWindows)

} // namespace tst_docorgwindows

#include "tst_docorgwindows.moc"
