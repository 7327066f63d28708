/*
 * Runs the counterparty catalog's navigator, lists and property frames inside a bare host widget
 * and compares what they show with what a seeded server has stored, read by direct SQL. Each test
 * gets its own server and a logged-in TDM; the frames are not handed that TDM, so it must exist
 * before they are built and outlive them. Dialogs and message boxes are answered by ModalScript
 * and MessageScript objects, which have to be set up before the action that opens them. Some tests
 * go past the widgets, writing into a frame's datasets or sending packets to the provider, to
 * reach rows that the dialogs would not produce.
 */
#include "catalogs/counterparties/CaContactsComments.h"
#include "catalogs/counterparties/TCAContact.h"
#include "catalogs/counterparties/TfCAGroupList.h"
#include "catalogs/counterparties/TfCAGroupSelect.h"
#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/counterparties/TfCntrAgentList.h"
#include "catalogs/counterparties/TfCntrAgentProp.h"
#include "catalogs/counterparties/TfReprList.h"
#include "catalogs/counterparties/TfReprProp.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/LoggedErrors.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace tst_counterparties {

using namespace ravel;

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;

// Reads one number from the server's database without going through the client's datasets, so a
// check sees what was stored and not what a window still holds.
qint64 scalar(const test::TestServer& srv, const QString& sql, std::initializer_list<Value> args = {}) {
    return srv.scalar(sql, args).toInt();
}

// Takes the rows as the dataset presents them, so comparisons with a list also check order. Rows
// are read by index, with no need to move the current record that the linked panes follow.
QStringList columnValues(ClientDataSet* ds, const QString& field) {
    QStringList out;
    const int f = ds->fieldIndex(field);
    for (int i = 0; i < ds->visibleRowCount(); ++i)
        out << ds->valueAt(i, f).toString();
    return out;
}

// Changes the current item of the tree widget itself, so the other panes react as they do to a
// user's selection. The QVERIFY2 returns from this helper only: with an unknown id the test is
// marked failed but its caller goes on.
void selectNode(TfCAGroupList* tree, int id) {
    QTreeWidgetItem* item = tree->findNode(id);
    QVERIFY2(item, qPrintable(QString::number(id)));
    test::child<QTreeWidget>(tree, "OrgTreeView")->setCurrentItem(item);
}

class tst_Counterparties : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void navigatorFollowsTreeListAndRepresentatives();
    void navigatorByRepresentativeWithoutCounterparty();
    void countsFollowANewCounterparty();
    void longNamesShowWhole();
    void newCounterpartyWithContactsAndCommentInOneTransaction();
    void failedThirdCallLeavesNothingAndKeepsEdits();
    void windowsSaveFailuresAreLoggedAndALostServerSaidAsOne();
    void editedCommentKeepsItsAuthor();
    void refusedCommentIsReportedAtItsOwnRow();
    void duplicateCounterpartyName_data();
    void duplicateCounterpartyName();
    void duplicateRepresentativeName_data();
    void duplicateRepresentativeName();
    void regroupByDropAndByMenuStoreTheSame_data();
    void regroupByDropAndByMenuStoreTheSame();
    void dropRefusedOnFixedNodesAndOtherBusiness();
    void commentGridFollowsShowComm_data();
    void commentGridFollowsShowComm();

private:
    qint64 groupId(const QString& name);

    QTemporaryDir m_store;
    // The client is declared after the server, so even without cleanup it would be destroyed
    // first.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_Counterparties::initTestCase() {
    // Keeps the layouts and other settings that the frames read or write away from those of the
    // user running the tests.
    UserStore::setCurrentDirectory(m_store.path());
}

void tst_Counterparties::init() {
    // A new server for each test function and data row keeps fixed ids such as counterparty 1, and
    // counts such as "Покупатели (2)", true whatever the previous test stored.
    m_server = std::make_unique<test::TestServer>();
    {
        // The seeding connection lives only in this block and is closed before the client logs in.
        server::Database db;
        db.open(m_server->dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCounterparties(db);
    }
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
}

void tst_Counterparties::cleanup() {
    // regroupByDropAndByMenuStoreTheSame installs a hook that captures its local variables by
    // reference, so it must not outlive that test. The client is then dropped while its server is
    // still there.
    Openers::get().SelectCAGroup.reset();
    m_dm.reset();
    m_server.reset();
}

qint64 tst_Counterparties::groupId(const QString& name) {
    // GrpKind 5 limits the search to counterparty groups, since Obj_Group also holds the groups of
    // other kinds.
    return scalar(*m_server, "SELECT id_Group FROM Obj_Group WHERE GrpKind = 5 AND Name = ?", {name});
}

// The three panes must follow one another: a tree selection reloads the list, a list row the
// representatives; the fixed representative nodes hide the list.
void tst_Counterparties::navigatorFollowsTreeListAndRepresentatives() {
    // The host on the stack owns the navigator and its panes, so they are gone when the test
    // returns, before cleanup drops the TDM. The same holds for the hosts in the other tests.
    QWidget host;
    host.setObjectName("NavHost");
    auto* nav = new TfCaNavigator(&host);
    auto* groups = test::child<TfCAGroupList>(nav, "fCAGroupList1");
    auto* list = test::child<TfCntrAgentList>(nav, "fCntrAgentList1");
    auto* reprs = test::child<TfReprList>(nav, "fReprList1");
    // No counterparty is given, only the business, so the tree has nothing to look up and stays on
    // its first node.
    nav->InitByCA(Value(), Value(Trade), Value(), Value(), false, true, -1, true);

    // The first node, "Без группы", is selected: the counterparties without a group.
    QCOMPARE(groups->GetSelectedGroupId(), Value(TfCAGroupList::NoGroup));
    QCOMPARE(columnValues(&list->counterparties(), "Name"), QStringList{"ИП Сидоров"});
    QCOMPARE(columnValues(&reprs->representatives(), "Name"), QStringList{"Сидоров Семен Семенович"});

    // A group with counterparties shows its count and cannot be deleted; the empty one can.
    const qint64 customers = groupId("Покупатели");
    // The count is appended only when it is not zero: two customers give "Покупатели (2)", the
    // empty group keeps its bare name.
    QCOMPARE(groups->findNode(int(customers))->text(0), QString("Покупатели (2)"));
    QCOMPARE(groups->findNode(int(groupId("Прочие")))->text(0), QString("Прочие"));
    selectNode(groups, int(customers));
    QVERIFY(!test::actionOf(*groups, "aDelete")->isEnabled());
    QVERIFY(test::actionOf(*groups, "aProperty")->isEnabled());
    QCOMPARE(columnValues(&list->counterparties(), "Name"), (QStringList{"ООО «Василек»", "ООО «Ромашка»"}));
    // Only the list's row is moved here; the representatives below must follow it. With a
    // counterparty current a new representative can be added, while under AllRepr, where there is
    // none, the action is off.
    nav->LocateCA(Value(1));
    QCOMPARE(nav->GetCAID(), Value(1));
    QCOMPARE(nav->GetCAName(), QString("ООО «Ромашка»"));
    QCOMPARE(columnValues(&reprs->representatives(), "Name"), QStringList{"ООО «Ромашка»"});
    QVERIFY(reprs->actions().aNew->isEnabled());

    // Every representative of the business; the counterparty list is hidden and gives no id.
    selectNode(groups, TfCAGroupList::AllRepr);
    // The host is never shown, so isVisible would be false for every pane. isVisibleTo tells
    // whether the list itself was hidden inside the navigator.
    QVERIFY(!list->isVisibleTo(nav));
    QVERIFY(nav->GetCAID().isNull());
    QCOMPARE(reprs->representatives().recordCount(), 5);
    QVERIFY(!reprs->actions().aNew->isEnabled());
    QVERIFY(!test::actionOf(*groups, "aProperty")->isEnabled());
    QVERIFY(!test::actionOf(*groups, "aDelete")->isEnabled());

    selectNode(groups, TfCAGroupList::Undefined);
    // This node lists the representatives that belong to no counterparty.
    QCOMPARE(columnValues(&reprs->representatives(), "Name"), QStringList{"Кузнецов Кузьма"});

    // The full list shows the list again.
    selectNode(groups, TfCAGroupList::FullList);
    QVERIFY(list->isVisibleTo(nav));
    // The group no longer matters here: one counterparty without a group, two customers and one
    // supplier make four.
    QCOMPARE(list->counterparties().recordCount(), 4);
}

// The lists gave their names 220 px: "Банк - Комиссия за ведение сч…" beside empty room.
void tst_Counterparties::longNamesShowWhole() {
    const QString name = QStringLiteral("Банк - Комиссия за ведение счета");
    // Counterparty 3 has no group, so it is in the list shown first, and its representative is in
    // the pane beside it. Both are renamed before the navigator loads anything.
    m_server->execute("UPDATE CA_ContrAgent SET Name = ? WHERE id_ContrAgent = 3", {name});
    m_server->execute("UPDATE CA_Repr SET Name = ? WHERE id_ContrAgent = 3", {name});
    QWidget host;
    // With 1400 px there is room to spare, so a name can be cut only by the width its column was
    // given.
    host.resize(1400, 700);
    auto* nav = new TfCaNavigator(&host);
    nav->resize(host.size());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    nav->InitByCA(Value(), Value(Trade), Value(), Value(), false, true, -1, true);
    auto* list = test::child<TfCntrAgentList>(nav, "fCntrAgentList1");
    auto* reprs = test::child<TfReprList>(nav, "fReprList1");
    QCOMPARE(columnValues(&list->counterparties(), "Name"), QStringList{name});
    // Three columns show the long name: the counterparty's own, the representative's own, and the
    // counterparty's name repeated among the representatives.
    for (auto [frame, field] :
         {std::pair<QWidget*, const char*>{list, "Name"}, {reprs, "Name"}, {reprs, "CAName"}}) {
        auto* grid = test::child<DataGrid>(frame, "RxDBGrid1");
        const int c = grid->columnOfField(QString::fromLatin1(field));
        // In the row's own font: a representative awaiting approval is bold.
        const QVariant font = grid->model()->data(grid->model()->index(0, c), Qt::FontRole);
        // The model may give no font, in which case the view's font applies. Only the weight is
        // taken over, because bold text is wider and would make a measurement in the normal font
        // too small.
        QFont shown = grid->view()->font();
        if (font.isValid())
            shown.setBold(font.value<QFont>().bold());
        // Strictly greater, because a column exactly as wide as the text would leave nothing for
        // the cell's margins.
        QVERIFY2(grid->columnWidth(c) > QFontMetrics(shown).horizontalAdvance(name),
                 qPrintable(QStringLiteral("%1 %2").arg(frame->objectName()).arg(grid->columnWidth(c))));
    }
}

void tst_Counterparties::navigatorByRepresentativeWithoutCounterparty() {
    QWidget host;
    host.setObjectName("NavHost");
    auto* nav = new TfCaNavigator(&host);
    auto* groups = test::child<TfCAGroupList>(nav, "fCAGroupList1");
    const qint64 kuznetsov = scalar(*m_server, "SELECT id_Repr FROM CA_Repr WHERE LastName = 'Кузнецов'");
    // Neither a business nor a group is passed; the navigator has to work out from the
    // representative alone that the Undefined node is the one to select.
    nav->InitByRepr(Value(kuznetsov), false, true, -1, true);
    QCOMPARE(groups->GetSelectedGroupId(), Value(TfCAGroupList::Undefined));
    QCOMPARE(nav->GetReprID(), Value(kuznetsov));

    // And by a counterparty: its group is selected and its row current.
    nav->InitByCA(Value(2), Value(), Value(), Value(), false, true, -1, true);
    // The same navigator is initialized again straight from the Undefined node, so nothing of that
    // state may remain: the counterparty has to be found and made current in the list.
    QCOMPARE(groups->GetSelectedGroupId(), Value(groupId("Поставщики")));
    QCOMPARE(nav->GetCAID(), Value(2));
}

// Catches counts left behind: a new counterparty counts in its group's caption at once, and the dialog's own
// empty list of representatives never reports its count into the status bar beside the catalog's.
void tst_Counterparties::countsFollowANewCounterparty() {
    QStringList fromDialogs;
    // Keeps only texts whose sender sits in a QDialog window; the catalog's own host is a plain
    // QWidget, so its messages are ignored. The lambda refers to a local list, so the sink is
    // reset as soon as newCA returns.
    SetStatusSink([&fromDialogs](const QString& text, int, QObject* from) {
        auto* w = qobject_cast<QWidget*>(from);
        if (w && qobject_cast<QDialog*>(w->window()))
            fromDialogs << text;
    });
    QWidget host;
    auto* nav = new TfCaNavigator(&host);
    auto* groups = test::child<TfCAGroupList>(nav, "fCAGroupList1");
    auto* list = test::child<TfCntrAgentList>(nav, "fCntrAgentList1");
    nav->InitByCA(Value(), Value(Trade), Value(), Value(), false, true, -1, true);
    const int customers = int(groupId("Покупатели"));
    selectNode(groups, customers);
    QCOMPARE(groups->findNode(customers)->text(0), QString("Покупатели (2)"));
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        test::child<QLineEdit>(&d, "DBEdit1")->setText("ООО «Новый покупатель»");
        d.accept();
    });
    list->newCA();
    SetStatusSink({});
    // Shows that the dialog did open and the step ran; otherwise an empty fromDialogs would prove
    // nothing.
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(groups->findNode(customers)->text(0), QString("Покупатели (3)"));
    // Nodes are looked up again after the change and no earlier pointer is used, since a reload
    // may replace the items. The selection must have stayed on the group.
    QCOMPARE(groups->selectedItem(), groups->findNode(customers));
    QVERIFY2(fromDialogs.isEmpty(), qPrintable(fromDialogs.join(u'|')));
}

// The record, its two contacts and its comment reach the server together.
void tst_Counterparties::newCounterpartyWithContactsAndCommentInOneTransaction() {
    QWidget host;
    host.setObjectName("CntrAgentProp");
    auto* frame = new TfCntrAgentProp(&host);
    // An id of -1 starts a new counterparty. There is no stored record to take the business,
    // ownership and group from, so they are set after Load.
    frame->Load(-1);
    frame->SetBusiness(int(Trade));
    frame->SetIsOwn(false);
    frame->SetGroup(Value(groupId("Прочие")));
    QCOMPARE(test::child<TfCAGroupSelect>(frame, "fCAGroupSelect1")->GetGroupName(), QString("Прочие"));
    test::child<QLineEdit>(frame, "DBEdit1")->setText("ООО «Новый»");
    test::child<QPlainTextEdit>(frame, "DBMemo1")->setPlainText("   "); // a blank address goes as Null

    // One step for each dialog, used in the order added: the first trigger of aContNew below gets
    // the first step, the second trigger the second.
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        auto& c = static_cast<TCAContact&>(d);
        test::child<QLineEdit>(c, "edFIO")->setText("Первый Контакт");
        test::child<QLineEdit>(c, "edMail")
            ->setText("first@example.ru"); // an e-mail without a phone is enough
        d.accept();
    });
    dialogs.add([](QDialog& d) {
        auto& c = static_cast<TCAContact&>(d);
        test::child<QLineEdit>(c, "edFIO")->setText("Второй Контакт");
        test::child<QLineEdit>(c, "edPhone")->setText("123");
        d.accept();
    });
    test::actionOf(*frame, "aContNew")->trigger();
    test::actionOf(*frame, "aContNew")->trigger();
    // The comment is put straight into the dataset, without its dialog; post turns the row into a
    // pending change that Save will send. No author is given, and the last check expects the
    // logged-in administrator.
    frame->model().cdsCAComment.append();
    frame->model().cdsCAComment.fieldByName("Comment")->setValue(Value("Новый клиент"));
    frame->model().cdsCAComment.fieldByName("CommentType")->setValue(Value(1));
    frame->model().cdsCAComment.post();

    // No answers are queued, because confirming and saving a valid new counterparty should ask
    // nothing; the empty log below confirms it.
    MessageScript boxes;
    QVERIFY(frame->CheckAndConfirm());
    QVERIFY2(frame->Save(), qPrintable(frame->lastError()));
    // Save replaces the -1 with the id the server assigned, which the queries below rely on.
    QVERIFY(frame->id() > 0);
    QCOMPARE(boxes.log().size(), 0);

    const qint64 id = frame->id();
    QCOMPARE(scalar(*m_server,
                    "SELECT COUNT(*) FROM CA_ContrAgent WHERE id_ContrAgent = ? AND Name = 'ООО «Новый»' "
                    "AND id_business = ? AND id_CAGroup = ? AND Addr IS NULL",
                    {id, Trade, groupId("Прочие")}),
             1);
    QCOMPARE(scalar(*m_server, "SELECT COUNT(*) FROM CA_Contact WHERE id_ContrAgent = ?", {id}), 2);
    QCOMPARE(scalar(*m_server, "SELECT id_User FROM CA_Comment WHERE id_ContrAgent = ?", {id}),
             server::DemoSeed::AdminUserId);
}

// The third call (the contacts) is refused: the counterparty and the comment sent before it must not stay,
// and the user's edits must still be there to correct and send again.
void tst_Counterparties::failedThirdCallLeavesNothingAndKeepsEdits() {
    QWidget host;
    host.setObjectName("CntrAgentProp");
    auto* frame = new TfCntrAgentProp(&host);
    frame->Load(-1);
    frame->SetBusiness(int(Trade));
    frame->SetGroup(Value(-1));
    test::child<QLineEdit>(frame, "DBEdit1")->setText("ООО «Неудачное»");
    // The first contact has a phone and is valid, the second has neither phone nor e-mail and is
    // refused. A valid row ahead of the bad one shows that it is not stored on its own.
    for (const char* fio : {"Полный Контакт", "Без Телефона"}) {
        frame->model().cdsCAContact.append();
        frame->model().cdsCAContact.fieldByName("FIO")->setValue(Value(fio));
        if (QString(fio) == "Полный Контакт")
            frame->model().cdsCAContact.fieldByName("Phone")->setValue(Value("1"));
        frame->model().cdsCAContact.post();
    }
    frame->model().cdsCAComment.append();
    frame->model().cdsCAComment.fieldByName("Comment")->setValue(Value("Комментарий"));
    frame->model().cdsCAComment.post();

    const qint64 cas = scalar(*m_server, "SELECT COUNT(*) FROM CA_ContrAgent");
    const qint64 comments = scalar(*m_server, "SELECT COUNT(*) FROM CA_Comment");
    QVERIFY(!frame->Save());
    QCOMPARE(frame->lastError(), QString("Ошибка при сохранении контактных данных"));
    // The id must stay -1: with an id kept from the undone insert, the next Save would treat the
    // counterparty as an existing one.
    QCOMPARE(frame->id(), -1);
    QCOMPARE(scalar(*m_server, "SELECT COUNT(*) FROM CA_ContrAgent"), cas);
    QCOMPARE(scalar(*m_server, "SELECT COUNT(*) FROM CA_Comment"), comments);
    QCOMPARE(scalar(*m_server, "SELECT COUNT(*) FROM CA_Contact WHERE FIO = 'Полный Контакт'"), 0);

    // Two contacts and one comment still count as unsent. Had the failed Save marked them as sent,
    // the second Save would leave them out.
    QCOMPARE(frame->model().cdsCAContact.changeCount(), 2);
    QCOMPARE(frame->model().cdsCAComment.changeCount(), 1);
    QCOMPARE(frame->model().cdsCAProp.fieldByName("Name")->asString(), QString("ООО «Неудачное»"));

    // Corrected, the same window saves everything once.
    frame->model().cdsCAContact.last();
    // The current row is the last one appended, the contact without a phone; an e-mail alone makes
    // it acceptable.
    frame->model().cdsCAContact.edit();
    frame->model().cdsCAContact.fieldByName("email")->setValue(Value("x@example.ru"));
    frame->model().cdsCAContact.post();
    QVERIFY2(frame->Save(), qPrintable(frame->lastError()));
    // Exactly two contacts and one comment: the first attempt left no copies behind.
    QCOMPARE(scalar(*m_server, "SELECT COUNT(*) FROM CA_Contact WHERE id_ContrAgent = ?", {frame->id()}), 2);
    QCOMPARE(scalar(*m_server, "SELECT COUNT(*) FROM CA_Comment WHERE id_ContrAgent = ?", {frame->id()}), 1);
}

// Would catch the window's save failure shown as plain text: kept out of "Error.log", and a server lost
// while the contacts go said as the contacts' refusal. The window stays with the user's input both times.
void tst_Counterparties::windowsSaveFailuresAreLoggedAndALostServerSaidAsOne() {
    // Collects what goes to the error log from here on. The user's name is needed because each
    // expected entry contains it, between the error's class and its text.
    test::LoggedErrors errors(m_dm->FIO);
    QVERIFY(errors.installed());
    const QString lost =
        QStringLiteral("Соединение с сервером приложений 127.0.0.1:%1 потеряно (сервер закрыл соединение)")
            .arg(m_server->port());
    const qint64 cas = scalar(*m_server, "SELECT COUNT(*) FROM CA_ContrAgent");
    ModalScript dialogs;
    QStringList shown;
    // Whether the window was still open is noted after each click and compared once OpenCAProp has
    // returned.
    QList<bool> stayed;
    dialogs.add([&](QDialog& d) {
        auto* frame = d.findChild<TfCntrAgentProp*>();
        test::child<QLineEdit>(d, "DBEdit1")->setText("ООО «Неудачное»");
        ClientDataSet& contacts = frame->model().cdsCAContact;
        // The server takes no contact without a phone or an e-mail.
        contacts.append();
        contacts.fieldByName("FIO")->setValue(Value("Без Телефона"));
        contacts.post();
        // Lives to the end of the step and holds two answers, one for the box of each failed save.
        MessageScript boxes;
        boxes.answer(MessageButton::Ok).answer(MessageButton::Ok);
        test::child<QPushButton>(d, "btnOk")->click();
        stayed << d.isVisible();
        // Given a phone, the contacts are sent sorted by name: the server goes away as they are stamped.
        contacts.edit();
        contacts.fieldByName("Phone")->setValue(Value("1"));
        contacts.post();
        contacts.setIndexFieldNames("FIO");
        // Stops the server from inside Save, when it posts into the contact rows on the way to
        // sending them. Stopped before the click, the server would already be missing for an
        // earlier call, and the contacts would never be reached.
        contacts.beforePost = [this](ClientDataSet&) { m_server->stopListening(); };
        test::child<QPushButton>(d, "btnOk")->click();
        // Removed at once, so that no later post into the contacts stops the server again.
        contacts.beforePost = nullptr;
        stayed << d.isVisible();
        QCOMPARE(frame->model().cdsCAProp.fieldByName("Name")->asString(), QString("ООО «Неудачное»"));
        for (const MessageRecord& box : boxes.log())
            QCOMPARE(box.kind, MessageKind::Error);
        shown = boxes.texts();
        // Neither save succeeded, so the window is closed by a cancel and OpenCAProp returns
        // false.
        d.reject();
    });
    int id = -1;
    int business = int(Trade);
    QVERIFY(!OpenCAProp(id, business, false, Value(-1)));
    // The checks inside the step count only if it ran, so no step may be left over.
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(stayed, (QList<bool>{true, true}));
    QCOMPARE(shown, QStringList({"Ошибка при сохранении контактных данных",
                                 "Ошибка связи с сервером\r\n" + lost}));
    // Box and log differ for the lost connection: the box puts a heading line before the text,
    // while the log has the class ESocketError and the bare text. The contacts' refusal has the
    // same text in both.
    QCOMPARE(errors.entries(),
             QStringList({"Exception - " + m_dm->FIO + " - Ошибка при сохранении контактных данных",
                          "ESocketError - " + m_dm->FIO + " - " + lost}));
    m_server->listenAgain();
    // The second attempt was cut off partway, yet the number of counterparties is the same as
    // before both.
    QCOMPARE(scalar(*m_server, "SELECT COUNT(*) FROM CA_ContrAgent"), cas);
}

// A comment written by the plain user and edited by the administrator keeps its author.
void tst_Counterparties::editedCommentKeepsItsAuthor() {
    QWidget host;
    host.setObjectName("CntrAgentProp");
    auto* frame = new TfCntrAgentProp(&host);
    frame->Load(1);
    // Makes the plain user's comment the current row, which is the one aCommentProp edits. The
    // client itself is logged in as the administrator, so author and editor differ.
    QVERIFY(frame->model().cdsCAComment.locate("id_User", Value(server::DemoSeed::PlainUserId)));
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        auto* memo = d.findChild<QPlainTextEdit*>("Memo1");
        memo->setPlainText("Отсрочка погашена");
        d.accept();
    });
    test::actionOf(*frame, "aCommentProp")->trigger();
    MessageScript boxes;
    // For an existing counterparty CheckAndConfirm names the changed parts and asks before saving,
    // so a Yes has to be queued; the new counterparty in the earlier test was saved without a
    // question.
    boxes.answer(MessageButton::Yes);
    QVERIFY(frame->CheckAndConfirm());
    QVERIFY(boxes.texts().first().endsWith("изменены комментарии"));
    QVERIFY2(frame->Save(), qPrintable(frame->lastError()));
    // The row is found by its new text, so this shows at once that the edit was stored and that
    // the author did not change.
    QCOMPARE(scalar(*m_server, "SELECT id_User FROM CA_Comment WHERE Comment = 'Отсрочка погашена'"),
             server::DemoSeed::PlainUserId);
}

// The server's check of a comment names the row it refuses by its place in the whole packet, deletes
// counted, so that the client can point the user at it; the delete before it is taken back too.
void tst_Counterparties::refusedCommentIsReportedAtItsOwnRow() {
    Params params{{"@id_ContrAgent", Value(1)}};
    // Works on the provider directly, without a frame, so that the server's own check answers and
    // no check in a window comes first. The rows read here also supply the row to delete and the
    // count expected at the end.
    const DataPacket comments = m_dm->rsCA->openProvider(names::provider::dsCAComment, params);
    QVERIFY(!comments.rows.isEmpty());
    // A change the server can accept, placed first so that there is something to take back when
    // the second one is refused.
    RowChange gone;
    gone.kind = RowChange::Kind::Delete;
    gone.oldValues = comments.rows[0];
    RowChange blank;
    blank.kind = RowChange::Kind::Insert;
    // Builds a row with all of the provider's fields, each null except the counterparty and a
    // comment made only of spaces.
    for (const FieldDef& f : comments.fields)
        blank.newValues.append(f.name == u"id_ContrAgent" ? Value(1)
                               : f.name == u"Comment"     ? Value("   ")
                                                          : Value());
    const ApplyResult r = m_dm->rsCA->applyUpdates(names::provider::dsCAComment, params,
                                                   ChangePacket{comments.fields, {gone, blank}});
    QCOMPARE(r.errors.size(), 1);
    // The packet is delete at 0, insert at 1. If deletes were left out of the count, the insert
    // would be reported as 0.
    QCOMPARE(r.errors[0].change, 1);
    QCOMPARE(r.errors[0].message, QStringLiteral("Пустой комментарий или неизвестный тип"));
    // The same number of rows as was read at the start, so the delete did not stay.
    QCOMPARE(scalar(*m_server, "SELECT COUNT(*) FROM CA_Comment WHERE id_ContrAgent = 1"),
             qint64(comments.rows.size()));
}

// The first row differs from the stored "ЗАО «Поставщик»" in letter case and by a trailing space,
// and must still count as taken. Counterparty 3 is "ИП Сидоров", so keeping that name must not
// clash with itself.
void tst_Counterparties::duplicateCounterpartyName_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("new, taken in the business") << -1 << "зао «поставщик» " << false;
    QTest::newRow("new, taken only in another business") << -1 << "ООО «Снаб»" << true;
    QTest::newRow("existing, taken in its business") << 3 << "ООО «Ромашка»" << false;
    QTest::newRow("existing, its own name") << 3 << "ИП Сидоров" << true;
    QTest::newRow("existing, taken only in another business") << 3 << "ООО «Заказчик»" << true;
}

// An existing counterparty must be checked in its own business (business 0 found no duplicate).
void tst_Counterparties::duplicateCounterpartyName() {
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QWidget host;
    host.setObjectName("CntrAgentProp");
    auto* frame = new TfCntrAgentProp(&host);
    frame->Load(id);
    // Only a new counterparty is told its business. An existing one must take it from its own
    // record, which is what the rows with id 3 check.
    if (id == -1) {
        frame->SetBusiness(int(Trade));
        frame->SetGroup(Value(-1));
    }
    test::child<QLineEdit>(frame, "DBEdit1")->setText(name);
    // An answer is queued only where a refusal is expected, since a valid name should open no box.
    MessageScript boxes;
    if (!valid)
        boxes.answer(MessageButton::Ok);
    QCOMPARE(frame->Validate(), valid);
    if (!valid) {
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log().first().text,
                 QString("Контрагент с таким названием уже существует. Измените его"));
        QCOMPARE(boxes.log().first().caption, QString("Такое название категории уже существует"));
    }
}

void tst_Counterparties::duplicateRepresentativeName_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("legal");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // A legal entity has one name; for a person the column holds first, middle and last name
    // separated by "|".
    QTest::newRow("new, taken at the counterparty") << -1 << true << "ООО «РОМАШКА»" << false;
    QTest::newRow("new, free") << -1 << true << "Филиал" << true;
    QTest::newRow("new person, taken at the counterparty") << -1 << false << "Иван||Иванов" << false;
    QTest::newRow("existing, taken at its counterparty") << 1 << false << "Иван||Иванов" << false;
    QTest::newRow("existing, its own name") << 1 << true << "ООО «Ромашка»" << true;
}

// An existing representative must be checked against its own counterparty (an empty one found none).
void tst_Counterparties::duplicateRepresentativeName() {
    QFETCH(int, id);
    QFETCH(bool, legal);
    QFETCH(QString, name);
    QFETCH(bool, valid);
    // A second, natural representative of counterparty 1; checked by first, middle and last name.
    QVector<Value> add{1,       false, Value(), "Иван", Value(), "Иванов", Value(), false, Value(), Value(),
                       Value(), true,  "",      "",     "",      "",       "",      "",    ""};
    // Without this person the rows with "Иван||Иванов" would have nothing to clash with. The
    // leading 1 in the arguments is the counterparty it is added to.
    QVERIFY(m_dm->rsCA->call(names::method::ReprAdd, add).toInt() > 0);

    QWidget host;
    host.setObjectName("ReprProp");
    auto* frame = new TfReprProp(&host);
    frame->Load(id);
    // A new representative has to be given its counterparty; for an existing one the check must
    // find it in the loaded record.
    if (id == -1)
        frame->SetContrAgent(Value(1));
    // Index 0 is a legal entity, 1 a person, and this decides which edits hold the name. In the
    // row "existing, taken at its counterparty" representative 1, a legal entity, is turned into a
    // person here.
    test::child<QComboBox>(frame, "cbIsJur")->setCurrentIndex(legal ? 0 : 1);
    if (legal) {
        test::child<QLineEdit>(frame, "DBEdit1")->setText(name);
    } else {
        // Empty parts are kept, so "Иван||Иванов" gives "Иван", "" and "Иванов", and the middle
        // name is set to empty.
        const QStringList parts = name.split('|');
        test::child<QLineEdit>(frame, "DBEdit2")->setText(parts[0]);
        test::child<QLineEdit>(frame, "DBEdit3")->setText(parts[1]);
        test::child<QLineEdit>(frame, "DBEdit4")->setText(parts[2]);
    }
    MessageScript boxes;
    if (!valid)
        boxes.answer(MessageButton::Ok);
    QCOMPARE(frame->Validate(), valid);
    if (!valid)
        QCOMPARE(boxes.log().first().text,
                 QString("Представитель с таким названием у контрагента \"ООО «Ромашка»\" уже существует. "
                         "Измените его"));
}

void tst_Counterparties::regroupByDropAndByMenuStoreTheSame_data() {
    QTest::addColumn<bool>("toGroup");
    QTest::newRow("to a group") << true;
    QTest::newRow("to Без группы") << false;
}

// Drag and drop and the menu must store the same value for the same target; "Без группы" is no group.
void tst_Counterparties::regroupByDropAndByMenuStoreTheSame() {
    QFETCH(bool, toGroup);
    const qint64 other = groupId("Прочие");
    QWidget host;
    host.setObjectName("NavHost");
    auto* nav = new TfCaNavigator(&host);
    auto* groups = test::child<TfCAGroupList>(nav, "fCAGroupList1");
    // Only the counterparty is passed; the navigator finds its group and makes its row current,
    // and that current row is what the drop below moves.
    nav->InitByCA(Value(1), Value(), Value(), Value(), false, true, -1, true);
    auto* list = test::child<TfCntrAgentList>(nav, "fCntrAgentList1");
    QCOMPARE(list->currentId(), Value(1));

    // By drop: counterparty 1.
    QTreeWidgetItem* target = groups->findNode(toGroup ? int(other) : TfCAGroupList::NoGroup);
    // The tree's handlers are called directly, with the list as the source, instead of playing a
    // mouse drag. The first tells whether the node accepts the drop, the second carries it out.
    QVERIFY(groups->OrgTreeViewDragOver(target, list));
    QVERIFY(groups->OrgTreeViewDragDrop(target, list));

    // By menu: counterparty 2, through the group chooser.
    nav->InitByCA(Value(2), Value(), Value(), Value(), false, true, -1, true);
    QCOMPARE(list->currentId(), Value(2));
    Value offered;
    // Stands in for the group chooser: it fills in the group and name and returns true, as a
    // confirmed dialog would. It also notes which business the list asked for.
    Openers::get().SelectCAGroup.set([&](const Value& bsn, Value& group, QString& name, bool, bool, bool) {
        offered = bsn;
        // NoGroup is the id of a tree node and not of a stored group, so it must reach the table
        // as NULL, just as it does after a drop on that node.
        group = toGroup ? Value(other) : Value(TfCAGroupList::NoGroup);
        name = toGroup ? "Прочие" : "Без группы";
        return true;
    });
    list->setGroup();
    QCOMPARE(offered, Value(Trade));

    // Counts both counterparties under one condition: 2 comes out only if the drop and the menu
    // stored the same value.
    const QString sql = "SELECT COUNT(*) FROM CA_ContrAgent WHERE id_ContrAgent IN (1, 2) AND ";
    if (toGroup)
        QCOMPARE(scalar(*m_server, sql + "id_CAGroup = ?", {other}), 2);
    else
        QCOMPARE(scalar(*m_server, sql + "id_CAGroup IS NULL"), 2);
}

void tst_Counterparties::dropRefusedOnFixedNodesAndOtherBusiness() {
    QWidget host;
    host.setObjectName("NavHost");
    auto* nav = new TfCaNavigator(&host);
    auto* groups = test::child<TfCAGroupList>(nav, "fCAGroupList1");
    auto* list = test::child<TfCntrAgentList>(nav, "fCntrAgentList1");
    nav->InitByCA(Value(1), Value(), Value(), Value(), false, true, -1, true);
    // These three nodes are views over many records and not groups, so there is nothing to store
    // for a drop on them. NoGroup is left out because it does accept one.
    for (int fixed : {TfCAGroupList::FullList, TfCAGroupList::AllRepr, TfCAGroupList::Undefined})
        QVERIFY(!groups->OrgTreeViewDragOver(groups->findNode(fixed), list));

    // All businesses: a group of business 1 accepts, the "Без группы" of business 2 does not.
    groups->Init(Value(), Value(-13), Value(), false, true, true, true, true, -1, true);
    QVERIFY(test::child<QTreeWidget>(groups, "OrgTreeView")->topLevelItemCount() == 3);
    QTreeWidgetItem* production = test::child<QTreeWidget>(groups, "OrgTreeView")->topLevelItem(1);
    QCOMPARE(production->text(0), QString("Производство"));
    // Each business has its own "Без группы", so the kind of node alone does not decide: the
    // business it stands under has to match that of the dragged counterparty.
    QVERIFY(!groups->OrgTreeViewDragOver(production->child(0), list));
    QVERIFY(groups->OrgTreeViewDragOver(groups->findNode(int(groupId("Прочие"))), list));
}

void tst_Counterparties::commentGridFollowsShowComm_data() {
    QTest::addColumn<bool>("showComm");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// With "ShowComm" off the grid is absent and no comment is ever asked for.
void tst_Counterparties::commentGridFollowsShowComm() {
    QFETCH(bool, showComm);
    // Set before the list is built, so the flag holds both in its constructor and in Init.
    m_dm->settings.ShowComm = showComm;
    QWidget host;
    host.setObjectName("ListHost");
    auto* list = new TfCntrAgentList(&host);
    list->Init(Value(1), Value(Trade), Value(), Value(), Value(), false, true);
    QCOMPARE(test::child<DataGrid>(list, "dbgComment")->isVisibleTo(&host), showComm);
    // An inactive dataset was not opened, so with the flag off no comments were loaded behind the
    // hidden grid.
    QCOMPARE(list->comments().active(), showComm);
    if (showComm) {
        QCOMPARE(columnValues(&list->comments(), "Comment"),
                 (QStringList{"Платит в срок", "Просил отсрочку в марте"}));
        // Counterparty 3 has no comments, so moving to it must empty the grid; rows left from
        // counterparty 1 would show as 2.
        list->locate(Value(3));
        QCOMPARE(list->comments().recordCount(), 0);
    }
}

RAVEL_TEST_RUN(tst_Counterparties, ravel::GuardedApplication)

} // namespace tst_counterparties

#include "tst_counterparties.moc"
