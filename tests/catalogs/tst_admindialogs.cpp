#include "catalogs/TBusinessDetailForm.h"
#include "catalogs/TListPair.h"
#include "catalogs/TUserDetailsForm.h"
#include "core/TDM.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "server/db/Database.h"
#include "tests/catalogs/AdminFixture.h"
#include "tests/support/DmFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QtTest>

using namespace ravel;

namespace {

qint64 scalar(const test::TestServer& server, const QString& sql, std::initializer_list<Value> args = {}) {
    return admintest::scalar(server, sql, args).toInt();
}

} // namespace

class tst_AdminDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newBusinessWithDollarTiesBothCurrencies();
    void refusedBusinessSaveKeepsTheDialogAndLeavesNoCurrency();
    void userSavedWithGroupAndTypedPasswordOnly();
};

void tst_AdminDialogs::newBusinessWithDollarTiesBothCurrencies() {
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    TBusinessDetailForm form;
    form.id = -1;
    form.LoadData();
    QVERIFY(form.cbCrn->isEnabled());
    form.NameEdit->setText("Филиал");
    form.ShortNameEdit->setText("ФЛ");
    form.NumEdit->setText("05");
    form.cbCrn->setCurrentIndex(1);
    form.OkClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const qint64 id = form.id.toInt();
    QVERIFY(id > 0);
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Crn_Currency WHERE id_Bsn = ?", {id}), 2);
    QCOMPARE(scalar(server,
                    "SELECT c.ISOCode = 'USD' FROM Bsn_Business b JOIN Crn_Currency c ON c.Id_Currency = "
                    "b.Id_Currency WHERE b.id_business = ?",
                    {id}),
             1);

    // Reopened: the currency choice is fixed.
    TBusinessDetailForm again;
    again.id = id;
    again.LoadData();
    QVERIFY(!again.cbCrn->isEnabled());
    QCOMPARE(again.NameEdit->text(), QStringLiteral("Филиал"));
}

// The server refuses the save: the dialog stays open with the message and what was typed, and the two
// currencies added before the refusal are rolled back with the transaction.
void tst_AdminDialogs::refusedBusinessSaveKeepsTheDialogAndLeavesNoCurrency() {
    test::TestServer server;
    const qint64 before = scalar(server, "SELECT COUNT(*) FROM Crn_Currency");
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    // An existing name is refused by the server.
    TBusinessDetailForm form;
    form.id = -1;
    form.LoadData();
    form.NameEdit->setText("Торговый дом");
    form.ShortNameEdit->setText("ТД");
    form.NumEdit->setText("09");
    form.cbCrn->setCurrentIndex(2);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    form.OkClick();
    QCOMPARE(boxes.texts(), QStringList{"Ошибка при сохранении"});
    QVERIFY(form.result() != QDialog::Accepted);
    QCOMPARE(form.NameEdit->text(), QStringLiteral("Торговый дом"));
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Crn_Currency"), before);
}

void tst_AdminDialogs::userSavedWithGroupAndTypedPasswordOnly() {
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    TUserDetailsForm form;
    form.id = -1;
    form.LoadData();
    QVERIFY(form.cbid_UADM->isVisibleTo(&form));
    QCOMPARE(form.PasswordEdit->text(), QString());
    form.LastNameEdit->setText("Сидоров");
    form.FirstNameEdit->setText("Сидор");
    form.LoginEdit->setText("sidorov");
    QTest::keyClicks(form.PasswordEdit, "pw1");
    form.groups->AFListBox->item(1)->setSelected(true); // "Пользователи" after "Администраторы"
    form.groups->btnAdd->click();
    form.OkClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const qint64 id = form.id.toInt();
    QCOMPARE(scalar(server, "SELECT id_Group FROM Usr_UserGroup WHERE id_User = ?", {id}), 2);

    // Reopened: the password edit is empty and an untouched one keeps the stored password.
    TUserDetailsForm edit;
    edit.id = id;
    edit.LoadData();
    QCOMPARE(edit.PasswordEdit->text(), QString());
    QCOMPARE(edit.groups->SFListBox->count(), 1);
    edit.OrgPostEdit->setText("Кладовщик");
    edit.OkClick();
    QCOMPARE(edit.result(), int(QDialog::Accepted));
    TDM other;
    QVERIFY(test::logIn(other, server, "sidorov", "pw1"));
}

QTEST_MAIN(tst_AdminDialogs)
#include "tst_admindialogs.moc"
