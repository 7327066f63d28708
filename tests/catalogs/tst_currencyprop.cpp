/*
 * Drives the currency dialog, the list of rate sources, the currency selector and the server's
 * rate calls against a freshly seeded server. Each test logs in by itself, as "admin" or "user",
 * because what is allowed depends on the rights. Scripts queued beforehand fill in the modal
 * dialogs and answer the messages, and the outcome is read back from the database or through the
 * server's own calls.
 */
#include "catalogs/currencies/TCurProp.h"
#include "catalogs/currencies/TURLList.h"
#include "catalogs/currencies/TfCurSelector.h"
#include "catalogs/currencies/model/CrnTexts.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_currencyprop {

using namespace ravel;
using namespace crn;
using ravel::test::child;

class tst_CurrencyProp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void createdAndEditedWithItsFlags();
    void inputChecks_data();
    void inputChecks();
    void baseCurrencyKeepsItsRate();
    void userWithoutTheRightSavesNothing();
    void chooserLists();
    void sourceInUseIsKeptAndRatesNeedTheRight();

private:
    void login(const QString& name);
    Row stored(qint64 id);

    // Declared first and so destroyed last, after the client and the server. It is not reset in
    // cleanup(); the next init() replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_CurrencyProp::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // Points the user store at a path inside this test's temporary directory before any client
    // exists, so nothing stored by one test reaches the next.
    qputenv("RAVEL_USER_STORE_DIR", m_dir->filePath("store").toUtf8());
    m_server = std::make_unique<test::TestServer>();
    server::Database db;
    db.open(m_server->dbPath());
    server::DemoSeed::seedCurrencies(db);
}

void tst_CurrencyProp::cleanup() {
    // The client is released before its server; it may be empty here if a test never logged in.
    m_dm.reset();
    m_server.reset();
}

// The demo users' passwords equal their names. A second call within a test replaces the client,
// and later calls through m_dm run with the new user's rights.
void tst_CurrencyProp::login(const QString& name) {
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, name, name));
}

// Reads the row straight from the database, past the client. The tests address its columns by
// position, such as 3 for FastAccess, 4 for AvForPay and 6 for Rate, so the order in the SELECT
// must stay as it is.
Row tst_CurrencyProp::stored(qint64 id) {
    server::Database db;
    db.open(m_server->dbPath());
    return db
        .query("SELECT Name, ShortName, ISOCode, FastAccess, AvForPay, Value, Rate, Id_URL, id_Bsn, "
               "DocCurPartName FROM Crn_Currency WHERE Id_Currency = ?",
               {id})
        .value(0);
}

// The user's choice of the two flags is what the server keeps, on add and on edit.
void tst_CurrencyProp::createdAndEditedWithItsFlags() {
    login("admin");
    qint64 id = -1;
    {
        ModalScript modal;
        // Queued before ShowCurProp(), because that call runs the dialog which this function then
        // fills in and accepts.
        modal.add([](QDialog& d) {
            auto* p = qobject_cast<TCurProp*>(&d);
            QVERIFY(p);
            QCOMPARE(p->windowTitle(), CapNewCurrency);
            // A new currency starts with one unit and both flags off; the flag left alone here
            // must arrive in the database as 0.
            QCOMPARE(child<QLineEdit>(p, "edValue")->text(), QStringLiteral("1"));
            QVERIFY(!child<QCheckBox>(p, "chFastAccess")->isChecked());
            QVERIFY(!child<QCheckBox>(p, "chAvForPay")->isChecked());
            child<QLineEdit>(p, "edName")->setText(QStringLiteral("Швейцарский франк"));
            child<QLineEdit>(p, "edShortName")->setText(QStringLiteral("CHF"));
            child<QLineEdit>(p, "edISO")->setText(QStringLiteral("CHF"));
            child<QLineEdit>(p, "edNumberCode")->setText(QStringLiteral("756"));
            // Typed with a decimal comma, stored as 101.5.
            child<QLineEdit>(p, "edRate")->setText(QStringLiteral("101,5"));
            child<QCheckBox>(p, "chAvForPay")->setChecked(true);
            // The source is picked by its visible text; the check of column 7 below then expects
            // its id, 1.
            child<QComboBox>(p, "cbURL")
                ->setCurrentIndex(child<QComboBox>(p, "cbURL")->findText(QStringLiteral("Центральный банк")));
            child<QLineEdit>(p, "edPartName")->setText(QStringLiteral("сантим"));
            p->accept();
        });
        // The id goes in as -1 and comes back as that of the stored currency.
        QVERIFY(ShowCurProp(id, 1));
    }
    QVERIFY(id > 0);
    Row r = stored(id);
    QCOMPARE(r[0].toString(), QStringLiteral("Швейцарский франк"));
    QCOMPARE(r[3].toInt(), 0); // fast access stays off
    QCOMPARE(r[4].toInt(), 1);
    QCOMPARE(r[6].toDouble(), 101.5);
    QCOMPARE(r[7].toInt(), 1);
    // The business is the 1 given to ShowCurProp(), not something entered in the dialog.
    QCOMPARE(r[8].toInt(), 1);
    QCOMPARE(r[9].toString(), QStringLiteral("сантим"));

    {
        ModalScript modal;
        MessageScript msgs;
        // Changing an existing currency asks for confirmation with a list of the changes.
        msgs.answer(MessageButton::Yes);
        modal.add([](QDialog& d) {
            auto* p = qobject_cast<TCurProp*>(&d);
            QCOMPARE(p->windowTitle(), QStringLiteral("Валюта - Швейцарский франк"));
            QVERIFY(child<QCheckBox>(p, "chAvForPay")->isChecked());
            // Both flags are turned round, from 0 and 1 to 1 and 0, so a flag that is ignored or
            // swapped with the other shows up in the stored row.
            child<QCheckBox>(p, "chFastAccess")->setChecked(true);
            child<QCheckBox>(p, "chAvForPay")->setChecked(false);
            child<QLineEdit>(p, "edRate")->setText(QStringLiteral("102"));
            p->accept();
        });
        QVERIFY(ShowCurProp(id, 1));
        QCOMPARE(msgs.log().size(), 1);
        QCOMPARE(msgs.log().first().caption, CapConfirmChanges);
        QVERIFY(msgs.log().first().text.startsWith(TxtChangedData + "\n"));
        // The list gives rates with four decimals, whatever was typed: "102" appears as 102.0000.
        // test::shown() supplies the expected form of the number.
        QVERIFY(msgs.log().first().text.contains(
            QStringLiteral("изменено курс: %1 -> %2").arg(test::shown("101.5000"), test::shown("102.0000"))));
        QVERIFY2(
            msgs.log().first().text.contains(QStringLiteral("изменено быстрый доступ: \"Нет\" -> \"Да\"")),
            qPrintable(msgs.log().first().text));
    }
    r = stored(id);
    QCOMPARE(r[3].toInt(), 1);
    QCOMPARE(r[4].toInt(), 0);
    QCOMPARE(r[6].toDouble(), 102.0);

    // Confirming without changes saves without asking.
    {
        ModalScript modal;
        MessageScript msgs;
        modal.accept();
        QVERIFY(ShowCurProp(id, 1));
        QVERIFY(msgs.log().isEmpty());
    }
    // The save without changes must leave the flag set by the edit before it.
    QCOMPARE(stored(id)[3].toInt(), 1);
}

void tst_CurrencyProp::inputChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("message");
    // Each row breaks a single rule and keeps the other inputs valid, so the expected message can
    // come from that rule only.
    QTest::newRow("blank name") << "  "
                                << "X"
                                << "1"
                                << "1" << TxtNoName;
    QTest::newRow("blank short name") << "Икс"
                                      << " "
                                      << "1"
                                      << "1" << TxtNoShortName;
    QTest::newRow("no units") << "Икс"
                              << "X"
                              << ""
                              << "1" << TxtNoUnits;
    // Zero units get a message of their own, different from the one for an empty field.
    QTest::newRow("zero units") << "Икс"
                                << "X"
                                << "0"
                                << "1" << TxtUnitsPositive;
    QTest::newRow("no rate") << "Икс"
                             << "X"
                             << "1"
                             << "" << TxtNoRate;
    // Used to be stored as a rate of 0.
    QTest::newRow("rate no number") << "Икс"
                                    << "X"
                                    << "1"
                                    << "91 руб"
                                    << QStringLiteral("Поле «Курс»: \"91 руб\" не является числом");
    // The number must be refused as a whole and not read as 1,2 up to the second comma.
    QTest::newRow("rate with two commas")
        << "Икс"
        << "X"
        << "1"
        << "1,2,3" << QStringLiteral("Поле «Курс»: \"1,2,3\" не является числом");
}

void tst_CurrencyProp::inputChecks() {
    QFETCH(QString, name);
    QFETCH(QString, shortName);
    QFETCH(QString, units);
    QFETCH(QString, rate);
    QFETCH(QString, message);
    login("admin");
    // The dialog is never run; accept() is called on it directly, so no modal script is needed.
    TCurProp p(-1, 1);
    child<QLineEdit>(p, "edName")->setText(name);
    child<QLineEdit>(p, "edShortName")->setText(shortName);
    child<QLineEdit>(p, "edValue")->setText(units);
    child<QLineEdit>(p, "edRate")->setText(rate);
    MessageScript msgs;
    msgs.answer(MessageButton::Ok);
    p.accept();
    // Comparing the whole list shows that one message appeared and no other followed it.
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(msgs.log().first().caption, CapInputIncomplete);
    // A QDialog's result is 0 until it is closed with another, so this shows that accept() was
    // held back by the failed check.
    QCOMPARE(p.result(), 0);
}

void tst_CurrencyProp::baseCurrencyKeepsItsRate() {
    login("admin");
    TCurProp p(server::DemoSeed::BaseCurrencyId, 1);
    QVERIFY(p.IsBase());
    // Units, rate and source are locked for the base currency, while its name can still be edited.
    QVERIFY(!child<QLineEdit>(p, "edValue")->isEnabled());
    QVERIFY(!child<QLineEdit>(p, "edRate")->isEnabled());
    QVERIFY(!child<QComboBox>(p, "cbURL")->isEnabled());
    child<QLineEdit>(p, "edName")->setText(QStringLiteral("Рубль"));
    MessageScript msgs;
    msgs.answer(MessageButton::Yes);
    p.accept();
    QCOMPARE(p.result(), int(QDialog::Accepted));
    // Save() is called by the test itself, as there is no ShowCurProp() around the dialog here.
    QVERIFY(p.Save());
    const Row r = stored(server::DemoSeed::BaseCurrencyId);
    QCOMPARE(r[0].toString(), QStringLiteral("Рубль"));
    // The rate has to stay NULL; the save must not turn the empty field into 0.
    QVERIFY(r[6].isNull());
}

void tst_CurrencyProp::userWithoutTheRightSavesNothing() {
    login("user");
    qint64 id = -1;
    ModalScript modal;
    // Name, short name and rate are filled in and units start at 1, so the input checks pass and
    // the refusal comes from the missing right.
    modal.add([](QDialog& d) {
        auto* p = qobject_cast<TCurProp*>(&d);
        child<QLineEdit>(p, "edName")->setText(QStringLiteral("Иена"));
        child<QLineEdit>(p, "edShortName")->setText(QStringLiteral("JPY"));
        child<QLineEdit>(p, "edRate")->setText(QStringLiteral("0,6"));
        p->accept();
    });
    QVERIFY(!ShowCurProp(id, 1));
    // The caller's id must stay -1, as no currency was created.
    QCOMPARE(id, qint64(-1));
    server::Database db;
    db.open(m_server->dbPath());
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Crn_Currency WHERE ShortName = 'JPY'").toInt(), 0);
}

void tst_CurrencyProp::chooserLists() {
    login("admin");
    TfCurSelector s;
    s.SetBusiness(1, true, false);
    // "Выбрать..." and the two fast-access currencies available for payment (the euro is not).
    QCOMPARE(child<QComboBox>(s, "cbCur")->count(), 3);
    QCOMPARE(child<QComboBox>(s, "cbCur")->itemText(0), TxtChoose);
    // Nothing is selected at first, not even the "choose" entry at index 0, and so the id is null.
    QCOMPARE(child<QComboBox>(s, "cbCur")->currentIndex(), -1);
    QVERIFY(s.GetCurID().isNull());
    s.SetCurID(Value(2));
    QCOMPARE(s.GetCurName().toString(), QStringLiteral("долл."));
    QCOMPARE(s.GetCurRate(), 91.0); // the business's own rate, newer than the shared 90.5
    s.SetCurID(Value(4));           // not in the list: fetched and put first
    // Index 1 is the first place after the "choose" entry.
    QCOMPARE(child<QComboBox>(s, "cbCur")->currentIndex(), 1);
    QCOMPARE(s.GetCurName().toString(), QStringLiteral("тенге"));
    QCOMPARE(s.GetCurRate(), 19.5);
    // A null id clears the choice, and the rate falls back to 0.
    s.SetCurID(Value());
    QVERIFY(s.GetCurID().isNull());
    QCOMPARE(s.GetCurRate(), 0.0);
    s.SetBusiness(1, false, true); // the same business: nothing changes
    // Still the three entries from the start plus the fetched tenge. The flags differ from the
    // first call, but with an unchanged business the list is not loaded again.
    QCOMPARE(child<QComboBox>(s, "cbCur")->count(), 4);
}

void tst_CurrencyProp::sourceInUseIsKeptAndRatesNeedTheRight() {
    login("admin");
    {
        TURLList list;
        QCOMPARE(list.sources().recordCount(), 2);
        QVERIFY(list.sources().locate("Id_URL", {Value(1)}));
        MessageScript msgs;
        // Two answers: one for the question whether to delete, one for the message that the change
        // was not saved.
        msgs.answer(MessageButton::Ok).answer(MessageButton::Ok);
        list.DeleteSource(); // the demo currencies still name it
        QCOMPARE(msgs.texts(), (QStringList{TxtDeleteValue, TxtChangesNotSaved}));
        // The refused deletion must leave the row in the list as well as on the server.
        QCOMPARE(list.sources().recordCount(), 2);
        QVERIFY(list.sources().locate("Id_URL", {Value(2)}));
        // One answer is enough this time, since only the question is expected.
        msgs.answer(MessageButton::Ok);
        list.DeleteSource(); // unused: gone
        QCOMPARE(list.sources().recordCount(), 1);
    }
    // Admin sets the production business's dollar; the plain user may not touch rates at all.
    QCOMPARE(m_dm->rsCA->call(names::method::CurrencyEditRate, {Value(2), Value(95.0), Value(2)}).toInt(), 1);
    // The rate list of that business shows its own rate; the others keep the shared one.
    auto dollarRate = [this](qint64 business) {
        Params p;
        setParam(p, "@FastAccess", Value());
        setParam(p, "@AvForPay", Value());
        setParam(p, "@id_Bsn", Value(business));
        const DataPacket rows = m_dm->rsCA->openProvider(names::provider::dsCur2, p);
        for (const Row& r : rows.rows)
            if (r[0] == Value(2))
                return r[7].toDouble();
        return -1.0;
    };
    // Three different sources of a rate: business 2 has the 95 just set, business 1 keeps its own
    // 91, and the costing business has none and gets the shared 90.5.
    QCOMPARE(dollarRate(2), 95.0);
    QCOMPARE(dollarRate(1), 91.0);
    QCOMPARE(dollarRate(server::DemoSeed::CostingBusinessId), 90.5);
    login("user"); // rights in the trading business only, and not right 9
    // A refused rate comes back as -1, while the refused deletion below gives 0.
    QCOMPARE(m_dm->rsCA->call(names::method::CurrencyEditRate, {Value(2), Value(1.0), Value(1)}).toInt(), -1);
    QCOMPARE(m_dm->rsCA->call(names::method::Crn_URLDel, {Value(1)}).toInt(), 0);
    // The first element is the currency's id; the call fills in the others, so the vector must be
    // a variable and not a temporary list.
    QVector<Value> args{Value(2), Value(), Value(), Value()};
    QCOMPARE(m_dm->rsCA->call(names::method::CurByID, args).toInt(), 1);
    QCOMPARE(args[2].toString(), QStringLiteral("долл."));
    QVector<Value> gbp{Value(5), Value(), Value(), Value()}; // the production business's own currency
    // The plain user has no rights in that business, so the lookup answers 0, where the shared
    // dollar gave 1.
    QCOMPARE(m_dm->rsCA->call(names::method::CurByID, gbp).toInt(), 0);
}

RAVEL_TEST_MAIN(tst_CurrencyProp)

} // namespace tst_currencyprop

#include "tst_currencyprop.moc"
