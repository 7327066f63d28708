#include "common/Funcs.h"
#include "common/OperImportPack.h"
#include "platform/data/DataSetFile.h"
#include "platform/data/Error.h"
#include "tests/support/ExchangeSeed.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_operexp_server {

using namespace ravel;
using namespace ravel::test;

// Operations created from export files by names, a file or a chunk of it a call ("DCh_Oper"), and
// archiving runs ("Arc_OperAdd", "Arc_OperClear", "Arc_OldOperCount", "dsArc_OPList", "dsOldOperList") over
// the demo trade business, its catalog copied under the same names into the production business.

QString nameOf(OpSaveFixture& f, const char* table, const char* key, qint64 id) {
    return f.server
        ->scalar(
            QStringLiteral("SELECT Name FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)),
            {id})
        .toString();
}

// Columns of the operations table, as OperImportPack lays them out.
enum { cKey, cOperVid, cCorrect, cOperTypeIn, cCurrencyOper, cPriceOper, cCurrencySys, cSummSys, cAcc,
       cAccExt, cWarehouse, cWarehouseExt, cManufact, cManufactExt, cRepr, cContrAgent, cKoeff, cFormal,
       cFunc, cPayBasic, cPayAssignment, cComment, cContract, cReprEx, cDateCreate, cWidth };

QByteArray packed(const QVector<FieldDef>& fields, const QVector<Row>& rows) {
    DataSetFile::Content c;
    c.fields = fields;
    for (const Row& r : rows) {
        c.order.push_back(static_cast<quint32>(c.rows.size()));
        c.rows.append(r);
        c.status.push_back(0);
        c.originals.push_back({});
    }
    return DataSetFile::write(c);
}

// One call's tables.
struct Batch {
    QVector<Row> ops{};
    QVector<Row> lines{};
    QVector<Row> extras{};
    QVector<FieldDef> opFields = OperImportPack::operations();
};

class tst_OperExpServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importResolvesNamesInTheChosenBusiness();
    void secondImportOfAKeyIsAnswered();
    void refusedImportWritesNothing_data();
    void refusedImportWritesNothing();
    void linesAndExtraValuesByName();
    void lineOutOfAManufactureCostsItsAverage();
    void missingObjectsAwaitApproval();
    void oneLineOrValueMore();
    void oneCallEqualsOneOperationACall_data();
    void oneCallEqualsOneOperationACall();
    void operationsKeepTheirDates();
    void refusalInAFullCallLeavesNothing_data();
    void refusalInAFullCallLeavesNothing();
    void archivingKeepsFiguresAndClearDeletesOneRun();
    void archivingNeedsItsRight();

private:
    /// A payment of 250 roubles from the bank account to the supplier, by names, keyed by key.
    Row payment(qint64 key);
    /// The call's answers (id_Oper, Reason), one per operation sent.
    QVector<Row> import(SocketConnection& c, qint64 business, const Batch& b, const Value& replicator = Value(),
                        const Value& user = Value(1));
    qint64 count(const QString& sql, std::initializer_list<Value> args = {}) { return m_f.count(sql, args); }
    /// The first difference between the kept archive rows and what the views give, or nothing.
    QString keptRowsDiffer();
    /// A ware operation of the production business by names: in or out of the warehouse (or from it to
    /// the second one), with its lines in the batch.
    int wareOper(Batch& b, qint64 key, bool in, const QString& warehouse, const QString& second = {});
    QVector<Row> rows(const QString& sql, std::initializer_list<Value> args = {}) {
        server::Database db;
        db.open(m_f.server->dbPath());
        return db.query(sql, args);
    }

    OpSaveFixture m_f;
    std::unique_ptr<SocketConnection> m_admin;
};

void tst_OperExpServer::init() {
    m_f.start();
    server::Database db;
    db.open(m_f.server->dbPath());
    ExchangeSeed::cloneCatalog(db, ExchangeSeed::Trade, ExchangeSeed::Production);
    m_admin = m_f.admin();
    QVERIFY(m_admin);
}

void tst_OperExpServer::cleanup() {
    m_admin.reset();
    m_f.server.reset();
}

Row tst_OperExpServer::payment(qint64 key) {
    Row r(cWidth);
    r[cKey] = key;
    r[cOperVid] = 2;
    r[cCorrect] = false;
    r[cOperTypeIn] = false;
    r[cCurrencyOper] = nameOf(m_f, "Crn_Currency", "Id_Currency", ExchangeSeed::Rub);
    r[cPriceOper] = 250.0;
    r[cAcc] = QString(QStringLiteral("  ") + nameOf(m_f, "Acc_Acc", "id_Acc", ExchangeSeed::Bank).toUpper());
    r[cRepr] = nameOf(m_f, "CA_Repr", "id_Repr", ExchangeSeed::Supplier);
    r[cKoeff] = 0;
    r[cComment] = QStringLiteral("Импорт");
    return r;
}

QVector<Row> tst_OperExpServer::import(SocketConnection& c, qint64 business, const Batch& b,
                                       const Value& replicator, const Value& user) {
    QVector<Value> a = {business,
                        user,
                        replicator,
                        packed(b.opFields, b.ops),
                        packed(OperImportPack::lines(), b.lines),
                        packed(OperImportPack::extras(), b.extras)};
    const Value answer = c.call("DCh_Oper", a);
    if (answer.kind() != Value::Kind::Bytes)
        return {{answer}}; // the call refused as a whole
    const DataSetFile::Content content = DataSetFile::read(answer.asBytes());
    return content.rows.toRows();
}

// Catches objects taken from the sending business (ids) instead of the target's (names), a creator or
// visa taken from the file, the sender's key not stored, and a history other than one "add" row.
void tst_OperExpServer::importResolvesNamesInTheChosenBusiness() {
    const qint64 pending = count("SELECT COUNT(*) FROM v_NewObj");
    const QVector<Row> answers = import(*m_admin, ExchangeSeed::Production, {{payment(4)}});
    QCOMPARE(answers.size(), 1);
    const qint64 id = answers[0][0].toInt();
    QVERIFY(id > 0);
    const QVector<Row> row =
        rows("SELECT o.id_business, a.id_business, a.Name, r.id_business, o.id_UserCreator, o.CheckDate, "
             "o.id_UserChecker, o.id_LC_Oper, o.PriceOper_m4, o.OpComment, o.id_ContrAgent IS NOT NULL "
             "FROM op_Oper2 o JOIN Acc_Acc a ON a.id_Acc = o.id_Acc JOIN CA_Repr r ON r.id_Repr = o.id_Repr "
             "WHERE o.id_Oper = ?",
             {id});
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0][0].toInt(), ExchangeSeed::Production);
    QCOMPARE(row[0][1].toInt(), ExchangeSeed::Production);
    QCOMPARE(row[0][2].toString(), nameOf(m_f, "Acc_Acc", "id_Acc", ExchangeSeed::Bank));
    QCOMPARE(row[0][3].toInt(), ExchangeSeed::Production);
    QCOMPARE(row[0][4].toInt(), 1);
    QVERIFY(row[0][5].isNull());
    QVERIFY(row[0][6].isNull());
    QCOMPARE(row[0][7].toInt(), 4);
    QCOMPARE(row[0][8].toInt(), 2500000);
    QCOMPARE(row[0][9].toString(), QStringLiteral("Импорт"));
    QCOMPARE(row[0][10].toInt(), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = ?", {id}), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = ? AND Action = 'add' AND ver = 1", {id}),
             1);
    QCOMPARE(count("SELECT COUNT(*) FROM v_NewObj"), pending);
}

// Catches a file imported twice: without a replicator the sender's number counts per business, with one
// per replicator; and a key twice in one call.
void tst_OperExpServer::secondImportOfAKeyIsAnswered() {
    QVERIFY(import(*m_admin, ExchangeSeed::Production, {{payment(4)}})[0][0].toInt() > 0);
    QCOMPARE(import(*m_admin, ExchangeSeed::Production, {{payment(4)}})[0][0].toInt(), 0);
    QVERIFY(import(*m_admin, ExchangeSeed::Trade, {{payment(4)}})[0][0].toInt() > 0);

    m_f.server->execute(
        "INSERT INTO Rpl_Replicator (id_Replicator, Name, ShortName) VALUES (5, 'Филиал', 'Ф')");
    QVERIFY(import(*m_admin, ExchangeSeed::Production, {{payment(77)}}, Value(5))[0][0].toInt() > 0);
    QCOMPARE(import(*m_admin, ExchangeSeed::Trade, {{payment(77)}}, Value(5))[0][0].toInt(), 0);
    const QVector<Row> twice = import(*m_admin, ExchangeSeed::Production, {{payment(80), payment(80)}});
    QVERIFY(twice[0][0].toInt() > 0);
    QCOMPARE(twice[1][0].toInt(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_LC_Oper IN (4, 77, 80)"), 4);
}

void tst_OperExpServer::refusedImportWritesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("message"); // empty: an answer refusing the second operation
    QTest::newRow("unknown currency") << "currency" << "admin" << "Валюта «XXX» не найдена";
    QTest::newRow("unknown distribution")
        << "formal" << "admin" << "Формальное распределение «Нет такого» не найден(а) в бизнесе";
    QTest::newRow("nature out of range") << "koeff" << "admin" << "Неверное значение поля Koeff";
    QTest::newRow("another user as creator") << "user" << "admin" << "*";
    QTest::newRow("no sender's number") << "key" << "admin" << "Не указан номер операции отправителя";
    QTest::newRow("nature as text")
        << "koeffText" << "admin" << "Таблица «Операции» не принята: поле 17 («Koeff») не того вида";
    QTest::newRow("a field missing")
        << "noField" << "admin" << "Таблица «Операции» не принята: 24 полей вместо 25";
    QTest::newRow("comment too long")
        << "longText" << "admin" << "Таблица «Операции» не принята: текст поля OpComment длиннее 1000 символов";
    QTest::newRow("not a table") << "notBytes" << "admin" << "Таблица «Операции» не принята: ожидались байты "
                                                             "таблицы";
    QTest::newRow("line of no operation")
        << "strayLine" << "admin" << "Строка 1 ссылается на операцию, которой нет в пакете";
    QTest::newRow("no finance right") << "right" << "warer" << "";
    QTest::newRow("no right in the business") << "business" << "warer" << "";
}

// Catches a refusal that still leaves something behind: the operations before it in the same call, the
// objects created for them, or a packet read loosely.
void tst_OperExpServer::refusedImportWritesNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, login);
    QFETCH(QString, message);
    m_f.addUser("warer", {func::WareOps});
    auto c = login == u"admin" ? m_f.admin() : m_f.login(login, login);
    QVERIFY(c);
    // The first operation is sound and names an account the business lacks: it would be created.
    Row first = payment(8);
    first[cAcc] = QStringLiteral("Новый счет");
    Row second = payment(9);
    Batch b{{first, second}};
    Value user = login == u"admin" ? Value(1) : c->call("id_User");
    if (fault == u"currency")
        second[cCurrencyOper] = QStringLiteral("XXX");
    else if (fault == u"formal")
        second[cFormal] = QStringLiteral("Нет такого");
    else if (fault == u"koeff")
        second[cKoeff] = 5;
    else if (fault == u"user")
        user = Value(2);
    else if (fault == u"key")
        second[cKey] = Value();
    else if (fault == u"koeffText")
        b.opFields[cKoeff].type = FieldType::String;
    else if (fault == u"noField")
        b.opFields.removeLast();
    else if (fault == u"longText")
        second[cComment] = QString(1001, QLatin1Char('x'));
    else if (fault == u"strayLine")
        b.lines = {{Value(2), Value(), QStringLiteral("Сахар"), Value(), 1.0, Value(), Value()}};
    if (fault == u"right" || fault == u"business") {
        first[cOperVid] = 1; // a receipt the user may write, before the payment he may not
        first[cOperTypeIn] = true;
    }
    if (fault == u"koeffText") {
        first[cKoeff] = QStringLiteral("0");
        second[cKoeff] = QStringLiteral("0");
    }
    if (fault == u"noField") {
        first.removeLast();
        second.removeLast();
    }
    b.ops = {first, second};
    const qint64 before = count("SELECT COUNT(*) FROM op_Oper2");
    const qint64 accounts = count("SELECT COUNT(*) FROM Acc_Acc");
    if (fault == u"business") {
        // The user writes operations in the trade business only.
        QCOMPARE(import(*c, ExchangeSeed::Production, b, Value(), user), (QVector<Row>{{-1}}));
    } else if (message.isEmpty()) {
        const QVector<Row> answers = import(*c, ExchangeSeed::Trade, b, Value(), user);
        QCOMPARE(answers.size(), 2);
        QVERIFY(answers[0][0].isNull());
        QCOMPARE(answers[1][0].toInt(), OperImportPack::Refused);
        QCOMPARE(answers[1][1].toString(), QStringLiteral("Недостаточно прав для изменения операции"));
    } else if (fault == u"notBytes") {
        QVector<Value> a = {ExchangeSeed::Production, 1, Value(), QStringLiteral("x"), QByteArray(),
                            QByteArray()};
        try {
            c->call("DCh_Oper", a);
            QFAIL("the import was not refused");
        } catch (const Error& e) {
            QCOMPARE(e.message(), message);
        }
    } else {
        try {
            import(*c, ExchangeSeed::Production, b, Value(), user);
            QFAIL("the import was not refused");
        } catch (const Error& e) {
            if (message != u"*")
                QCOMPARE(e.message(), message);
        }
    }
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2"), before);
    QCOMPARE(count("SELECT COUNT(*) FROM Acc_Acc"), accounts);
}

// Catches a line taking the sending business's ware, a measure not of the ware, a base amount without the
// measure's factor, an extra value in a slot that does not exist, and an operation whose lines break the
// stock rule kept.
void tst_OperExpServer::linesAndExtraValuesByName() {
    Row receipt = payment(11);
    receipt[cOperVid] = 1;
    receipt[cOperTypeIn] = true;
    receipt[cPriceOper] = Value();
    receipt[cAcc] = Value();
    receipt[cWarehouse] = nameOf(m_f, "WH_WareHouse", "id_Warehouse", ExchangeSeed::Warehouse);
    const QString sugar = nameOf(m_f, "PL_Goods", "id_Goods", ExchangeSeed::Sugar);
    const QString kg = nameOf(m_f, "PL_Measure", "id_Measure", 1);
    Batch b{{receipt}};
    b.lines = {{Value(0), Value(), sugar, kg, 4.0, 50.0, Value()}};
    b.extras = {{Value(0), 2, 4, Value(), QStringLiteral("Проект А"), Value()},
                {Value(0), 1, 2, 12.5, Value(), Value()}};
    const qint64 id = import(*m_admin, ExchangeSeed::Production, b)[0][0].toInt();
    QVERIFY(id > 0);
    const QVector<Row> stored =
        rows("SELECT g.id_business, w.AmountOperBaseMS, w.PriceOper_m4, w.PriceInv_m4 FROM op_OperWare w "
             "JOIN PL_Goods g ON g.id_Goods = w.id_Goods WHERE w.id_Oper = ?",
             {id});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0][0].toInt(), ExchangeSeed::Production);
    QCOMPARE(stored[0][1].toDouble(), 4.0);
    QCOMPARE(stored[0][2].toInt(), 500000);
    QCOMPARE(stored[0][3].toInt(), 500000); // an incoming line's cost is its price
    QCOMPARE(rows("SELECT Type, NumPrm, DigVal, StrVal FROM op_OperExtData WHERE id_Oper = ? "
                  "ORDER BY Type",
                  {id}),
             (QVector<Row>{{1, 2, 12.5, Value()}, {2, 4, Value(), QStringLiteral("Проект А")}}));

    // Within one call: the cost of a sale is the average of what the earlier operations brought, and the
    // stock it leaves is what the next sale may take.
    Row second = receipt;
    second[cKey] = 13;
    Row sale = receipt;
    sale[cKey] = 14;
    sale[cOperTypeIn] = false;
    Batch trade{{second, sale}};
    trade.lines = {{Value(0), Value(), sugar, kg, 6.0, 100.0, Value()},
                   {Value(1), Value(), sugar, kg, 5.0, 120.0, Value()}};
    const QVector<Row> traded = import(*m_admin, ExchangeSeed::Production, trade);
    QVERIFY(traded[1][0].toInt() > 0);
    // (4 x 50 + 6 x 100) / 10
    QCOMPARE(count("SELECT PriceInv_m4 FROM op_OperWare WHERE id_Oper = ?", {traded[1][0]}), 800000);

    const qint64 before = count("SELECT COUNT(*) FROM op_Oper2");
    Batch bad{{payment(12)}};
    bad.ops[0] = receipt;
    bad.ops[0][cKey] = 12;
    bad.lines = {{Value(0), Value(), sugar, QStringLiteral("Нет такой единицы"), 1.0, 1.0, Value()}};
    QVERIFY_THROWS_EXCEPTION(Error, import(*m_admin, ExchangeSeed::Production, bad));
    bad.lines = {{Value(0), Value(), sugar, kg, 1.0, 1.0, Value()}};
    bad.extras = {{Value(0), 2, 16, Value(), QStringLiteral("x"), Value()}};
    QVERIFY_THROWS_EXCEPTION(Error, import(*m_admin, ExchangeSeed::Production, bad));
    // Sales of more than the warehouse holds: 5 are left, and a first sale of 3 leaves 2 to the second.
    bad.extras.clear();
    bad.ops[0][cOperTypeIn] = false;
    bad.ops[0][cOperVid] = 1;
    bad.lines = {{Value(0), Value(), sugar, kg, 6.0, 1.0, Value()}};
    QVERIFY_THROWS_EXCEPTION(Error, import(*m_admin, ExchangeSeed::Production, bad));
    Row third = bad.ops[0];
    third[cKey] = 15;
    bad.ops.append(third);
    bad.lines = {{Value(0), Value(), sugar, kg, 3.0, 1.0, Value()},
                 {Value(1), Value(), sugar, kg, 3.0, 1.0, Value()}};
    try {
        import(*m_admin, ExchangeSeed::Production, bad);
        QFAIL("the second sale was not refused");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("не хватает 1 кг")), qPrintable(e.message()));
    }
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2"), before);
}

// Catches an outgoing line of a manufacture costed at the warehouse of the manufacture's number (none here,
// so no cost), or without what the same call brought in: 10 kg at 30 into the shop, 4 taken out.
void tst_OperExpServer::lineOutOfAManufactureCostsItsAverage() {
    Batch b;
    for (const bool in : {true, false}) {
        Row& r = b.ops[wareOper(b, in ? 21 : 22, in, QString())];
        r[cWarehouse] = Value();
        r[cManufact] = nameOf(m_f, "MN_Manufact", "id_Manufact", 1);
    }
    const QString sugar = nameOf(m_f, "PL_Goods", "id_Goods", ExchangeSeed::Sugar);
    const QString kg = nameOf(m_f, "PL_Measure", "id_Measure", 1);
    b.lines = {{Value(0), Value(), sugar, kg, 10.0, 30.0, Value()},
               {Value(1), Value(), sugar, kg, 4.0, 45.0, Value()}};
    const QVector<Row> answers = import(*m_admin, ExchangeSeed::Production, b);
    QVERIFY(answers[1][0].toInt() > 0);
    QCOMPARE(count("SELECT PriceInv_m4 FROM op_OperWare WHERE id_Oper = ?", {answers[1][0]}), 300000);
    QCOMPARE(keptRowsDiffer(), QString());
}

// Catches a missing object refused instead of created, one created approved or in another business, an
// operation not referring to it, a second import making it again, and a counterparty left unapprovable.
void tst_OperExpServer::missingObjectsAwaitApproval() {
    Row receipt = payment(21);
    receipt[cOperVid] = 1;
    receipt[cOperTypeIn] = true;
    receipt[cPriceOper] = Value();
    receipt[cAcc] = Value();
    receipt[cWarehouse] = QStringLiteral("Склад на Садовой");
    receipt[cRepr] = QStringLiteral("ООО «Новый поставщик»");
    receipt[cContrAgent] = QStringLiteral("Новый поставщик");
    Row pay = payment(22);
    pay[cAcc] = QStringLiteral("Новый счет");
    pay[cRepr] = Value();
    pay[cContrAgent] = QStringLiteral("Новый покупатель");
    const QString kg = nameOf(m_f, "PL_Measure", "id_Measure", 1);
    Batch b{{receipt, pay}};
    b.lines = {{Value(0), QStringLiteral("Новая категория"), QStringLiteral("Новый товар"), kg, 3.0, 7.0,
                Value()}};
    const qint64 pending = count("SELECT COUNT(*) FROM v_NewObj WHERE id_business = 2");
    const QVector<Row> answers = import(*m_admin, ExchangeSeed::Production, b);
    QVERIFY(answers[0][0].toInt() > 0);
    QVERIFY(answers[1][0].toInt() > 0);
    const QVector<Row> made = rows(
        "SELECT w.Name, w.ID_Main, w.id_business, r.Name, r.ID_Main, c.Name, c.ID_Main, c.id_business "
        "FROM op_Oper2 o JOIN WH_WareHouse w ON w.id_Warehouse = o.id_Warehouse "
        "JOIN CA_Repr r ON r.id_Repr = o.id_Repr JOIN CA_ContrAgent c ON c.id_ContrAgent = o.id_ContrAgent "
        "AND c.id_ContrAgent = r.id_ContrAgent WHERE o.id_Oper = ?",
        {answers[0][0]});
    QCOMPARE(made.size(), 1);
    QCOMPARE(made[0][0].toString(), QStringLiteral("Склад на Садовой"));
    QVERIFY(made[0][1].isNull());
    QCOMPARE(made[0][2].toInt(), ExchangeSeed::Production);
    QCOMPARE(made[0][3].toString(), QStringLiteral("ООО «Новый поставщик»"));
    QVERIFY(made[0][4].isNull());
    QCOMPARE(made[0][5].toString(), QStringLiteral("Новый поставщик"));
    QVERIFY(made[0][6].isNull());
    QCOMPARE(made[0][7].toInt(), ExchangeSeed::Production);
    const QVector<Row> ware = rows(
        "SELECT g.Name, g.ID_Main, g.id_Measure, c.Name, c.ID_Main, g.id_business FROM op_OperWare l "
        "JOIN PL_Goods g ON g.id_Goods = l.id_Goods JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
        "WHERE l.id_Oper = ?",
        {answers[0][0]});
    QCOMPARE(ware.size(), 1);
    QCOMPARE(ware[0][0].toString(), QStringLiteral("Новый товар"));
    QVERIFY(ware[0][1].isNull());
    QCOMPARE(ware[0][2].toInt(), 1);
    QCOMPARE(ware[0][3].toString(), QStringLiteral("Новая категория"));
    QVERIFY(ware[0][4].isNull());
    QCOMPARE(ware[0][5].toInt(), ExchangeSeed::Production);
    const QVector<Row> paid = rows(
        "SELECT a.Name, a.ID_Main, c.Name, c.ID_Main, o.id_Repr FROM op_Oper2 o JOIN Acc_Acc a ON "
        "a.id_Acc = o.id_Acc JOIN CA_ContrAgent c ON c.id_ContrAgent = o.id_ContrAgent WHERE o.id_Oper = ?",
        {answers[1][0]});
    QCOMPARE(paid.size(), 1);
    QCOMPARE(paid[0][0].toString(), QStringLiteral("Новый счет"));
    QVERIFY(paid[0][1].isNull());
    QCOMPARE(paid[0][2].toString(), QStringLiteral("Новый покупатель"));
    QVERIFY(paid[0][3].isNull());
    QVERIFY(paid[0][4].isNull());
    // Warehouse, supplier's and buyer's representatives, ware, category, account.
    QCOMPARE(count("SELECT COUNT(*) FROM v_NewObj WHERE id_business = 2"), pending + 6);

    // The same file again: answered as imported, nothing more made; new keys reuse what the first made.
    const qint64 objects = count("SELECT COUNT(*) FROM v_NewObj") + count("SELECT COUNT(*) FROM CA_ContrAgent");
    QVector<Row> again = import(*m_admin, ExchangeSeed::Production, b);
    QCOMPARE(again[0][0].toInt(), 0);
    QCOMPARE(again[1][0].toInt(), 0);
    b.ops[0][cKey] = 31;
    b.ops[1][cKey] = 32;
    again = import(*m_admin, ExchangeSeed::Production, b);
    QVERIFY(again[0][0].toInt() > 0);
    QCOMPARE(count("SELECT COUNT(*) FROM v_NewObj") + count("SELECT COUNT(*) FROM CA_ContrAgent"), objects);

    // Approving the representative approves its counterparty.
    const Value repr = rows("SELECT id_Repr FROM op_Oper2 WHERE id_Oper = ?", {answers[0][0]})[0][0];
    QVector<Value> check = {repr, 5};
    QCOMPARE(m_admin->call("CH_Checked", check).toInt(), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM CA_ContrAgent WHERE Name = 'Новый поставщик' AND ID_Main IS NULL"), 0);
}

// Catches a line added to an imported operation taking the sending business's ware, a measure not of the
// ware, a base amount without the measure's factor, and an extra value of the wrong kind stored.
void tst_OperExpServer::oneLineOrValueMore() {
    Row receipt = payment(11);
    receipt[cOperVid] = 1;
    receipt[cOperTypeIn] = true;
    receipt[cPriceOper] = Value();
    receipt[cAcc] = Value();
    receipt[cWarehouse] = nameOf(m_f, "WH_WareHouse", "id_Warehouse", ExchangeSeed::Warehouse);
    const qint64 id = import(*m_admin, ExchangeSeed::Production, {{receipt}})[0][0].toInt();
    QVERIFY(id > 0);
    const QString sugar = nameOf(m_f, "PL_Goods", "id_Goods", ExchangeSeed::Sugar);
    QVector<Value> line = {id,  Value(), sugar,  nameOf(m_f, "PL_Measure", "id_Measure", 1),
                           4.0, 50.0,    Value()};
    QVERIFY(m_admin->call("DCh_OperWare", line).toInt() > 0);
    const QVector<Row> stored =
        rows("SELECT g.id_business, w.AmountOperBaseMS, w.PriceOper_m4, w.PriceInv_m4 FROM op_OperWare w "
             "JOIN PL_Goods g ON g.id_Goods = w.id_Goods WHERE w.id_Oper = ?",
             {id});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0][0].toInt(), ExchangeSeed::Production);
    QCOMPARE(stored[0][1].toDouble(), 4.0);
    QCOMPARE(stored[0][2].toInt(), 500000);
    QCOMPARE(stored[0][3].toInt(), 500000);
    line[2] = QStringLiteral("Нет такого товара");
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call("DCh_OperWare", line));
    line[2] = sugar;
    line[3] = QStringLiteral("Нет такой единицы");
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call("DCh_OperWare", line));

    QVector<Value> ext = {id, 2, 4, Value(), QStringLiteral("Проект А"), Value()};
    QCOMPARE(m_admin->call("OP_OperExtDataEdit_v2", ext).toInt(), 1);
    ext = {id, 1, 2, 12.5, Value(), Value()};
    QCOMPARE(m_admin->call("OP_OperExtDataEdit_v2", ext).toInt(), 1);
    ext = {id, 1, 3, QStringLiteral("двенадцать"), Value(), Value()};
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call("OP_OperExtDataEdit_v2", ext));
    ext = {id, 2, 16, Value(), QStringLiteral("x"), Value()};
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call("OP_OperExtDataEdit_v2", ext));
    QCOMPARE(rows("SELECT Type, NumPrm, DigVal, StrVal FROM op_OperExtData WHERE id_Oper = ? "
                  "ORDER BY Type",
                  {id}),
             (QVector<Row>{{1, 2, 12.5, Value()}, {2, 4, Value(), QStringLiteral("Проект А")}}));
}

QString tst_OperExpServer::keptRowsDiffer() {
    const char* pairs[][2] = {
        {"SELECT * FROM op_ArcLine ORDER BY id_Oper, is_Mirr, id_OperWare",
         "SELECT * FROM v_ArcLine ORDER BY id_Oper, is_Mirr, id_OperWare"},
        {"SELECT * FROM op_OperExtRow ORDER BY id_Oper", "SELECT * FROM v_OperExt ORDER BY id_Oper"}};
    for (const auto& [kept, view] : pairs) {
        const QVector<Row> a = rows(QString::fromUtf8(kept));
        const QVector<Row> b = rows(QString::fromUtf8(view));
        for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                return QStringLiteral("%1: row %2 of %3 kept, %4 in the view")
                    .arg(QString::fromUtf8(kept))
                    .arg(i)
                    .arg(a.size())
                    .arg(b.size());
    }
    return {};
}

int tst_OperExpServer::wareOper(Batch& b, qint64 key, bool in, const QString& warehouse,
                                const QString& second) {
    Row r = payment(key);
    r[cOperVid] = 1;
    r[cOperTypeIn] = in;
    r[cPriceOper] = Value();
    r[cAcc] = Value();
    r[cWarehouse] = warehouse;
    if (!second.isEmpty()) {
        r[cWarehouseExt] = second;
        r[cRepr] = Value();
        r[cKoeff] = Value();
    }
    b.ops.append(r);
    return static_cast<int>(b.ops.size() - 1);
}

void tst_OperExpServer::oneCallEqualsOneOperationACall_data() {
    QTest::addColumn<bool>("dated");
    QTest::newRow("dated as new operations") << false;
    QTest::newRow("each on its own date, out of order") << true;
}

// Catches a call of many operations that writes other figures than the same operations sent one a call:
// the cost of a line going out is the average that the operations of the call dated up to its own date
// left (here bought, moved to a second warehouse and sold from there), the kept archive rows and extra
// values are those the views give, and the stock is the same.
void tst_OperExpServer::oneCallEqualsOneOperationACall() {
    QFETCH(bool, dated);
    const QString main = nameOf(m_f, "WH_WareHouse", "id_Warehouse", ExchangeSeed::Warehouse);
    const QString second = QStringLiteral("Склад сырья");
    const QString sugar = nameOf(m_f, "PL_Goods", "id_Goods", ExchangeSeed::Sugar);
    const QString kg = nameOf(m_f, "PL_Measure", "id_Measure", 1);
    Batch b;
    auto line = [&](int op, double amount, double price) {
        b.lines.append({Value(op), Value(), sugar, kg, amount, price, Value()});
    };
    line(wareOper(b, 41, true, main), 10.0, 50.0);
    line(wareOper(b, 42, true, main), 6.0, 100.37);
    line(wareOper(b, 43, false, main), 5.0, 120.0);
    line(wareOper(b, 44, false, main, second), 4.0, 0.0);
    line(wareOper(b, 45, false, second), 3.0, 150.0);
    b.ops.append(payment(46));
    b.extras = {{Value(5), 2, 4, Value(), QStringLiteral("Проект А"), Value()},
                {Value(5), 1, 2, 12.5, Value(), Value()}};
    const int late = wareOper(b, 47, true, main);
    line(late, 2.0, 70.0);
    line(late, 1.5, 80.0);
    b.extras.append({Value(late), 1, 2, 3.0, Value(), Value()});
    line(wareOper(b, 48, false, main), 7.0, 200.0);
    if (dated) {
        // The sale (43) lies between the purchases, before the second one.
        const int days[] = {1, 60, 30, 61, 62, 63, 64, 65};
        for (qsizetype i = 0; i < b.ops.size(); ++i)
            b.ops[i][cDateCreate] =
                Value(DateTime{DateTime::fromDate(2024, 3, 1, 12, 0, 0).ms + days[i] * 86400000LL});
    }

    const QString lines = QStringLiteral(
        "SELECT w.id_Oper, w.id_Goods, w.AmountOperBaseMS, w.PriceInv_m4 FROM op_OperWare w JOIN op_Oper2 o "
        "ON o.id_Oper = w.id_Oper WHERE o.id_business = 2 ORDER BY w.id_OperWare");
    const QString stock = QStringLiteral(
        "SELECT id_Goods, ObjId, TOTAL(Qty), TOTAL(SummBsn_m4) FROM v_PostWare WHERE id_business = 2 "
        "AND ObjKind = 'W' GROUP BY id_Goods, ObjId ORDER BY id_Goods, ObjId");
    QVector<QVector<Row>> figures[2];
    for (const bool oneCall : {true, false}) {
        if (!oneCall) {
            cleanup();
            init();
        }
        QVector<Row> answers;
        if (oneCall) {
            answers = import(*m_admin, ExchangeSeed::Production, b);
        } else {
            // Each operation alone, its lines and values naming it as the first.
            auto own = [](const QVector<Row>& all, qsizetype op) {
                QVector<Row> out;
                for (Row r : all)
                    if (r[0].toInt() == op) {
                        r[0] = 0;
                        out.append(r);
                    }
                return out;
            };
            for (qsizetype i = 0; i < b.ops.size(); ++i)
                answers += import(*m_admin, ExchangeSeed::Production,
                                  Batch{{b.ops[i]}, own(b.lines, i), own(b.extras, i)});
        }
        QCOMPARE(answers.size(), b.ops.size());
        for (const Row& a : answers)
            QVERIFY2(a[0].toInt() > 0, qPrintable(a.value(1).toString()));
        const QString differ = keptRowsDiffer();
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
        QCOMPARE(count("SELECT COUNT(*) FROM op_KeepPause"), 0);
        figures[oneCall ? 0 : 1] = {rows(lines), rows(stock)};
    }
    QCOMPARE(figures[0][0].size(), 8);
    // Sold before the second purchase, at the price of the first alone.
    if (dated)
        QCOMPARE(figures[0][0][2][3].toInt(), 500000);
    // Moved at the average of the two purchases, and sold from the second warehouse at that cost.
    const qint64 moved = figures[0][0][3][3].toInt();
    QVERIFY2(moved > 500000 && moved < 1003700, qPrintable(QString::number(moved)));
    QCOMPARE(figures[0][0][4][3].toInt(), moved);
    QCOMPARE(figures[0][0], figures[1][0]);
    QCOMPARE(figures[0][1], figures[1][1]);
}

void tst_OperExpServer::refusalInAFullCallLeavesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // empty: an answer refusing the operation
    QTest::newRow("no right for the kind") << "right" << "";
    QTest::newRow("stock short") << "stock" << "Недостаточно товара «%1» на складе «%2»: не хватает";
    QTest::newRow("stock held by a reservation of the call")
        << "reserved"
        << QStringLiteral("Недостаточно товара «%1» на складе «%2»: не хватает ") + test::shown("0.5") +
               " кг (в резерве";
}

// Catches a refusal in the middle of a call of 500 that keeps the operations before it (headers, lines,
// extra values, history, kept archive rows), the objects made for them, or leaves the kept rows paused for
// the next writer.
void tst_OperExpServer::refusalInAFullCallLeavesNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    m_f.addUser("warer", {func::WareOps});
    auto c = fault == u"right" ? m_f.login("warer", "warer") : m_f.admin();
    QVERIFY(c);
    const Value user = c->call("id_User");
    const QString main = nameOf(m_f, "WH_WareHouse", "id_Warehouse", ExchangeSeed::Warehouse);
    const QString sugar = nameOf(m_f, "PL_Goods", "id_Goods", ExchangeSeed::Sugar);
    const QString kg = nameOf(m_f, "PL_Measure", "id_Measure", 1);
    constexpr int Refused = 250;
    // Without reservations before, all but half a unit of what the warehouse holds before the sale is
    // reserved by the operation before it (the first receipt goes to another warehouse).
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE OperVid = 201"), 0);
    const double reserved = m_f.server
                                ->scalar("SELECT TOTAL(Qty) FROM v_PostWare WHERE id_Goods = ? AND "
                                         "ObjKind = 'W' AND ObjId = ?",
                                         {ExchangeSeed::Sugar, ExchangeSeed::Warehouse})
                                .toDouble() +
                            (Refused - 2) - 0.5;
    Batch b;
    for (int i = 0; i < 500; ++i) {
        if (i == Refused && fault == u"right") {
            b.ops.append(payment(1000 + i));
            continue;
        }
        const bool in = i != Refused;
        const int at = wareOper(b, 1000 + i, in, i == 0 ? QStringLiteral("Новый склад") : main);
        double amount = in ? 1.0 : (fault == u"stock" ? 1000000.0 : 1.0);
        if (fault == u"reserved" && i == Refused - 1) {
            b.ops[at][cOperVid] = 201;
            b.ops[at][cOperTypeIn] = false;
            amount = reserved;
        }
        b.lines.append({Value(at), Value(), sugar, kg, amount, 10.0, Value()});
        b.extras.append({Value(at), 2, 1, Value(), QStringLiteral("Партия %1").arg(i), Value()});
    }
    const char* tables[] = {"op_Oper2", "op_OperWare", "op_OperExtData", "op_OperHist", "op_ArcLine",
                            "op_OperExtRow", "WH_WareHouse", "op_KeepPause"};
    QVector<qint64> before;
    for (const char* t : tables)
        before << count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
    if (message.isEmpty()) {
        const QVector<Row> answers = import(*c, ExchangeSeed::Trade, b, Value(), user);
        QCOMPARE(answers.size(), 500);
        QCOMPARE(answers[Refused][0].toInt(), OperImportPack::Refused);
        QCOMPARE(answers[Refused][1].toString(), QStringLiteral("Недостаточно прав для изменения операции"));
        QVERIFY(answers[0][0].isNull());
        QVERIFY(answers[Refused - 1][0].isNull());
        QVERIFY(answers[Refused + 1][0].isNull());
    } else {
        try {
            import(*c, ExchangeSeed::Trade, b, Value(), user);
            QFAIL("the import was not refused");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(message.arg(sugar, main)), qPrintable(e.message()));
        }
    }
    for (qsizetype i = 0; i < before.size(); ++i)
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tables[i]))), before[i]);

    // The next writer keeps the archive rows again, and the whole call goes in when sound.
    b.ops[Refused] = b.ops[Refused - 2];
    b.ops[Refused][cKey] = 1000 + Refused;
    if (fault == u"stock")
        b.lines[Refused][4] = 1.0;
    else if (fault == u"reserved")
        b.lines[Refused - 1][4] = 1.0;
    else
        b.lines.insert(Refused, {Value(Refused), Value(), sugar, kg, 1.0, 10.0, Value()});
    const QVector<Row> answers = import(*c, ExchangeSeed::Trade, b, Value(), user);
    QCOMPARE(answers.size(), 500);
    QVERIFY(answers[Refused][0].toInt() > 0);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2"), before[0] + 500);
    const QString differ = keptRowsDiffer();
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

// Catches imported operations dated the day of the import instead of their own, a date in a day the
// business has closed taken (and the operations before it in the call kept), and an operation without a
// date refused instead of being dated as a new one.
void tst_OperExpServer::operationsKeepTheirDates() {
    const qint64 march = DateTime::fromDate(2024, 3, 5, 10, 30).ms;
    const qint64 november = DateTime::fromDate(2023, 11, 20, 9, 0).ms;
    Row first = payment(61);
    first[cDateCreate] = Value(DateTime{march});
    Row second = payment(62);
    second[cDateCreate] = Value(DateTime{november});
    const Row undated = payment(63);
    const qint64 start = DateTime::now().ms;
    const QVector<Row> answers = import(*m_admin, ExchangeSeed::Production, {{first, second, undated}});
    QCOMPARE(answers.size(), 3);
    QVector<qint64> dates;
    for (const Row& a : answers) {
        QVERIFY2(a[0].toInt() > 0, qPrintable(a.value(1).toString()));
        const QVector<Row> r =
            rows("SELECT DateCreate, RealDataCreate FROM op_Oper2 WHERE id_Oper = ?", {a[0]});
        QCOMPARE(r[0][1].toInt(), r[0][0].toInt());
        dates << r[0][0].toInt();
    }
    QCOMPARE(dates[0], march);
    QCOMPARE(dates[1], november);
    QVERIFY(dates[2] >= start - 86400000LL);

    // The business closes its days up to the end of 2023: a payment of December is refused by its date,
    // and the sound one before it in the call is not kept.
    m_f.server->execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (?, ?, 2)",
                        {ExchangeSeed::Production, DateTime::fromDate(2023, 12, 31).ms});
    Row later = payment(64);
    later[cDateCreate] = Value(DateTime{march});
    Row closed = payment(65);
    closed[cDateCreate] = Value(DateTime::fromDate(2023, 12, 1, 15, 0));
    const qint64 before = count("SELECT COUNT(*) FROM op_Oper2");
    const QVector<Row> refused = import(*m_admin, ExchangeSeed::Production, {{later, closed}});
    QCOMPARE(refused.size(), 2);
    QVERIFY(refused[0][0].isNull());
    QCOMPARE(refused[1][0].toInt(), OperImportPack::Refused);
    QCOMPARE(refused[1][1].toString(), QStringLiteral("день операции 01.12.2023 закрыт в этом бизнесе"));
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2"), before);
}

// Catches archived operations still in the live lists, figures that move when operations are archived,
// numbering that restarts with each run, and a deletion that takes every run instead of the chosen one.
void tst_OperExpServer::archivingKeepsFiguresAndClearDeletesOneRun() {
    server::Database db;
    db.open(m_f.server->dbPath());
    ExchangeSeed::operations(db, 1000, 40);
    const QVector<Row> before = ExchangeSeed::figures(db, ExchangeSeed::Trade);
    QVector<Value> a = {ExchangeSeed::Trade, Value(DateTime::fromDate(2023, 1, 2)), Value(1)};
    const qint64 run1 = m_admin->call("Arc_OperAdd", a).toInt();
    QVERIFY(run1 > 0);
    a = {ExchangeSeed::Trade, Value(DateTime::fromDate(2023, 1, 3)), Value(1)};
    const qint64 run2 = m_admin->call("Arc_OperAdd", a).toInt();
    QVERIFY(run2 > run1);
    a = {ExchangeSeed::Trade, Value(DateTime::fromDate(2023, 1, 3)), Value(1)};
    QCOMPARE(m_admin->call("Arc_OperAdd", a).toInt(), 0); // nothing left before that day
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Arc = ?", {run1}), 24);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Arc = ?", {run2}), 16);
    QCOMPARE(count("SELECT COUNT(*) FROM v_OpLive WHERE id_Oper >= 1000"), 0);
    QCOMPARE(count("SELECT MIN(OrdNum) FROM op_Oper2 WHERE id_Arc = ?", {run2}), 25);
    QCOMPARE(ExchangeSeed::figures(db, ExchangeSeed::Trade), before);

    QVector<Value> counted = {ExchangeSeed::Trade, Value(), Value()};
    QVERIFY(m_admin->call("Arc_OldOperCount", counted).toBool());
    QCOMPARE(counted[1].toInt(), 1);
    QCOMPARE(counted[2].toInt(), 40);

    ClientDataSet runs;
    runs.setProvider(m_admin.get(), "dsArc_OPList");
    runs.setParam("@id_business", ExchangeSeed::Trade);
    runs.open();
    QCOMPARE(runs.recordCount(), 2);
    QVERIFY(!runs.fieldByName("FIO")->value().toString().isEmpty());

    ClientDataSet old;
    old.setProvider(m_admin.get(), "dsOldOperList");
    old.setParam("@id_business", ExchangeSeed::Trade);
    old.setParam("@id_OP_Arc1", 1);
    old.setParam("@id_OP_Arc2", 24);
    old.open();
    QSet<qint64> opers;
    int lines = 0;
    for (int r = 0; r < old.recordCount(); ++r) {
        opers.insert(old.valueAt(r, old.fieldIndex("id_Oper")).toInt());
        lines += old.valueAt(r, old.fieldIndex("id_Goods")).isNull() ? 0 : 1;
    }
    QCOMPARE(opers.size(), 24);
    QCOMPARE(lines, 6 * 2 + 6); // six purchases of two wares, six sales of one

    QVector<Value> clear = {ExchangeSeed::Trade, run1};
    m_admin->call("Arc_OperClear", clear);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper BETWEEN 1000 AND 1023"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper BETWEEN 1000 AND 1023"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Arc = ?", {run2}), 16);
    QCOMPARE(count("SELECT COUNT(*) FROM Arc_Run"), 1);
    clear = {ExchangeSeed::Production, run2};
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call("Arc_OperClear", clear));
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Arc = ?", {run2}), 16);
}

// Catches a run or a deletion open to a user without the archiving right.
void tst_OperExpServer::archivingNeedsItsRight() {
    m_f.addUser("clerk", {func::WareOps, func::FinanceOps, func::ArchiveView});
    auto c = m_f.login("clerk", "clerk");
    QVERIFY(c);
    QVector<Value> a = {ExchangeSeed::Trade, Value(DateTime::fromDate(2025, 1, 1)), c->call("id_User")};
    QVERIFY_THROWS_EXCEPTION(Error, c->call("Arc_OperAdd", a));
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Arc IS NOT NULL"), 0);
    QVector<Value> clear = {ExchangeSeed::Trade};
    QVERIFY_THROWS_EXCEPTION(Error, c->call("Arc_OperClear", clear));
}

RAVEL_TEST_GUILESS_MAIN(tst_OperExpServer)

} // namespace tst_operexp_server

#include "tst_operexp_server.moc"
