/*
 * Drives ExplorerModel against a test server with seeded demo data and compares what it returns
 * with rows of expected values. The tests start the server and log a TDM in first, because the
 * model is built over that TDM; build then lays out the nodes, choose picks one of them and
 * returns the view a window would show, and listRead reports that the window has really read the
 * list. Rights and names are changed straight in the server's database, before or after build,
 * depending on which moment the test is about. The server, the client and the global options are
 * dropped after each row.
 */
#include "catalogs/explorer/model/ExplorerModel.h"
#include "common/Funcs.h"
#include "core/model/OptionFlags.h"
#include "core/TDM.h"
#include "platform/net/SocketConnection.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_explorermodel {

using namespace ravel;

// The explorer's rules driven through its model alone, against the stand-in server: the executable runs
// without a QApplication, so any widget the model made would abort it.

using Page = ExplorerModel::Page;

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
constexpr qint64 Production = server::DemoSeed::ProductionBusinessId;
// The bit of a kind is 1 shifted left by its number: kind 2 is 0x4, kind 5 is 0x20, kind 9 is
// 0x200. Kind 7 (0x80) is left out here because it has no node of its own; tests that need it add
// the bit themselves.
constexpr ObjKinds EveryList = 0x4 | 0x8 | 0x10 | 0x20 | 0x100 | 0x200;

// The tree as the window shows it: a child indented under its parent.
QStringList treeLines(const ExplorerModel& model) {
    QStringList out;
    // The nodes form one flat list in display order. The parent field is an index into that same
    // list and is negative at the root, so with two levels a single indent is enough.
    for (const ExplorerModel::Node& node : model.nodes())
        out << (node.parent >= 0 ? QStringLiteral("  ") : QString()) + node.obj.Text;
    return out;
}

// Names a node by its kind and the ID it carries, which for a kind node is the business: "2 of 1"
// is kind 2 in business 1. A negative index, which is what kindNode gives when it finds nothing,
// becomes "none", so a missing node compares as text instead of reading outside the list.
QString nodeOf(const ExplorerModel& model, int index) {
    if (index < 0)
        return QStringLiteral("none");
    const TEObj& obj = model.nodes()[index].obj;
    return QStringLiteral("%1 of %2").arg(obj.Kind).arg(obj.ID.toInt());
}

// Empty parts are skipped, so "" gives an empty list rather than one zero, and trimming lets the
// rows write "2, 6" with a space.
QList<int> numbers(const QString& text) {
    QList<int> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << part.trimmed().toInt();
    return out;
}

// The kind is narrowed to quint8, so it must lie between 0 and 255.
TSelectedObj preselected(int kind, const Value& id) {
    TSelectedObj pre;
    pre.ObjType = static_cast<quint8>(kind);
    pre.ID = id;
    return pre;
}

// QtTest pairs each slot with the _data slot of the same name and runs the body once per row.
// Every row therefore pays for a server and a login of its own, and changes made in the database
// by one row are not seen by the next.
class tst_ExplorerModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void treeFollowsBusinessesAndMask_data();
    void treeFollowsBusinessesAndMask();
    void kindOpensOnlyWithItsRight_data();
    void kindOpensOnlyWithItsRight();
    void listIsReadAgainOnlyForAnotherBusiness();
    void preselectionFindsItsNode_data();
    void preselectionFindsItsNode();
    void preselectedObjectGoesToItsKindOnly_data();
    void preselectedObjectGoesToItsKindOnly();
    void chosenKindFollowsMaskAndRepresentatives_data();
    void chosenKindFollowsMaskAndRepresentatives();
    void businessCaptionIsReadAgain_data();
    void businessCaptionIsReadAgain();
    void refusedCaptionCallKeepsTheTree();

private:
    void start(const QString& login, std::function<void(server::ServiceRegistry&)> extra = {});
    void revoke(qint64 business, const QString& funcs);

    // Declared before the client on purpose of order: members are destroyed in reverse, so the TDM
    // goes before the server it is logged in to, the same order that cleanup uses.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

// The extra callback is handed to the server's constructor, so a changed service is in place
// before the client logs in. The demo logins double as their passwords, which is why login is
// passed twice.
void tst_ExplorerModel::start(const QString& login, std::function<void(server::ServiceRegistry&)> extra) {
    m_server = std::make_unique<test::TestServer>(std::move(extra));
    {
        // The block ends the life of this database object before the client connects, so the
        // seeding does not overlap with the test's own calls.
        server::Database db;
        db.open(m_server->dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCounterparties(db);
    }
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, login, login));
}

// QtTest calls this after every row, a failed one included. Options() is shared by the whole
// process, so without the reset the HideWH set by one row would hide warehouses in the rows that
// follow.
void tst_ExplorerModel::cleanup() {
    m_dm.reset();
    m_server.reset();
    Options() = OptionFlags{};
}

// Takes functions (comma-separated) from the plain user's group in a business.
void tst_ExplorerModel::revoke(qint64 business, const QString& funcs) {
    // Runs one statement per function and touches only the given business, so the group keeps the
    // same functions elsewhere. An empty text runs no statement, which is how a row says that
    // nothing is revoked.
    for (int func : numbers(funcs))
        m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Business = ? AND id_Func = ?",
                          {server::DemoSeed::UserGroupId, business, func});
}

void tst_ExplorerModel::treeFollowsBusinessesAndMask_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<qint64>("business");
    QTest::addColumn<int>("func"); // 0: any
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("hideWarehouses");
    QTest::addColumn<QStringList>("tree");
    // The mask the model reports after it has dropped hidden kinds. It equals the requested mask
    // except in the last row, where 0x4 | 0x8 with warehouses hidden leaves 0x4.
    QTest::addColumn<int>("shownMask");

    // With more than one business, each gets a node of its own and the kinds hang below it: three
    // businesses with two kinds each make nine lines.
    QTest::newRow("every business of the administrator")
        << "admin" << qint64(AllUserBusinesses) << 0 << (0x4 | 0x20) << false
        << QStringList{"Бизнес: Торговый дом", "  Счета", "  Контрагенты",
                       "Бизнес: Производство", "  Счета", "  Контрагенты",
                       "Бизнес: Калькуляция",  "  Счета", "  Контрагенты"}
        << (0x4 | 0x20);
    QTest::newRow("the plain user's single business puts its kinds at the root")
        << "user" << qint64(AllUserBusinesses) << 0 << (0x8 | 0x100) << false
        << QStringList{"Склады", "Товар"} << (0x8 | 0x100);
    // The mask lacks 0x20, yet "Контрагенты" is expected: 0x80 alone brings the counterparty node
    // in, since representatives of counterparties are picked there. The bits are written from high
    // to low, but the tree keeps its own order.
    QTest::newRow("a given business, kinds in the tree's order")
        << "admin" << Trade << 0 << (0x100 | 0x200 | 0x80 | 0x10 | 0x8 | 0x4) << false
        << QStringList{"Счета", "Склады", "Производство", "Контрагенты", "Представители", "Товар"}
        << (0x100 | 0x200 | 0x80 | 0x10 | 0x8 | 0x4);
    QTest::newRow("businesses holding the function")
        << "user" << qint64(AllUserBusinesses) << int(func::WareOps) << 0x4 << false << QStringList{"Счета"}
        << 0x4;
    // An empty tree is a valid result and not an error, and the requested mask is still reported
    // unchanged.
    QTest::newRow("no business holds the function")
        << "user" << qint64(AllUserBusinesses) << int(func::Currencies) << 0x4 << false << QStringList{}
        << 0x4;
    QTest::newRow("a kind hidden in the settings never shows")
        << "admin" << Trade << 0 << (0x4 | 0x8) << true << QStringList{"Счета"} << 0x4;
}

// Catches a business node for a single business, kind nodes out of order or against the mask, the
// function ignored, and a kind the settings hide still offered.
void tst_ExplorerModel::treeFollowsBusinessesAndMask() {
    QFETCH(QString, login);
    QFETCH(qint64, business);
    QFETCH(int, func);
    QFETCH(int, mask);
    QFETCH(bool, hideWarehouses);
    QFETCH(QStringList, tree);
    QFETCH(int, shownMask);
    start(login);
    Options().HideWH = hideWarehouses;
    ExplorerModel model(*m_dm);
    // A func of 0 in the table is passed as Null, which means no filter on businesses.
    model.build(TSelectedObj{}, Value(business), Value(0), static_cast<ObjKinds>(mask),
                func ? Value(func) : Value());
    QCOMPARE(treeLines(model), tree);
    QCOMPARE(int(model.mask()), shownMask);
    // Building selects nothing by itself: until choose runs, the current index and the selected
    // business both read -1.
    QCOMPARE(model.current(), -1);
    QCOMPARE(model.selectedBusiness(), Value(-1));

    // A rebuild for one business forgets the businesses of the last one.
    model.build(TSelectedObj{}, Value(Trade), Value(0), 0x4, Value());
    QCOMPARE(treeLines(model), QStringList{"Счета"});
    // In the administrator's first row the earlier build did have a Production node, so this
    // lookup would still find it if the node list or its lookup were not cleared.
    QCOMPARE(nodeOf(model, model.kindNode(Value(Production), 2)), QString("none"));
}

// A kind opens while at least one of its functions is left, so the rows go up to that edge and
// then over it. Warehouses without 1 and 6 still open through 25; with 25 gone as well, the page
// is NoRights.
void tst_ExplorerModel::kindOpensOnlyWithItsRight_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("revoked");
    QTest::addColumn<int>("page");
    QTest::newRow("accounts") << 2 << "" << int(Page::Accounts);
    QTest::newRow("accounts through accounts and warehouses") << 2 << "2" << int(Page::Accounts);
    QTest::newRow("accounts without either right") << 2 << "2, 6" << int(Page::NoRights);
    QTest::newRow("warehouses through reservation") << 3 << "1, 6" << int(Page::Warehouses);
    QTest::newRow("warehouses without any right") << 3 << "1, 6, 25" << int(Page::NoRights);
    QTest::newRow("manufactures through reservation") << 4 << "1" << int(Page::Manufactures);
    QTest::newRow("manufactures without ware operations or reservation")
        << 4 << "1, 25" << int(Page::NoRights);
    QTest::newRow("counterparties through counterparty work") << 5 << "1, 2, 25" << int(Page::Counterparties);
    QTest::newRow("counterparties without any right") << 5 << "1, 2, 3, 25" << int(Page::NoRights);
    QTest::newRow("wares through reservation") << 8 << "1" << int(Page::Wares);
    QTest::newRow("wares without any right") << 8 << "1, 25" << int(Page::NoRights);
    QTest::newRow("representatives through finance operations")
        << 9 << "1, 3, 25" << int(Page::Representatives);
    QTest::newRow("representatives without any right") << 9 << "1, 2, 3, 25" << int(Page::NoRights);
}

// Catches a kind opened without its right, a right of the list missed, and the object of a hidden list
// handed out.
void tst_ExplorerModel::kindOpensOnlyWithItsRight() {
    QFETCH(int, kind);
    QFETCH(QString, revoked);
    QFETCH(int, page);
    start("user");
    // The user is already logged in at this point, so the expected refusal depends on rights being
    // looked up after login and not remembered from it.
    revoke(Trade, revoked);
    ExplorerModel model(*m_dm);
    model.build(TSelectedObj{}, Value(Trade), Value(0), EveryList, Value());
    // The node is there even when its right is missing. The mask decides what the tree shows, and
    // the right is checked only when the node is chosen.
    const int node = model.kindNode(Value(Trade), static_cast<quint8>(kind));
    QCOMPARE(nodeOf(model, node), QStringLiteral("%1 of %2").arg(kind).arg(Trade));
    const ExplorerModel::NodeView view = model.choose(node);
    QCOMPARE(int(view.page), page);
    QCOMPARE(int(model.page()), page);
    const bool refused = page == int(Page::NoRights);
    QCOMPARE(model.listShown(static_cast<quint8>(kind)), !refused);
    // A refused node still counts as chosen, so its business is the selected one.
    QCOMPARE(model.selectedBusiness(), Value(Trade));
    // Called for a refused view too. It must then leave the tag at TagNever, or a later visit with
    // the right restored would take the list as already read.
    model.listRead(view);
    const Page listPage = ExplorerModel::pageOfKind(static_cast<quint8>(kind));
    QCOMPARE(model.pageTag(listPage), refused ? ExplorerModel::TagNever : int(Trade));
}

// Catches a list read again on every visit (losing its group and row), kept for another business, or
// marked read when the window never read it.
void tst_ExplorerModel::listIsReadAgainOnlyForAnotherBusiness() {
    start("admin");
    ExplorerModel model(*m_dm);
    // Accounts and representatives are enough to compare the two reading rules: an accounts list
    // is kept for its business, while representatives are read on each visit.
    model.build(TSelectedObj{}, Value(AllUserBusinesses), Value(0), 0x4 | 0x200, Value());
    const int tradeAccounts = model.kindNode(Value(Trade), 2);
    const int tradeRepr = model.kindNode(Value(Trade), 9);
    const int productionAccounts = model.kindNode(Value(Production), 2);

    // The view only says that a reading is due. The page's tag, which holds the business the list
    // was last read for, changes in listRead and not in choose.
    ExplorerModel::NodeView view = model.choose(tradeAccounts);
    QVERIFY(view.readList);
    QCOMPARE(model.pageTag(Page::Accounts), ExplorerModel::TagNever);
    // The window did not get to read it: the next visit still does.
    view = model.choose(tradeAccounts);
    QVERIFY(view.readList);
    model.listRead(view);
    QCOMPARE(model.pageTag(Page::Accounts), int(Trade));

    view = model.choose(tradeRepr);
    QVERIFY(view.readList);
    model.listRead(view);
    view = model.choose(tradeRepr);
    QVERIFY(view.readList); // the representatives follow the tree on every visit

    // Visiting the representatives in between did not disturb the accounts page, because each page
    // has its own tag. That tag still equals Trade, so no reading is asked for.
    view = model.choose(tradeAccounts);
    QVERIFY(!view.readList);
    model.listRead(view);
    // Both businesses share the one accounts page, so its tag of Trade does not match Production
    // and the list has to be read again.
    view = model.choose(productionAccounts);
    QVERIFY(view.readList);
    QCOMPARE(view.business, Value(Production));
    model.listRead(view);
    QCOMPARE(model.pageTag(Page::Accounts), int(Production));

    // A business node shows its children and never needs a right.
    const int businessNode = model.nodes()[productionAccounts].parent;
    view = model.choose(businessNode);
    QCOMPARE(int(view.page), int(Page::Business));
    // The business page now covers the accounts page, so that list no longer counts as shown
    // although its tag is kept.
    QVERIFY(!model.listShown(2));
    QCOMPARE(model.selectedKind(false), quint8(1));
    QCOMPARE(model.selectedBusinessName(), QString("Производство"));

    // Choosing no node keeps the page.
    view = model.choose(-1);
    QCOMPARE(int(view.page), int(Page::Business));
    QCOMPARE(model.currentObj(), nullptr);
    QCOMPARE(model.selectedKind(false), quint8(0));
}

void tst_ExplorerModel::preselectionFindsItsNode_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("objType");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("node");
    // The value -99 stands for Null because -1 is itself used as an ID in these tables.
    QTest::addColumn<qint64>("group"); // -99: Null
    // The node is written as "kind of business", so account 3 is expected under kind 2 of business
    // 2, not under a node numbered 3.
    QTest::newRow("account") << "admin" << 2 << qint64(3) << "2 of 2" << qint64(-99);
    QTest::newRow("warehouse") << "admin" << 3 << qint64(152) << "3 of 2" << qint64(-99);
    QTest::newRow("manufacture") << "admin" << 4 << qint64(2) << "4 of 2" << qint64(-99);
    QTest::newRow("counterparty with its group") << "admin" << 5 << qint64(2) << "5 of 1" << qint64(5);
    // Kind 7 has no node, so its objects are looked for in the counterparty node, here "5 of 2".
    // Kind 9 two rows below is the list of representatives and has a node of its own.
    QTest::newRow("representative of a counterparty") << "admin" << 7 << qint64(4) << "5 of 2" << qint64(-99);
    QTest::newRow("representative") << "admin" << 9 << qint64(4) << "9 of 2" << qint64(-99);
    QTest::newRow("ware") << "admin" << 8 << qint64(3) << "8 of 1" << qint64(-99);
    QTest::newRow("account of a business the user does not see")
        << "user" << 2 << qint64(3) << "none" << qint64(-99);
    QTest::newRow("representative of a business the user does not see")
        << "user" << 9 << qint64(4) << "none" << qint64(-99);
    QTest::newRow("ware of a business the user does not see")
        << "user" << 8 << qint64(6) << "none" << qint64(-99);
    QTest::newRow("an account that does not exist") << "admin" << 2 << qint64(999) << "none" << qint64(-99);
}

// Catches a preselected object opened in the wrong business or kind, the counterparty's group lost, and
// an object the user may not see given a node.
void tst_ExplorerModel::preselectionFindsItsNode() {
    QFETCH(QString, login);
    QFETCH(int, objType);
    QFETCH(qint64, id);
    QFETCH(QString, node);
    QFETCH(qint64, group);
    start(login);
    ExplorerModel model(*m_dm);
    // Representatives of counterparties show in the counterparty node.
    model.build(preselected(objType, Value(id)), Value(AllUserBusinesses), Value(0), EveryList | 0x80,
                Value());
    const ExplorerModel::Preselection found = model.locatePreselection();
    // A kind of 0 means that nothing was located, and kindNode is then not asked. An object whose
    // business is not in the tree ends as "none" as well, since the lookup gives a negative index.
    QCOMPARE(nodeOf(model, found.kind ? model.kindNode(found.business, found.kind) : -1), node);
    QCOMPARE(found.group, group == -99 ? Value() : Value(group));
    // Locating only answers where the object belongs. The page stays Empty until someone passes
    // that node to choose.
    QCOMPARE(int(model.page()), int(Page::Empty));
}

void tst_ExplorerModel::preselectedObjectGoesToItsKindOnly_data() {
    QTest::addColumn<int>("objType");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("handed"); // -99: Null
    QTest::addColumn<bool>("byRepresentative");
    QTest::newRow("ware to the ware list") << 8 << qint64(3) << 8 << qint64(3) << false;
    QTest::newRow("ware never to the accounts") << 8 << qint64(3) << 2 << qint64(-99) << false;
    // Kinds 7 and 9 differ here: an object of kind 7 is handed to list 5 and marked as a
    // representative, while one of kind 9 gives list 5 nothing.
    QTest::newRow("representative to the counterparty list") << 7 << qint64(1) << 5 << qint64(1) << true;
    // The -1 is handed on as it is, but the flag stays false, so the list is not opened through a
    // representative that does not exist.
    QTest::newRow("representative -1 opens no representative") << 7 << qint64(-1) << 5 << qint64(-1) << false;
    QTest::newRow("counterparty by itself") << 5 << qint64(2) << 5 << qint64(2) << false;
    QTest::newRow("representative of the list kind") << 9 << qint64(1) << 9 << qint64(1) << false;
    QTest::newRow("representative never to the counterparties")
        << 9 << qint64(1) << 5 << qint64(-99) << false;
}

// Catches a list opened on an object of another kind, and a counterparty list opened by representative
// without one.
void tst_ExplorerModel::preselectedObjectGoesToItsKindOnly() {
    QFETCH(int, objType);
    QFETCH(qint64, id);
    QFETCH(int, kind);
    QFETCH(qint64, handed);
    QFETCH(bool, byRepresentative);
    start("admin");
    ExplorerModel model(*m_dm);
    model.build(preselected(objType, Value(id)), Value(Trade), Value(0), EveryList | 0x80, Value());
    // The preselection was given once, at build. Each choose decides whether it fits the chosen
    // kind and otherwise hands out Null.
    const ExplorerModel::NodeView view =
        model.choose(model.kindNode(Value(Trade), static_cast<quint8>(kind)));
    QCOMPARE(view.preselected, handed == -99 ? Value() : Value(handed));
    QCOMPARE(view.byRepresentative, byRepresentative);
}

void tst_ExplorerModel::chosenKindFollowsMaskAndRepresentatives_data() {
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("representativesShown");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("selected");
    // A choice counts only if the bit of its kind is in the mask. Kind 5 is 0x20, which 0x80 does
    // not contain, so the row is refused; with the box shown the kind becomes 7, whose bit is
    // 0x80, and the same node is accepted.
    QTest::newRow("a counterparty row where only representatives are asked for")
        << 0x80 << 5 << false << 5 << false;
    QTest::newRow("the representatives box shown") << 0x80 << 5 << true << 7 << true;
    // The box alone does not switch the kind: 0x80 was not asked for, so the choice stays kind 5.
    QTest::newRow("representatives shown where counterparties are asked for")
        << 0x20 << 5 << true << 5 << true;
    QTest::newRow("both asked for, box shown") << (0x20 | 0x80) << 5 << true << 7 << true;
    QTest::newRow("a ware") << 0x100 << 8 << false << 8 << true;
}

// Catches a counterparty handed out where only a representative may be chosen, and the representative
// kind claimed without its box.
void tst_ExplorerModel::chosenKindFollowsMaskAndRepresentatives() {
    QFETCH(int, mask);
    QFETCH(int, node);
    QFETCH(bool, representativesShown);
    QFETCH(int, kind);
    QFETCH(bool, selected);
    start("admin");
    ExplorerModel model(*m_dm);
    model.build(TSelectedObj{}, Value(Trade), Value(0), static_cast<ObjKinds>(mask), Value());
    model.choose(model.kindNode(Value(Trade), static_cast<quint8>(node)));
    const quint8 chosen = model.selectedKind(representativesShown);
    QCOMPARE(int(chosen), kind);
    QCOMPARE(model.isObjectSelected(chosen, Value(1)), selected);
    // A Null ID is never a selection, whatever the kind, as when the list has no current row.
    QVERIFY(!model.isObjectSelected(chosen, Value()));

    // What is selected before a refresh becomes the preselection after it. If nothing may be
    // selected, the result is empty: type 0 and a Null ID, so the rebuilt tree opens on no object.
    const TSelectedObj again = ExplorerModel::refreshPreselection(selected, chosen, Value(1));
    QCOMPARE(int(again.ObjType), selected ? kind : 0);
    QCOMPARE(again.ID, selected ? Value(1) : Value());
}

void tst_ExplorerModel::businessCaptionIsReadAgain_data() {
    QTest::addColumn<bool>("stillSeen");
    QTest::addColumn<QString>("caption");
    QTest::newRow("renamed") << true << "Бизнес: Производство и сбыт";
    QTest::newRow("right taken away meanwhile") << false << "Бизнес: Производство";
}

// Catches a caption taken from a refused answer, and a kind node renamed as if it were a business.
void tst_ExplorerModel::businessCaptionIsReadAgain() {
    QFETCH(bool, stillSeen);
    QFETCH(QString, caption);
    start("user");
    // The plain user also works in the production business, so the tree has a node per business.
    for (int func : {1, 2})
        m_server->execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)",
                          {server::DemoSeed::UserGroupId, Production, func});
    ExplorerModel model(*m_dm);
    model.build(TSelectedObj{}, Value(AllUserBusinesses), Value(0), 0x4, Value());
    QCOMPARE(treeLines(model),
             (QStringList{"Бизнес: Торговый дом", "  Счета", "Бизнес: Производство", "  Счета"}));
    const int accounts = model.kindNode(Value(Production), 2);
    const int business = model.nodes()[accounts].parent;

    m_server->execute("UPDATE Bsn_Business SET Name = 'Производство и сбыт' WHERE id_business = ?",
                      {Production});
    // The rights go only after the tree is built, so the node is still there to be chosen while
    // the server no longer gives out its business.
    if (!stillSeen)
        revoke(Production, "1, 2");
    model.choose(accounts);
    // The name has already changed in the database, yet on a kind node the call must return false
    // and leave "Счета" alone, though that node carries the business's ID too.
    QVERIFY(!model.reloadBusinessName());
    QCOMPARE(model.currentObj()->Text, QString("Счета"));
    model.choose(business);
    // The result tells whether the caption was replaced. The server's new name gets the "Бизнес: "
    // prefix again; without the right the old caption stays, even though the stored name differs.
    QCOMPARE(model.reloadBusinessName(), stillSeen);
    QCOMPARE(model.currentObj()->Text, caption);
}

// Catches a caption cleared or half-set when the server fails, and the failure swallowed.
void tst_ExplorerModel::refusedCaptionCallKeepsTheTree() {
    start("admin", [](server::ServiceRegistry& reg) {
        // Copies the registered definition and swaps only its handler, so the method keeps the
        // rest of its declaration and fails just where it would do its work.
        server::MethodDef def = *reg.method("BsnByID");
        def.handler = [](server::Session&, QVector<Value>&) -> Value {
            throw server::ServerFault(QStringLiteral("Нет связи с хранилищем"));
        };
        reg.replaceMethod(def);
    });
    ExplorerModel model(*m_dm);
    // The tree must still come up here although BsnByID fails on every call, so build cannot
    // depend on that method.
    model.build(TSelectedObj{}, Value(AllUserBusinesses), Value(0), 0x4, Value());
    const QStringList before = treeLines(model);
    // Node 0 is the node of the Trade business, because the administrator sees several businesses
    // and each has a node.
    model.choose(0);
    QString message;
    try {
        model.reloadBusinessName();
    } catch (const ServerError& e) {
        message = e.message();
    }
    // The text stays empty if no exception arrives, so this comparison also fails when the error
    // is swallowed inside the model.
    QCOMPARE(message, QString("Нет связи с хранилищем"));
    QCOMPARE(treeLines(model), before);
    QCOMPARE(model.current(), 0);
    QCOMPARE(model.selectedBusiness(), Value(Trade));
}

RAVEL_TEST_GUILESS_MAIN(tst_ExplorerModel)

} // namespace tst_explorermodel

#include "tst_explorermodel.moc"
