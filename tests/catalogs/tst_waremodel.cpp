/*
 * Calls the ware list, ware property and category property models directly and compares their
 * answers with the exact user texts and with rows on a seeded test server. The property models
 * follow one path: load a record or a new one, set its values, ask check() for the first broken
 * rule and changeList() for the differences, then save. The list model is given a scope, loads one
 * category and answers questions about stock and deletion. Each test calls start() first, because
 * the models work through its logged-in client and must not outlive it.
 */
#include "catalogs/wares/model/WareCtgPropModel.h"
#include "catalogs/wares/model/WareListModel.h"
#include "catalogs/wares/model/WarePropModel.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_waremodel {

using namespace ravel;

// The ware catalog's rules driven through its models alone: the executable runs without a QApplication,
// so any widget a model made would abort it.

constexpr qint64 Trade = 1;
// Ids of categories, while Buckwheat and Chocolates below are ids of wares. The two are numbered
// separately, so an equal number does not mean the same record.
constexpr qint64 Products = 1;  // holds categories
constexpr qint64 Groceries = 2; // holds wares
// Its id returns as the padded last part of the generated code 01-1-00104.
constexpr qint64 Buckwheat = 104;
constexpr qint64 Chocolates = 101;
constexpr qint64 MainWarehouse = 151;

class tst_WareModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row as well as after each plain test, so no row sees stock or wares
    // left by another.
    void cleanup();

    void listLoadsACategoryAndFiltersByName();
    void codeNamesItsWare_data();
    void codeNamesItsWare();
    void stockShowsWhatIsLeftAfterReserves();
    void deletionNeedsZeroStockAndKeepsANeighbour();
    void deletionStopsWhenTheStockCannotBeRead();
    void checkNamesTheFirstBrokenRule_data();
    void checkNamesTheFirstBrokenRule();
    void changeListNamesEachChangedValue();
    void newWareIsSavedOrNothingIs();
    void categoryCheckNamesTheFirstBrokenRule_data();
    void categoryCheckNamesTheFirstBrokenRule();
    void categoryChangesAreListedAndSaved();

private:
    void start(std::function<void(server::ServiceRegistry&)> extra = {});
    qint64 count(const QString& sql) { return m_server->scalar(sql).toInt(); }
    // Books stock of Buckwheat at the main warehouse; an amount of 5 with 2 reserved should leave
    // 3 available.
    void addStock(double amount, double reserved);

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

// Builds the server, seeds its database file through a separate connection and only then logs in.
// The function in extra can replace server methods, for example to make one fail.
void tst_WareModel::start(std::function<void(server::ServiceRegistry&)> extra) {
    m_server = std::make_unique<test::TestServer>(std::move(extra));
    server::Database db;
    db.open(m_server->dbPath());
    server::DemoSeed::seedCatalogs(db);
    server::DemoSeed::seedWares(db);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
}

void tst_WareModel::cleanup() {
    m_dm.reset();
    m_server.reset();
}

// Operation 900 brings the amount in and operation 901 reserves part of it. The numbers are fixed
// so that a test can later remove the stock by them.
void tst_WareModel::addStock(double amount, double reserved) {
    m_server->exec(
        QStringLiteral(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, "
            "Id_CurrencyOper, Id_CurrencyInv, RateOper, RateInv, RateMain, id_Warehouse) VALUES "
            "(900, 1, 101, 1, 0, 1, 1, 1, 1, 1, %2);"
            "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, AmountOper, AmountOperBaseMS, "
            "PriceOper_m4, PriceInv_m4) VALUES (900, %1, 1, %3, %3, 1000000, 1000000);")
            .arg(Buckwheat)
            .arg(MainWarehouse)
            .arg(amount));
    // Without a reservation no second operation is written, so the ware has a plain balance.
    if (reserved > 0)
        m_server->exec(
            QStringLiteral("INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, "
                           "DateCreate, id_Warehouse) VALUES (901, 1, 201, 0, 1, %2);"
                           "INSERT INTO op_OperWare (id_Oper, id_Goods, AmountOper, AmountOperBaseMS) "
                           "VALUES (901, %1, %3, %3);")
                .arg(Buckwheat)
                .arg(MainWarehouse)
                .arg(reserved));
}

// Catches a list that ignores its category, a filter that is case-sensitive, and creation allowed on a node.
void tst_WareModel::listLoadsACategoryAndFiltersByName() {
    start();
    WareListModel model(*m_dm);
    // The scope is set before the first load. Its last value is the warehouse of interest, left
    // empty here because stock plays no part.
    model.setScope(Value(Trade), Value(false), Value());
    // The category of a ware can be asked for before any list is loaded, which is how a caller
    // finds out what to load.
    QCOMPARE(model.categoryOf(Value(Buckwheat)).toInt(), Groceries);
    model.loadWares(Value(Buckwheat), Value(Groceries), Value(Trade));
    QCOMPARE(model.category().toInt(), Groceries);
    QCOMPARE(model.wareId().toInt(), Buckwheat);
    QCOMPARE(model.wareName(), QStringLiteral("Крупа гречневая"));
    const int all = model.cdsGoods.recordCount();
    // The expected number comes from the database and not from a literal, so the test still holds
    // when the seed grows. Disabled wares are left out, as in the list.
    QCOMPARE(all, int(count("SELECT COUNT(*) FROM PL_Goods WHERE id_Ctg_Goods = 2 AND Disabled = 0")));
    QCOMPARE(model.countText(), QStringLiteral("Всего товаров: %1").arg(all));
    QVERIFY(model.canCreate());
    QVERIFY(model.canDelete());

    // The spaces around the text are dropped and case is ignored, so this finds "Крупа гречневая"
    // alone. An empty filter brings the full list back.
    model.setNameFilter(QStringLiteral("  ГРЕЧН "));
    QCOMPARE(model.cdsGoods.recordCount(), 1);
    model.setNameFilter(QString());
    QCOMPARE(model.cdsGoods.recordCount(), all);

    // Reading again with -1 keeps the current ware.
    model.locate(Value(Buckwheat));
    // A ware of -1 means the current one, so the model has to remember it while the list is being
    // replaced.
    model.loadWares(Value(-1), Value(Groceries), Value(Trade));
    QCOMPARE(model.wareId().toInt(), Buckwheat);

    // UnverifiedWares is a list to look through and not a category of its own, so a ware cannot be
    // created in it.
    model.loadWares(Value(), Value(UnverifiedWares), Value(Trade));
    QVERIFY(!model.canCreate());
    // An empty category is reported as -1, and there is then nothing to create a ware in.
    model.loadWares(Value(), Value(), Value(Trade));
    QCOMPARE(model.category().toInt(), -1);
    QVERIFY(!model.canCreate());
}

void tst_WareModel::codeNamesItsWare_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("ware");
    // This code is found through the ware's stored bar code.
    QTest::newRow("bar code known to the server") << "4600000001018" << Chocolates;
    // The id is taken from the last part of the code, where 00104 gives 104.
    QTest::newRow("generated code") << "01-1-00104" << Buckwheat;
    // Matches no stored bar code and lacks the parts of a generated one, so the answer is -1.
    QTest::newRow("unknown short code") << "12345" << qint64(-1);
}

// Catches a search that skips the server or the generated-code fallback.
void tst_WareModel::codeNamesItsWare() {
    QFETCH(QString, code);
    QFETCH(qint64, ware);
    start();
    // Neither a scope nor a loaded list is needed to resolve a code.
    WareListModel model(*m_dm);
    QCOMPARE(model.wareOfCode(code), ware);
}

// Catches a stock row without its reserve, and the warehouse of interest not put first.
void tst_WareModel::stockShowsWhatIsLeftAfterReserves() {
    start();
    addStock(5, 2);
    WareListModel model(*m_dm);
    // The main warehouse is passed as the one of interest, which is what gives its row the Flag 0
    // checked below.
    model.setScope(Value(Trade), Value(false), Value(MainWarehouse));
    model.loadWares(Value(Buckwheat), Value(Groceries), Value(Trade));
    model.loadStock();
    QVERIFY(model.hasStock());
    QCOMPARE(model.cdsPriceList_G.recordCount(), 1);
    QCOMPARE(model.stockWarehouse().toInt(), MainWarehouse);
    QCOMPARE(model.cdsPriceList_G.fieldByName("Flag")->asInteger(), 0);
    // DeltaRez is the reserved amount and Delta what remains: 5 on hand less 2 reserved gives 3.
    QCOMPARE(model.cdsPriceList_G.fieldByName("DeltaRez")->asFloat(), 2.0);
    QCOMPARE(model.cdsPriceList_G.fieldByName("Delta")->asFloat(), 3.0);
    QVERIFY(model.stockHasReserve());

    // Another ware has no stock rows.
    model.locate(Value(Chocolates));
    // Chocolates belongs to category 102, so the list is reloaded for it. The stock must then
    // follow the new ware and not keep the rows of the previous one.
    model.loadWares(Value(Chocolates), Value(102), Value(Trade));
    model.loadStock();
    QVERIFY(!model.hasStock());
    QVERIFY(!model.stockHasReserve());
}

// Catches a ware deleted with goods on hand, and a list that loses its place after a deletion.
void tst_WareModel::deletionNeedsZeroStockAndKeepsANeighbour() {
    start();
    addStock(5, 0);
    WareListModel model(*m_dm);
    model.setScope(Value(Trade), Value(false), Value());
    model.loadWares(Value(Buckwheat), Value(Groceries), Value(Trade));
    // The place in the list is noted before the deletion, to be compared with the place
    // afterwards.
    const int recNo = model.cdsGoods.recNo();
    // loadStock() has not been called, so the check has to read the stock itself. The same holds
    // for the second check, which must notice that the stock is gone.
    const ModelCheck refused = model.checkDelete();
    QCOMPARE(refused.caption, CapCannotDelete);
    QCOMPARE(refused.text, TxtStockNotZero);

    m_server->exec("DELETE FROM op_OperWare WHERE id_Oper = 900; DELETE FROM op_Oper2 WHERE id_Oper = 900;");
    QVERIFY(model.checkDelete().passed());
    QVERIFY(model.deleteWare());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PL_Goods WHERE id_Goods = %1").arg(Buckwheat)), 0);
    QVERIFY(!model.cdsGoods.locate("id_Goods", Value(Buckwheat)));
    // After a deletion the next ware moves up into the same place. If the last one was deleted,
    // the new last one is current: place 2 of 4 stays 2, place 4 of 4 becomes 3. An emptied list
    // has no place to compare.
    if (model.hasWares())
        QCOMPARE(model.cdsGoods.recNo(), std::min(recNo, model.cdsGoods.recordCount()));
}

// Catches a failed stock query taken for zero stock.
void tst_WareModel::deletionStopsWhenTheStockCannotBeRead() {
    // The stock query is made to answer -1, its sign of failure. No stock was added, so a model
    // that took the failure for an empty result would let the deletion pass.
    start([](server::ServiceRegistry& reg) {
        server::MethodDef def = *reg.method(names::method::PL_GetDefPriceGoods);
        def.handler = [](server::Session&, QVector<Value>&) { return Value(-1); };
        reg.replaceMethod(def);
    });
    WareListModel model(*m_dm);
    model.setScope(Value(Trade), Value(false), Value());
    model.loadWares(Value(Buckwheat), Value(Groceries), Value(Trade));
    const ModelCheck refused = model.checkDelete();
    QCOMPARE(refused.caption, CapCannotDelete);
    // The text differs from that for remaining stock, so the user learns that the amount is
    // unknown and not that it is above zero.
    QCOMPARE(refused.text, TxtStockQueryFailed);
}

void tst_WareModel::checkNamesTheFirstBrokenRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("measure");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    // Each failing row breaks a single rule and satisfies the others, so the message can come from
    // that rule alone. An empty caption, text and field in the last row mean that the check
    // passed.
    QTest::newRow("blank name") << "  "
                                << "" << true << TxtNotAllData << TxtNoName << "Name";
    QTest::newRow("name taken in another case")
        << "КРУПА гречневая"
        << "" << true << CapWareNameTaken << TxtWareNameTaken << "Name";
    // The code belongs to Chocolates. The message repeats the code itself, so it is built at run
    // time and compared in full.
    QTest::newRow("code of another ware") << "Пшено"
                                          << "4600000001018" << true << CapCodeUnique
                                          << "Код 4600000001018 уже используется! Введите уникальный код."
                                          << "BarCode";
    QTest::newRow("no measure") << "Пшено"
                                << "" << false << TxtNotAllData << TxtNoMeasure << "MeasureName";
    QTest::newRow("all given") << "Пшено"
                               << "4600000009999" << true << ""
                               << ""
                               << "";
}

// Catches a rule skipped, checked in another order, or a message that is not the one the user must see.
void tst_WareModel::checkNamesTheFirstBrokenRule() {
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(bool, measure);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, field);
    start();
    WarePropModel model(*m_dm);
    // An id of -1 starts a new ware in the given category, and the model already knows the
    // category's name.
    model.load(Value(Groceries), -1, Trade);
    QVERIFY(model.isNew());
    QVERIFY(!model.isStored());
    QCOMPARE(model.categoryName(), QStringLiteral("Бакалея"));
    WareFields w;
    w.name = name;
    w.barCode = code;
    model.setFields(w);
    // The measure is set apart from the other fields, because it consists of an id and the name to
    // show.
    if (measure)
        model.setMeasure(Value(1), QStringLiteral("кг"));
    const ModelCheck check = model.check();
    QCOMPARE(check.caption, caption);
    QCOMPARE(check.text, text);
    QCOMPARE(check.field, field);
}

// Catches a change list that misses a value or lists an untouched record, and a save that sends one.
void tst_WareModel::changeListNamesEachChangedValue() {
    start();
    const QString ver = QStringLiteral("SELECT ver FROM PL_Goods WHERE id_Goods = %1").arg(Buckwheat);
    const qint64 before = count(ver);
    {
        WarePropModel model(*m_dm);
        model.load(Value(Groceries), Buckwheat, Trade);
        QVERIFY(model.isStored());
        // Writing back the values just read is what a form does when nothing was typed, and it
        // must not count as a change.
        model.setFields(model.fields());
        QVERIFY(model.check().passed());
        QCOMPARE(model.changeList(), QStringList());
        // Saving an unchanged record succeeds without sending anything, which the unchanged ver
        // confirms.
        QVERIFY(model.save());
        QCOMPARE(count(ver), before);
    }
    WarePropModel model(*m_dm);
    model.load(Value(Groceries), Buckwheat, Trade);
    // The edit starts from a copy of the loaded fields, so values that are not mentioned stay the
    // same and out of the list.
    WareFields w = model.fields();
    QCOMPARE(w.shortName, QStringLiteral("Гречка"));
    w.name = QStringLiteral("Крупа ядрица");
    // A cleared text is listed as "не задано" and stored as NULL, not as an empty string.
    w.shortName.clear();
    w.country = QStringLiteral("Россия");
    model.setFields(w);
    QVERIFY(model.check().passed());
    QCOMPARE(model.changeList(), (QStringList{"изменено Название: \"Крупа гречневая\" -> \"Крупа ядрица\"",
                                              "изменено Короткое название: \"Гречка\" -> \"не задано\"",
                                              "изменено Страна: \"не задано\" -> \"Россия\""}));
    QVERIFY(model.save());
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM PL_Goods WHERE id_Goods = %1 AND Name = 'Крупа ядрица' "
                             "AND ShortName IS NULL AND Country = 'Россия'")
                  .arg(Buckwheat)),
        1);
    // The generated code is built from the ware's id, so renaming the ware leaves it as it was.
    QCOMPARE(model.makeCode(), QStringLiteral("01-1-00104"));
}

// Catches a new ware stored half or under a category that holds categories.
void tst_WareModel::newWareIsSavedOrNothingIs() {
    start();
    const qint64 before = count("SELECT COUNT(*) FROM PL_Goods");
    {
        WarePropModel model(*m_dm);
        // Products holds categories, so the server refuses a ware there. save() is called without
        // check(), which leaves the refusal to the server alone.
        model.load(Value(Products), -1, Trade);
        WareFields w;
        w.name = QStringLiteral("Пшено");
        model.setFields(w);
        model.setMeasure(Value(1), QStringLiteral("кг"));
        QVERIFY(!model.save());
        QCOMPARE(count("SELECT COUNT(*) FROM PL_Goods"), before);
        // After the refusal the model still counts as new and has not taken on an id that does not
        // exist.
        QVERIFY(model.isNew());
    }
    WarePropModel model(*m_dm);
    model.load(Value(Groceries), -1, Trade);
    WareFields w;
    w.name = QStringLiteral("Пшено");
    w.barCode = QStringLiteral("4600000009999");
    model.setFields(w);
    model.setMeasure(Value(1), QStringLiteral("кг"));
    QVERIFY(model.check().passed());
    QCOMPARE(model.changeList(), QStringList()); // a new ware is not confirmed line by line
    QVERIFY(model.save());
    // A successful save gives the model the id assigned by the server, which the query below uses
    // to find the row.
    QVERIFY(model.id().toInt() > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PL_Goods WHERE id_Goods = %1 AND Name = 'Пшено' AND "
                                  "id_Measure = 1 AND id_Ctg_Goods = 2 AND BarCode = '4600000009999'")
                       .arg(model.id().toInt())),
             1);
}

void tst_WareModel::categoryCheckNamesTheFirstBrokenRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // The position of the slash counted from zero, or -1 if there is none. In "Крупы/Каши" five
    // letters come before it, so it is 5.
    QTest::addColumn<int>("slash");
    QTest::newRow("blank") << " " << TxtNotAllData << TxtNoName << -1;
    QTest::newRow("slash") << "Крупы/Каши" << CapSlashInName << TxtSlashInName << 5;
    // Names are compared without regard to case and among the categories of the same parent, here
    // those under Products.
    QTest::newRow("taken under the same parent") << "бакалея" << CapCtgNameTaken << TxtCtgNameTaken << -1;
    QTest::newRow("free") << "Крупы"
                          << ""
                          << "" << -1;
}

// Catches a "/" let through (it separates the levels of a category path) and a duplicate name.
void tst_WareModel::categoryCheckNamesTheFirstBrokenRule() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, slash);
    start();
    WareCtgPropModel model(*m_dm);
    // An id of -1 with a parent starts a new category below that parent.
    model.load(-1, Trade, Value(Products));
    QVERIFY(model.isNew());
    QCOMPARE(model.parentName(), QStringLiteral("Продукты"));
    model.setValues(name, QString(), false);
    const ModelCheck check = model.check();
    QCOMPARE(check.caption, caption);
    QCOMPARE(check.text, text);
    QCOMPARE(model.slashPosition(), slash);
}

// Catches a change list that misses the name or shows the blocked flag's values, and a refused save that
// leaves a row behind.
void tst_WareModel::categoryChangesAreListedAndSaved() {
    start();
    {
        WareCtgPropModel model(*m_dm);
        model.load(-1, Trade, Value(Groceries)); // holds wares: no categories under it
        model.setValues(QStringLiteral("Крупы"), QString(), false);
        // The save is tried without a check, so the refusal comes from the server. It must be
        // reported as false and leave no row.
        QVERIFY(!model.save());
        QCOMPARE(count("SELECT COUNT(*) FROM PL_ctg_Goods WHERE Name = 'Крупы'"), 0);
    }
    WareCtgPropModel model(*m_dm);
    model.load(Groceries, Trade, Value());
    QVERIFY(model.isStored());
    // Setting the loaded values again must give an empty change list.
    model.setValues(model.name(), model.shortName(), model.disabled());
    QCOMPARE(model.changeList(), QStringList());
    model.setValues(QStringLiteral("Бакалея и крупы"), model.shortName(), true);
    QVERIFY(model.check().passed());
    // The name is listed with both values, the flag by its title alone, and the unchanged short
    // name not at all.
    QCOMPARE(model.changeList(), (QStringList{"изменено Название: \"Бакалея\" -> \"Бакалея и крупы\"",
                                              "изменено Заблокировать"}));
    QVERIFY(model.save());
    QCOMPARE(count("SELECT COUNT(*) FROM PL_ctg_Goods WHERE id_Ctg_Goods = 2 AND Name = 'Бакалея и крупы'"),
             1);
}

RAVEL_TEST_GUILESS_MAIN(tst_WareModel)

} // namespace tst_waremodel

#include "tst_waremodel.moc"
