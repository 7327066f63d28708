/*
 * Drives the business and user dialogs through their own widgets against a test server and checks
 * what was stored. Each test creates its own server and logs a TDM in before it builds a form. The
 * order then stays the same: set id (-1 for a new record), call LoadData, edit the child widgets,
 * call OkClick and look at result(). The outcome is confirmed from outside the dialog, by SQL on
 * the server, by reading the record back, by a second login or by reopening the form. The last
 * test goes through EditBusinessDetails instead, because it checks what happens before a form
 * opens.
 */
#include "catalogs/admin/TBusinessDetailForm.h"
#include "catalogs/admin/TListPair.h"
#include "catalogs/admin/TUserDetailsForm.h"
#include "catalogs/admin/uFormApi_Admin.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/SilentAbort.h"
#include "server/db/Database.h"
#include "tests/catalogs/AdminFixture.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QtTest>

namespace tst_admindialogs {

using namespace ravel;

// Hides the shared helper of the same name so that counts, flags and ids can be compared as
// integers; args fill the question marks of the query in order.
qint64 scalar(const test::TestServer& server, const QString& sql, std::initializer_list<Value> args = {}) {
    return admintest::scalar(server, sql, args).toInt();
}

// The account that logs in as "user" with the password "user". One test edits it and then tries
// both that password and a new one.
constexpr qint64 PlainUser = 2;

// A user record as the client reads it back: its version stamp and its passport date.
struct StoredUser {
    // Compared only for equality: a stamp that differs between two reads means the record was
    // written in between.
    Value version;
    // An invalid QDate when the server holds no date, so it can be compared directly with QDate().
    QDate pspDate;
};

// Opens a new data set on every call, so a read made after an OK shows what the server holds then
// and not rows fetched earlier.
StoredUser readUser(TDM& dm, qint64 id) {
    ClientDataSet rec;
    rec.setProvider(dm.rsCA, QStringLiteral("dsGetUser"));
    rec.setParam(QStringLiteral("Id"), id);
    rec.setParam(QStringLiteral("CallType"), 1);
    rec.open();
    // The null test comes before the conversion because "no date" has to stay distinct from any
    // real date.
    const Value date = rec.fieldByName(QStringLiteral("pspDate"))->value();
    return {rec.fieldByName(QStringLiteral("LastUpdated"))->value(),
            date.isNull() ? QDate() : date.toDateTime().date()};
}

// Keeps no members: server, session and forms are locals of each test, so the tests do not depend
// on their order.
class tst_AdminDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // QFAIL returns from this lambda only. The running test is marked as failed, but the code
        // that met the script failure carries on.
        setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    }
    void newBusinessWithDollarTiesBothCurrencies();
    void refusedBusinessSaveKeepsTheDialogAndLeavesNoCurrency();
    void userSavedWithGroupAndTypedPasswordOnly();
    void userLeftAsLoadedIsNotWritten_data();
    void userLeftAsLoadedIsNotWritten();
    void businessFormRefusedBeforeItOpensWithoutTheRight_data();
    void businessFormRefusedBeforeItOpensWithoutTheRight();
};

// Saves a new business with the second currency choice and expects two currency rows of its own,
// with the business pointing at the dollar one.
void tst_AdminDialogs::newBusinessWithDollarTiesBothCurrencies() {
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    TBusinessDetailForm form;
    form.id = -1;
    form.LoadData();
    QVERIFY(test::child<QComboBox>(form, "cbCrn")->isEnabled());
    test::child<QLineEdit>(form, "NameEdit")->setText("Филиал");
    test::child<QLineEdit>(form, "ShortNameEdit")->setText("ФЛ");
    test::child<QLineEdit>(form, "NumEdit")->setText("05");
    test::child<QComboBox>(form, "cbCrn")->setCurrentIndex(1);
    form.OkClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // OkClick replaces the -1 in form.id with the id the server gave; the queries and the reopened
    // form below depend on it.
    const qint64 id = form.id.toInt();
    QVERIFY(id > 0);
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Crn_Currency WHERE id_Bsn = ?", {id}), 2);
    // The SELECT returns the result of a comparison, so 1 means that the currency the business
    // refers to is the dollar.
    QCOMPARE(scalar(server,
                    "SELECT c.ISOCode = 'USD' FROM Bsn_Business b JOIN Crn_Currency c ON c.Id_Currency = "
                    "b.Id_Currency WHERE b.id_business = ?",
                    {id}),
             1);

    // Reopened: the currency choice is fixed.
    TBusinessDetailForm again;
    again.id = id;
    again.LoadData();
    QVERIFY(!test::child<QComboBox>(again, "cbCrn")->isEnabled());
    QCOMPARE(test::child<QLineEdit>(again, "NameEdit")->text(), QStringLiteral("Филиал"));
}

// The server refuses the save: the dialog stays open with the message and what was typed, and the two
// currencies added before the refusal are rolled back with the transaction.
void tst_AdminDialogs::refusedBusinessSaveKeepsTheDialogAndLeavesNoCurrency() {
    test::TestServer server;
    // Taken before the save, so the final check compares with this count and does not depend on
    // how many currencies the server starts with.
    const qint64 before = scalar(server, "SELECT COUNT(*) FROM Crn_Currency");
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    // An existing name is refused by the server.
    TBusinessDetailForm form;
    form.id = -1;
    form.LoadData();
    test::child<QLineEdit>(form, "NameEdit")->setText("Торговый дом");
    test::child<QLineEdit>(form, "ShortNameEdit")->setText("ТД");
    test::child<QLineEdit>(form, "NumEdit")->setText("09");
    test::child<QComboBox>(form, "cbCrn")->setCurrentIndex(2);
    MessageScript boxes;
    // The answer has to be queued before OkClick, because the refusal box opens and closes inside
    // that call.
    boxes.answer(MessageButton::Ok);
    form.OkClick();
    // The refusal names what is taken.
    QCOMPARE(boxes.texts(), QStringList{"Бизнес «Торговый дом» уже существует. Измените название"});
    QVERIFY(form.result() != QDialog::Accepted);
    QCOMPARE(test::child<QLineEdit>(form, "NameEdit")->text(), QStringLiteral("Торговый дом"));
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Crn_Currency"), before);
}

// Creates a user with a group and a password, then reopens it, changes the post alone and proves
// by a login that the password survived.
void tst_AdminDialogs::userSavedWithGroupAndTypedPasswordOnly() {
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    TUserDetailsForm form;
    form.id = -1;
    form.LoadData();
    // The form is never shown here, so isVisible() would be false for any child; isVisibleTo()
    // tells whether the box would appear with the form.
    QVERIFY(test::child<QCheckBox>(form, "cbid_UADM")->isVisibleTo(&form));
    QCOMPARE(test::child<QLineEdit>(form, "PasswordEdit")->text(), QString());
    test::child<QLineEdit>(form, "LastNameEdit")->setText("Сидоров");
    test::child<QLineEdit>(form, "FirstNameEdit")->setText("Сидор");
    test::child<QLineEdit>(form, "LoginEdit")->setText("sidorov");
    // Sent as key events because setText() does not emit textEdited and bypasses the edit's key
    // handling.
    QTest::keyClicks(test::child<QLineEdit>(form, "PasswordEdit"), "pw1");
    test::child<QListWidget>(form, "AFListBox")
        ->item(1)
        ->setSelected(true); // "Пользователи" after "Администраторы"
    test::child<QToolButton>(form, "btnAdd")->click();
    form.OkClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const qint64 id = form.id.toInt();
    QCOMPARE(scalar(server, "SELECT id_Group FROM Usr_UserGroup WHERE id_User = ?", {id}), 2);

    // Reopened: the password edit shows the filler and an untouched one keeps the stored password.
    TUserDetailsForm edit;
    edit.id = id;
    edit.LoadData();
    QCOMPARE(test::child<QLineEdit>(edit, "PasswordEdit")->text(), PasswordFiller);
    QCOMPARE(test::child<QListWidget>(edit, "SFListBox")->count(), 1);
    test::child<QLineEdit>(edit, "OrgPostEdit")->setText("Кладовщик");
    edit.OkClick();
    QCOMPARE(edit.result(), int(QDialog::Accepted));
    // A separate session logs in with the typed password. It would fail if the second OK had
    // stored the filler shown in the edit.
    TDM other;
    QVERIFY(test::logIn(other, server, "sidorov", "pw1"));
}

// The action selects the edit to make, before is the date stored in advance, after the date
// expected at the end, and written tells whether the version stamp must change.
void tst_AdminDialogs::userLeftAsLoadedIsNotWritten_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QDate>("before");
    QTest::addColumn<QDate>("after");
    QTest::addColumn<bool>("written");
    const QDate stored(2001, 2, 3);
    QTest::newRow("untouched, no date") << "" << QDate() << QDate() << false;
    QTest::newRow("untouched, with a date") << "" << stored << stored << false;
    QTest::newRow("date emptied with Delete") << "delete" << stored << QDate() << true;
    QTest::newRow("date chosen") << "choose" << QDate() << QDate(2020, 5, 6) << true;
    QTest::newRow("password typed over the filler") << "password" << QDate() << QDate() << true;
}

// Catches an OK that rewrites an unchanged user (an empty passport date coming back as 2000-01-01), a date
// edit that cannot stay empty, and a password filler that gets into the password typed after it.
void tst_AdminDialogs::userLeftAsLoadedIsNotWritten() {
    QFETCH(QString, action);
    QFETCH(QDate, before);
    QFETCH(QDate, after);
    QFETCH(bool, written);
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    // The starting date is stored through the same dialog. Rows without a date skip this, and the
    // comparison below confirms that the user really has none.
    if (before.isValid()) {
        TUserDetailsForm setUp;
        setUp.id = PlainUser;
        setUp.LoadData();
        test::child<ravel::OptionalDateEdit>(setUp, "pspDate")->setOptionalDate(before);
        setUp.OkClick();
        QCOMPARE(setUp.result(), int(QDialog::Accepted));
    }
    // Read after the preparation, whose own save may change the stamp; otherwise that write would
    // be mistaken for one made by the OK under test.
    const StoredUser stored = readUser(dm, PlainUser);
    QCOMPARE(stored.pspDate, before);

    TUserDetailsForm form;
    form.id = PlainUser;
    form.LoadData();
    auto* pspDate = test::child<ravel::OptionalDateEdit>(form, "pspDate");
    QCOMPARE(form.fieldLabel(pspDate), TxtPspDateLabel);
    QCOMPARE(pspDate->text().trimmed(), before.isValid() ? QStringLiteral("03.02.2001") : QString());
    QCOMPARE(test::child<QLineEdit>(form, "PasswordEdit")->text(), PasswordFiller);
    // An empty action matches no branch and leaves the form as loaded.
    if (action == "delete")
        QTest::keyClick(pspDate, Qt::Key_Delete);
    else if (action == "choose")
        pspDate->setOptionalDate(after);
    else if (action == "password")
        QTest::keyClicks(test::child<QLineEdit>(form, "PasswordEdit"), "pw9");
    QCOMPARE(form.Changed(), written);
    form.OkClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));

    const StoredUser now = readUser(dm, PlainUser);
    QCOMPARE(now.pspDate, after);
    // Both sides are booleans. For "untouched, with a date" written is false, so the stamps must
    // be equal; for "date chosen" it is true, so they must differ.
    QCOMPARE(now.version == stored.version, !written);
    TDM user;
    // Both passwords are tried in every row. After "pw9" is typed it must work and "user" must
    // not; a filler left in front of "pw9" would make this login fail.
    QCOMPARE(test::logIn(user, server, "user", "pw9"), action == "password");
    TDM same;
    QCOMPARE(test::logIn(same, server, "user", "user"), action != "password");
}

// The third row is the contrast to the second: the same user and business, but read-only, which
// needs no administrator right.
void tst_AdminDialogs::businessFormRefusedBeforeItOpensWithoutTheRight_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("refused");
    QTest::newRow("new business, no administrator") << "user" << qint64(-1) << false << true;
    QTest::newRow("editing, no administrator") << "user" << qint64(1) << false << true;
    QTest::newRow("showing read-only, no administrator") << "user" << qint64(1) << true << false;
    QTest::newRow("new business, administrator") << "admin" << qint64(-1) << false << false;
}

// Catches a business form that lets a user fill everything in and only then fails on the server's refusal.
void tst_AdminDialogs::businessFormRefusedBeforeItOpensWithoutTheRight() {
    QFETCH(QString, login);
    QFETCH(qint64, id);
    QFETCH(bool, readOnly);
    QFETCH(bool, refused);
    test::TestServer server;
    TDM dm;
    // The login doubles as the password, which holds for both accounts used in the rows.
    QVERIFY(test::logIn(dm, server, login, login));
    MessageScript boxes;
    ModalScript dialogs;
    bool opened = false;
    // EditBusinessDetails blocks while a box or dialog is open, so the reaction is queued first,
    // and only for the outcome the row expects.
    if (refused) {
        boxes.answer(MessageButton::Ok);
    } else {
        dialogs.add([&](QDialog& d) {
            // Records that the dialog is the business form, then rejects it so that the blocking
            // call can return.
            opened = qobject_cast<TBusinessDetailForm*>(&d) != nullptr;
            d.reject();
        });
    }
    Value business = id;
    bool aborted = false;
    try {
        // A refusal leaves this call as SilentAbort after its message box; uncaught, it would
        // leave the test function before the checks.
        EditBusinessDetails(business, readOnly);
    } catch (const SilentAbort&) {
        aborted = true;
    }
    QCOMPARE(aborted, refused);
    QCOMPARE(opened, !refused);
    if (refused) {
        QCOMPARE(boxes.texts(), QStringList{"У вас нет прав на операцию \"Администрирование\""});
        QCOMPARE(boxes.log().first().caption, QStringLiteral("Нет прав!!!"));
    }
}

RAVEL_TEST_MAIN(tst_AdminDialogs)

} // namespace tst_admindialogs

#include "tst_admindialogs.moc"
