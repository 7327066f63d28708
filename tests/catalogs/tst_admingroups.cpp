/*
 * Drives the administration windows through their actions, buttons and key presses, and then reads
 * the server's tables with SQL to see what was really stored. A test starts a server, logs a TDM
 * in, opens a window or builds a dialog, and compares both the screen and the database. Dialogs
 * and message boxes block their caller, so the ModalScript steps and MessageScript answers that
 * deal with them are queued before the action that opens them. The rights dialog gets the closest
 * look: its moves, its joint save of functions and permits, and a save that fails halfway.
 */
#include "catalogs/admin/TBus_Func_Form.h"
#include "catalogs/admin/TGroupDetailForm.h"
#include "catalogs/admin/TGroupsFrame.h"
#include "catalogs/admin/TListPair.h"
#include "catalogs/admin/TReplicatorDetailForm.h"
#include "catalogs/admin/TReplicatorsFrame.h"
#include "catalogs/admin/TUsersFrame.h"
#include "catalogs/admin/TfObjList.h"
#include "catalogs/admin/model/GroupRights.h"
#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/TCatalogForm.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/grid/DataGrid.h"
#include "server/db/Database.h"
#include "tests/catalogs/AdminFixture.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace tst_admingroups {

using namespace ravel;
using namespace admintest;

// The open child window of a catalog opener, found by its name.
template <class Frame> Frame* openFrame(const QString& formName) {
    // The cast is unchecked: the name passed must belong to a form whose frame really is a Frame.
    // With no such window open the result is null, so callers verify it before use.
    auto* form = topLevel<TCatalogForm>(formName);
    return form ? static_cast<Frame*>(form->frame()) : nullptr;
}

// On success the dataset's cursor stands on the found row. The rights tests rely on that, since
// MoveLeft and MoveRight move the current row.
bool locateFunc(ClientDataSet& ds, int func) {
    return ds.locate(QStringLiteral("id_Func"), func);
}

// Several SQL texts below repeat these ids as plain 2 and 1, so a change here has to be carried
// into them.
constexpr int UsersGroup = 2;
constexpr int Trade = 1;

// Tests share nothing but the store directory: a test function starts its own server and session,
// so rows left by one are not seen by the next. The directory is a member because it must outlive
// the windows that write to it, and it is removed with the test object.
class tst_AdminGroups : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

private Q_SLOTS:
    // A store of our own: windows keep their business and layouts there between runs.
    void initTestCase() { UserStore::setCurrentDirectory(m_store.path()); }
    // Qt Test runs this after a test function even when a failed check made it return early.
    // Without it openFrame could find a window left by the test before, as it searches by name
    // alone.
    void cleanup() { closeWindows<TCatalogForm>(); }
    void replicatorsAddedEditedAndDeletedThroughTheWindow();
    void replicatorRefusedSaveKeepsTheDialogOpen();
    void usersWindowShowsTheAdministratorColumnAsText();
    void groupsWindowAddsAndDeletesGroups();
    void groupDetailFormShowsRightsOfTheChosenBusiness();
    void rightsDialogSavesFunctionsAndPermitsTogether();
    void rightsDialogFailureLeavesFunctionsAndPermitsUnchanged();
    void rightsDialogMovesByButtonsDoubleClicksAndDrops();
};

// One replicator goes through its life: added, edited, refused for a missing password, deleted.
// The grid goes from 1 row to 2 and back to 1, and the id taken after the addition ties the later
// SQL checks to that record.
void tst_AdminGroups::replicatorsAddedEditedAndDeletedThroughTheWindow() {
    test::TestServer server;
    seed(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    Value none;
    QString name;
    ShowReplicators(Value(), none, name, false, true, false);
    auto* frame = openFrame<TReplicatorsFrame>("TReplicatorsForm");
    QVERIFY(frame);
    QCOMPARE(frame->rows().recordCount(), 1);

    ModalScript modal;
    modal.add([](QDialog& d) {
        auto& f = static_cast<TReplicatorDetailForm&>(d);
        QCOMPARE(f.windowTitle(), QStringLiteral("Добавление нового репликатора"));
        QCOMPARE(test::child<QLineEdit>(f, "PasswordEdit")->text(), QString());
        test::child<QLineEdit>(f, "NameEdit")->setText("Склад на Лесной");
        test::child<QLineEdit>(f, "ShortNameEdit")->setText("СЛ");
        test::child<QLineEdit>(f, "LoginEdit")->setText("lesnaya");
        // Key clicks make QLineEdit emit textEdited, which setText does not do, so the form sees a
        // password typed by the user.
        QTest::keyClicks(test::child<QLineEdit>(f, "PasswordEdit"), "pw7");
        test::child<QLineEdit>(f, "DelPeriodEdit")->setText("15");
        test::child<QListWidget>(f, "AFListBox")->item(0)->setSelected(true);
        test::child<QToolButton>(f, "btnAdd")->click();
        f.OkClick();
    });
    frame->actions().aAdd->trigger();
    QCOMPARE(frame->rows().recordCount(), 2);
    const Value id = frame->currentId();
    QCOMPARE(scalar(server, "SELECT Name FROM Rpl_Replicator WHERE id_Replicator = ?", {id}).toString(),
             QStringLiteral("Склад на Лесной"));
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Rpl_ReplBusiness WHERE id_Replicator = ?", {id}).toInt(),
             1);
    const Value hash = scalar(server, "SELECT PwdHash FROM Rpl_Replicator WHERE id_Replicator = ?", {id});
    QVERIFY(!hash.isNull());

    // Edited without touching the password: the stored one stays; the businesses are cleared to ",".
    modal.add([](QDialog& d) {
        auto& f = static_cast<TReplicatorDetailForm&>(d);
        QCOMPARE(f.windowTitle(), QStringLiteral("Редактирование репликатора"));
        // The box is filled although nobody has typed into it. OK without touching it must not
        // turn that text into a new password, which the PwdHash comparison after the edit proves.
        QVERIFY(!test::child<QLineEdit>(f, "PasswordEdit")->text().isEmpty());
        QCOMPARE(test::child<QLineEdit>(f, "DelPeriodEdit")->text(), QStringLiteral("15"));
        // A letter is refused as it is typed, a text that is no number at OK, each naming the field.
        auto* period = test::child<QLineEdit>(f, "DelPeriodEdit");
        period->clear();
        period->setFocus();
        // The filter looks at single characters: the x is dropped, while digits and commas pass,
        // which leaves 1,2,3. That is still no number, so the whole text needs its own check at
        // OK.
        QTest::keyClicks(period, "1,2x,3");
        QCOMPARE(period->text(), QStringLiteral("1,2,3"));
        QCOMPARE(NumberField::note(period)->text(),
                 QStringLiteral("В поле «Период очистки базы» допускается только число"));
        MessageScript refused;
        refused.answer(MessageButton::Ok);
        f.OkClick();
        QCOMPARE(refused.texts(), QStringList{"Поле «Период очистки базы»: \"1,2,3\" не является числом"});
        QVERIFY(f.isVisible());
        period->setText("20,5"); // a decimal comma under any locale
        test::child<QToolButton>(f, "btnRemoveAll")->click();
        f.OkClick();
    });
    frame->actions().aEdit->trigger();
    QCOMPARE(scalar(server, "SELECT DelPeriod FROM Rpl_Replicator WHERE id_Replicator = ?", {id}).toDouble(),
             20.5);
    QCOMPARE(scalar(server, "SELECT PwdHash FROM Rpl_Replicator WHERE id_Replicator = ?", {id}), hash);
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Rpl_ReplBusiness WHERE id_Replicator = ?", {id}).toInt(),
             0);

    // A cleared password is a missing field.
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    modal.add([](QDialog& d) {
        auto& f = static_cast<TReplicatorDetailForm&>(d);
        test::child<QLineEdit>(f, "PasswordEdit")->clear();
        f.OkClick();
        QVERIFY(f.result() != QDialog::Accepted);
        // A refused OK leaves the dialog running, so the step has to reject it; otherwise the
        // trigger below would not return.
        f.reject();
    });
    frame->actions().aEdit->trigger();
    QCOMPARE(boxes.texts(), QStringList{"Не заполнены следующие поля: \r\n\"Пароль\""});

    boxes.clear();
    boxes.answer(MessageButton::Yes);
    frame->actions().aDel->trigger();
    QCOMPARE(boxes.log().first().caption, QStringLiteral("Подтвердите удаление"));
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Rpl_Replicator WHERE id_Replicator = ?", {id}).toInt(), 0);
    QCOMPARE(frame->rows().recordCount(), 1);
}

// A user without the replicators' function: the server refuses, the dialog stays with what was typed.
void tst_AdminGroups::replicatorRefusedSaveKeepsTheDialogOpen() {
    test::TestServer server;
    seed(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    TReplicatorDetailForm form;
    // An id of -1 stands for a record not stored yet. It is set before LoadData, which fills the
    // dialog for that id.
    form.id = -1;
    form.LoadData();
    test::child<QLineEdit>(form, "NameEdit")->setText("Чужой");
    test::child<QLineEdit>(form, "ShortNameEdit")->setText("Ч");
    test::child<QLineEdit>(form, "LoginEdit")->setText("alien");
    QTest::keyClicks(test::child<QLineEdit>(form, "PasswordEdit"), "x");
    test::child<QLineEdit>(form, "DelPeriodEdit")->setText("1");
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    form.OkClick();
    QCOMPARE(boxes.texts(), QStringList{"Ошибка при сохранении"});
    QVERIFY(form.result() != QDialog::Accepted);
    QCOMPARE(test::child<QLineEdit>(form, "NameEdit")->text(), QStringLiteral("Чужой"));
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Rpl_Replicator").toInt(), 1);
}

// The column shows text made from the administrator flag: Да for an administrator and an empty
// cell for others, so a plain user must give an empty string and not a word for no.
void tst_AdminGroups::usersWindowShowsTheAdministratorColumnAsText() {
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    Value none;
    QString name;
    ShowUsers(none, name, false, true, false);
    auto* frame = openFrame<TUsersFrame>("TUsersForm");
    QVERIFY(frame);
    const auto* grid = test::child<ravel::DataGrid>(frame, "grid");
    const int column = grid->columnOfField(AdminText);
    QVERIFY(column >= 0);
    QCOMPARE(grid->columnTitle(column), QStringLiteral("Админ"));
    QVERIFY(frame->rows().locate("Login", "admin"));
    // The row is taken from the dataset's cursor after locate, so the test does not depend on how
    // the users are sorted.
    QCOMPARE(grid->model()->cellText(frame->rows().currentRow(), column), QStringLiteral("Да"));
    QVERIFY(frame->rows().locate("Login", "user"));
    QCOMPARE(grid->model()->cellText(frame->rows().currentRow(), column), QString());
}

void tst_AdminGroups::groupsWindowAddsAndDeletesGroups() {
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    Value none;
    QString name;
    ShowUserGroups(none, name, false, true, false);
    auto* frame = openFrame<TGroupsFrame>("TGroupsForm");
    QVERIFY(frame);
    QCOMPARE(frame->rows().recordCount(), 2);
    QVERIFY(frame->rows().locate("id_Group", UsersGroup));
    // The users below follow the group.
    QCOMPARE(test::child<TUsersFrame>(frame, "UsersFrame1")->rows().recordCount(), 1);
    QCOMPARE(test::child<TUsersFrame>(frame, "UsersFrame1")->rows().fieldByName("Login")->value().toString(),
             QStringLiteral("user"));
    QVERIFY(!test::child<TUsersFrame>(frame, "UsersFrame1")->actions().aAdd->isVisible());

    ModalScript modal;
    modal.add([](QDialog& d) {
        auto& f = static_cast<TGroupDetailForm&>(d);
        QCOMPARE(f.windowTitle(), QStringLiteral("Добавление новой группы"));
        // A group being added has no id yet to hang rights on; in the edit of a stored group below
        // the same action is enabled.
        QVERIFY(!f.actions().aEditRights->isEnabled());
        test::child<QLineEdit>(f, "NameEdit")->setText("Кладовщики");
        f.OkClick();
    });
    frame->actions().aAdd->trigger();
    const Value id = frame->currentId();
    QCOMPARE(scalar(server, "SELECT Name FROM Usr_Group WHERE id_Group = ?", {id}).toString(),
             QStringLiteral("Кладовщики"));
    QCOMPARE(test::child<TUsersFrame>(frame, "UsersFrame1")->rows().recordCount(), 0);

    // A name the server refuses keeps the dialog open.
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    modal.add([](QDialog& d) {
        auto& f = static_cast<TGroupDetailForm&>(d);
        QVERIFY(f.actions().aEditRights->isEnabled());
        test::child<QLineEdit>(f, "NameEdit")->setText("Пользователи");
        f.OkClick();
        QVERIFY(f.result() != QDialog::Accepted);
        QCOMPARE(test::child<QLineEdit>(f, "NameEdit")->text(), QStringLiteral("Пользователи"));
        f.reject();
    });
    frame->actions().aEdit->trigger();
    QCOMPARE(boxes.texts(), QStringList{"Ошибка при сохранении"});

    // A group with users is not deleted; an empty one is.
    boxes.clear();
    boxes.answer(MessageButton::Ok);
    // aDel works on the current row, so the group is located first. The list of texts has a single
    // entry: the refusal comes without a question about deletion before it.
    QVERIFY(frame->rows().locate("id_Group", UsersGroup));
    frame->actions().aDel->trigger();
    QCOMPARE(boxes.texts(),
             QStringList{"В группе существуют неудаленные пользователи.\n\rГруппу можно удалить "
                         "только после их удаления!"});
    boxes.clear();
    boxes.answer(MessageButton::Yes);
    QVERIFY(frame->rows().locate("id_Group", id));
    frame->actions().aDel->trigger();
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Usr_Group WHERE id_Group = ?", {id}).toInt(), 0);
    QCOMPARE(frame->rows().recordCount(), 2);
}

void tst_AdminGroups::groupDetailFormShowsRightsOfTheChosenBusiness() {
    test::TestServer server;
    seed(server);
    exec(server, "INSERT INTO Usr_Permit (id_Group, id_business, id_Acc) VALUES (?, ?, 2)",
         {UsersGroup, Trade});
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    TGroupDetailForm form;
    form.id = UsersGroup;
    form.LoadData();
    QCOMPARE(test::child<QLineEdit>(form, "NameEdit")->text(), QStringLiteral("Пользователи"));
    QVERIFY(form.businesses().locate("id_business", Trade));
    QVERIFY(locateFunc(form.rights(), 2001));
    auto* accounts = test::child<TfObjList>(form, "fObjListAcc");
    QCOMPARE(ListedObjects(accounts->model()), (QVector<QPair<int, qint64>>{{KindAcc, 2}}));
    // The form is not shown, so isVisible would be false for whatever it holds. isVisibleTo asks
    // whether the toolbar would appear if the list were shown, and in this dialog it must not.
    QVERIFY(!test::child<QToolBar>(accounts, "ToolBar")->isVisibleTo(accounts));
    // Moving the businesses' cursor is enough to refill both lists; for business 2 the group holds
    // nothing, so both become empty.
    QVERIFY(form.businesses().locate("id_business", 2));
    QCOMPARE(form.rights().recordCount(), 0);
    QCOMPARE(accounts->Count(), 0);
}

void tst_AdminGroups::rightsDialogSavesFunctionsAndPermitsTogether() {
    test::TestServer server;
    seed(server);
    exec(server, "INSERT INTO Usr_Permit (id_Group, id_business, id_Acc) VALUES (?, ?, 1)",
         {UsersGroup, Trade});
    // Picks the lowest positive function the group lacks in this business, so the test does not
    // depend on the seeded set. Negative ids such as -13 are left out.
    const int granted =
        scalar(server, "SELECT MIN(id_Func) FROM Usr_Func WHERE id_Func > 0 AND id_Func NOT IN "
                       "(SELECT id_Func FROM Usr_GroupRight WHERE id_Group = 2 AND id_Business = 1)")
            .toInt();
    // Taken before the changes: one function is granted and one revoked, so the total must come
    // out the same.
    const int heldRights = scalar(server, "SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Group = 2").toInt();
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    ModalScript modal;
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    modal.add([granted](QDialog& d) {
        auto& f = static_cast<TBus_Func_Form&>(d);
        QCOMPARE(f.windowTitle(), QStringLiteral("Выбор бизнеса и функции"));
        QVERIFY(!test::child<TfBsnSelector>(f, "fBsnSelector1")->isEnabled());
        auto* accounts = test::child<TfObjList>(f, "fObjListAcc");
        QVERIFY(accounts->Contains(KindAcc, 1));
        QVERIFY(locateFunc(f.functionsNotHeld(), granted));
        f.MoveRight();
        QVERIFY(locateFunc(f.functionsHeld(), 2001));
        f.MoveLeft();
        // There and back: nothing to send for it.
        QVERIFY(locateFunc(f.functionsHeld(), 2002));
        f.MoveLeft();
        QVERIFY(locateFunc(f.functionsNotHeld(), 2002));
        f.MoveRight();
        accounts->AddObject(KindAccGroup, 1);
        // Adding the account group changed the list, so the cursor is put back on account 1 by
        // kind and id together; an id alone could also match account group 1.
        QVERIFY(accounts->model().mtList.locate("IDType;ID", {KindAcc, 1}));
        accounts->DelExecute();
        QVERIFY(!accounts->Contains(KindAcc, 1));
        f.accept();
    });
    QVERIFY(EditGroupRights(UsersGroup, Trade));
    QCOMPARE(boxes.log().first().text, QStringLiteral("Удалить группу Счет \"Касса\"?"));
    // Gives 1 or 0 straight from the table: granted came in, 2001 went out, and 2002 is back where
    // it was.
    auto has = [&server](int func) {
        return scalar(server,
                      "SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Group = 2 AND id_Business = 1 AND "
                      "id_Func = ?",
                      {func})
            .toInt();
    };
    QCOMPARE(has(granted), 1);
    QCOMPARE(has(2001), 0);
    QCOMPARE(has(2002), 1);
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Group = 2").toInt(), heldRights);
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Usr_Permit WHERE id_Group = 2 AND id_Acc = 1").toInt(), 0);
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Usr_Permit WHERE id_Group = 2 AND id_business = 1 AND "
                            "id_Acc_Group = 1 AND id_Acc IS NULL")
                 .toInt(),
             1);

    // Revoking everything with "<<" deletes every held row of the group in that business.
    modal.add([](QDialog& d) {
        auto& f = static_cast<TBus_Func_Form&>(d);
        f.MoveAllLeft();
        QVERIFY(!test::child<QToolButton>(f, "btnLeft")->isEnabled());
        QVERIFY(!test::child<QToolButton>(f, "btnAllLeft")->isEnabled());
        f.accept();
    });
    QVERIFY(EditGroupRights(UsersGroup, Trade));
    QCOMPARE(
        scalar(server, "SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Group = 2 AND id_Business = 1").toInt(),
        0);
}

// The permits fail after the functions went through: the transaction takes both back and the dialog stays
// open with the choices the user made.
void tst_AdminGroups::rightsDialogFailureLeavesFunctionsAndPermitsUnchanged() {
    test::TestServer server;
    seed(server);
    exec(server, "INSERT INTO Usr_Permit (id_Group, id_business, id_Acc) VALUES (?, ?, 1)",
         {UsersGroup, Trade});
    // Counts the group's rights in every business; the failed save must bring back this number,
    // and the repeated one must give one more.
    const int before = scalar(server, "SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Group = 2").toInt();
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    TBus_Func_Form form;
    form.Init(UsersGroup, Trade);
    form.functionsNotHeld().first();
    const int granted = static_cast<int>(form.functionsNotHeld().fieldByName("id_Func")->value().toInt());
    form.MoveRight();
    auto* accounts = test::child<TfObjList>(form, "fObjListAcc");
    accounts->AddObject(KindAcc, 2);
    QVERIFY(accounts->model().mtList.locate("IDType;ID", {KindAcc, 1}));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    accounts->DelExecute();
    // Someone else removed the permit meanwhile: its delete is refused.
    const Value permit = scalar(server, "SELECT id_Permit FROM Usr_Permit WHERE id_Group = 2");
    // The deletion confirmed above is still pending in the dialog, which is why the permit's id
    // could be read from the table just now. It must be read before this statement, since the
    // repeated save needs the row back under the same id.
    exec(server, "DELETE FROM Usr_Permit WHERE id_Group = 2");
    form.accept();
    QCOMPARE(boxes.texts().last(), QStringLiteral("Ошибка при сохранении"));
    QVERIFY(form.result() != QDialog::Accepted);
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Group = 2").toInt(), before);
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Usr_Permit WHERE id_Group = 2").toInt(), 0);
    QVERIFY(locateFunc(form.functionsHeld(), granted));
    // updateStatus speaks of the current row, which the locate before it has chosen. Inserted
    // means the grant is still pending and goes out again with the next accept.
    QCOMPARE(form.functionsHeld().updateStatus(), UpdateStatus::Inserted);
    QVERIFY(accounts->Contains(KindAcc, 2));

    // Once the permit is back, the same OK stores everything the dialog still holds.
    exec(server, "INSERT INTO Usr_Permit (id_Permit, id_Group, id_business, id_Acc) VALUES (?, 2, 1, 1)",
         {permit});
    // The row came back under its old id_Permit, the key the pending deletion carries. Now the
    // grant, the new permit and the deletion go through: one right more, and account 2 as the
    // group's permit.
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(scalar(server, "SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Group = 2").toInt(), before + 1);
    QCOMPARE(scalar(server, "SELECT id_Acc FROM Usr_Permit WHERE id_Group = 2").toInt(), 2);
}

// DBGrid1 lists the functions not held and DBGrid2 the held ones. With left and right as the
// starting counts, the drop gives left-1 and right+1, two double clicks on DBGrid2 give left+1 and
// right-1, and one on DBGrid1 brings back left and right.
void tst_AdminGroups::rightsDialogMovesByButtonsDoubleClicksAndDrops() {
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    TBus_Func_Form form;
    form.Init(UsersGroup, Trade);
    auto* DBGrid1 = test::child<DataGrid>(form, "DBGrid1");
    auto* DBGrid2 = test::child<DataGrid>(form, "DBGrid2");
    const int left = form.functionsNotHeld().recordCount();
    const int right = form.functionsHeld().recordCount();
    QVERIFY(left > 0 && right > 0);
    QVERIFY(form.acceptsDrop(DBGrid2, DBGrid1));
    QVERIFY(form.acceptsDrop(DBGrid1, DBGrid2));
    // A grid takes rows from its counterpart, not from itself, and not from the grid of accounts
    // in the same dialog.
    QVERIFY(!form.acceptsDrop(DBGrid1, DBGrid1));
    QVERIFY(!form.acceptsDrop(
        DBGrid2, test::child<DataGrid>(test::child<TfObjList>(form, "fObjListAcc"), "RxDBGrid1")));
    form.dropOn(DBGrid2);
    QCOMPARE(form.functionsHeld().recordCount(), right + 1);
    Q_EMIT DBGrid2->rowActivated(0);
    Q_EMIT DBGrid2->rowActivated(0);
    QCOMPARE(form.functionsNotHeld().recordCount(), left + 1);
    Q_EMIT DBGrid1->rowActivated(0);
    QCOMPARE(form.functionsHeld().recordCount(), right);
    form.MoveAllRight();
    QCOMPARE(form.functionsNotHeld().recordCount(), 0);
    QVERIFY(!test::child<QToolButton>(form, "btnRight")->isEnabled());
    QVERIFY(test::child<QToolButton>(form, "btnLeft")->isEnabled());
    // Both lists stay sorted by name.
    QString previous;
    for (form.functionsHeld().first(); !form.functionsHeld().eof(); form.functionsHeld().next()) {
        const QString name = form.functionsHeld().fieldByName("FuncName")->value().toString();
        // QString compares by UTF-16 code units and not by the rules of a language: Ё (U+0401)
        // comes before А (U+0410). The lists must be sorted in the same way for names with such
        // letters.
        QVERIFY2(previous <= name, qPrintable(previous + " > " + name));
        previous = name;
    }
}

RAVEL_TEST_MAIN(tst_AdminGroups)

} // namespace tst_admingroups

#include "tst_admingroups.moc"
