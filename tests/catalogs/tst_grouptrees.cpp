/*
 * Tests the group trees of the account, representative, manufacture and warehouse catalogs
 * together with the server calls behind them. Some tests trigger the tree's actions and then read
 * the database to see what was stored; others call the server methods directly to see which
 * arguments are refused. Dialogs and message boxes are answered by scripts, which have to be
 * filled before the action is triggered, because the action runs its dialogs to the end before it
 * returns. In the trees, ID -1 is the node for objects without a group and -2 the full list.
 */
#include "catalogs/base/TAccGrp.h"
#include "catalogs/base/TFrmuInputQuery_Grp.h"
#include "catalogs/counterparties/TfReprGroup.h"
#include "catalogs/places/TWareHouseFrame.h"
#include "catalogs/places/TfAccGroup.h"
#include "catalogs/places/TfMNGroup.h"
#include "catalogs/places/TfWHGroup.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "tests/catalogs/GroupCatalogFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QtTest>

namespace tst_grouptrees {

using namespace ravel;

// The captions of the tree as an indented outline, one node per line.
QStringList outline(QTreeWidget* tree) {
    QStringList lines;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// The numbers are the same as the GrpKind stored with a group, so a test can use one value for the
// widget and for its queries. Any number other than 0, 1 or 2 gives the warehouse tree.
std::unique_ptr<TfGroupTree> makeTree(int kind) {
    switch (kind) {
    case 0:
        return std::make_unique<TfAccGroup>();
    case 1:
        return std::make_unique<TfReprGroup>();
    case 2:
        return std::make_unique<TfMNGroup>();
    default:
        return std::make_unique<TfWHGroup>();
    }
}

// Answers whichever group dialog the tree opens with a name.
ModalScript::Handler nameGroup(const QString& name) {
    // The name is captured by copy because the handler runs later, when the dialog opens and
    // nameGroup has long returned.
    return [name](QDialog& d) {
        if (auto* acc = qobject_cast<TAccGrp*>(&d))
            test::child<QLineEdit>(acc, "Edit1")->setText(name);
        else if (auto* grp = qobject_cast<TFrmuInputQuery_Grp*>(&d))
            test::child<QLineEdit>(grp, "Edit1")->setText(name);
        else if (auto* query = qobject_cast<QInputDialog*>(&d))
            query->setTextValue(name);
        else
            QFAIL("unexpected dialog");
        // QFAIL returns from the handler, so this line is reached only for the three known
        // dialogs, with the name already filled in.
        d.accept();
    };
}

// The class has no members: each slot opens its own session and adds the groups it needs, so a new
// slot should do the same instead of relying on an earlier one.
class tst_GroupTrees : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accountTreeNestsGroupsAndDropsOrphans();
    void sameBusinessOnlyMovesTheSelection();
    void createRenameDelete_data();
    void createRenameDelete();
    void duplicateNameIsRefusedWithItsMessage();
    void accountGroupCannotBecomeItsOwnAncestor();
    void deletionTheDataNeedsIsRefused();
    void emptyNameKeepsTheDialogOpen();
    void dropMovesTheCurrentRowAndNoGroupIsNull();
    void rightsOfTheSessionUserApply();
    void eachKindNeedsItsOwnFunction_data();
    void eachKindNeedsItsOwnFunction();
};

void tst_GroupTrees::accountTreeNestsGroupsAndDropsOrphans() {
    test::CatalogSession s;
    // A group whose parent is missing never shows, nor do the groups below it; parents come after children.
    s.execute("INSERT INTO Obj_Group (id_Group, GrpKind, id_business, Name, NameKey, PID) VALUES "
              "(300, 0, 1, 'Аа дочерняя', 'АА ДОЧЕРНЯЯ', 302), (301, 0, 1, 'Сирота', 'СИРОТА', 301), "
              "(302, 0, 1, 'Яя родитель', 'ЯЯ РОДИТЕЛЬ', NULL)");
    TfAccGroup tree;
    tree.Init(nullptr, Value(), 1, true, true, true, 201);
    // "Сирота" is absent, and the two special nodes enclose the real groups: the one without a
    // group first, the full list last.
    QCOMPARE(outline(test::child<QTreeWidget>(tree, "OrgTreeView")),
             (QStringList{"Без группы", "Банки", "  Валютные", "    Доллары", "Кассы", "Яя родитель",
                          "  Аа дочерняя", "Полный список"}));
    // Null selects "Без группы"; the excluded group and those below it are greyed.
    QCOMPARE(tree.GetSelectedGroupId().toInt(), -1);
    tree.SelectGroup(202);
    QVERIFY(tree.IsSelectedExcluded());
    QCOMPARE(tree.GetParentGroupId().toInt(), 201);
    tree.SelectGroup(2);
    QVERIFY(!tree.IsSelectedExcluded());
    QVERIFY(tree.actions().aNewCh->isEnabled());
    // An ID that is not in the tree does not keep the old selection but falls to the full list,
    // -2, which has no properties to edit.
    tree.SelectGroup(999);
    QCOMPARE(tree.GetSelectedGroupId().toInt(), -2);
    QVERIFY(!tree.actions().aProperty->isEnabled());
    QCOMPARE(tree.GetSelBsnID(), 1);
}

void tst_GroupTrees::sameBusinessOnlyMovesTheSelection() {
    test::CatalogSession s;
    TfWHGroup tree;
    // The first Init for business -1 builds nothing: the frame starts with -1 stored.
    tree.Init(nullptr, Value(), -1, true, true, true);
    QCOMPARE(test::child<QTreeWidget>(tree, "OrgTreeView")->topLevelItemCount(), 0);
    // With the last two flags false, neither special node is built. The "(1)" is the number of
    // warehouses in the group, and a group with none shows no number.
    tree.Init(nullptr, Value(), 1, true, false, false);
    QCOMPARE(outline(test::child<QTreeWidget>(tree, "OrgTreeView")),
             (QStringList{"Основные склады (1)", "Удаленные склады"}));
    // The row is written behind the tree's back, so the node count tells whether the next Init
    // reads the groups again.
    s.execute("INSERT INTO Obj_Group (GrpKind, id_business, Name, NameKey) VALUES (3, 1, 'Новая', 'НОВАЯ')");
    // The business is the same as before, so only the selection moves to 3. Neither the new group
    // nor the special nodes appear yet, although the flags now ask for them.
    tree.Init(nullptr, 3, 1, true, true, true);
    QCOMPARE(test::child<QTreeWidget>(tree, "OrgTreeView")->topLevelItemCount(), 2);
    QCOMPARE(tree.GetSelectedGroupId().toInt(), 3);
    // A warehouse group with warehouses cannot be deleted; an empty one can.
    QVERIFY(!tree.actions().aDelete->isEnabled());
    // The refresh rebuilds with both special nodes.
    tree.RefresheExecute();
    QCOMPARE(outline(test::child<QTreeWidget>(tree, "OrgTreeView")).first(), QStringLiteral("Без группы"));
    // Two seeded groups, the inserted one and the two special nodes make five.
    QCOMPARE(outline(test::child<QTreeWidget>(tree, "OrgTreeView")).size(), 5);
    QCOMPARE(tree.GetSelectedGroupId().toInt(), 3);
}

// The kind picks the tree through makeTree and also serves as GrpKind in the query that looks for
// the new group.
void tst_GroupTrees::createRenameDelete_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("business");
    QTest::newRow("accounts") << 0 << 1;
    QTest::newRow("representatives") << 1 << 1;
    QTest::newRow("manufactures") << 2 << 2;
    QTest::newRow("warehouses") << 3 << 1;
}

void tst_GroupTrees::createRenameDelete() {
    QFETCH(int, kind);
    QFETCH(int, business);
    test::CatalogSession s;
    std::unique_ptr<TfGroupTree> tree = makeTree(kind);
    tree->Init(nullptr, Value(), business, true, true, true);

    ModalScript dialogs;
    dialogs.add(nameGroup("Новая группа"));
    tree->actions().aNew->trigger();
    // Nothing pending means that the dialog did open and took its answer.
    QCOMPARE(dialogs.pending(), 0);
    const Value id =
        s.scalar("SELECT id_Group FROM Obj_Group WHERE GrpKind = ? AND Name = 'Новая группа'", {kind});
    QVERIFY(!id.isNull());
    // The tree must have reloaded and moved to the new group, because the rename below works on
    // whatever is selected.
    QCOMPARE(tree->GetSelectedGroupId().toInt(), id.toInt());
    QCOMPARE(tree->GetSelectedGroupName(), QStringLiteral("Новая группа"));

    dialogs.add(nameGroup("Переименованная"));
    tree->actions().aProperty->trigger();
    QCOMPARE(s.scalar("SELECT Name FROM Obj_Group WHERE id_Group = ?", {id}).toString(),
             QStringLiteral("Переименованная"));
    // The node is looked up by the ID from before the rename, so the group was changed in place
    // and not replaced by a new one.
    QVERIFY(tree->findGroup(static_cast<int>(id.toInt())));

    tree->SelectGroup(id);
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    tree->actions().aDelete->trigger();
    QCOMPARE(boxes.texts(), QStringList{"Удалить группу \"Переименованная\"?"});
    QCOMPARE(boxes.log().first().caption, QStringLiteral("Подтвердите удаление"));
    // The box defaults to No, so confirming it by habit does not delete the group.
    QCOMPARE(boxes.log().first().defaultButton, MessageButton::No);
    QVERIFY(s.scalar("SELECT id_Group FROM Obj_Group WHERE id_Group = ?", {id}).isNull());
    QVERIFY(!tree->findGroup(static_cast<int>(id.toInt())));
}

void tst_GroupTrees::duplicateNameIsRefusedWithItsMessage() {
    test::CatalogSession s;
    TfWHGroup tree;
    tree.Init(nullptr, Value(), 1, true, true, true);
    ModalScript dialogs;
    // Differs from the seeded "Основные склады" only in letter case, so the comparison of names
    // has to ignore case.
    dialogs.add(nameGroup("основные СКЛАДЫ"));
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    // The refusal ends inside the command, shown with the server's own text.
    tree.actions().aNew->trigger();
    QCOMPARE(boxes.texts(), QStringList{"Группа с таким название уже существует."});
    // Still the two seeded groups, so the refused name left no row behind.
    QCOMPARE(s.scalar("SELECT COUNT(*) FROM Obj_Group WHERE GrpKind = 3 AND id_business = 1").toInt(), 2);
}

void tst_GroupTrees::accountGroupCannotBecomeItsOwnAncestor() {
    test::CatalogSession s;
    ServerConnection* ca = s.dm->rsCA;
    // "Банки" (1) holds "Валютные" (201) which holds "Доллары" (202).
    QCOMPARE(ca->call(names::method::xxx_Group_Edit_v2, {0, 1, "Банки", false, 202}).toInt(), -1);
    QCOMPARE(ca->call(names::method::xxx_Group_Edit_v2, {0, 1, "Банки", false, 1}).toInt(), -1);
    QVERIFY(s.scalar("SELECT PID FROM Obj_Group WHERE id_Group = 1").isNull());
    // Moving under another branch, or to the base level with -1, is fine.
    QCOMPARE(ca->call(names::method::xxx_Group_Edit_v2, {0, 202, "Доллары", false, 2}).toInt(), 202);
    QCOMPARE(s.scalar("SELECT PID FROM Obj_Group WHERE id_Group = 202").toInt(), 2);
    // The -1 is stored as NULL, which is how a group at the base level is kept.
    QCOMPARE(ca->call(names::method::xxx_Group_Edit_v2, {0, 202, "Доллары", true, -1}).toInt(), 202);
    QVERIFY(s.scalar("SELECT PID FROM Obj_Group WHERE id_Group = 202").isNull());
    // A parent of another business is refused with its reason; the parent argument exists for accounts only.
    QVERIFY_THROWS_EXCEPTION(ServerError,
                             ca->call(names::method::xxx_Group_Add_v2, {0, 1, "Чужая", false, 6}));
    QCOMPARE(s.scalar("SELECT COUNT(*) FROM Obj_Group WHERE Name = 'Чужая'").toInt(), 0);
    // Even a Null in the fifth place is one argument too many for a warehouse group, so the call
    // throws instead of answering -1.
    QVERIFY_THROWS_EXCEPTION(ServerError,
                             ca->call(names::method::xxx_Group_Add_v2, {3, 1, "Склад", false, Value()}));

    // Through the tree: the dialog's parent becomes the new parent.
    TfAccGroup tree;
    tree.Init(nullptr, 201, 1, true, true, true);
    ModalScript dialogs;
    // Edit2 shows the name of the present parent. The new one is put straight into parentGroup,
    // which spares the test a second dialog for choosing it.
    dialogs.add([](QDialog& d) {
        auto* form = qobject_cast<TAccGrp*>(&d);
        QCOMPARE(test::child<QLineEdit>(form, "Edit2")->text(), QStringLiteral("Банки"));
        form->parentGroup = 2;
        d.accept();
    });
    tree.actions().aProperty->trigger();
    QCOMPARE(s.scalar("SELECT PID FROM Obj_Group WHERE id_Group = 201").toInt(), 2);
    tree.SelectGroup(201);
    // The tree shows the new parent too, so it was reloaded after the edit and does not still hold
    // the old branch.
    QCOMPARE(tree.GetParentGroupId().toInt(), 2);
}

void tst_GroupTrees::deletionTheDataNeedsIsRefused() {
    test::CatalogSession s;
    ServerConnection* ca = s.dm->rsCA;
    QCOMPARE(ca->call(names::method::xxx_Group_Del_v2, {3, 3}).toInt(), -1);   // warehouses in it
    QCOMPARE(ca->call(names::method::xxx_Group_Del_v2, {0, 201}).toInt(), -1); // a child group below it
    // Group 202 has no child groups, so the permit is what must stop its deletion in the next
    // call.
    s.execute("INSERT INTO Usr_Permit (id_Group, id_business, id_Acc_Group) VALUES (2, 1, 202)");
    QCOMPARE(ca->call(names::method::xxx_Group_Del_v2, {0, 202}).toInt(), -1); // a permit names it
    QCOMPARE(ca->call(names::method::xxx_Group_Del_v2, {2, 1}).toInt(), -1);   // kind and id disagree

    // An account group with accounts is offered for deletion; the refusal reaches the user as an error.
    TfAccGroup tree;
    tree.Init(nullptr, 2, 1, true, true, true);
    // The account tree does not know in advance that the group is in use, whereas the warehouse
    // tree disables the command for a group that holds warehouses. Here only the server refuses.
    QVERIFY(tree.actions().aDelete->isEnabled());
    MessageScript boxes;
    // The first answer confirms the deletion, the second closes the error box that follows the
    // refusal.
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    tree.actions().aDelete->trigger();
    QCOMPARE(boxes.log().size(), 2);
    QCOMPARE(boxes.log()[1].kind, MessageKind::Error);
    QVERIFY(tree.findGroup(2));
}

void tst_GroupTrees::emptyNameKeepsTheDialogOpen() {
    test::CatalogSession s;
    TFrmuInputQuery_Grp dialog;
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    dialog.accept();
    QCOMPARE(boxes.texts(), QStringList{"Не введено название"});
    // The dialog's result is still its initial 0, so accept stopped at the empty name and did not
    // close the dialog.
    QCOMPARE(dialog.result(), 0);
    QString name;
    bool flag = true;
    Value parent = 5;
    ModalScript dialogs;
    dialogs.reject();
    // A cancelled dialog returns false and must leave the caller's variables alone: the parent
    // stays 5 and the flag true.
    QVERIFY(!InputAccGroup(0, "Группа", 1, name, flag, parent));
    QCOMPARE(parent.toInt(), 5);
    QVERIFY(flag);
}

void tst_GroupTrees::dropMovesTheCurrentRowAndNoGroupIsNull() {
    test::CatalogSession s;
    TWareHouseFrame frame;
    frame.Init(Value(), 1, false, true);
    auto* tree = test::child<TfGroupTree>(frame, "fWHGroup1");
    // The list opens on the warehouses without a group: none in the trade business.
    QCOMPARE(tree->GetSelectedGroupId().toInt(), -1);
    QVERIFY(frame.rows().isEmpty());
    // Selecting a group in the tree reloads the frame's rows. Group 3 holds one warehouse, 151,
    // which becomes the current row and so the one that is dragged.
    tree->SelectGroup(3);
    QCOMPARE(frame.rows().recordCount(), 1);
    QTreeWidgetItem* remote = tree->findGroup(203);
    QTreeWidgetItem* noGroup = tree->findGroup(-1);
    QTreeWidgetItem* full = tree->findGroup(-2);
    auto* grid = test::child<ravel::DataGrid>(frame, "grid");
    QVERIFY(tree->OrgTreeViewDragOver(remote, grid));
    // The full list is a view over all groups and not a group, so nothing can be dropped on it.
    QVERIFY(!tree->OrgTreeViewDragOver(full, grid));
    QVERIFY(!tree->OrgTreeViewDragOver(remote,
                                       test::child<QLineEdit>(frame, "FilterEdit"))); // not the drop source

    // A drop moves the grid's current row, so the test needs no mouse data: the target node and
    // the source widget are enough.
    QCOMPARE(tree->OrgTreeViewDragDrop(remote, grid), 1);
    QCOMPARE(s.scalar("SELECT id_Warehouse_Group FROM WH_WareHouse WHERE id_Warehouse = 151").toInt(), 203);
    // The tree was refreshed: the counts moved with the warehouse, the selection stayed.
    QVERIFY(tree->findGroup(203)->text(0).endsWith("(1)"));
    QCOMPARE(tree->GetSelectedGroupId().toInt(), 3);
    // Group 3 stays selected, but its only warehouse has just left it.
    QVERIFY(frame.rows().isEmpty());

    // The moved warehouse must be the current row again before it can be dropped a second time,
    // and it is now listed under 203.
    tree->SelectGroup(203);
    // The target is looked up afresh because the first drop refreshed the tree. Dropping on node
    // -1 has to store NULL, not the number -1.
    QCOMPARE(tree->OrgTreeViewDragDrop(tree->findGroup(-1), grid), 1);
    QVERIFY(s.scalar("SELECT id_Warehouse_Group FROM WH_WareHouse WHERE id_Warehouse = 151").isNull());
    Q_UNUSED(noGroup);

    // A row of another business is refused while dragging (the all-businesses tree).
    TWareHouseFrame all;
    all.Init(Value(), -13, false, true);
    // The last drop left warehouse 151 without a group, so it is found in this list.
    all.selectGroup(-1);
    QVERIFY(!all.rows().isEmpty());
    all.rows().locate("id_Warehouse", 151);
    QTreeWidgetItem* otherBusiness = nullptr;
    QTreeWidgetItemIterator it(test::child<QTreeWidget>(all, "OrgTreeView"));
    // The iterator visits nodes of every level, and nodeOf may give null for some of them, so it
    // is tested before the business is read. The last match is kept, as any node of business 2
    // will do.
    for (; *it; ++it)
        if (TfGroupTree::nodeOf(*it) && TfGroupTree::nodeOf(*it)->business.toInt() == 2)
            otherBusiness = *it;
    QVERIFY(otherBusiness);
    // The current row belongs to business 1 and the node to business 2, so the drag is refused
    // before any drop reaches the server.
    QVERIFY(!test::child<TfGroupTree>(all, "fWHGroup1")
                 ->OrgTreeViewDragOver(otherBusiness, test::child<ravel::DataGrid>(all, "grid")));
}

void tst_GroupTrees::rightsOfTheSessionUserApply() {
    test::CatalogSession s("user");
    ServerConnection* ca = s.dm->rsCA;
    // The plain user works in the trading business only.
    QVERIFY(ca->call(names::method::xxx_Group_Add_v2, {3, 1, "Своя", false}).toInt() > 0);
    QCOMPARE(ca->call(names::method::xxx_Group_Add_v2, {2, 2, "Чужая", false}).toInt(), -1);
    QCOMPARE(ca->call(names::method::xxx_Group_Del_v2, {2, 204}).toInt(), -1);
    // A Null group only takes the manufacture out of its group, but that is a change in the other
    // business as well and is refused.
    QCOMPARE(ca->call(names::method::xxx_SetGrp, {2, 1, Value()}).toInt(), -1);
    // An account group of the other business: refused with its reason.
    QVERIFY_THROWS_EXCEPTION(ServerError, ca->call(names::method::xxx_SetGrp, {3, 151, 6}));
    // An account group of the same business.
    QCOMPARE(ca->call(names::method::xxx_SetGrp, {3, 151, 1}).toInt(), -1);
    // Both objects keep the groups they had, so the refused calls changed nothing.
    QCOMPARE(s.scalar("SELECT id_Manufact_Group FROM MN_Manufact WHERE id_Manufact = 1").toInt(), 204);
    QCOMPARE(s.scalar("SELECT id_Warehouse_Group FROM WH_WareHouse WHERE id_Warehouse = 151").toInt(), 3);
}

void tst_GroupTrees::eachKindNeedsItsOwnFunction_data() {
    QTest::addColumn<QList<int>>("taken");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("allowed");
    // Each list is taken away from the user, and the row then shows whether what is left is
    // enough. Without the catalog function the representative group still works, and without the
    // four counterparty functions the warehouse group does, so the two sets do not stand in for
    // each other.
    const QList<int> catalog{func::WaresArchiving};
    const QList<int> counterparties{func::WareOps, func::FinanceOps, func::Counterparties, func::Reservation};
    QTest::newRow("warehouse group without the catalog function") << catalog << 3 << false;
    QTest::newRow("account group without the catalog function") << catalog << 0 << false;
    QTest::newRow("manufacture group without the catalog function") << catalog << 2 << false;
    QTest::newRow("representative group on counterparty functions") << catalog << 1 << true;
    QTest::newRow("representative group without counterparty functions") << counterparties << 1 << false;
    QTest::newRow("warehouse group on the catalog function") << counterparties << 3 << true;
}

// The declaration lets any group function through; the function of the kind is the handler's to check.
void tst_GroupTrees::eachKindNeedsItsOwnFunction() {
    QFETCH(QList<int>, taken);
    QFETCH(int, kind);
    QFETCH(bool, allowed);
    test::CatalogSession s("user");
    // No business is named in the condition, so the function is gone for the group everywhere.
    for (int f : taken)
        s.execute("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Func = ?",
                  {server::DemoSeed::UserGroupId, f});
    QVector<Value> args{kind, server::DemoSeed::TradeBusinessId, "Новая", false};
    // An account group takes a fifth argument, its parent, and Null puts it at the base level. The
    // other kinds must be called with four.
    if (kind == 0)
        args.append(Value());
    const qint64 before = s.scalar("SELECT COUNT(*) FROM Obj_Group").toInt();
    const qint64 id = s.dm->rsCA->call(names::method::xxx_Group_Add_v2, args).toInt();
    // A refusal answers a number that is not positive and does not throw, so both outcomes are
    // read from the same result.
    QCOMPARE(id > 0, allowed);
    QCOMPARE(s.scalar("SELECT COUNT(*) FROM Obj_Group").toInt(), before + (allowed ? 1 : 0));
    // Deleting with the same rights shows that the function which allows adding also allows
    // deleting; 1 means success.
    if (allowed)
        QCOMPARE(s.dm->rsCA->call(names::method::xxx_Group_Del_v2, {kind, id}).toInt(), 1);
}

// These tests create real widgets, which need a QApplication, so the main without a GUI would not
// do here.
RAVEL_TEST_MAIN(tst_GroupTrees)

} // namespace tst_grouptrees

#include "tst_grouptrees.moc"
