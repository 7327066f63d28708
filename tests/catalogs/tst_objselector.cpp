/*
 * Drives the object selector dialog and the explorer inside it through their real widgets, against
 * a server filled with demo data. Slots that need a session log in with logInAs and describe the
 * wanted object in a TSelectedObj. They then either call SelectUnivObject, which is modal and
 * therefore needs its ModalScript prepared beforehand, or build a TfEForm and initialise it
 * directly. Results are read from child widgets found by object name and from the explorer's
 * getters. The server environment and the global Options() are shared state, so init and cleanup
 * set them up and take them down around every slot and every data row.
 */
#include "catalogs/counterparties/TfCAGroupList.h"
#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/counterparties/TfCntrAgentList.h"
#include "catalogs/counterparties/TfReprList.h"
#include "catalogs/explorer/TEForm.h"
#include "catalogs/explorer/TUnivSelector.h"
#include "catalogs/explorer/TfEForm.h"
#include "catalogs/explorer/model/TEObj.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "catalogs/places/TAccsFrame.h"
#include "catalogs/places/TWareHouseFrame.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/mainwindow/TMainForm.h"
#include "core/model/OptionFlags.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/catalogs/ObjTestEnv.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace tst_objselector {

using namespace ravel;

// singleNodeHidesTreeAndToolBar passes a literal 1 as the business and expects Trade as the page
// tag, so this id has to stay 1 in the seed.
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
constexpr qint64 Production = server::DemoSeed::ProductionBusinessId;

// Returns the captions of the root items in display order. What they are depends on the session:
// business nodes when several businesses are visible, kind nodes when there is just one.
QStringList topTexts(const QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

// Goes one level down only, which is enough for the kind nodes under a business.
QStringList childTexts(const QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// Takes a plain QObject so that the modal selector and the system objects window can both be
// searched for their hosted explorer.
TfEForm* explorerOf(const QObject& window) {
    return test::child<TfEForm>(window, "fEForm1");
}

QTreeWidget* treeOf(const TfEForm* explorer) {
    return test::child<QTreeWidget>(explorer, "TreeView1");
}

// Returns the page widget itself, so a caller checks which page is open by comparing pointers with
// page().
QWidget* currentPage(const TfEForm& explorer) {
    return test::child<QStackedWidget>(explorer, "PageControl1")->currentWidget();
}

// Finds a page by object name whether or not it is the open one, so the tag of a page in the
// background can be read too.
QWidget* page(const TfEForm& explorer, const char* name) {
    return test::child<QWidget>(explorer, name);
}

// The universal object selector and the explorer it hosts, against the real server: masks, hidden kinds,
// preselection, the record handed back, cancel, rights per kind node, and the system objects window.
class tst_ObjSelector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs init and cleanup around each data row as well, so a row never sees the session
    // or the options of the row before it.
    void init();
    void cleanup();
    // Qt Test pairs a slot with the one of the same name plus "_data": the data slot fills the
    // table, then the other runs once per row.
    void prompt_data();
    void prompt();
    void returnsPreselectedObjectOfEachKind_data();
    void returnsPreselectedObjectOfEachKind();
    void cancelLeavesRecordUnchanged();
    void doubleClickOnListGridConfirms();
    void hiddenKindsNeverAppear();
    void treeOfSeveralBusinesses();
    void singleNodeHidesTreeAndToolBar();
    void okFollowsKindMask();
    void noRightsPageForForbiddenKind();
    void listNotReloadedForSameBusiness();
    void refreshKeepsChosenObject();
    void systemObjectsWindowIsSingle();

private:
    void logInAs(const QString& login);

    // Declared before m_env, so the settings directory outlives the environment when the members
    // are destroyed in reverse order.
    QTemporaryDir m_store;
    test::ObjTestEnv m_env;
};

void tst_ObjSelector::initTestCase() {
    // Settings go to a temporary directory that is removed with this object, so a run neither
    // reads nor changes the settings of the person running it.
    UserStore::setCurrentDirectory(m_store.path());
}

void tst_ObjSelector::init() {
    QVERIFY(m_env.start("admin", {server::DemoSeed::seedCounterparties}));
    // Options() hands out a reference to shared flags. They are reset here and again in cleanup,
    // because hiddenKindsNeverAppear changes them and a leftover flag would remove nodes that
    // other slots expect.
    Options() = OptionFlags{};
}

void tst_ObjSelector::logInAs(const QString& login) {
    QVERIFY(m_env.relogIn(login));
}

void tst_ObjSelector::cleanup() {
    // The system objects window outlives the slot that opened it, so it is destroyed here, while
    // the environment is still running and before the next slot asks for the instance.
    if (TEForm* form = TEForm::instance())
        delete form;
    m_env.stop();
    Options() = OptionFlags{};
}

void tst_ObjSelector::prompt_data() {
    // A mask holds one bit per object kind, 1 << kind. For example 0x84 is 0x4 + 0x80, the bits of
    // kinds 2 and 7, which gives an account or a representative of a counterparty.
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one kind") << 0x4 << "Выберите счет";
    QTest::newRow("two kinds") << 0x84 << "Выберите счет или представителя контрагента";
    // With more than two kinds, commas separate the words and "или" stands before the last one
    // only.
    QTest::newRow("three kinds") << (0x4 | 0x8 | 0x100) << "Выберите счет, склад или товар";
    QTest::newRow("counterparty keeps its spelling") << 0x20 << "Выберите конитрагента";
    // Kind 9 adds no word, so the prompt ends right after the verb and its blank.
    QTest::newRow("representatives list has no word") << 0x200 << "Выберите ";
}

void tst_ObjSelector::prompt() {
    QFETCH(int, mask);
    QFETCH(QString, expected);
    QCOMPARE(SelectorPrompt(static_cast<quint16>(mask)), expected);
}

void tst_ObjSelector::returnsPreselectedObjectOfEachKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mask");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<qint64>("business");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("state");
    // In each row the mask is 1 << kind, so the selector offers nothing but the kind of the
    // preselected object. The state text also checks the grammatical gender of the verb, "Выбран"
    // against "Выбрано".
    QTest::newRow("account") << 2 << 0x4 << qint64(3) << Production << "Расчетный счет производства"
                             << "Выбран счет Расчетный счет производства";
    QTest::newRow("warehouse") << 3 << 0x8 << qint64(152) << Production << "Склад сырья"
                               << "Выбран склад Склад сырья";
    QTest::newRow("manufacture") << 4 << 0x10 << qint64(2) << Production << "Цех №2"
                                 << "Выбрано производство Цех №2";
    QTest::newRow("counterparty") << 5 << 0x20 << qint64(2) << Trade << "ЗАО «Поставщик»"
                                  << "Выбран контрагент ЗАО «Поставщик»";
    QTest::newRow("ware") << 8 << 0x100 << qint64(3) << Trade << "Сок яблочный"
                          << "Выбран товар Сок яблочный";
    // This row and the next use the same representative, id 4, through two kinds. Only kind 7 is
    // expected to hand back the counterparty as well.
    QTest::newRow("representative of a counterparty") << 7 << 0x80 << qint64(4) << Production << "ООО «Снаб»"
                                                      << "Выбран представитель контрагента ООО «Снаб»";
    QTest::newRow("representative") << 9 << 0x200 << qint64(4) << Production << "ООО «Снаб»"
                                    << "Выбран представитель ООО «Снаб»";
}

// Each kind alone: the selector opens on the preselected object in its business's node, OK at once hands
// back the business, id, kind and name.
void tst_ObjSelector::returnsPreselectedObjectOfEachKind() {
    QFETCH(int, kind);
    QFETCH(int, mask);
    QFETCH(qint64, id);
    QFETCH(qint64, business);
    QFETCH(QString, name);
    QFETCH(QString, state);
    logInAs("admin");
    // Only the id and the kind are filled in. The business expected afterwards, such as Production
    // for account 3, has to be found from the object itself.
    TSelectedObj obj;
    obj.ID = Value(id);
    obj.ObjType = static_cast<quint8>(kind);
    QString shownState, prompt;
    // The step must be queued before SelectUnivObject is called, because that call returns only
    // after the dialog has closed.
    ModalScript script;
    script.add([&](QDialog& d) {
        auto& sel = static_cast<TUnivSelector&>(d);
        // The navigator's group tree settles after a short delay; the idle update follows it.
        QTRY_VERIFY_WITH_TIMEOUT((sel.updateActions(), test::child<QPushButton>(sel, "btnOk")->isEnabled()),
                                 3000);
        // Both labels are copied before the click, since OK ends the dialog and its widgets must
        // not be touched after that.
        shownState = test::child<QLabel>(sel, "Label1")->text();
        prompt = test::child<QLabel>(sel, "Label2")->text();
        test::child<QPushButton>(sel, "btnOk")->click();
    });
    QVERIFY(SelectUnivObject(nullptr, AllUserBusinesses, obj, Value(), static_cast<quint16>(mask)));
    QCOMPARE(shownState, state);
    QCOMPARE(prompt, SelectorPrompt(static_cast<quint16>(mask)));
    QCOMPARE(obj.ObjType, quint8(kind));
    QCOMPARE(obj.ID, Value(id));
    QCOMPARE(obj.Name, name);
    QCOMPARE(obj.id_Bsn, Value(business));
    QVERIFY(!obj.BsnName.isEmpty());
    if (kind == 7) {
        QCOMPARE(obj.CAName, Value("ООО «Снаб»"));
        QCOMPARE(obj.id_ContrAgent, Value(4));
    } else {
        // Kind 9 lands here too: it returns the representative without its counterparty.
        QVERIFY(obj.CAName.isNull());
        QVERIFY(obj.id_ContrAgent.isNull());
    }
    if (kind == 8)
        QCOMPARE(obj.id_Ctg_Goods, 3); // the ware's category is the one shown
}

void tst_ObjSelector::cancelLeavesRecordUnchanged() {
    logInAs("admin");
    // The record starts with values that a confirmed choice would replace, the name "до" and
    // category 77, so any write made on the cancel path shows up.
    TSelectedObj obj;
    obj.ID = Value(2);
    obj.ObjType = 2;
    obj.Name = QStringLiteral("до");
    obj.id_Ctg_Goods = 77;
    ModalScript script;
    script.reject();
    QVERIFY(!SelectUnivObject(nullptr, AllUserBusinesses, obj, Value(), 0x4));
    QCOMPARE(obj.ID, Value(2));
    QCOMPARE(obj.Name, QString("до"));
    QCOMPARE(obj.id_Ctg_Goods, 77);
    // The business was never set, so a value here would mean that the dialog had filled in the
    // preselected object's details before being confirmed.
    QVERIFY(obj.id_Bsn.isNull());
    QVERIFY(obj.BsnName.isEmpty());
}

// A double click confirms only on the list grid of the chosen kind, never on the tree.
void tst_ObjSelector::doubleClickOnListGridConfirms() {
    logInAs("admin");
    TSelectedObj obj;
    obj.ID = Value(2);
    obj.ObjType = 2;
    ModalScript script;
    script.add([](QDialog& d) {
        auto& sel = static_cast<TUnivSelector&>(d);
        // Keyboard focus is granted only within the active window, and the wait for the grid's
        // focus below depends on it.
        d.activateWindow();
        QTreeWidget* tree = treeOf(explorerOf(sel));
        tree->setFocus();
        // Without a position the click goes to the centre of the viewport. The dialog has to be
        // still open afterwards, or the grid step would have nothing to work on.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton);
        QVERIFY(d.isVisible());
        QTableView* grid =
            test::child<ravel::DataGrid>(test::child<TAccsFrame>(explorerOf(sel), "fAccs"), "grid")->view();
        grid->setFocus();
        // Focus may arrive late, so the step waits until the grid really has it before
        // double-clicking.
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    });
    QVERIFY(SelectUnivObject(nullptr, AllUserBusinesses, obj, Value(), 0x4));
    QCOMPARE(obj.ID, Value(2));
}

// Kinds hidden in the settings never appear, even when asked for; the prompt leaves their words out.
void tst_ObjSelector::hiddenKindsNeverAppear() {
    logInAs("user");
    // The call below asks for 0x4 + 0x8 + 0x10 + 0x100 = 0x11C. The two hidden kinds take away 0x8
    // and 0x100, which leaves the 0x14 that the explorer's mask is compared with.
    Options().HideWH = true;
    Options().HideWare = true;
    QStringList nodes;
    QString prompt;
    ModalScript script;
    script.add([&](QDialog& d) {
        auto& sel = static_cast<TUnivSelector&>(d);
        nodes = topTexts(treeOf(explorerOf(sel)));
        prompt = test::child<QLabel>(sel, "Label2")->text();
        QCOMPARE(explorerOf(sel)->mask(), ObjKinds(0x4 | 0x10));
        // The frames of hidden kinds must not even be created. Plain findChild is used because it
        // returns null for a missing child, which is the wanted result here.
        QVERIFY(!explorerOf(sel)->findChild<QWidget*>("fWareHouse"));
        QVERIFY(!explorerOf(sel)->findChild<QWidget*>("fWare"));
        d.reject();
    });
    TSelectedObj obj;
    QVERIFY(!SelectUnivObject(nullptr, AllUserBusinesses, obj, Value(), 0x4 | 0x8 | 0x10 | 0x100));
    // The plain user sees one business: its kind nodes stand at the root.
    QCOMPARE(nodes, (QStringList{"Счета", "Производство"}));
    QCOMPARE(prompt, QString("Выберите счет или производство"));
}

void tst_ObjSelector::treeOfSeveralBusinesses() {
    logInAs("admin");
    // The main form exists before the explorer so that there is a status bar for the lists to
    // write to.
    TMainForm mainForm;
    TfEForm explorer;
    TSelectedObj none;
    explorer.Init(none, Value(AllUserBusinesses), Value(0), 0x4 | 0x20 | 0x200 | 0x100);
    // The frames made behind the empty page leave no list count in the status bar.
    QCOMPARE(mainForm.StatusText(1), QString());
    const QStringList roots = topTexts(treeOf(&explorer));
    QVERIFY(roots.size() >= 3);
    QVERIFY(roots.first().startsWith(TxtBusinessNode));
    // The nodes do not follow the order of the mask bits: representatives, kind 9, stand before
    // wares, kind 8.
    QCOMPARE(childTexts(treeOf(&explorer)->topLevelItem(0)),
             (QStringList{"Счета", "Контрагенты", "Представители", "Товар"}));
    QCOMPARE(currentPage(explorer), page(explorer, "tsEmpty"));
    QVERIFY(!test::child<QLabel>(explorer, "Image1")->pixmap().isNull()); // the JPEG picture decodes
    QVERIFY(treeOf(&explorer)->isVisible() || !treeOf(&explorer)->isHidden());
    // With no node chosen the kind is 0 and the business is -1, not null.
    QCOMPARE(explorer.GetSelectedKind(), quint8(0));
    QCOMPARE(explorer.GetSelectedBsn(), Value(-1));

    // A business node shows its page and the edit action; a kind node carries its business.
    treeOf(&explorer)->setCurrentItem(treeOf(&explorer)->topLevelItem(1));
    QCOMPARE(currentPage(explorer), page(explorer, "tsBsn"));
    QVERIFY(explorer.actions().aBsnProp->isEnabled());
    QCOMPARE(test::child<QLabel>(explorer, "lbBsn")->text(), roots[1]);
    QVERIFY(!explorer.IsObjectSelected());
    // SelectKindNode makes the node of this business and kind current and returns whether there
    // was one; the unknown business 9999 further down gives false.
    QVERIFY(explorer.SelectKindNode(Value(Production), 2));
    QCOMPARE(explorer.GetSelectedBsn(), Value(Production));
    QCOMPARE(currentPage(explorer), page(explorer, "tsFin"));
    QVERIFY(!explorer.actions().aBsnProp->isEnabled());
    // A page's tag is the id of the business whose list it was last initialised for.
    QCOMPARE(explorer.pageTag(page(explorer, "tsFin")), int(Production));
    QVERIFY(!explorer.SelectKindNode(Value(9999), 2));
}

// A single business with a single kind: that node is chosen at once, the tree and (through a function)
// the tool bar hide, both business actions are disabled and the list is open.
void tst_ObjSelector::singleNodeHidesTreeAndToolBar() {
    logInAs("user");
    TfEForm explorer;
    TSelectedObj none;
    explorer.InitForFunction(none, Value(1), Value(0), 0x8);
    QCOMPARE(treeOf(&explorer)->topLevelItemCount(), 1);
    // The explorer is never shown here, so isVisible() would be false for every child. isHidden()
    // tells whether the tree itself was hidden explicitly.
    QVERIFY(treeOf(&explorer)->isHidden());
    QVERIFY(test::child<QToolBar>(explorer, "ToolBar1")->isHidden());
    QVERIFY(!explorer.actions().aShowTree->isChecked());
    QVERIFY(!explorer.actions().aNewBsn->isEnabled());
    QVERIFY(!explorer.actions().aBsnProp->isEnabled());
    QCOMPARE(currentPage(explorer), page(explorer, "tsWH"));
    QCOMPARE(explorer.GetSelectedKind(), quint8(3));
    QCOMPARE(explorer.pageTag(page(explorer, "tsWH")), int(Trade));
    // The dataset is already active although no node was clicked: choosing the single node also
    // loads its list.
    QVERIFY(test::child<TWareHouseFrame>(explorer, "fWareHouse")->rows().active());
}

// Counterparties and their representatives share a node: with 0x80 alone a counterparty row is never a
// choice; with the representatives box shown the kind becomes 7.
void tst_ObjSelector::okFollowsKindMask() {
    logInAs("admin");
    TfEForm explorer;
    TSelectedObj pre;
    pre.ID = Value(1);
    pre.ObjType = 5;
    // The preselected object is of kind 5, whose bit is 0x20, but only 0x80 is allowed. The node
    // still opens, because kinds 5 and 7 share it.
    explorer.Init(pre, Value(Trade), Value(0), 0x80);
    auto* navigator = test::child<TfCaNavigator>(explorer, "fCaNavigator");
    navigator->SetReprVisible(false);
    QCOMPARE(explorer.GetSelectedKind(), quint8(5));
    QVERIFY(!explorer.IsObjectSelected());
    // The current kind turns from 5 into 7, whose bit 0x80 is in the mask, so the same position in
    // the navigator now counts as a choice, and its name is the representative's.
    navigator->SetReprVisible(true);
    QCOMPARE(explorer.GetSelectedKind(), quint8(7));
    QVERIFY(explorer.IsObjectSelected());
    QCOMPARE(explorer.GetSelectedName(), navigator->GetReprName());
}

// A kind node whose rights the user lacks shows the no-rights page and never hands out the object of the
// list shown before.
void tst_ObjSelector::noRightsPageForForbiddenKind() {
    {
        server::Database db;
        db.open(m_env.server->dbPath());
        // The rights are removed before the login below, so the session starts without them. The
        // block also closes this extra database handle before that.
        db.execute("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Func IN (2, 6)",
                   {server::DemoSeed::UserGroupId});
    }
    logInAs("user");
    TfEForm explorer;
    TSelectedObj none;
    explorer.Init(none, Value(Trade), Value(0), 0x4 | 0x8);
    // The permitted warehouse list is opened first, so that there is an earlier list whose object
    // could wrongly be handed out once the accounts node is chosen.
    QVERIFY(explorer.SelectKindNode(Value(Trade), 3));
    QCOMPARE(currentPage(explorer), page(explorer, "tsWH"));
    QVERIFY(explorer.SelectKindNode(Value(Trade), 2));
    QCOMPARE(currentPage(explorer), page(explorer, "tsNoRights"));
    QCOMPARE(explorer.pageTag(page(explorer, "tsFin")), -26); // never initialised
    QVERIFY(!explorer.IsObjectSelected());
    QVERIFY(explorer.GetSelectedID().isNull());
}

void tst_ObjSelector::listNotReloadedForSameBusiness() {
    logInAs("admin");
    TfEForm explorer;
    TSelectedObj none;
    explorer.Init(none, Value(AllUserBusinesses), Value(0), 0x4 | 0x8);
    QVERIFY(explorer.SelectKindNode(Value(Trade), 2));
    // The frame is positioned on account 2 directly, without the explorer's knowledge. If coming
    // back to the node loaded the list again, this position would be lost.
    test::child<TAccsFrame>(explorer, "fAccs")->Init(Value(2), Value(Trade), false, true);
    QCOMPARE(explorer.GetSelectedID(), Value(2));
    QVERIFY(explorer.SelectKindNode(Value(Trade), 3));
    QVERIFY(explorer.SelectKindNode(Value(Trade), 2));
    QCOMPARE(explorer.GetSelectedID(), Value(2)); // the list kept its group and row
    // Another business does force a new load, and the page's tag moves from Trade to Production
    // with it.
    QVERIFY(explorer.SelectKindNode(Value(Production), 2));
    QCOMPARE(test::child<TAccsFrame>(explorer, "fAccs")->business(), Value(Production));
    QCOMPARE(explorer.pageTag(page(explorer, "tsFin")), int(Production));
}

void tst_ObjSelector::refreshKeepsChosenObject() {
    logInAs("admin");
    TfEForm explorer;
    TSelectedObj none;
    explorer.Init(none, Value(AllUserBusinesses), Value(0), 0x8);
    QVERIFY(explorer.SelectKindNode(Value(Production), 3));
    // Warehouse 153 is chosen by moving the dataset's cursor, not by preselection, so the refresh
    // has to pick up the current row itself and restore both node and row.
    QVERIFY(test::child<TWareHouseFrame>(explorer, "fWareHouse")->rows().locate("id_Warehouse", Value(153)));
    explorer.actions().aRefresheBsn->trigger();
    QCOMPARE(explorer.GetSelectedBsn(), Value(Production));
    QCOMPARE(explorer.GetSelectedID(), Value(153));
}

// The main window's catalogs command opens one system objects window; asking again with no preselection
// only brings it forward.
void tst_ObjSelector::systemObjectsWindowIsSingle() {
    logInAs("admin");
    // The command is looked up in the Openers registry, so it has to be registered before the next
    // line can fetch it.
    RegisterObjectCommands();
    Openers::get().command(MainCommand::aCatalogs)(nullptr);
    TEForm* form = TEForm::instance();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QString("Объекты системы"));
    TfEForm* explorer = explorerOf(*form);
    QCOMPARE(explorer->mask(), ObjKinds(EFormKinds));
    treeOf(explorer)->setCurrentItem(treeOf(explorer)->topLevelItem(0));
    // The item's address is remembered because a rebuilt tree would consist of new items, even
    // with the same captions.
    QTreeWidgetItem* chosen = treeOf(explorer)->currentItem();
    TSelectedObj none;
    ShowEForm(none, Value(AllUserBusinesses), 0);
    QCOMPARE(TEForm::instance(), form);
    QCOMPARE(treeOf(explorer)->currentItem(), chosen); // not rebuilt
    // A preselection, unlike the empty record before, makes the open window move: the same
    // explorer pointer now reports ware 3.
    TSelectedObj pre;
    pre.ID = Value(3);
    pre.ObjType = 8;
    ShowEForm(pre, Value(AllUserBusinesses), 0);
    QCOMPARE(explorer->GetSelectedKind(), quint8(8));
    QCOMPARE(explorer->GetSelectedID(), Value(3));
    // The registry is global, so the commands registered above are removed again for the slots
    // that follow.
    Openers::get().clear();
}

RAVEL_TEST_MAIN(tst_ObjSelector)

} // namespace tst_objselector

#include "tst_objselector.moc"
