/*
 * Drives the ware catalog's forms and dialogs against a real test server with a freshly seeded
 * database, then compares widgets, message boxes and stored rows. Each test first calls start(),
 * which brings up the server, fills it and logs the client in as admin. Dialogs run modally inside
 * calls such as EditWare, so the handlers and answers must be queued in ModalScript and
 * MessageScript before that call. Between tests init() swaps in a new settings directory and a
 * stub measure picker, and cleanup() drops the client and server.
 */
#include "catalogs/wares/TWareMemo.h"
#include "catalogs/wares/TWareProp.h"
#include "catalogs/wares/TfWare.h"
#include "catalogs/wares/TfWareCtgTree.h"
#include "catalogs/wares/TfWareFinder.h"
#include "catalogs/wares/TfWareProp.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_warecatalog {

using namespace ravel;

// Trade and Products are both 1 but are ids of different things, a business and a category.
// Swapping them in a call still compiles and sends the same number.
constexpr qint64 Trade = 1;
constexpr qint64 Products = 1;  // "Продукты": holds categories
constexpr qint64 Groceries = 2; // "Бакалея": holds wares
constexpr qint64 Sweets = 101;  // "Кондитерские изделия": holds two categories
// Biscuits lies below Sweets, which lies below Products. The tests of searching down a path and of
// moving a category under its own descendant depend on this nesting.
constexpr qint64 Biscuits = 103;

// Looks at one level only and needs an exact match of column 0; a null parent means the top level.
// It returns null for a level that has not been read yet, so the parent must be expanded first.
QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text) {
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (item->text(0) == text)
            return item;
    }
    return nullptr;
}

class tst_WareCatalog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void treeReadsALevelOnlyWhenOpened();
    void refusedCategoryDeletionKeepsTheCounts();
    void categoryHoldsWaresOrCategoriesNeverBoth();
    void wareIsCreatedFoundAndEditedWithTheChangeList();
    void unchangedWareSavesWithoutAsking();
    void escapeWithChangesAsks_data();
    void escapeWithChangesAsks();
    void generatedCodeAbove99999IsFoundAgain();
    void wareWithStockIsNotDeleted();
    void bulkCreationMakesOneWarePerLine();
    void bulkCreationFailureLeavesNone();
    void finderOpensWideEnoughToUse_data();
    void finderOpensWideEnoughToUse();

private:
    // The function in extra receives the service registry, so a test can replace a server method
    // before the client logs in.
    void start(std::function<void(server::ServiceRegistry&)> extra = {});
    // The arguments are taken by value, so a braced list at the call site becomes a vector that
    // can be handed on as a modifiable one.
    Value call(const QString& method, QVector<Value> args) { return m_dm->rsCA->call(method, args); }
    // Reads the first value of a query as a number. It serves for ids and ver as well as for
    // COUNT(*).
    qint64 count(const QString& sql);
    void exec(const QString& sql);

    // Members are destroyed from the last to the first, so the client goes before the server and
    // the server before the settings directory, the same order that cleanup() keeps.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_WareCatalog::init() {
    // A new directory for each test, and for each data row, keeps widths saved by one run out of
    // the next. The variable is set before any form is built, since forms read their stored sizes
    // from there.
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("RAVEL_USER_STORE_DIR", m_dir->filePath("store").toUtf8());
    // QFAIL records the failure and returns from this lambda only, so the test function itself
    // runs on after a script failure.
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    // btnMeasureClick() reaches this stub instead of a picker window and gets measure 1, "кг", at
    // once. Tests that create wares click it because a ware without a measure is refused.
    wareMeasurePicker() = [](QWidget*, qint64, Value& id, QString& name) {
        id = Value(1);
        name = QStringLiteral("кг");
        return true;
    };
}

void tst_WareCatalog::cleanup() {
    // The client is dropped while its server still exists, so closing its connection has a live
    // peer.
    m_dm.reset();
    m_server.reset();
    // The picker is shared by the whole process, so it is put back to one that chooses nothing.
    wareMeasurePicker() = [](QWidget*, qint64, Value&, QString&) { return false; };
}

// The server comes first because it provides the database path. Both seeds are written through a
// second connection to that same file, and the login comes last, so the client starts with the
// data in place.
void tst_WareCatalog::start(std::function<void(server::ServiceRegistry&)> extra) {
    m_server = std::make_unique<test::TestServer>(std::move(extra));
    server::Database db;
    db.open(m_server->dbPath());
    server::DemoSeed::seedCatalogs(db);
    server::DemoSeed::seedWares(db);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
}

qint64 tst_WareCatalog::count(const QString& sql) {
    return m_server->scalar(sql).toInt();
}

void tst_WareCatalog::exec(const QString& sql) {
    m_server->exec(sql);
}

// Catches a tree that reads the whole hierarchy at once, or one that never reads the deeper levels.
void tst_WareCatalog::treeReadsALevelOnlyWhenOpened() {
    start();
    TfWareCtgTree tree;
    // No category is passed, so Init has no path to open and the levels below the roots are still
    // unread when they are checked.
    tree.Init(Value(), Value(Trade), Value(false));
    QTreeWidget* tv = test::child<QTreeWidget>(tree, "TreeView1");
    QStringList roots;
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        roots << tv->topLevelItem(i)->text(0);
    QCOMPARE(roots, (QStringList{"Отоваренные операции", "Продукты", "Не проверенные", "Все товары"}));
    QTreeWidgetItem* products = childNamed(nullptr, tv, "Продукты");
    // ChildCount is the number the server reported with the node, while childCount() is the number
    // of items built so far. Before opening they are 3 and 0, and the forced indicator is what
    // lets the user open a node that has no items yet.
    QCOMPARE(TfWareCtgTree::categoryData(products)->ChildCount, 3);
    QCOMPARE(products->childCount(), 0);
    QCOMPARE(products->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // Expanding the node reads its level before setExpanded() returns, as the next line finds all
    // 3 children. Sweets is then present, but its own level is still unread.
    products->setExpanded(true);
    QCOMPARE(products->childCount(), 3);
    QTreeWidgetItem* sweets = childNamed(products, tv, "Кондитерские изделия");
    QVERIFY(sweets);
    QCOMPARE(sweets->childCount(), 0);

    // A search down a path opens the levels on the way.
    QVERIFY(tree.SelectCategory(Value(Biscuits)));
    QCOMPARE(sweets->childCount(), 2);
    QCOMPARE(tree.GetCategoryName(), QStringLiteral("Печенье"));
    // An unknown id is answered with false, not with an exception.
    QVERIFY(!tree.SelectCategory(Value(999)));
}

// Catches the parent's child count lowered before the server answered (it refuses here: the category
// still holds a disabled ware that the client's check does not see).
void tst_WareCatalog::refusedCategoryDeletionKeepsTheCounts() {
    start();
    // The rows are disabled and not deleted, so the server still finds wares in the category. This
    // runs before Init, so the tree starts from the changed data.
    exec("UPDATE PL_Goods SET Disabled = 1 WHERE id_Ctg_Goods = 103");
    TfWareCtgTree tree;
    tree.Init(Value(Biscuits), Value(Trade), Value(false));
    QTreeWidgetItem* node = test::child<QTreeWidget>(tree, "TreeView1")->currentItem();
    QTreeWidgetItem* parent = node->parent();
    QCOMPARE(TfWareCtgTree::categoryData(parent)->ChildCount, 2);
    QVERIFY(tree.actions().aDel->isEnabled());
    {
        // The script lives only in this block. Its single answer, Yes, lets the request go through
        // to the server, which then refuses it.
        MessageScript boxes;
        boxes.answer(MessageButton::Yes);
        tree.aDelExecute();
        QCOMPARE(boxes.texts(), QStringList{"Удалить категорию?"});
    }
    // The refusal must leave three things alone: the counter kept with the parent, the items shown
    // under it and the row in the database.
    QCOMPARE(TfWareCtgTree::categoryData(parent)->ChildCount, 2);
    QCOMPARE(parent->childCount(), 2);
    QCOMPARE(count("SELECT COUNT(*) FROM PL_ctg_Goods WHERE id_Ctg_Goods = 103"), 1);

    // With wares the client stops before asking.
    tree.SelectCategory(Value(Groceries));
    // This refusal arrives as an exception and not as a message box, so no MessageScript is
    // needed. QFAIL is reached only if nothing was thrown.
    try {
        tree.aDelExecute();
        QFAIL("no error");
    } catch (const Error& e) {
        QCOMPARE(e.message(), TxtCategoryHasWares);
    }
}

// Catches a server that lets a category hold both wares and child categories.
void tst_WareCatalog::categoryHoldsWaresOrCategoriesNeverBoth() {
    start();
    // These calls go straight to the server, past the checks of the forms. A refusal is answered
    // with -1, a success with the new id.
    QCOMPARE(call(names::method::Ctg_GoodsAdd, {Trade, Groceries, "Крупы", "", false}).toInt(), -1);
    QCOMPARE(call(names::method::WareAdd, {0, Products, "Рис", Value(), Value(), false, 1, Value(), Value(),
                                           Value(), Value(), Value(), Value()})
                 .toInt(),
             -1);
    // Products already holds categories, so a new one may join them. The new leaf holds neither
    // wares nor categories, which leaves both uses open to it.
    const qint64 leaf = call(names::method::Ctg_GoodsAdd, {Trade, Products, "Крупы", "", false}).toInt();
    QVERIFY(leaf > 0);
    // Moving a category under one that holds wares, or under itself, is refused too.
    QCOMPARE(call(names::method::Ctg_GoodsEdit, {leaf, Trade, Groceries, "Крупы", "", false}).toInt(), -1);
    // Biscuits is a descendant of Sweets, so this move would close a loop and cut the branch off
    // from its root.
    QCOMPARE(call(names::method::Ctg_GoodsEdit, {Sweets, Trade, Biscuits, "Кондитерские изделия", "", false})
                 .toInt(),
             -1);
    // The slash separates the levels of a category path, so the server refuses it in a name, as
    // the category model's own check does.
    QCOMPARE(call(names::method::Ctg_GoodsAdd, {Trade, Products, "Крупы/Каши", "", false}).toInt(), -1);

    // The tree is built after the server calls, so the level it reads under Products already
    // contains the new leaf.
    TfWareCtgTree tree;
    tree.Init(Value(Groceries), Value(Trade), Value(false));
    // Groceries holds wares, so a child category is not offered while its properties still are.
    // The empty leaf below accepts a child.
    QVERIFY(!tree.actions().aNewChild->isEnabled());
    QVERIFY(tree.actions().aProp->isEnabled());
    tree.SelectCategory(Value(leaf));
    QVERIFY(tree.actions().aNewChild->isEnabled());

    // The plain user may read but not write the ware catalog of business 1 without right 10.
    TDM other;
    QVERIFY(test::logIn(other, *m_server, "user", "user"));
    QVector<Value> args{Trade, Products, "Чужая", "", false};
    // The expected result is worked out from the user's actual right 10 for this business, so the
    // test does not depend on what the seed grants. A right of 1 or more means the addition must
    // succeed.
    const qint64 expected = [&] {
        QVector<Value> r{10, Trade, other.id_User};
        return other.rsCA->call(names::method::Rights_GetUserRights, r).toInt() >= 1 ? 1 : -1;
    }();
    const qint64 answer = other.rsCA->call(names::method::Ctg_GoodsAdd, args).toInt();
    // A success returns an id that is not known beforehand, so any positive answer is reduced to 1
    // before the comparison.
    QCOMPARE(answer > 0 ? 1 : -1, expected);
    m_dm->rsCA->close();
    // DM is pointed back at the admin's module while `other` still exists. Locals are destroyed in
    // reverse order, so the tree declared earlier outlives `other` and must not meet a dead module
    // through DM.
    DM = m_dm.get();
}

// Catches a finder that misses a piece of the name in another case, and a change list that is not asked.
void tst_WareCatalog::wareIsCreatedFoundAndEditedWithTheChangeList() {
    start();
    // An id of -1 asks EditWare for a new ware. The call writes the new id back through this
    // variable, and the later part of the test edits the same ware with it.
    qint64 id = -1;
    {
        ModalScript dialogs;
        dialogs.add([](QDialog& d) {
            auto* w = qobject_cast<TWareProp*>(&d);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("Новый товар"));
            // The generated code contains the ware's id, which a new ware does not have until it
            // is saved.
            QVERIFY(!test::child<QPushButton>(w, "btnCode")->isEnabled());
            QCOMPARE(test::child<QLineEdit>(w, "edCategory")->text(), QStringLiteral("Бакалея"));
            test::child<QLineEdit>(w, "edName")->setText("Рис длиннозерный");
            test::child<TfWareProp>(w, "fWareProp1")->btnMeasureClick();
            d.accept();
        });
        QVERIFY(EditWare(Value(Groceries), id, Value(Trade)));
    }
    QVERIFY(id > 0);

    TfWareFinder finder;
    qint64 chosenWare = 0, chosenCtg = 0;
    InitWareFinder(finder, Value(), Value(Trade), [&](qint64 w, qint64 c) {
        chosenWare = w;
        chosenCtg = c;
    });
    // The piece comes from the middle of "Рис длиннозерный" and in capitals. SQLite's own LIKE
    // ignores case for ASCII letters only, so Cyrillic text needs more than the default
    // comparison.
    finder.Search("ЗЕРН");
    QCOMPARE(finder.foundWares().recordCount(), 1);
    QCOMPARE(finder.foundWares().fieldByName("CatName")->asString(), QStringLiteral("Бакалея"));
    finder.Choose();
    QCOMPARE(chosenWare, id);
    // The callback receives the category in which to show the ware, here UnverifiedWares, although
    // CatName of the same row gives the real one, "Бакалея".
    QCOMPARE(chosenCtg, UnverifiedWares);
    // A search text of spaces alone is refused with an exception.
    QVERIFY_THROWS_EXCEPTION(Error, finder.Search("  "));

    // A duplicate name keeps the dialog open with its message; leaving it then asks about what was typed.
    {
        ModalScript dialogs;
        MessageScript boxes;
        // The answers are used in order: Ok closes the message about the taken name, No declines
        // to save when the dialog is left.
        boxes.answer(MessageButton::Ok).answer(MessageButton::No);
        qint64 other = -1;
        dialogs.add([](QDialog& d) {
            auto* w = qobject_cast<TWareProp*>(&d);
            test::child<QLineEdit>(w, "edName")->setText("рис ДЛИННОЗЕРНЫЙ");
            test::child<TfWareProp>(w, "fWareProp1")->btnMeasureClick();
            // accept() runs the checks and returns with the dialog still open when one fails,
            // hence the visibility test before reject().
            d.accept();
            QVERIFY(d.isVisible());
            d.reject();
        });
        QVERIFY(!EditWare(Value(Groceries), other, Value(Trade)));
        QCOMPARE(boxes.texts(), (QStringList{TxtWareNameTaken, TxtAskSaveWare}));
    }

    {
        ModalScript dialogs;
        MessageScript boxes;
        // One answer is enough here, because pressing OK on a stored ware with changes asks only
        // for confirmation of the change list.
        boxes.answer(MessageButton::Yes);
        dialogs.add([](QDialog& d) {
            auto* w = qobject_cast<TWareProp*>(&d);
            QCOMPARE(w->windowTitle(), QStringLiteral("Товар: Рис длиннозерный"));
            test::child<QLineEdit>(w, "edName")->setText("Рис круглый");
            test::child<QLineEdit>(w, "edCountry")->setText("Вьетнам");
            d.accept();
        });
        QVERIFY(EditWare(Value(Groceries), id, Value(Trade)));
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log().first().caption, TxtConfirmChanges);
        // Each changed field gets its own line with the old and the new value, and an empty value
        // is written as "не задано". The measure was not touched, so it does not appear.
        QCOMPARE(boxes.log().first().text,
                 QStringLiteral("Были изменены следующие данные:\nизменено Название: \"Рис длиннозерный\" -> "
                                "\"Рис круглый\"\nизменено Страна: \"не задано\" -> \"Вьетнам\""));
    }
    // The id in the condition shows that the existing row was changed and that no second ware was
    // made under the new name.
    QCOMPARE(count(QStringLiteral(
                       "SELECT COUNT(*) FROM PL_Goods WHERE Name = 'Рис круглый' AND Country = 'Вьетнам' "
                       "AND id_Goods = %1")
                       .arg(id)),
             1);
}

// Catches Escape dropping typed changes without a word: it asks; Отмена keeps the dialog and the typing, Нет
// leaves without saving, Да saves as OK does; an untouched dialog leaves without asking.
void tst_WareCatalog::escapeWithChangesAsks_data() {
    // Each row gives as many answers as there are expected questions, so a missing or an extra
    // question changes the list that is compared.
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QList<MessageButton>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("saved");
    const QString changes =
        QStringLiteral("Были изменены следующие данные:\nизменено Страна: \"Россия\" -> \"Вьетнам\"");
    QTest::newRow("untouched") << false << QList<MessageButton>{} << QStringList{} << false;
    // Escape is pressed twice in this row, so the same question comes twice: Cancel returns to the
    // dialog and No leaves it.
    QTest::newRow("Отмена, then Нет")
        << true << QList<MessageButton>{MessageButton::Cancel, MessageButton::No}
        << QStringList{TxtAskSaveWare, TxtAskSaveWare} << false;
    // The first Yes chooses to save. The second confirms the change list, which saving this way
    // asks for just as OK does.
    QTest::newRow("Да") << true << QList<MessageButton>{MessageButton::Yes, MessageButton::Yes}
                        << QStringList{TxtAskSaveWare, changes} << true;
}

void tst_WareCatalog::escapeWithChangesAsks() {
    QFETCH(bool, typed);
    QFETCH(QList<MessageButton>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, saved);
    start();
    // Ware 1 of the seed, whose country is "Россия"; the change list expected in the data rows
    // starts from that value.
    qint64 id = 1;
    ModalScript dialogs;
    MessageScript boxes;
    for (MessageButton b : answers)
        boxes.answer(b);
    dialogs.add([typed](QDialog& d) {
        auto* country = test::child<QLineEdit>(&d, "edCountry");
        if (typed)
            country->setText("Вьетнам");
        // The key goes to the line edit, which leaves Escape unhandled, so it travels up to the
        // dialog as it would from the keyboard.
        QTest::keyClick(country, Qt::Key_Escape);
        // Only the Отмена row gets here with the dialog open. The untouched row and the Да row
        // have already closed it with the first Escape.
        if (d.isVisible()) {
            // Отмена: still open, with what was typed.
            QCOMPARE(country->text(), QStringLiteral("Вьетнам"));
            QTest::keyClick(country, Qt::Key_Escape);
        }
    });
    QCOMPARE(EditWare(Value(Groceries), id, Value(Trade)), saved);
    QCOMPARE(boxes.texts(), asked);
    QCOMPARE(count("SELECT COUNT(*) FROM PL_Goods WHERE id_Goods = 1 AND Country = 'Вьетнам'"),
             saved ? 1 : 0);
}

// Catches a save that sends an untouched record.
void tst_WareCatalog::unchangedWareSavesWithoutAsking() {
    start();
    // The row's ver is read before and after the save. An equal number shows that no update
    // reached the row.
    const qint64 before = count("SELECT ver FROM PL_Goods WHERE id_Goods = 1");
    qint64 id = 1;
    ModalScript dialogs;
    MessageScript boxes;
    // The next dialog is accepted as it opens, with nothing typed.
    dialogs.accept();
    QVERIFY(EditWare(Value(Groceries), id, Value(Trade)));
    QCOMPARE(boxes.log().size(), 0);
    QCOMPARE(count("SELECT ver FROM PL_Goods WHERE id_Goods = 1"), before);
}

// Catches a generated code that cuts or misreads an id longer than the five digits it is padded
// to: 104 gives 01-1-00104, while 123456 has to appear in full.
void tst_WareCatalog::generatedCodeAbove99999IsFoundAgain() {
    start();
    // SQLite keeps the last id it handed out in sqlite_sequence, so after 123455 the next ware
    // gets 123456.
    exec("UPDATE sqlite_sequence SET seq = 123455 WHERE name = 'PL_Goods'");
    const qint64 id = call(names::method::WareAdd, {0, Groceries, "Пшено", Value(), Value(), false, 1,
                                                    Value(), Value(), Value(), Value(), Value(), Value()})
                          .toInt();
    QCOMPARE(id, qint64(123456));
    TfWareProp prop;
    prop.Init(Value(Groceries), id, Trade);
    const QString code = prop.MakeCode();
    QCOMPARE(code, QStringLiteral("01-1-123456"));

    TfWare frame;
    // No ware or category is given, so FindByCode has to work out both from the code: the id from
    // its last part, then the category that holds that ware.
    frame.Init(Value(), Value(Trade), Value(false));
    test::child<QComboBox>(frame, "edFilter")->setEditText(code);
    QVERIFY(frame.FindByCode(code));
    QCOMPARE(frame.GetWareID().toInt(), id);
    QCOMPARE(frame.GetCtgID().toInt(), Groceries);
}

// Catches the stock guard that never asked for the stock.
void tst_WareCatalog::wareWithStockIsNotDeleted() {
    start();
    // An opening balance of 5 at the main warehouse.
    exec(
        "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
        "Id_CurrencyInv, RateOper, RateInv, RateMain, id_Warehouse) VALUES (900, 1, 101, 1, 0, 1, 1, 1, 1, "
        "1, 151);"
        "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, AmountOper, AmountOperBaseMS, PriceOper_m4, "
        "PriceInv_m4) VALUES (900, 1, 1, 5, 5, 1000000, 1000000);");
    // The first argument of TfWare::Init is a ware, unlike that of TfWareCtgTree::Init, which is a
    // category.
    TfWare frame;
    frame.Init(Value(1), Value(Trade), Value(false));
    QCOMPARE(frame.GetWareID().toInt(), 1);
    QVERIFY(frame.actions().aDelWare->isEnabled());
    // cdsPriceList_G holds what the last LoadStock() read, so it is called again after the
    // reservation is inserted.
    frame.LoadStock();
    QCOMPARE(frame.model().cdsPriceList_G.recordCount(), 1);
    QCOMPARE(frame.model().cdsPriceList_G.fieldByName("TotalAmount")->asFloat(), 5.0);
    QCOMPARE(frame.model().cdsPriceList_G.fieldByName("Delta")->asFloat(), 5.0);
    // 2 of the 5 reserved, nothing issued yet.
    exec("INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, id_Warehouse) "
         "VALUES (901, 1, 201, 0, 1, 151);"
         "INSERT INTO op_OperWare (id_Oper, id_Goods, AmountOper, AmountOperBaseMS) VALUES (901, 1, 2, 2);");
    frame.LoadStock();
    // A reservation does not lower the amount on hand: 5 stay in TotalAmount, 2 show as reserved
    // and 0 as issued.
    QCOMPARE(frame.model().cdsPriceList_G.fieldByName("TotalAmount")->asFloat(), 5.0);
    QCOMPARE(frame.model().cdsPriceList_G.fieldByName("TotalAmountRez")->asFloat(), 2.0);
    QCOMPARE(frame.model().cdsPriceList_G.fieldByName("TotalAmountSend")->asFloat(), 0.0);
    // With the reservation gone, the opening balance of 5 is the only thing left that can stop the
    // deletion.
    exec("DELETE FROM op_OperWare WHERE id_Oper = 901; DELETE FROM op_Oper2 WHERE id_Oper = 901;");
    {
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        frame.aDelWareExecute();
        QCOMPARE(boxes.texts(), QStringList{TxtStockNotZero});
        QCOMPARE(boxes.log().first().caption, CapCannotDelete);
    }
    QCOMPARE(count("SELECT COUNT(*) FROM PL_Goods WHERE id_Goods = 1"), 1);
    // The server holds the same line when a client skips the question.
    QCOMPARE(call(names::method::PL_GoodsDel, {1}).toInt(), -1);

    // LoadStock() is deliberately not called after this. The deletion has to read the stock
    // itself, since the rows loaded earlier still say 5.
    exec("DELETE FROM op_OperWare WHERE id_Oper = 900; DELETE FROM op_Oper2 WHERE id_Oper = 900;");
    {
        MessageScript boxes;
        boxes.answer(MessageButton::Yes);
        frame.aDelWareExecute();
        QCOMPARE(boxes.texts(), QStringList{"Удалить?"});
    }
    QCOMPARE(count("SELECT COUNT(*) FROM PL_Goods WHERE id_Goods = 1"), 0);
    // The ware must also leave the loaded list, not just the database.
    QCOMPARE(frame.model().cdsGoods.locate("id_Goods", Value(1)), false);
}

// Catches names turned into several wares per line, blank lines made into wares, and a refused name that
// stops the run.
void tst_WareCatalog::bulkCreationMakesOneWarePerLine() {
    start();
    const qint64 before = count("SELECT COUNT(*) FROM PL_Goods WHERE id_Ctg_Goods = 2");
    qint64 first = -1;
    ModalScript dialogs;
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    dialogs.add([](QDialog& d) {
        auto* memo = qobject_cast<TWareMemo*>(&d);
        QVERIFY(memo);
        memo->btnMeasureClick();
        // The text splits into five lines, and the question counts all five. Two are blank and
        // "Сахар" is refused, so two wares are made, "Паста" and "Соль", the latter without its
        // trailing spaces.
        test::child<QPlainTextEdit>(memo, "Memo1")->setPlainText("Паста\n\nСахар\nСоль  \n");
        d.accept();
    });
    QVERIFY(ShowWareMemo(Trade, Groceries, first));
    QCOMPARE(boxes.texts(), QStringList{"Добавить5 товаров в категорию Бакалея?"});
    QCOMPARE(count("SELECT COUNT(*) FROM PL_Goods WHERE id_Ctg_Goods = 2"), before + 2);
    // The id handed back is that of the first ware made, by which the caller can find the new
    // ones.
    QCOMPARE(count("SELECT id_Goods FROM PL_Goods WHERE Name = 'Паста'"), first);
    // The measure chosen once in the dialog is applied to the wares of the whole run.
    QCOMPARE(count("SELECT COUNT(*) FROM PL_Goods WHERE Name = 'Соль' AND id_Measure = 1"), 1);
}

// Catches a run that keeps the wares made before a failure.
void tst_WareCatalog::bulkCreationFailureLeavesNone() {
    start([](server::ServiceRegistry& reg) {
        // The definition is copied and its handler saved before being replaced, so the wrapper can
        // pass other names on to the real method. Argument 2, counted from zero, is the ware's
        // name.
        server::MethodDef def = *reg.method(names::method::WareAdd);
        auto original = def.handler;
        def.handler = [original](server::Session& s, QVector<Value>& a) {
            return a[2].toString() == QStringLiteral("Сбой") ? Value(-1) : original(s, a);
        };
        reg.replaceMethod(def);
    });
    qint64 first = -1;
    ModalScript dialogs;
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    dialogs.add([](QDialog& d) {
        auto* memo = qobject_cast<TWareMemo*>(&d);
        memo->btnMeasureClick();
        // The failing name stands in the middle: "Первый" has already been made and must be taken
        // back, and "Третий" must not remain either. A name that is merely taken is skipped, while
        // this failure undoes the run.
        test::child<QPlainTextEdit>(memo, "Memo1")->setPlainText("Первый\nСбой\nТретий");
        d.accept();
    });
    QVERIFY(!ShowWareMemo(Trade, Groceries, first));
    QCOMPARE(count("SELECT COUNT(*) FROM PL_Goods WHERE Name IN ('Первый', 'Третий')"), 0);
}

void tst_WareCatalog::finderOpensWideEnoughToUse_data() {
    QTest::addColumn<int>("stored"); // the finder's width left by an earlier run; -1: none
    // Only 320 is a usable width and must be kept exactly. The values 0 and 5000 must be
    // corrected, and -1 leaves the setting unwritten.
    QTest::newRow("never opened") << -1;
    QTest::newRow("stored as nothing") << 0;
    QTest::newRow("stored wider than the frame") << 5000;
    QTest::newRow("stored as the user left it") << 320;
}

// Catches "Поиск по названию" opening the finder 0 px wide (or so wide that the list beside it vanishes), a
// finder that loses its width when shown again, and a tree that grows with every run until it squeezes the
// lists and the finder out.
void tst_WareCatalog::finderOpensWideEnoughToUse() {
    QFETCH(int, stored);
    start();
    // The width is written before the frame exists, because the frame takes its stored sizes when
    // it is set up. Zero counts as a stored value, so it is written too.
    if (stored >= 0) {
        RegistryKey reg;
        QVERIFY(reg.openKey(RegKeyPath() + QStringLiteral("\\QWidget\\TfWare"), true));
        reg.writeInteger(QStringLiteral("fWareFinder1Width"), stored);
    }
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* frame = new TfWare(&host);
    layout->addWidget(frame);
    frame->Init(Value(), Value(Trade), Value(false));
    // A fixed host size gives the splitter a known amount of room, and real widths exist only once
    // the window has been shown and laid out.
    host.resize(1200, 700);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    test::child<QToolButton>(frame, "SpeedButton22")->click();
    QCoreApplication::processEvents();
    QVERIFY(test::child(frame, "pnFind")->isVisible());
    // Measured after the pending events have run, so the layout has settled. The finder must be no
    // narrower than its minimum hint, and the lists beside it must keep at least a quarter of the
    // splitter.
    const int width = test::child(frame, "pnFind")->width();
    QVERIFY(width >= test::child<TfWareFinder>(frame, "fWareFinder1")->minimumSizeHint().width());
    QVERIFY(test::child<QStackedWidget>(frame, "pcCldObj")->width() >=
            test::child<QSplitter>(frame, "spFind3")->width() / 4);
    if (stored == 320)
        QCOMPARE(width, 320);

    // The second click hides the panel and the third shows it again; the width must survive this
    // even though nothing was stored in between by closing the frame.
    test::child<QToolButton>(frame, "SpeedButton22")->click();
    QVERIFY(test::child(frame, "pnFind")->isHidden());
    test::child<QToolButton>(frame, "SpeedButton22")->click();
    QCoreApplication::processEvents();
    QCOMPARE(test::child(frame, "pnFind")->width(), width);

    // The next run: the tree beside the lists comes back as wide as it was, not wider each time.
    const int treeWidth = test::child<TfWareCtgTree>(frame, "fWareCtgTree1")->width();
    // Deleting the frame stands for the end of a run, since that is when it stores its widths. The
    // frame built next reads them back.
    delete frame;
    frame = new TfWare(&host);
    layout->addWidget(frame);
    frame->Init(Value(), Value(Trade), Value(false));
    // A child added to a window that is already visible stays hidden until it is shown itself.
    frame->show();
    QCoreApplication::processEvents();
    QCOMPARE(test::child<TfWareCtgTree>(frame, "fWareCtgTree1")->width(), treeWidth);

    // A frame made and never shown (a catalogs page not opened in a run) stored its default 100 px, and
    // the next run showed the tree that narrow: "Отоварен…".
    delete frame;
    // This frame is neither put into the layout nor shown, so its widths mean nothing and deleting
    // it must leave the stored ones as they were.
    auto* unseen = new TfWare(&host);
    unseen->Init(Value(), Value(Trade), Value(false));
    delete unseen;
    frame = new TfWare(&host);
    layout->addWidget(frame);
    frame->Init(Value(), Value(Trade), Value(false));
    frame->show();
    QCoreApplication::processEvents();
    QCOMPARE(test::child<TfWareCtgTree>(frame, "fWareCtgTree1")->width(), treeWidth);
}

RAVEL_TEST_MAIN(tst_WareCatalog)

} // namespace tst_warecatalog

#include "tst_warecatalog.moc"
