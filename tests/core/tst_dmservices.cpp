/*
 * Checks the TDM data module and the helpers around it, from text parsing and record initialisers
 * to lookups, buffers, menus and document filling. The tests without a server work on local data
 * sets and files. The others start their own TestServer, seed it where data is needed, log a TDM
 * in and compare its answers with known rows, so what one test inserts is not seen by another.
 * Direct database writes use a connection in its own scope, gone before the module is asked again.
 */
#include "common/Names.h"
#include "core/Openers.h"
#include "core/model/OptionFlags.h"
#include "core/model/TBlnDetailData.h"
#include "core/model/TIDList.h"
#include "core/model/TOperParamz.h"
#include "core/model/TParamBlnc.h"
#include "core/qdMyFunc.h"
#include "platform/data/Field.h"
#include "platform/sheet/XlsxPackage.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/DmFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_dmservices {

using namespace ravel;

// Archive-like rows of the given operations.
ClientDataSet* operations(QObject* parent, std::initializer_list<int> ids = {501, 502}) {
    // Owned by the parent. Tests pass the test object, so the set lives until that object is
    // destroyed.
    auto* ds = new ClientDataSet(parent);
    ds->addField("id_Oper", FieldType::Integer);
    ds->addField("WareName", FieldType::String, 255);
    ds->addField("PriceOper", FieldType::Float);
    ds->addField("is_Mirr", FieldType::Boolean);
    // An extra column in the source: localBufferKeepsOneRowPerOperation still expects exactly 135
    // buffer fields after copying such rows.
    ds->addField("NotInBuffer", FieldType::String, 10);
    ds->createDataSet();
    for (int id : ids) {
        ds->append();
        ds->fieldByName("id_Oper")->setValue(id);
        ds->fieldByName("WareName")->setValue(QStringLiteral("Товар %1").arg(id));
        // Gives each row a price that can be told apart: 501 becomes 50.1.
        ds->fieldByName("PriceOper")->setValue(id / 10.0);
        ds->fieldByName("is_Mirr")->setValue(false);
        ds->fieldByName("NotInBuffer")->setValue("x");
        ds->post();
    }
    // The buffer calls take the current row, so the set is handed over on its first operation.
    ds->first();
    return ds;
}

// Reads the server's database directly, so a check does not depend on what the client data sets
// show.
qint64 count(const test::TestServer& server, const char* sql, std::initializer_list<Value> args = {}) {
    return server.scalar(QString::fromUtf8(sql), args).toInt();
}

// There is no init or cleanup here: a test that changes the global Options() or Openers puts them
// back itself.
class tst_DmServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stripAndBracketPart_data();
    void stripAndBracketPart();
    void parseOperNum_data();
    void parseOperNum();
    void lastPos();
    void deleteZeroRowsKeepsTheBoundary();
    void hideMask_data();
    void hideMask();
    void checkFilled();
    void initialisersForgetOldValues();
    void idList();
    void operWareSumWithoutAmountIsThePrice();

    void businessLookups();
    void singleObjectLookups_data();
    void singleObjectLookups();
    void onlyAccount();
    void defPrice();
    void defPriceFromPostings();
    void unopenedDays();
    void localBufferKeepsOneRowPerOperation();
    void serverBufferStampsAndSends();
    void serverBufferFailureIsReported();
    void defOrgAndOrgDetails();
    void rateMenu();
    void wordBookmark();
};

void tst_DmServices::stripAndBracketPart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("strip");
    QTest::addColumn<QString>("bracket");
    QTest::newRow("name and tax number") << "ООО Ромашка (7701000001)"
                                         << "ООО Ромашка"
                                         << "7701000001";
    // Without a bracket the text comes back unchanged, outer blanks included; only a cut at a
    // bracket also drops the space before it.
    QTest::newRow("no bracket") << " Ромашка "
                                << " Ромашка "
                                << "";
    QTest::newRow("unclosed") << "Ромашка (77"
                              << "Ромашка"
                              << "77";
    // Only the last bracket counts, and its own closing bracket ends it.
    QTest::newRow("two brackets") << "А (x) Б (y)"
                                  << "А (x) Б"
                                  << "y";
    QTest::newRow("text after the bracket") << "А (b) c"
                                            << "А"
                                            << "b";
}

void tst_DmServices::stripAndBracketPart() {
    QFETCH(QString, text);
    QFETCH(QString, strip);
    QFETCH(QString, bracket);
    QCOMPARE(TDM::StripBracketPart(text), strip);
    QCOMPARE(TDM::BracketPart(text), bracket);
}

// Blank text gives null and a plain number gives itself, with spaces inside it ignored. Otherwise
// the text is split at the dashes and at most three pieces are tried from the end, the first
// numeric one winning. In "01-77-X-Y" Y and X fail and 77 is taken; in "5-A-B-C" the 5 is the
// fourth piece, so the result is -1.
void tst_DmServices::parseOperNum_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Value>("value");
    QTest::newRow("empty") << "" << Value();
    QTest::newRow("blank") << "   " << Value();
    QTest::newRow("number") << "125" << Value(125);
    QTest::newRow("typed with thousands") << " 1\u00a0234 " << Value(1234);
    QTest::newRow("piece typed with thousands") << "01-12 345" << Value(12345);
    QTest::newRow("last piece") << "12-A-7" << Value(7);
    QTest::newRow("piece before") << "12-345-X" << Value(345);
    QTest::newRow("third from the end") << "01-77-X-Y" << Value(77);
    QTest::newRow("only three tried") << "5-A-B-C" << Value(-1);
    QTest::newRow("none") << "A-B" << Value(-1);
    QTest::newRow("business number and id") << "01-1234" << Value(1234);
}

void tst_DmServices::parseOperNum() {
    QFETCH(QString, text);
    QFETCH(Value, value);
    // Starts from text that no row expects, so a call that left the output alone would fail.
    Value v("unchanged");
    TDM::ParseOperNum(text, v);
    QCOMPARE(v, value);
}

// Positions count from 1, yet a missing character gives -1, not 0. In "a(b(c" the brackets are at
// 2 and 4, and the last one is returned.
void tst_DmServices::lastPos() {
    QCOMPARE(LastPos("a(b(c", '('), 4);
    QCOMPARE(LastPos("abc", '('), -1);
    QCOMPARE(LastPos("(", '('), 1);
}

// 0.005 stays, 0.004 either way and empty amounts go; the walk from the end must not skip rows.
void tst_DmServices::deleteZeroRowsKeepsTheBoundary() {
    ClientDataSet ds;
    ds.addField("N", FieldType::Integer);
    ds.addField("Amount", FieldType::Float);
    ds.createDataSet();
    // Rows 1 to 3 form a run to be deleted, which would show a row being skipped after a deletion.
    // N keeps the original index, so the survivors 0, 4 and 6 are 0.005, 2.0 and -3.0.
    const QVector<Value> amounts{0.005, 0.004, -0.004, Value(), 2.0, 0.0, -3.0};
    for (int i = 0; i < amounts.size(); ++i) {
        ds.append();
        ds.fieldByName("N")->setValue(i);
        ds.fieldByName("Amount")->setValue(amounts[i]);
        ds.post();
    }
    // Only the field is passed; its data set is the one that loses the rows.
    TDM::DeleteZeroRows(*ds.fieldByName("Amount"));
    QList<qint64> kept;
    for (ds.first(); !ds.eof(); ds.next())
        kept.append(ds.fieldByName("N")->asInteger());
    QCOMPARE(kept, (QList<qint64>{0, 4, 6}));
}

void tst_DmServices::hideMask_data() {
    QTest::addColumn<QString>("flag");
    // The number of the bit that the flag clears in the mask.
    QTest::addColumn<int>("kind");
    QTest::newRow("accounts") << "HideFin" << 2;
    QTest::newRow("warehouses") << "HideWH" << 3;
    QTest::newRow("manufactures") << "HideMnf" << 4;
    QTest::newRow("counterparties") << "HideCA" << 5;
    QTest::newRow("wares") << "HideWare" << 8;
}

void tst_DmServices::hideMask() {
    QFETCH(QString, flag);
    QFETCH(int, kind);
    Options() = OptionFlags();
    ObjKinds all = 0xFFFF;
    ApplyHideMask(all);
    // With no flag set the mask must pass through unchanged.
    QCOMPARE(all, ObjKinds(0xFFFF));
    // The flag is found by its stored name and set through a member pointer. A name that matched
    // no item would leave the mask whole and fail the check below.
    for (const OptionFlags::Item& item : OptionFlags::items())
        if (flag == QLatin1String(item.valueName))
            Options().*item.flag = true;
    ApplyHideMask(all);
    // Only the one bit may go: for kind 2 the mask 0xFFFF becomes 0xFFFB.
    QCOMPARE(all, ObjKinds(0xFFFF & ~(1u << kind)));
    Options() = OptionFlags();
}

void tst_DmServices::checkFilled() {
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    auto* date = new QDateEdit(&owner);
    owner.show();
    MessageScript boxes;
    edit->setText("  x ");
    date->setDate(QDate(2024, 3, 1));
    // Text with blanks around it still counts as filled; only text made of blanks alone is refused
    // below.
    CheckFilled(&owner, edit);
    CheckFilled(&owner, date);
    QVERIFY(boxes.log().isEmpty());

    // Both editors are emptied on each pass, but only the one handed to CheckFilled is examined,
    // so each kind of widget is proved on its own.
    for (QWidget* empty : {static_cast<QWidget*>(edit), static_cast<QWidget*>(date)}) {
        edit->setText("   ");
        // The date is put on its own minimum, 30 December 1899, and that must count as no date
        // entered.
        date->setMinimumDate(QDate(1899, 12, 30));
        date->setDate(QDate(1899, 12, 30));
        // The box is modal, so its answer has to be queued before the call that shows it.
        boxes.answer(MessageButton::Ok);
        // The exception comes after the message, so the caller's remaining steps are skipped.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, CheckFilled(&owner, empty));
        QCOMPARE(boxes.log().last().text,
                 QStringLiteral("Введены не все данные. Заполните все неоходимые поля"));
        QCOMPARE(boxes.log().last().caption, QStringLiteral("Введены не все данные"));
        QCOMPARE(boxes.log().last().kind, MessageKind::Error);
    }
}

// Each record is filled with leftovers first, so a field the initialiser forgets would show its
// old value.
void tst_DmServices::initialisersForgetOldValues() {
    TParamBlnc p;
    p.id_business = 5;
    p.Correct = true;
    p.id_Goods = 9;
    InitParamBlnc(p);
    const Value today = DateTime::now().dayStart();
    QVERIFY(p.id_business.isNull() && p.Correct.isNull() && p.id_Goods.isNull() && p.HasViza.isNull());
    QCOMPARE(p.DateFrom, today);
    QCOMPARE(p.DateTo, today);
    QCOMPARE(p.Deleted, Value(0));

    TOperParamz o;
    o.id_Oper = 77;
    o.IsCopy = true;
    o.PaySumm = 1.5;
    o.OwnerTag = 3;
    InitOperParamz(o);
    // The operation ids are reset to -1, while the parent id becomes null; code testing for "none"
    // has to tell the two apart.
    QCOMPARE(o.id_Oper, -1);
    QCOMPARE(o.id_OperSrc, -1);
    QVERIFY(!o.IsCopy && o.PaySumm.isNull() && o.OwnerTag == 0 && o.id_OperParent.isNull());

    TBlnDetailData b;
    b.isCRN = true;
    InitBlnDetailData(b);
    const QDate d = DateTime::now().date();
    QVERIFY(!b.isCRN);
    // The period runs from the first of the current month to today: on 17 May it is 1 May to 17
    // May.
    QCOMPARE(b.DateFrom, Value(DateTime::fromDate(d.year(), d.month(), 1)));
    QCOMPARE(b.DateTo, today);
}

// AddID returns the index of the new entry and does not merge duplicates: 7 is added twice, at 0
// and 2. IndexOfID finds the first match and gives -1 when there is none.
void tst_DmServices::idList() {
    TIDList ids;
    QCOMPARE(ids.AddID(7), 0);
    QCOMPARE(ids.AddID(9), 1);
    QCOMPARE(ids.AddID(7), 2);
    QCOMPARE(ids.GetID(1), qint64(9));
    QCOMPARE(ids.IndexOfID(7), 0);
    QCOMPARE(ids.IndexOfID(8), -1);
}

void tst_DmServices::operWareSumWithoutAmountIsThePrice() {
    ClientDataSet ds;
    ds.addField("AmountOper", FieldType::Float);
    ds.addField("PriceOper", FieldType::Float);
    ds.addField("SummOper2", FieldType::Float, 0, FieldKind::Calculated);
    // Attached before the data set is created, so the calculated field has its handler from the
    // first row on.
    ds.onCalcFields = &TDM::cdsOperWareCalcFields;
    ds.createDataSet();
    // The sum is amount times price, 3 × 2.5 = 7.5, but an amount of 0 yields the price itself,
    // 12.5, instead of 0.
    for (auto [amount, price] : {std::pair{0.0, 12.5}, std::pair{3.0, 2.5}}) {
        ds.append();
        ds.fieldByName("AmountOper")->setValue(amount);
        ds.fieldByName("PriceOper")->setValue(price);
        ds.post();
    }
    ds.first();
    QCOMPARE(ds.fieldByName("SummOper2")->asFloat(), 12.5);
    ds.next();
    QCOMPARE(ds.fieldByName("SummOper2")->asFloat(), 7.5);
}

void tst_DmServices::businessLookups() {
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    // A stale value shows that the lookup clears its output when it finds nothing, rather than
    // leaving the previous name.
    QString name = "stale";
    dm.GetBsnName(Value(1), name);
    QCOMPARE(name, QStringLiteral("Торговый дом"));
    dm.GetBsnNum(Value(1), name);
    // The number is text, so its leading zero is kept.
    QCOMPARE(name, QStringLiteral("01"));
    dm.GetBsnName(Value(2), name); // not open to the user
    QCOMPARE(name, QString());
    dm.GetBsnName(Value(999), name);
    QCOMPARE(name, QString());
    // Null asks nothing: a closed connection would raise otherwise.
    dm.rsCA->close();
    name = "stale";
    dm.GetBsnName(Value(), name);
    QCOMPARE(name, QString());
    dm.GetBsnNum(Value(), name);
    QCOMPARE(name, QString());
}

void tst_DmServices::singleObjectLookups_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("kind");
    // True only when the logged-in user sees exactly one object of the kind; none and several both
    // give false. For those rows the name and id columns are not read.
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("user: one warehouse") << "user"
                                         << "WH" << true << "Основной склад" << 151;
    QTest::newRow("user: two accounts") << "user"
                                        << "Acc" << false << "" << 0;
    QTest::newRow("user: no manufacture") << "user"
                                          << "MN" << false << "" << 0;
    QTest::newRow("user: three counterparties") << "user"
                                                << "CA" << false << "" << 0;
    QTest::newRow("admin: many warehouses") << "admin"
                                            << "WH" << false << "" << 0;
}

void tst_DmServices::singleObjectLookups() {
    QFETCH(QString, login);
    QFETCH(QString, kind);
    QFETCH(bool, single);
    QFETCH(QString, name);
    QFETCH(int, id);
    test::TestServer server;
    test::seedCatalogs(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, login, login));
    // The four outputs start with a marker, because a false answer must leave them all untouched.
    Value n("keep"), i("keep"), bn("keep"), b("keep");
    bool answer = false;
    if (kind == "WH")
        answer = dm.SingleWH(n, i, bn, b);
    else if (kind == "Acc")
        answer = dm.SingleAcc(n, i, bn, b);
    else if (kind == "MN")
        answer = dm.SingleMN(n, i, bn, b);
    else
        answer = dm.SingleCA(n, i, bn, b);
    QCOMPARE(answer, single);
    if (single) {
        QCOMPARE(n.toString(), name);
        QCOMPARE(i.toInt(), id);
        QCOMPARE(bn.toString(), QStringLiteral("Торговый дом"));
        QCOMPARE(b.toInt(), 1);
    } else {
        for (const Value& v : {n, i, bn, b})
            QCOMPARE(v, Value("keep"));
    }
}

void tst_DmServices::onlyAccount() {
    test::TestServer server;
    test::seedCatalogs(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    qint64 id = -5;
    QString name = "keep";
    QVERIFY(dm.GetOnlyAccount(24, id, name));
    QCOMPARE(id, qint64(4));
    QCOMPARE(name, QStringLiteral("Касса калькуляции"));
    // The working data set is closed again after both outcomes, found and not found.
    QVERIFY(!dm.cdsAccs.active());
    // The first call wrote real values, so the markers are set again to prove that a false result
    // writes nothing.
    id = -5;
    name = "keep";
    QVERIFY(!dm.GetOnlyAccount(1, id, name)); // two accounts
    QCOMPARE(id, qint64(-5));
    QCOMPARE(name, QStringLiteral("keep"));
    QVERIFY(!dm.cdsAccs.active());
}

// GetDefPrice returns 1 when the server answered, -1 when the ware or warehouse is not available
// to the user, and 0 when there was nothing to ask.
void tst_DmServices::defPrice() {
    test::TestServer server;
    test::seedCatalogs(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    Value price("x"), extra("x");
    // A non-zero start, so the expected 0.0 has to be written by the call.
    double amount = 3;
    // No movements yet: price 0 (the server has none), the business currency, no stock.
    QCOMPARE(dm.GetDefPrice(1, Value(151), price, extra, amount), 1);
    QCOMPARE(price, Value(0));
    QCOMPARE(extra.toInt(), qint64(1));
    QCOMPARE(amount, 0.0);
    // A warehouse of another business, and a ware of a business the user does not see.
    QCOMPARE(dm.GetDefPrice(1, Value(152), price, extra, amount), -1);
    QCOMPARE(dm.GetDefPrice(5, Value(152), price, extra, amount), -1);
    // Null warehouse: nothing asked, outputs empty, amount untouched.
    amount = 7;
    QCOMPARE(dm.GetDefPrice(1, Value(), price, extra, amount), 0);
    QVERIFY(price.isNull() && extra.isNull());
    QCOMPARE(amount, 7.0);
}

// Stock and average cost come from the postings: value / stock while there is stock, else the cost of
// the last incoming line. The demo has 90 kg of sugar at 60 and sold no flour (200 kg at 40).
void tst_DmServices::defPriceFromPostings() {
    test::TestServer server;
    test::seedOperations(server);
    {
        // Prices in the _m4 columns are scaled by 10 000, so 800000 is the 80 of the new sugar and
        // 400000 the flour's cost of 40. OperTypeIn is 1 for the receipt and 0 for the sale.
        server::Database db;
        db.open(server.dbPath());
        // 30 kg more sugar at 80, and all the flour sold.
        db.exec(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
            "Id_CurrencyInv, RateOper, RateInv, RateMain, id_Warehouse) VALUES "
            "(100, 1, 1, 1, 1710000000000, 1, 1, 1, 1, 1, 151), (101, 1, 1, 0, 1710000000000, 1, 1, 1, 1, 1, "
            "151);"
            "INSERT INTO op_OperWare (id_Oper, id_Goods, AmountOper, AmountOperBaseMS, PriceOper_m4, "
            "PriceInv_m4) VALUES (100, 1, 30, 30, 800000, 800000), (101, 2, 200, 200, 500000, 400000);");
    }
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    Value price, extra;
    double amount = 0;
    QCOMPARE(dm.GetDefPrice(1, Value(151), price, extra, amount), 1);
    // The stock is the demo's 90 kg plus the 30 kg received above.
    QCOMPARE(amount, 120.0);
    QCOMPARE(price.toDouble(), 65.0); // (5 400 + 2 400) / 120
    QCOMPARE(dm.GetDefPrice(2, Value(151), price, extra, amount), 1);
    QCOMPARE(amount, 0.0);
    // The sale line carries a price of 50, which must not be taken for the cost.
    QCOMPARE(price.toDouble(), 40.0); // sold out: the last incoming line's cost
}

void tst_DmServices::unopenedDays() {
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    QString names;
    dm.GetUnopenedDays(names);
    // One name per line, with no line break after the last. The order is by name, not by id:
    // business 1 comes last.
    QCOMPARE(names, QStringLiteral("Калькуляция\r\nПроизводство\r\nТорговый дом"));
    {
        server::Database db;
        db.open(server.dbPath());
        // One row for business 2 is enough to take it off the list.
        db.execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (2, 0, 1)");
    }
    dm.GetUnopenedDays(names);
    QCOMPARE(names, QStringLiteral("Калькуляция\r\nТорговый дом"));
    // Never raises.
    dm.rsCA->close();
    // Closing alone could be undone by a reconnect, so the port is changed too. The failure then
    // shows as an empty list, and the old names are not kept.
    dm.mainSocket->setPort(1);
    dm.GetUnopenedDays(names);
    QCOMPARE(names, QString());
}

// Needs no server or login. The buffer id LocalBuffer sends a row to cdsLCBuff, just as
// AddToLocalBuffer does. Operation 501 is added twice and 502 once, which must give two rows.
void tst_DmServices::localBufferKeepsOneRowPerOperation() {
    TDM dm;
    ClientDataSet* src = operations(this);
    dm.AddToBuffer(*src, names::id::LocalBuffer);
    dm.AddToBuffer(*src, names::id::LocalBuffer);
    src->next();
    dm.AddToLocalBuffer(*src);
    QCOMPARE(dm.cdsLCBuff.recordCount(), 2);
    QCOMPARE(dm.cdsLCBuff.fieldCount(), 135);
    // DeleteFromBuffer removes the current row, so this position decides which operation goes.
    dm.cdsLCBuff.first();
    QCOMPARE(dm.cdsLCBuff.fieldByName("WareName")->asString(), QStringLiteral("Товар 501"));
    QCOMPARE(dm.cdsLCBuff.fieldByName("PriceOper")->asFloat(), 50.1);
    dm.DeleteFromBuffer(dm.cdsLCBuff);
    QCOMPARE(dm.cdsLCBuff.recordCount(), 1);
}

// The demo operations: 5 is a sale of two lines, 6 a receipt.
void tst_DmServices::serverBufferStampsAndSends() {
    test::TestServer server;
    test::seedOperations(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    // The server creates the buffer and returns its id, which the calls below pass on and the
    // counts query by.
    const qint64 buff = dm.rsCA->call(names::method::OP_BuffAdd, {"Проверка"}).toInt();
    QVERIFY(buff > 0);
    ClientDataSet* src = operations(this, {5, 6});
    dm.AddToServerBuffer(*src, buff);
    dm.AddToBuffer(*src, buff); // already there
    src->next();
    dm.AddToBuffer(*src, buff);
    // Adding to a server buffer also leaves cdsOPBuff set to that buffer, so the later close and
    // open reads the same one.
    QCOMPARE(dm.cdsOPBuff.param("@id_Buff"), Value(buff));
    QCOMPARE(dm.cdsOPBuff.recordCount(), 2);
    QCOMPARE(dm.cdsOPBuff.fieldByName("WareName")->value(), Value()); // read-only: not copied
    // Adding operation 5 a second time must not make a second item on the server either.
    QCOMPARE(count(server, "SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = ?", {buff}), 2);

    // Reopened, the buffer shows the operations' archive rows: one per ware line.
    dm.cdsOPBuff.close();
    dm.cdsOPBuff.open();
    // Two items show as three rows: operation 5 has two ware lines and operation 6 has one.
    QCOMPARE(dm.cdsOPBuff.recordCount(), 3);
    QVERIFY(dm.cdsOPBuff.locate("id_Oper", Value(6)));
    QCOMPARE(dm.cdsOPBuff.fieldByName("SummOper")->asFloat(), 1000.0);
    QCOMPARE(dm.cdsOPBuff.fieldByName("id_Oper2")->value(), Value(6));
    // The deletion acts on the row just located and reaches the server: operation 6 is gone, and
    // the one item left belongs to 5.
    dm.DeleteFromBuffer(dm.cdsOPBuff);
    QCOMPARE(count(server, "SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = ? AND id_Oper = 6", {buff}), 0);
    QCOMPARE(count(server, "SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = ?", {buff}), 1);
}

// Another user's buffer (the demo's buffer 1 is the administrator's) takes nothing.
void tst_DmServices::serverBufferFailureIsReported() {
    test::TestServer server;
    test::seedOperations(server);
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    ClientDataSet* src = operations(this, {6});
    try {
        // The error must reach the caller; without an exception the next line fails the test.
        dm.AddToServerBuffer(*src, 1);
        QFAIL("no error");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка при сохранении буфера"));
    }
    QCOMPARE(dm.cdsOPBuff.recordCount(), 1); // the row stays locally
    // The two items already in that buffer are still there and nothing was added.
    QCOMPARE(count(server, "SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = 1"), 2);
}

// The demo's trade business has organisation 1 with VAT rates "18" (default), "10", "0" and one default
// cashier; user/user does not see the production business.
void tst_DmServices::defOrgAndOrgDetails() {
    test::TestServer server;
    {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedDocuments(db);
    }
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    TDM::DefOrg org;
    QVERIFY(dm.GetDefOrg(1, org));
    QCOMPARE(org.id_Doc_Org, Value(1));
    QCOMPARE(org.Name.toString(), QStringLiteral("ООО «Торговый дом «Северный»"));
    QVERIFY(!org.Address.toString().isEmpty());
    // A fresh record, so a null name shows that a failed lookup filled nothing in.
    TDM::DefOrg none;
    QVERIFY(!dm.GetDefOrg(2, none));
    QVERIFY(none.Name.isNull());

    ClientDataSet lines;
    lines.addField("VAT", FieldType::String, 20);
    lines.createDataSet();
    // The middle line holds "0%", which is not among the rates of the list; being non-empty, it
    // has to survive the fill.
    for (const char* v : {"", "0%", ""}) {
        lines.append();
        lines.fieldByName("VAT")->setValue(QString::fromUtf8(v));
        lines.post();
    }
    // The cursor is left on row 3 so that the later check for row 1 shows where the fill puts it.
    lines.last();
    // The default of the list fills the empty lines of a new document.
    const QStringList pick = dm.FillDocOrgPickList(&lines, "VAT", 1, -1);
    QCOMPARE(pick, (QStringList{"18", "10", "0"}));
    QCOMPARE(lines.recNo(), 1);
    QStringList vats;
    for (lines.first(); !lines.eof(); lines.next())
        vats << lines.fieldByName("VAT")->asString();
    // Only the two empty lines take the default rate of 18.
    QCOMPARE(vats, (QStringList{"18", "0%", "18"}));

    QComboBox combo;
    ClientDataSet header;
    header.addField("Casser", FieldType::String, 255);
    header.createDataSet();
    // The combo fill also writes into the header's current row, so one has to exist.
    header.append();
    header.post();
    dm.FillDocOrgCombo(-1, combo, &header, "Casser", Value(2), Value(1));
    QCOMPARE(combo.count(), 1);
    // The single default cashier is both listed in the combo and stored in the header field
    // without a user choosing it.
    QCOMPARE(header.fieldByName("Casser")->asString(), QStringLiteral("Кузьмина Ольга Сергеевна"));
    QVERIFY(!dm.cdsDList.active());
}

void tst_DmServices::rateMenu() {
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "admin", "admin"));
    QMenu menu;
    // Records the currency and business of each request instead of opening a window.
    QList<std::pair<qint64, qint64>> opened;
    Openers::get().ShowCurProp.set([&](qint64 cur, qint64 bsn) {
        opened.append({cur, bsn});
        return true;
    });
    // The handler refers to the local list above. Left registered after the test, it would write
    // into a destroyed object, so the guard removes it on a failed check as well.
    const auto forget = qScopeGuard([] { Openers::get().ShowCurProp.reset(); });
    dm.FillRateMenu(1, menu);
    QStringList captions;
    for (QAction* a : menu.actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Fast-access currencies open for payment, the base one left out (the euro is not open for payment).
    QCOMPARE(captions, (QStringList{"Скопировать курс долл. (" + test::shown("90.5") + " руб)", "-",
                                    "Установить курс долл."}));
    // A second fill of a menu that still has its actions must not add them again: two commands and
    // a separator remain.
    dm.FillRateMenu(1, menu); // built once
    QCOMPARE(menu.actions().size(), 3);

    menu.actions().at(0)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), test::shown("90.5"));
    QCOMPARE(ClipboardAsFloat(), 90.5); // the rate pastes back into the currency's form under any locale
    menu.actions().at(2)->trigger();
    // The command passes the currency first and the business second: currency 2, business 1.
    QCOMPARE(opened, (QList<std::pair<qint64, qint64>>{{2, 1}}));
    QVERIFY(menu.actions().isEmpty()); // the next fill rebuilds it
}

void tst_DmServices::wordBookmark() {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.docx");
    // The package class works on named entries, so it can also build and read back a small Word
    // document.
    XlsxPackage p;
    p.setEntry("[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>");
    // The bookmarked text is split over two runs, the first of them bold, as Word may store it.
    // The runs before and after the bookmark are there to show that the replacement stays inside
    // it.
    p.setEntry("word/document.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"urn:w\"><w:body><w:p>"
               "<w:r><w:t>Кому: </w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"Client\"/>"
               "<w:r><w:rPr><w:b/></w:rPr><w:t>старый</w:t></w:r><w:r><w:t> текст</w:t></w:r>"
               "<w:bookmarkEnd w:id=\"0\"/><w:r><w:t>.</w:t></w:r></w:p></w:body></w:document>");
    p.save(path);
    TDM dm;
    dm.FillWordBookmark(path, "Client", "ООО «Ромашка»");
    dm.FillWordBookmark(path, "Missing", "x");                     // nothing happens
    // A missing file must not raise, and neither this call nor the one before may disturb the text
    // already written.
    dm.FillWordBookmark(dir.filePath("none.docx"), "Client", "x"); // swallowed
    const QString xml = QString::fromUtf8(XlsxPackage::load(path).entry("word/document.xml"));
    // The new text goes into the first run, which keeps its bold formatting, and the second run
    // disappears. The xml:space attribute keeps blanks at the ends of the text.
    QVERIFY2(xml.contains("<w:bookmarkStart w:id=\"0\" w:name=\"Client\"/><w:r><w:rPr><w:b/></w:rPr>"
                          "<w:t xml:space=\"preserve\">ООО «Ромашка»</w:t></w:r><w:bookmarkEnd w:id=\"0\"/>"),
             qPrintable(xml));
    QVERIFY(!xml.contains("старый"));
    // The text on both sides of the bookmark is unchanged.
    QVERIFY(xml.contains("Кому: ") && xml.contains("<w:t>.</w:t>"));
}

RAVEL_TEST_MAIN(tst_DmServices)

} // namespace tst_dmservices

#include "tst_dmservices.moc"
