/*
 * Works the dictionary and message windows as a user would, against a seeded test server, and
 * compares the windows with the server's tables. The Show functions open windows that stay open,
 * which the tests find by class name and drive through actions and child widgets. Modal boxes
 * block the action that opens them, so their handlers and answers are queued in ModalScript and
 * MessageScript beforehand, in the order the boxes will appear. Windows outlive the test function
 * that opened them, and cleanup() closes them before the next one.
 */
#include "catalogs/dictionaries/TBsnDictForm.h"
#include "catalogs/dictionaries/TExtDataName.h"
#include "catalogs/dictionaries/TExtDataSort.h"
#include "catalogs/dictionaries/TMSGProp.h"
#include "catalogs/dictionaries/TSMGList.h"
#include "catalogs/dictionaries/TfDistribDict.h"
#include "catalogs/dictionaries/TfExtData.h"
#include "catalogs/dictionaries/TfMSG.h"
#include "catalogs/dictionaries/TfMSGProp.h"
#include "catalogs/dictionaries/uFormApi_Dict.h"
#include "core/TDM.h"
#include "core/input/InputBoxes.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "server/db/Database.h"
#include "tests/catalogs/AdminFixture.h"
#include "tests/support/DmFixture.h"
#include "tests/support/LoggedErrors.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace tst_admindicts {

using namespace ravel;
using namespace admintest;

// The input box of a name: types it and confirms.
ModalScript::Handler nameBox(const QString& caption, const QString& start, const QString& name) {
    // Captures the strings by value because the handler runs later, when an action opens the box.
    // The static_cast is unchecked, so handlers must be queued in the order of the boxes they are
    // meant for. A failed comparison returns before accept() and leaves the box unconfirmed.
    return [=](QDialog& d) {
        auto& box = static_cast<TFrmInputBoxStr&>(d);
        QCOMPARE(box.windowTitle(), caption);
        QCOMPARE(test::child<QLineEdit>(box, "Edit1")->text(), start);
        test::child<QLineEdit>(box, "Edit1")->setText(name);
        box.accept();
    };
}

// The business whose rows the tests list; the SQL further down writes the same id as a literal 1.
constexpr int Trade = 1;

// The temporary directory is a member so that it lasts for the whole run, as the window settings
// are kept in it across tests.
class tst_AdminDicts : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

private Q_SLOTS:
    // A store of our own: windows keep their business and layouts there between runs.
    void initTestCase() { UserStore::setCurrentDirectory(m_store.path()); }
    // Runs after every test function, also after a failed one. By then the test's local server and
    // data module are already destroyed, so the windows are closed without them.
    void cleanup() { closeWindows<TBsnDictForm, TSMGList, TMSGProp>(); }
    void distributionsKeptThroughTheWindow_data();
    void distributionsKeptThroughTheWindow();
    void extDataParameterTexts_data();
    void extDataParameterTexts();
    void extDataRenamedFilteredAndOrdered();
    void messageSentReadAnsweredAndClosed();
    void messageRefusedSaveKeepsTheDialogOpen();
    void messageThatCannotBeReadIsSaidAndLogged();
};

// Both kinds go through the same steps. The table name is given here for the SQL checks, while
// captions, class names and the key field come from the DistribDictKind.
void tst_AdminDicts::distributionsKeptThroughTheWindow_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::newRow("formal") << 0 << "OP_FormalDistrib";
    QTest::newRow("functional") << 1 << "OP_FuncDistrib";
}

// Takes one distribution through adding, renaming, a refused rename, filtering and deletion. With
// 2 rows at the start the list has 3 after the adding and 1 after two rows are deleted.
void tst_AdminDicts::distributionsKeptThroughTheWindow() {
    QFETCH(int, kind);
    QFETCH(QString, table);
    const DistribDictKind& k = kind == 0 ? FormalDictKind : FuncDictKind;
    test::TestServer server;
    seed(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    kind == 0 ? ShowFormalDict() : ShowFuncDict();
    // Both dictionaries use the TBsnDictForm class, so the window is told apart by the name its
    // kind gives it.
    auto* form = topLevel<TBsnDictForm>(QString::fromUtf8(k.windowClass));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QString::fromUtf8(k.caption));
    auto* frame = test::child<TfDistribDict>(form, k.frameClass);
    // No business: nothing listed, nothing to add.
    QVERIFY(!frame->actions().aAdd->isEnabled());
    QVERIFY(frame->listEmpty());
    test::child<TfBsnSelector>(form, "fBsnSelector1")->SetID_Bsn(Trade);
    QVERIFY(frame->actions().aAdd->isEnabled());
    const int before = frame->rows().recordCount();
    // The later steps need other rows besides the added one: one to borrow a taken name from, and
    // two to select for deletion.
    QVERIFY(before >= 2);

    ModalScript modal;
    modal.add(nameBox("Новое распределения", "", "Аренда"));
    frame->actions().aAdd->trigger();
    QCOMPARE(frame->rows().recordCount(), before + 1);
    QCOMPARE(frame->currentName(), QStringLiteral("Аренда"));
    // The row is followed by its id from here on, since its name changes and the current row is
    // moved.
    const Value id = frame->currentId();

    modal.add(nameBox("Название распределения", "Аренда", "Аренда помещений"));
    frame->actions().aEdit->trigger();
    QCOMPARE(
        scalar(server, QStringLiteral("SELECT Name FROM %1 WHERE %2 = ?").arg(table, k.server.keyField), {id})
            .toString(),
        QStringLiteral("Аренда помещений"));

    // A name another row has is refused: the box comes back with it, and cancelling leaves the row.
    frame->rows().last();
    const QString taken = frame->currentName();
    // If the last row were the renamed one, the name would be its own and the server would have
    // nothing to refuse.
    QVERIFY(taken != QStringLiteral("Аренда помещений"));
    // Goes back to the renamed row, because the edit action works on the current row and last()
    // has moved it.
    QVERIFY(frame->rows().locate(k.server.keyField, id));
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    // One trigger opens two boxes: the first confirms the taken name, and the second, opened after
    // the refusal, is cancelled.
    modal.add(nameBox("Название распределения", "Аренда помещений", taken));
    modal.add([taken](QDialog& d) {
        QCOMPARE(test::child<QLineEdit>(static_cast<TFrmInputBoxStr&>(d), "Edit1")->text(), taken);
        d.reject();
    });
    frame->actions().aEdit->trigger();
    // The refusal names what is taken.
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Распределение «%1» в этом бизнесе уже существует. Измените название")
                             .arg(taken)});
    QCOMPARE(
        scalar(server, QStringLiteral("SELECT Name FROM %1 WHERE %2 = ?").arg(table, k.server.keyField), {id})
            .toString(),
        QStringLiteral("Аренда помещений"));
    // The refusal and the cancelling must not move the list away from the row being edited.
    QCOMPARE(frame->currentId(), id);

    // The filter upper-cases what is typed and matches any part of the name.
    type(test::child<QLineEdit>(frame, "FilterEdit"), "ренд");
    QCOMPARE(test::child<QLineEdit>(frame, "FilterEdit")->text(), QStringLiteral("РЕНД"));
    // "РЕНД" is found inside "Аренда помещений", so the match ignores case as well as position.
    QCOMPARE(frame->rows().recordCount(), 1);
    // The filter has to go before the deletion, which selects rows 0 and 1 and needs at least two
    // rows listed.
    test::child<QLineEdit>(frame, "FilterEdit")->clear();
    QCOMPARE(frame->rows().recordCount(), before + 1);

    // Two selected rows are deleted after one question, then the list is read again.
    boxes.clear();
    boxes.answer(MessageButton::Yes);
    test::child<ravel::DataGrid>(frame, "grid")->selectRows({0, 1});
    frame->actions().aDel->trigger();
    QCOMPARE(boxes.log().first().text, QStringLiteral("Удалить 2 распределений?"));
    QCOMPARE(boxes.log().first().caption, QStringLiteral("Подтвердите удаление"));
    // The added row made it before + 1, and the two deleted ones bring it to before - 1.
    QCOMPARE(frame->rows().recordCount(), before - 1);
}

// The number takes three places, filled with blanks on the left, after the type's name and one
// blank: 3 gives "  3" and 12 gives " 12". Without the filling "9" would sort after "10". A type
// without a name gives the padded number alone.
void tst_AdminDicts::extDataParameterTexts_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("string 3") << 2 << 3 << "Строка   3";
    QTest::newRow("number 12") << 1 << 12 << "Число  12";
    QTest::newRow("date 9") << 3 << 9 << "Дата   9";
    QTest::newRow("unknown type") << 7 << 1 << "  1";
}

void tst_AdminDicts::extDataParameterTexts() {
    QFETCH(int, type);
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(ExtDataParamText(type, number), text);
    // Number 9 sorts before number 10 as text.
    QVERIFY(ExtDataParamText(1, 9) < ExtDataParamText(1, 10));
}

// Follows the parameter "Срок оплаты" through a rename and a reordering, with the list narrowed to
// the visible parameters: 2 of the 45.
void tst_AdminDicts::extDataRenamedFilteredAndOrdered() {
    test::TestServer server;
    seed(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    ShowExtData();
    auto* form = topLevel<TBsnDictForm>("TExtData");
    QVERIFY(form);
    auto* frame = test::child<TfExtData>(form, "TfExtData");
    test::child<TfBsnSelector>(form, "fBsnSelector1")->SetID_Bsn(Trade);
    QCOMPARE(frame->rows().recordCount(), 45);
    QVERIFY(frame->extDataActions().miShowAll->isChecked());
    frame->extDataActions().miVisibleOnly->trigger();
    QCOMPARE(frame->rows().recordCount(), 2);

    // Renaming: an empty name is refused inside the dialog; a name of blanks is a name.
    QVERIFY(frame->rows().locate("ParName", "Срок оплаты"));
    ModalScript modal;
    MessageScript boxes;
    // Meant for the box that the first accept() in the handler below opens over the empty name.
    boxes.answer(MessageButton::Yes);
    // The handler calls accept() twice on one dialog. The first is refused and must leave it open;
    // the second, with a name filled in, closes it and lets the edit action finish.
    modal.add([](QDialog& d) {
        auto& f = static_cast<TExtDataName&>(d);
        QCOMPARE(test::child<QLineEdit>(f, "NameEdit")->text(), QStringLiteral("Срок оплаты"));
        QVERIFY(test::child<QCheckBox>(f, "cbVisible")->isChecked());
        test::child<QLineEdit>(f, "NameEdit")->clear();
        f.accept();
        QVERIFY(f.result() != QDialog::Accepted);
        test::child<QLineEdit>(f, "NameEdit")->setText("Дата оплаты");
        test::child<QCheckBox>(f, "cbNeedSend")->setChecked(true);
        f.accept();
    });
    frame->actions().aEdit->trigger();
    QCOMPARE(boxes.log().first().caption, QStringLiteral("Не введены данные"));
    QCOMPARE(boxes.log().first().text, QStringLiteral("Не введено название"));
    QCOMPARE(frame->rows().fieldByName("ParName")->value().toString(), QStringLiteral("Дата оплаты"));
    QCOMPARE(scalar(server, "SELECT NeedSend FROM OP_Oper_ExtDataNames WHERE id_business = 1 AND ParName = "
                            "'Дата оплаты'")
                 .toInt(),
             1);

    // The sort dialog lists the visible parameters only and numbers them from 0 in list order.
    modal.add([](QDialog& d) {
        auto& f = static_cast<TExtDataSort&>(d);
        QCOMPARE(test::child<QListWidget>(f, "ListBox1")->count(), 2);
        QCOMPARE(test::child<QListWidget>(f, "ListBox1")->item(0)->text(), QStringLiteral("Номер договора"));
        // Item 1 is the last of the two, so it cannot go down. After MoveUp it is the first, still
        // selected, and cannot go up.
        test::child<QListWidget>(f, "ListBox1")->item(1)->setSelected(true);
        QVERIFY(!test::child<QToolButton>(f, "btnDown")->isEnabled());
        f.MoveUp();
        QCOMPARE(test::child<QListWidget>(f, "ListBox1")->item(0)->text(), QStringLiteral("Дата оплаты"));
        QVERIFY(test::child<QListWidget>(f, "ListBox1")->item(0)->isSelected());
        QVERIFY(!test::child<QToolButton>(f, "btnUp")->isEnabled());
        f.accept();
    });
    frame->extDataActions().aSort->trigger();
    // Read from the table to show that the new order was stored: the moved parameter has 0 and the
    // one it passed has 1.
    QCOMPARE(scalar(server, "SELECT OrdNum FROM OP_Oper_ExtDataNames WHERE ParName = 'Дата оплаты'").toInt(),
             0);
    QCOMPARE(
        scalar(server, "SELECT OrdNum FROM OP_Oper_ExtDataNames WHERE ParName = 'Номер договора'").toInt(),
        1);

    // Loading the business again shows every parameter with "Показывать все" ticked.
    test::child<TfBsnSelector>(form, "fBsnSelector1")->SetID_Bsn(Trade);
    // The list was narrowed to visible parameters earlier in this test, so the tick and the full
    // count show that loading resets the choice.
    QVERIFY(frame->extDataActions().miShowAll->isChecked());
    QCOMPARE(frame->rows().recordCount(), 45);
}

// Takes one message through both roles: "user" writes it, then "admin" reads, answers and closes
// it. The steps build on each other, so their order matters.
void tst_AdminDicts::messageSentReadAnsweredAndClosed() {
    test::TestServer server;
    seed(server);
    // Declared outside the block because it carries the message from the author's session to the
    // responder's.
    Value id;
    {
        // This session ends with the block, before the responder logs in.
        TDM dm;
        QVERIFY(test::logIn(dm, server, "user", "user"));
        ShowMSGList();
        auto* list = topLevel<TSMGList>("SMGList");
        QVERIFY(list);
        auto* frame = test::child<TfMSG>(list, "fMSG");
        frame->actions().aNew->trigger();
        auto* dialog = topLevel<TMSGProp>("MSGProp");
        QVERIFY(dialog);
        QVERIFY(test::child<QPushButton>(dialog, "btnOk")->isEnabled());
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        // Blanks alone count as no message, unlike a parameter name, so this must be refused with
        // the dialog left usable for the second attempt.
        test::child<QPlainTextEdit>(dialog, "memBody")->setPlainText("   ");
        QVERIFY(!dialog->OkClick());
        QCOMPARE(boxes.texts(), QStringList{"Не введено сообщение"});
        test::child<QPlainTextEdit>(dialog, "memBody")->setPlainText("Нет курса евро");
        QVERIFY(dialog->OkClick());
        id = test::child<TfMSGProp>(dialog, "fMSGProp")->id();
        QVERIFY(id.toInt() > 0);
        // The list was told and stands on the new message.
        QCOMPARE(frame->messages().fieldByName("id_Msg")->value().toInt(), id.toInt());
        QVERIFY(!frame->messages().fieldByName("WasRead")->value().toBool());
        // Lets events queued by the save be handled while the author's data module still exists.
        QApplication::processEvents();
    }
    // Closes the author's windows, so that the lookups by name below cannot find one of them.
    closeWindows<TBsnDictForm, TSMGList, TMSGProp>();
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    TMSGProp* dialog = ShowMSGProp(nullptr, id);
    QVERIFY(dialog);
    QVERIFY(!test::child<QPushButton>(dialog, "btnVisa")->isVisible());
    // The dialog opens without the responder's buttons; this call reveals them, so it must come
    // before the checks and clicks on btnRead and btnVisa.
    dialog->ShowResponderFunctions();
    QVERIFY(test::child<QPushButton>(dialog, "btnVisa")->isVisibleTo(dialog));
    QVERIFY(test::child<QPushButton>(dialog, "btnRead")->isEnabled());
    MessageScript boxes;
    // ReadClick asks for confirmation and marks the message as read after a Yes.
    boxes.answer(MessageButton::Yes);
    dialog->ReadClick();
    QCOMPARE(boxes.log().first().caption, QStringLiteral("Подтвердите прочтение"));
    QCOMPARE(scalar(server, "SELECT WasRead FROM MSG_Msg WHERE id_Msg = ?", {id}).toInt(), 1);
    test::child<QPlainTextEdit>(dialog, "memReply")->setPlainText("Курс загружен");
    // The last state in the list is chosen, and the check of DateClose below expects VisaClick to
    // close the message with it.
    test::child<QComboBox>(dialog, "cbState")
        ->setCurrentIndex(test::child<QComboBox>(dialog, "cbState")->count() - 1);
    dialog->VisaClick();
    QCOMPARE(scalar(server, "SELECT RepBody FROM MSG_Msg WHERE id_Msg = ?", {id}).toString(),
             QStringLiteral("Курс загружен"));
    QVERIFY(!scalar(server, "SELECT DateClose FROM MSG_Msg WHERE id_Msg = ?", {id}).isNull());
    QApplication::processEvents();

    // Closed: everything read-only, the combination only offers "Прочитано".
    TMSGProp* closed = ShowMSGProp(nullptr, id);
    QVERIFY(!test::child<QPushButton>(closed, "btnOk")->isEnabled());
    QVERIFY(test::child<QPlainTextEdit>(closed, "memBody")->isReadOnly());
    // Even with the responder's functions on, a closed message offers nothing to do: btnVisa stays
    // hidden, and btnRead is shown but disabled.
    closed->ShowResponderFunctions();
    QVERIFY(!test::child<QPushButton>(closed, "btnOk")->isEnabled());
    QVERIFY(!test::child<QPushButton>(closed, "btnVisa")->isVisibleTo(closed));
    QVERIFY(test::child<QPushButton>(closed, "btnRead")->isVisibleTo(closed));
    QVERIFY(!test::child<QPushButton>(closed, "btnRead")->isEnabled());
    QVERIFY(
        test::child<TfMSGProp>(closed, "fMSGProp")->PrintLines().contains(QStringLiteral("Курс загружен")));

    // The list filtered to closed messages asks with "@Closed" False.
    ShowMSGList();
    auto* frame = test::child<TfMSG>(topLevel<TSMGList>("SMGList"), "fMSG");
    frame->actions().miClosed->trigger();
    // The session belongs to "admin" while the closed message was written by "user", so the own
    // messages give 0 rows and those of all users give 1.
    frame->actions().miSelf->trigger();
    frame->Refresh();
    QCOMPARE(frame->messages().param("@Closed"), Value(false));
    QCOMPARE(frame->messages().recordCount(), 0);
    frame->actions().miAllUser->trigger();
    frame->Refresh();
    QCOMPARE(frame->messages().recordCount(), 1);
}

// The message was read by a responder while its author still had it open: the server refuses the edit and the
// dialog keeps the text.
void tst_AdminDicts::messageRefusedSaveKeepsTheDialogOpen() {
    test::TestServer server;
    seed(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    // Takes a seeded message of user 2, the account logged in here, so that the dialog opens it
    // for editing.
    const Value id = scalar(server, "SELECT MIN(id_Msg) FROM MSG_Msg WHERE id_User = 2");
    TMSGProp* dialog = ShowMSGProp(nullptr, id);
    QVERIFY(dialog);
    QVERIFY(test::child<QPushButton>(dialog, "btnOk")->isEnabled());
    // Changed directly in the table after the dialog has loaded the message. The dialog still
    // takes it for unread and sends the save, which leaves the refusal to the server.
    exec(server, "UPDATE MSG_Msg SET WasRead = 1 WHERE id_Msg = ?", {id});
    test::child<QPlainTextEdit>(dialog, "memBody")->setPlainText("Не печатается счет-фактура");
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    QVERIFY(!dialog->OkClick());
    QCOMPARE(boxes.texts(), QStringList{"Ошибка при сохранении свойств"});
    QVERIFY(dialog->isVisible());
    QCOMPARE(test::child<QPlainTextEdit>(dialog, "memBody")->toPlainText(),
             QStringLiteral("Не печатается счет-фактура"));
}

// Would catch a message dialog that cannot read its message going away without a word and without its
// "Error.log" line.
void tst_AdminDicts::messageThatCannotBeReadIsSaidAndLogged() {
    test::TestServer server;
    seed(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    // Created after the login because it takes dm.FIO, the name that also appears in the expected
    // log entry.
    test::LoggedErrors errors(dm.FIO);
    QVERIFY(errors.installed());
    const Value id = scalar(server, "SELECT MIN(id_Msg) FROM MSG_Msg WHERE id_User = 2");
    // Built while the server is still listening, so that it contains the port the client is
    // connected to.
    const QString lost =
        QStringLiteral("Соединение с сервером приложений 127.0.0.1:%1 потеряно (сервер закрыл соединение)")
            .arg(server.port());
    // From here on the client cannot reach the server, so reading the message fails inside
    // ShowMSGProp.
    server.stopListening();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    QVERIFY(!ShowMSGProp(nullptr, id));
    QCOMPARE(boxes.texts(), QStringList{"Ошибка связи с сервером\r\n" + lost});
    QCOMPARE(boxes.log()[0].kind, MessageKind::Error);
    // The box and the log must carry the same reason; the log puts the error class and the user's
    // name in front of it.
    QCOMPARE(errors.entries(), QStringList{"ESocketError - " + dm.FIO + " - " + lost});
    // A dialog that could not read its message must not stay behind as an empty window.
    QVERIFY(!topLevel<TMSGProp>("MSGProp"));
}

RAVEL_TEST_RUN(tst_AdminDicts, ravel::GuardedApplication)

} // namespace tst_admindicts

#include "tst_admindicts.moc"
