/*
 * Checks the object tree widget and the property selector dialog against a test server reached
 * through a socket connection. Each test gets a fresh server and a connection logged in as admin,
 * built by init() and dropped by cleanup(). The tree tests load a TUFTree and read its view by
 * object name; the dialog tests drive a TFltPropSelector directly or call SelectFltProp while a
 * ModalScript plays the user. Nodes are addressed by the path of their shown texts, so the
 * expectations rest on the names and ids of the demo seed.
 */
#include "common/Names.h"
#include "filter/TFltPropSelector.h"
#include "filter/TUFTree.h"
#include "filter/model/UniverseFilter.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>

namespace tst_fltpropselector {

using namespace ravel;
using server::DemoSeed;
using test::child;

// The object tree and the property selector against the test server's universe.

constexpr int Univ = 1;

// Descends from the invisible root, one path step per level, comparing the exact text of column 0.
// The first matching sibling wins, because the inner loop stops once next is set. A step without a
// match gives null, which callers check or pass on; an empty path gives the invisible root itself.
QTreeWidgetItem* findNode(QTreeWidget& view, const QStringList& path) {
    QTreeWidgetItem* at = view.invisibleRootItem();
    for (const QString& step : path) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < at->childCount() && !next; ++i)
            if (at->child(i)->text(0) == step)
                next = at->child(i);
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

// Lists direct children only, in the order the view holds them, so comparing the result checks
// sorting as well as content. The node must not be null.
QStringList childTexts(const QTreeWidgetItem* node) {
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

class tst_FltPropSelector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void treeNestsRelationsGroupsAndProperties();
    void extraDataFollowsTheBusiness();
    void closingTheTreeTellsNoOne();
    void okFollowsTheNodeKind_data();
    void okFollowsTheNodeKind();
    void selectAnswersTheChosenNode_data();
    void selectAnswersTheChosenNode();
    void closeLeavesTheOutsUntouched();
    void refusedLoadIsShownWithoutTheSelector();

private:
    // Declared before the connection, so implicit destruction also drops the connection first.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_flt;
};

// Qt Test runs this before every test function and every data row. The connection is configured
// for this server before it is opened; a login answer other than 1 fails here and the test body is
// then skipped.
void tst_FltPropSelector::init() {
    m_server = std::make_unique<test::TestServer>();
    m_flt = std::make_unique<SocketConnection>(QString(names::FilterObject));
    m_server->configure(*m_flt);
    m_flt->open();
    QCOMPARE(m_flt->call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
}

// The connection goes first, while the server it talks to still exists.
void tst_FltPropSelector::cleanup() {
    m_flt.reset();
    m_server.reset();
}

void tst_FltPropSelector::treeNestsRelationsGroupsAndProperties() {
    TUFTree tree;
    tree.Init(*m_flt, Univ, Value(DemoSeed::TradeBusinessId));
    auto* view = child<QTreeWidget>(tree, "ObjView");
    QCOMPARE(view->topLevelItemCount(), 1);
    QTreeWidgetItem* root = view->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("Операция"));
    QVERIFY(root->isExpanded());

    // One group node holding its properties; a relation below a relation; siblings in letter order
    // regardless of case, numbers in them by their value.
    QTreeWidgetItem* docs = findNode(*view, {"Операция", "Документы"});
    QVERIFY(docs);
    QCOMPARE(childTexts(docs), (QStringList{"Договор", "Назначение платежа", "Основание"}));
    QVERIFY(findNode(*view, {"Операция", "Контрагент", "Группа контрагентов"}));
    const QStringList top = childTexts(root);
    // Cuts a trailing number: "Доп. число 10" becomes "Доп. число". Numbered siblings then compare
    // as equal in the loop below, where plain text order would demand 10 before 2.
    const auto withoutNumber = [](QString t) {
        return t.remove(QRegularExpression(QStringLiteral(" \\d+$")));
    };
    for (int i = 1; i < top.size(); ++i)
        QVERIFY2(QString::compare(withoutNumber(top[i - 1]), withoutNumber(top[i]), Qt::CaseInsensitive) <= 0,
                 qPrintable(top.join("; ")));
    // indexOf() gives -1 for a missing text, and -1 would pass the "less than" check that follows,
    // so presence is checked first.
    QVERIFY(top.indexOf("Доп. число 2") >= 0);
    QVERIFY(top.indexOf("Доп. число 2") < top.indexOf("Доп. число 10"));
    // The three properties of the group share a single node instead of bringing one each.
    QCOMPARE(top.count("Документы"), 1);
    QVERIFY(top.indexOf("Сумма") >= 0);
    QVERIFY(top.indexOf("Товар") >= 0);
}

// Takes one tree through a chain of SetBusiness calls. The text "x" set by hand serves as a
// marker: a reload overwrites it, a skipped reload leaves it. The single arg() puts the business
// id into all three inserted rows, since it replaces every %1.
void tst_FltPropSelector::extraDataFollowsTheBusiness() {
    // The trade business names one number slot and one date slot, and hides a text slot it named.
    m_server->exec(
        QStringLiteral(
            "INSERT INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm, ParName, Visible) VALUES "
            "(%1, 1, 3, 'Вес', 1), (%1, 3, 2, 'Срок', 1), (%1, 2, 1, 'Скрытая', 0)")
            .arg(DemoSeed::TradeBusinessId));
    TUFTree tree;
    tree.Init(*m_flt, Univ, Value());
    auto* view = child<QTreeWidget>(tree, "ObjView");
    // Searches the view again on each call, so no item pointer is kept across a reload. A missing
    // group node reads as an empty list.
    auto extraNames = [&] {
        QTreeWidgetItem* ext = findNode(*view, {"Операция", "Доп. данные"});
        return ext ? childTexts(ext) : QStringList();
    };
    // Without a business no extra-data field is used, so none is shown.
    QVERIFY2(extraNames().isEmpty(), qPrintable(extraNames().join("; ")));

    tree.SetBusiness(Value(DemoSeed::TradeBusinessId), false);
    // "Скрытая" is absent because its row has Visible 0; the two others stand in letter order.
    QCOMPARE(extraNames(), (QStringList{"Вес", "Срок"}));

    // The same business again without force reloads nothing: a node renamed by hand stays as it is.
    view->topLevelItem(0)->setText(0, "x");
    tree.SetBusiness(Value(DemoSeed::TradeBusinessId), false);
    QCOMPARE(view->topLevelItem(0)->text(0), QStringLiteral("x"));
    // An empty business without force leaves the loaded nodes alone too.
    tree.SetBusiness(Value(), false);
    QCOMPARE(view->topLevelItem(0)->text(0), QStringLiteral("x"));
    // With force the nodes are loaded anew, so the marker gives way to the real name.
    tree.SetBusiness(Value(DemoSeed::TradeBusinessId), true);
    QCOMPARE(view->topLevelItem(0)->text(0), QStringLiteral("Операция"));
    QCOMPARE(extraNames(), (QStringList{"Вес", "Срок"}));
}

// The tree is made with new so that the test chooses the moment it dies.
void tst_FltPropSelector::closingTheTreeTellsNoOne() {
    // The tree dies as a child of its dialog, after the dialog's own part: a selection change reported
    // then would run the dialog's slot on a half-destroyed object.
    auto* tree = new TUFTree;
    tree->Init(*m_flt, Univ, Value(DemoSeed::TradeBusinessId));
    auto* view = child<QTreeWidget>(*tree, "ObjView");
    // A current node is needed first: without one, destruction would have no selection to lose and
    // the test would prove nothing.
    view->setCurrentItem(findNode(*view, {"Операция", "Сумма"}));
    int told = 0;
    // Connected after the node was chosen, so told counts only what is emitted from here on, which
    // is the destruction.
    connect(tree, &TUFTree::SelectionChanged, this, [&told] { ++told; });
    delete tree;
    QCOMPARE(told, 0);
}

void tst_FltPropSelector::okFollowsTheNodeKind_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("kinds"); // bits: 1 numbers, 2 dates, 4 strings, 8 objects
    QTest::addColumn<bool>("ok");

    const QStringList summ{"Операция", "Сумма"};
    const QStringList date{"Операция", "Дата"};
    const QStringList comment{"Операция", "Комментарий"};
    const QStringList flag{"Операция", "Приход"};
    const QStringList group{"Операция", "Документы"};
    const QStringList ca{"Операция", "Контрагент"};
    const QStringList detail{"Операция", "Товарные строки"};
    QTest::newRow("number, numbers") << summ << 1 << true;
    // 14 is 2 + 4 + 8, every kind except numbers.
    QTest::newRow("number, all but numbers") << summ << 14 << false;
    QTest::newRow("date, dates") << date << 2 << true;
    QTest::newRow("date, numbers") << date << 1 << false;
    QTest::newRow("text, strings") << comment << 4 << true;
    // A Boolean property belongs to none of the four kinds, so even 15, all bits set, leaves OK
    // disabled.
    QTest::newRow("Boolean, all") << flag << 15 << false;
    QTest::newRow("group, all") << group << 15 << false;
    QTest::newRow("object, objects") << ca << 8 << true;
    QTest::newRow("object, all but objects") << ca << 7 << false;
    QTest::newRow("detail, all") << detail << 15 << false;
    // The root counts as an object, not merely as a container.
    QTest::newRow("root, objects") << QStringList{"Операция"} << 8 << true;
}

void tst_FltPropSelector::okFollowsTheNodeKind() {
    QFETCH(QStringList, path);
    QFETCH(int, kinds);
    QFETCH(bool, ok);
    TFltPropSelector selector;
    // Each bit of the mask becomes one flag: 14 gives 0, 2, 4 and 8, so numbers are off and the
    // other three are on.
    selector.Init(*m_flt, Univ, Value(DemoSeed::TradeBusinessId), kinds & 1, kinds & 2, kinds & 4, kinds & 8);
    auto* view = child<QTreeWidget>(selector, "ObjView");
    auto* btnOk = child<QPushButton>(selector, "btnOk");
    QVERIFY(!btnOk->isEnabled());
    QTreeWidgetItem* node = findNode(*view, path);
    QVERIFY(node);
    view->setCurrentItem(node);
    QCOMPARE(btnOk->isEnabled(), ok);
    // Losing the current node must disable OK again, even after a node that allowed it.
    view->setCurrentItem(nullptr);
    QVERIFY(!btnOk->isEnabled());
}

void tst_FltPropSelector::selectAnswersTheChosenNode_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("obj");
    QTest::addColumn<QVariant>("prop");
    QTest::addColumn<int>("rel");
    QTest::addColumn<int>("type");

    QTest::newRow("property of the root")
        << QStringList{"Операция", "Сумма"} << 100 << QVariant(10) << 1 << 6;
    QTest::newRow("property in a group")
        << QStringList{"Операция", "Документы", "Договор"} << 100 << QVariant(17) << 1 << 4;
    // The null QVariant says that the object itself was chosen, so no property id may come back.
    QTest::newRow("object") << QStringList{"Операция", "Контрагент"} << 5 << QVariant() << 9 << 2;
    QTest::newRow("property of an object")
        << QStringList{"Операция", "Бизнес", "Название"} << 1 << QVariant(40) << 2 << 4;
}

void tst_FltPropSelector::selectAnswersTheChosenNode() {
    QFETCH(QStringList, path);
    QFETCH(int, obj);
    QFETCH(QVariant, prop);
    QFETCH(int, rel);
    QFETCH(int, type);
    ModalScript modal;
    // The script is queued before the call, because SelectFltProp returns only after the dialog
    // has closed; the click on OK is therefore the handler's last step.
    modal.add([&](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("FltPropSelector"));
        auto* view = child<QTreeWidget>(d, "ObjView");
        QTreeWidgetItem* node = findNode(*view, path);
        QVERIFY(node);
        view->setCurrentItem(node);
        child<QPushButton>(d, "btnOk")->click();
    });
    Value id_Obj, id_Prop, ID_Rel;
    // Starts at a value none of the rows expects, so a type that was never written is noticed.
    int typeCode = -1;
    QVERIFY(SelectFltProp(*m_flt, Univ, Value(DemoSeed::TradeBusinessId), nullptr, id_Obj, id_Prop, ID_Rel,
                          typeCode, true, true, true, true));
    // Nothing pending means the dialog really opened and the handler ran.
    QCOMPARE(modal.pending(), 0);
    QCOMPARE(id_Obj.toInt(), obj);
    // Null state is compared before the number, so an object row does not depend on what a null
    // converts to.
    QCOMPARE(id_Prop.isNull(), prop.isNull());
    if (!prop.isNull())
        QCOMPARE(id_Prop.toInt(), prop.toInt());
    QCOMPARE(ID_Rel.toInt(), rel);
    QCOMPARE(typeCode, type);
}

// The four outs start with different values, so one overwritten or swapped shows up. The chosen
// node allows OK, which leaves the close button as the only reason for the false result.
void tst_FltPropSelector::closeLeavesTheOutsUntouched() {
    ModalScript modal;
    modal.add([](QDialog& d) {
        auto* view = child<QTreeWidget>(d, "ObjView");
        view->setCurrentItem(findNode(*view, {"Операция", "Сумма"}));
        QVERIFY(child<QPushButton>(d, "btnOk")->isEnabled());
        child<QPushButton>(d, "btnClose")->click();
    });
    Value id_Obj(7), id_Prop(8), ID_Rel(9);
    int typeCode = 11;
    QVERIFY(!SelectFltProp(*m_flt, Univ, Value(DemoSeed::TradeBusinessId), nullptr, id_Obj, id_Prop, ID_Rel,
                           typeCode, true, true, true, true));
    QCOMPARE(id_Obj.toInt(), 7);
    QCOMPARE(id_Prop.toInt(), 8);
    QCOMPARE(ID_Rel.toInt(), 9);
    QCOMPARE(typeCode, 11);
}

// Failure to load must give one error message and a false result, with the outs as the caller left
// them.
void tst_FltPropSelector::refusedLoadIsShownWithoutTheSelector() {
    // A connection that never logged in: the filter server refuses the universe.
    SocketConnection stranger{QString(names::FilterObject)};
    m_server->configure(stranger);
    stranger.open();
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    ModalScript modal; // no handler: running the selector would fail the test
    Value id_Obj(7), id_Prop, ID_Rel;
    int typeCode = 11;
    QVERIFY(!SelectFltProp(stranger, Univ, Value(DemoSeed::TradeBusinessId), nullptr, id_Obj, id_Prop, ID_Rel,
                           typeCode, true, true, true, true));
    QCOMPARE(messages.log().size(), 1);
    QCOMPARE(messages.log().first().kind, MessageKind::Error);
    QVERIFY2(messages.log().first().text.startsWith(QStringLiteral("Не могу получить список объектов")),
             qPrintable(messages.log().first().text));
    QVERIFY(modal.log().isEmpty());
    QCOMPARE(id_Obj.toInt(), 7);
    QCOMPARE(typeCode, 11);
}

RAVEL_TEST_MAIN(tst_FltPropSelector)

} // namespace tst_fltpropselector

#include "tst_fltpropselector.moc"
