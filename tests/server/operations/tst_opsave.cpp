#include "common/OperHeaderFields.h"
#include "server/main/operations/OperRecord.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

namespace tst_opsave {

using namespace ravel;
using Fx = test::OpSaveFixture;

// "OP_OperAdd_v2" and "OP_OperEdit_v2" over a socket, read back through "dsOperProp_v2": what every
// argument position stores, the rights of each kind, the states that refuse a change, the version a
// session read, the rates filled in, and a server stopped in the middle of a held transaction.
class tst_OpSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fx.start(); }
    void cleanup() { fx.server.reset(); }

    void argumentLandsInItsField_data();
    void argumentLandsInItsField();
    void sharedHeaderListIsWhatTheServerReads();
    void eachKindNeedsItsOwnRight_data();
    void eachKindNeedsItsOwnRight();
    void mirroredSideIsTheStoredRowSwapped();
    void missingRatesComeFromTheRateAtTheMoment();
    void extraDataIsSetClearedAndKept();
    void changeRefusedForItsState_data();
    void changeRefusedForItsState();
    void changeAfterSomeoneElsesSaveIsRefused();
    void newOperationIntoAClosedDayIsRefused();
    void everyWriteLeavesAHistoryRow();
    void oneHeldSaveLeavesOneHistoryRow();
    void serverStoppedInAHeldTransactionLeavesNoHalf_data();
    void serverStoppedInAHeldTransactionLeavesNoHalf();

private:
    test::OpSaveFixture fx;
};

void tst_OpSave::argumentLandsInItsField_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("index"); // position in "OP_OperAdd_v2"; one more in "OP_OperEdit_v2"
    QTest::addColumn<QString>("field");
    QTest::addColumn<Value>("sent");
    QTest::addColumn<Value>("readBack");
    struct Case {
        int index;
        const char* field;
        Value sent;
        Value readBack;
    };
    const Case cases[] = {
        {0, "OperVid", 4, 4},
        {2, "Correct", true, true},
        {3, "OperTypeIn", true, true},
        {4, "Id_CurrencyOper", Fx::Usd, Fx::Usd},
        {5, "PriceOper", 123.45, 123.45},
        {6, "RateOper", 2.5, 2.5},
        {7, "Id_CurrencySys", Fx::Eur, Fx::Eur},
        {8, "SummSys", 77.7, 77.7},
        {9, "RateSys", 1.75, 1.75},
        {10, "id_ContrAgent", 1, 1}, // the representative's counterparty, copied
        {11, "id_Acc", Fx::Cash, Fx::Cash},
        {12, "id_Acc_Ext", Fx::Cash, Fx::Cash},
        {13, "id_Warehouse", Fx::Warehouse, Fx::Warehouse},
        {14, "id_Warehouse_Ext", Fx::Warehouse, Fx::Warehouse},
        {15, "id_Manufact", Fx::Shop, Fx::Shop},
        {16, "id_Manufact_Ext", Fx::Shop, Fx::Shop},
        {17, "id_FormalDistrib", 1, 1},
        {18, "id_FuncDistrib", 2, 2},
        {19, "Koeff", -1, -1},
        {20, "Id_CurrencyInv", Fx::Usd, Fx::Usd},
        {21, "id_OperParent", 5, 5},
        {22, "OperState", -1, -1},
        {24, "id_DocType", 3, 3},
        {25, "Imp_PayBasic", "Накладная 7", "Накладная 7"},
        {26, "AccInv_PayAssignment", "П/п 12", "П/п 12"},
        {27, "Contract", "Договор 1", "Договор 1"},
        {28, "OpComment", "Комментарий", "Комментарий"},
        {29, "Dig1", 12.5, 12.5},
        {43, "Dig15", -3.0, -3.0},
        {44, "Str1", "Первый", "Первый"},
        {58, "Str15", "Последний", "Последний"},
        {74, "VatIn", false, false},
    };
    for (bool editing : {false, true})
        for (const Case& c : cases)
            QTest::addRow("%s %d %s", editing ? "edit" : "add", c.index + (editing ? 1 : 0), c.field)
                << editing << c.index << QString::fromLatin1(c.field) << c.sent << c.readBack;
}

// Catches an argument read from the wrong position (a shifted table) in either call, and a value that is
// stored in the wrong column or type.
void tst_OpSave::argumentLandsInItsField() {
    QFETCH(bool, editing);
    QFETCH(int, index);
    QFETCH(QString, field);
    QFETCH(Value, sent);
    QFETCH(Value, readBack);
    auto c = fx.admin();
    QVector<Value> args = Fx::addArgs();
    qint64 id = 0;
    if (editing) {
        id = fx.add(*c, args);
        QVERIFY(id > 0);
        QVERIFY(!Value::sameValue(Fx::headerValue(*c, id, field), readBack));
        args[index] = sent;
        QCOMPARE(fx.edit(*c, id, args), qint64(1));
    } else {
        args[index] = sent;
        id = fx.add(*c, args);
        QVERIFY(id > 0);
    }
    const Value got = Fx::headerValue(*c, id, field);
    QVERIFY2(Value::sameValue(got, readBack), qPrintable(got.debugText()));
}

// Catches a name or position in the header list both sides share (common/OperHeaderFields.h) that is not
// the field the header provider answers: the client takes each argument from the field of that name, so a
// misspelt name would send Null and a shifted position would store a value in another column.
void tst_OpSave::sharedHeaderListIsWhatTheServerReads() {
    auto c = fx.admin();
    QVector<Value> args = Fx::addArgs();
    QCOMPARE(args.size(), operheader::arg::AddCount);
    for (int i = 0; i < 4; ++i)
        args[operheader::arg::Imp_PayBasic + i] = Value(QStringLiteral("Текст %1").arg(i));
    args[operheader::arg::id_Warehouse] = Value(Fx::Warehouse);
    args[operheader::arg::id_Manufact_Ext] = Value(Fx::Shop);
    const qint64 id = fx.add(*c, args);
    QVERIFY(id > 0);
    ClientDataSet header;
    Fx::readHeader(header, *c, id);
    QVERIFY(!header.isEmpty());
    for (const QLatin1StringView name : operheader::Fields)
        QVERIFY2(header.findField(name), qPrintable(QString(name)));
    namespace arg = operheader::arg;
    namespace field = operheader::field;
    const std::pair<int, QLatin1StringView> positions[] = {
        {arg::OperVid, field::OperVid},
        {arg::id_business, field::id_business},
        {arg::Correct, field::Correct},
        {arg::OperTypeIn, field::OperTypeIn},
        {arg::Id_CurrencyOper, field::Id_CurrencyOper},
        {arg::PriceOper, field::PriceOper},
        {arg::RateOper, field::RateOper},
        {arg::Id_CurrencySys, field::Id_CurrencySys},
        {arg::SummSys, field::SummSys},
        {arg::RateSys, field::RateSys},
        {arg::id_Repr, field::id_Repr},
        {arg::id_Acc, field::id_Acc},
        {arg::id_Acc_Ext, field::id_Acc_Ext},
        {arg::id_Warehouse, field::id_Warehouse},
        {arg::id_Warehouse_Ext, field::id_Warehouse_Ext},
        {arg::id_Manufact, field::id_Manufact},
        {arg::id_Manufact_Ext, field::id_Manufact_Ext},
        {arg::id_FormalDistrib, field::id_FormalDistrib},
        {arg::id_FuncDistrib, field::id_FuncDistrib},
        {arg::Koeff, field::Koeff},
        {arg::Id_CurrencyInv, field::Id_CurrencyInv},
        {arg::id_OperParent, field::id_OperParent},
        {arg::OperState, field::OperState},
        {arg::id_UserCreator, field::id_UserCreator},
        {arg::id_DocType, field::id_DocType},
        {arg::Imp_PayBasic, field::Imp_PayBasic},
        {arg::AccInv_PayAssignment, field::AccInv_PayAssignment},
        {arg::Contract, field::Contract},
        {arg::OpComment, field::OpComment}};
    for (const auto& [position, name] : positions)
        QCOMPARE(QString(operheader::Fields[position]), QString(name));
    for (int i : {arg::OperVid, arg::id_business, arg::id_Acc, arg::id_Warehouse, arg::id_Manufact_Ext}) {
        const Value got = header.fieldByName(operheader::Fields[i])->value();
        QVERIFY2(got.toInt() == args[i].toInt(), qPrintable(QString(operheader::Fields[i])));
    }
    int text = 0;
    for (const QLatin1StringView name : operheader::DocumentTexts)
        QCOMPARE(header.fieldByName(name)->value().toString(), QStringLiteral("Текст %1").arg(text++));
}

void tst_OpSave::eachKindNeedsItsOwnRight_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("right");
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("ware") << 1 << 1;
    QTest::newRow("finance") << 2 << 2;
    QTest::newRow("offset") << 4 << 4;
    QTest::newRow("ware opening") << 101 << 11;
    QTest::newRow("finance opening") << 102 << 11;
    QTest::newRow("reservation") << 201 << 25;
    QTest::newRow("rate difference") << -1 << 1;
}

// Catches a kind checked against another kind's right, in creating and in changing: a user holding every
// right to write operations but the kind's own is refused and stores nothing.
void tst_OpSave::eachKindNeedsItsOwnRight() {
    QFETCH(int, kind);
    QFETCH(int, right);
    QVector<int> others;
    for (int f : {1, 2, 4, 11, 25})
        if (f != right)
            others << f;
    fx.addUser("holder", {right});
    fx.addUser("others", others);
    auto holder = fx.login("holder", "holder");
    auto lacking = fx.login("others", "others");
    QVERIFY(holder && lacking);
    QVector<Value> args = Fx::addArgs();
    args[0] = kind;
    const qint64 before = fx.count("SELECT COUNT(*) FROM op_Oper2");
    QCOMPARE(fx.add(*lacking, args), qint64(-1));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2"), before);
    const qint64 id = fx.add(*holder, args);
    QVERIFY(id > 0);
    args[28] = "Изменено";
    QCOMPARE(fx.edit(*lacking, id, args), qint64(-1));
    QCOMPARE(fx.edit(*holder, id, args), qint64(1));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ? AND OpComment = 'Изменено'", {id}),
             qint64(1));
    // A kind nobody creates.
    args[0] = 3;
    QCOMPARE(fx.add(*holder, args), qint64(-1));
}

// Catches a mirrored row that is not the exact inverse of the client's swap (a save of the mirrored side
// would then move the operation), and a mirror made up for an operation without an own pair.
void tst_OpSave::mirroredSideIsTheStoredRowSwapped() {
    auto c = fx.admin();
    QVector<Value> args = Fx::addArgs();
    args[3] = false;          // outgoing from the bank
    args[10] = Value();       // no representative
    args[12] = Fx::Cash;      // into the cash desk
    args[13] = Fx::Warehouse; // an incomplete pair swaps along all the same
    const qint64 id = fx.add(*c, args);
    ClientDataSet mirr;
    Fx::readHeader(mirr, *c, id, true);
    QCOMPARE(mirr.fieldByName("is_Mirr")->value(), Value(true));
    QCOMPARE(mirr.fieldByName("OperTypeIn")->value(), Value(true));
    QCOMPARE(mirr.fieldByName("id_Acc")->value(), Value(Fx::Cash));
    QCOMPARE(mirr.fieldByName("id_Acc_Ext")->value(), Value(Fx::Bank));
    QCOMPARE(mirr.fieldByName("id_Warehouse")->value(), Value());
    QCOMPARE(mirr.fieldByName("id_Warehouse_Ext")->value(), Value(Fx::Warehouse));
    QCOMPARE(mirr.fieldByName("SrcName")->asString(), QStringLiteral("Касса"));
    QCOMPARE(mirr.fieldByName("ReprName")->asString(), QStringLiteral("Расчетный счет"));
    QCOMPARE(mirr.fieldByName("TypeName")->asString(), QStringLiteral("Приход"));

    // Without a complete pair the stored side is answered.
    const qint64 plain = fx.add(*c, Fx::addArgs());
    QCOMPARE(Fx::headerValue(*c, plain, "is_Mirr", true), Value(false));
    QCOMPARE(Fx::headerValue(*c, plain, "id_Acc", true), Value(Fx::Bank));
}

// Catches rates taken from the wrong business, the wrong moment, or a shared rate preferred to the
// business's own; and a main rate not frozen.
void tst_OpSave::missingRatesComeFromTheRateAtTheMoment() {
    fx.server->exec("INSERT INTO Crn_Rate (Id_Currency, id_business, DateAssign, Rate, Value) VALUES "
                    "(3, 2, 0, 150, 1), (2, NULL, 4102444800000, 500, 1)");
    auto c = fx.admin();
    QVector<Value> args = Fx::addArgs();
    args[4] = Fx::Usd;
    args[6] = 0.0;     // no rate: the trade business's own dollar rate of 91 wins over the shared 90.5
    args[7] = Fx::Eur; // the euro's shared rate of 98.25, not the production business's 150
    args[20] = 4;      // tenge: no business rate, 19.5 for 100 units
    const qint64 id = fx.add(*c, args);
    QCOMPARE(Fx::headerValue(*c, id, "RateOper"), Value(91.0));
    QCOMPARE(Fx::headerValue(*c, id, "RateSys"), Value(98.25));
    QCOMPARE(Fx::headerValue(*c, id, "RateInv"), Value(0.195));
    QCOMPARE(Fx::headerValue(*c, id, "RateMain"), Value(1.0));
    // A rate sent is kept.
    args[6] = 95.0;
    QCOMPARE(fx.edit(*c, id, args), qint64(1));
    QCOMPARE(Fx::headerValue(*c, id, "RateOper"), Value(95.0));
    QCOMPARE(Fx::headerValue(*c, id, "RateInv"), Value(0.195));
}

// Catches an unassigned value taken for Null (a value the editor never showed would be erased), Null
// taken for "keep", and dates not stored as dates.
void tst_OpSave::extraDataIsSetClearedAndKept() {
    auto c = fx.admin();
    const DateTime due = DateTime::fromDate(2024, 3, 1);
    QVector<Value> args = Fx::addArgs();
    args[29 + 2] = 5.5;        // Dig3
    args[44 + 1] = "Договор";  // Str2
    args[59 + 3] = Value(due); // Date4
    const qint64 id = fx.add(*c, args);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperExtData WHERE id_Oper = ?", {id}), qint64(3));

    args = Fx::addArgs();
    args[29 + 2] = Value();                                   // cleared
    args[59 + 3] = Value(DateTime::fromDate(2024, 4, 2, 10)); // set anew
    args[59 + 4] = DateTime::fromDate(2024, 5, 1).toOle();    // a float date
    QCOMPARE(fx.edit(*c, id, args), qint64(1));
    const auto value = [&](int type, int num, const char* column) {
        return fx.server->scalar(
            QStringLiteral("SELECT %1 FROM op_OperExtData WHERE id_Oper = ? AND Type = ? AND NumPrm = ?")
                .arg(QLatin1String(column)),
            {id, type, num});
    };
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperExtData WHERE id_Oper = ? AND Type = 1", {id}), qint64(0));
    QCOMPARE(value(2, 2, "StrVal"), Value("Договор"));
    QCOMPARE(value(3, 4, "DateVal").toInt(), DateTime::fromDate(2024, 4, 2, 10).ms);
    QCOMPARE(value(3, 5, "DateVal").toInt(), DateTime::fromDate(2024, 5, 1).ms);

    // The list of an operation: the visible definitions of its business with its values, and the values
    // of hidden slots besides.
    ClientDataSet ext;
    ext.setProvider(c.get(), "dsExtData_v2");
    ext.setParam("@id_Oper", Value(id));
    ext.setParam("@id_business", Value());
    ext.open();
    QVERIFY(ext.locate("Type;NumPrm", {2, 2}));
    QCOMPARE(ext.fieldByName("StrVal")->asString(), QStringLiteral("Договор"));
    QVERIFY(ext.locate("Type;NumPrm", {3, 1}));
    QCOMPARE(ext.fieldByName("ParName")->asString(), QStringLiteral("Срок оплаты"));
    QVERIFY(ext.fieldByName("DateVal")->value().isNull());
    QCOMPARE(ext.recordCount(), 5);
    // A new operation: the definitions alone.
    ext.close();
    ext.setParam("@id_Oper", Value());
    ext.setParam("@id_business", Value(Fx::Trade));
    ext.open();
    QCOMPARE(ext.recordCount(), 2);

    // A text in a number slot is a broken call, not a silent zero.
    args = Fx::addArgs();
    args[29] = "двенадцать";
    QVERIFY_THROWS_EXCEPTION(Error, fx.add(*c, args));
}

void tst_OpSave::changeRefusedForItsState_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<qint64>("answer");
    QTest::newRow("visaed") << "UPDATE op_Oper2 SET CheckDate = 1 WHERE id_Oper = %1" << qint64(-3);
    QTest::newRow("deleted") << "UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = %1" << qint64(-3);
    QTest::newRow("pending revision") << "UPDATE op_Oper2 SET HidedOper = 1 WHERE id_Oper = %1" << qint64(-3);
    QTest::newRow("in a closed day")
        << "INSERT INTO DD_Day (id_business, DayDate, State) SELECT 1, DateCreate - DateCreate % 86400000, 2 "
           "FROM op_Oper2 WHERE id_Oper = %1"
        << qint64(-3);
    QTest::newRow("of a business the user does not see")
        << "UPDATE op_Oper2 SET id_business = 2, id_Acc = 3 WHERE id_Oper = %1" << qint64(-1);
}

// Catches a header, line or budget change let through for an operation that must no longer change, and a
// refusal that still raises the version or writes history.
void tst_OpSave::changeRefusedForItsState() {
    QFETCH(QString, setup);
    QFETCH(qint64, answer);
    fx.addUser("clerk", {1, 2});
    auto c = fx.login("clerk", "clerk");
    QVector<Value> args = Fx::addArgs();
    args[0] = 1;
    args[13] = Fx::Warehouse;
    const qint64 id = fx.add(*c, args);
    QVERIFY(id > 0);
    fx.server->exec(setup.arg(id));
    const qint64 ver = fx.count("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {id});
    const qint64 history = fx.count("SELECT COUNT(*) FROM op_OperHist");
    args[28] = "Изменено";
    QCOMPARE(fx.edit(*c, id, args), answer);

    ClientDataSet lines;
    Fx::openLines(lines, *c, -1);
    Fx::appendLine(lines, id, 1, 2, 10);
    QVERIFY(lines.applyUpdates(0) > 0 || !lines.lastApplyResult().ok());

    ClientDataSet budget;
    budget.setProvider(c.get(), "dsBJ_ByOper");
    budget.setParam("@id_Oper", Value(-1));
    budget.setParam("@id_business", Value(Fx::Trade));
    budget.setParam("@id_Oper_OLD", Value(-1));
    budget.open();
    QVERIFY(budget.locate("id_BJ_Obj", Value(Fx::Budget)));
    budget.edit();
    budget.fieldByName("id_BJ_Item")->setValue(Value(Fx::ItemRent));
    budget.fieldByName("id_Oper")->setValue(Value(id));
    budget.post();
    budget.setParam("@id_Oper", Value(id));
    QVERIFY(budget.applyUpdates(0) > 0 || !budget.lastApplyResult().ok());

    QCOMPARE(fx.count("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {id}), ver);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperHist"), history);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {id}), qint64(0));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM BJ_OperRel WHERE id_Oper = ?", {id}), qint64(0));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'Изменено'"), qint64(0));
}

// Catches a lost update: the second of two sessions that read the same version may not overwrite the
// first one's save, by the header nor by its lines; reading again lets it save.
void tst_OpSave::changeAfterSomeoneElsesSaveIsRefused() {
    auto first = fx.admin();
    auto second = fx.login("user", "user");
    qint64 id = 0;
    QVector<Value> args;
    fx.saveOverSomeoneElses(*first, *second, id, args);
    if (QTest::currentTestFailed())
        return;
    ClientDataSet b;
    ClientDataSet lines;
    Fx::openLines(lines, *second, -1);
    Fx::appendLine(lines, id, 1, 2, 10);
    QCOMPARE(lines.applyUpdates(0), 1);
    QCOMPARE(lines.lastApplyResult().errors.first().message,
             QStringLiteral("Операция изменена другим пользователем после того, как была прочитана"));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ? AND OpComment = 'Первый'", {id}),
             qint64(1));

    // Its own saves do not make a session stale: header, then lines, then the header again.
    Fx::readHeader(b, *second, id);
    QCOMPARE(fx.edit(*second, id, args), qint64(1));
    QCOMPARE(lines.applyUpdates(0), 0);
    QCOMPARE(fx.edit(*second, id, args), qint64(1));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {id}), qint64(1));
    QCOMPARE(fx.edit(*first, id, args), qint64(-2));
    // Whoever changes it, the operation keeps its creator (the argument names him, not the session user).
    args[23] = server::DemoSeed::AdminUserId;
    Fx::readHeader(b, *second, id);
    QCOMPARE(fx.edit(*second, id, args), qint64(1));
    QCOMPARE(fx.count("SELECT id_UserCreator FROM op_Oper2 WHERE id_Oper = ?", {id}),
             server::DemoSeed::AdminUserId);
}

// Catches a new operation dated into a day already closed.
void tst_OpSave::newOperationIntoAClosedDayIsRefused() {
    auto c = fx.admin();
    const qint64 tomorrow = DateTime::now().dayStart().ms + 86400000;
    fx.server->execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 2)", {tomorrow});
    QCOMPARE(fx.add(*c, Fx::addArgs()), qint64(-1));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'Оплата'"), qint64(0));
    // An open day dates the operation, at the current time of day.
    fx.server->execute("DELETE FROM DD_Day");
    const qint64 day = DateTime::fromDate(2030, 6, 3).ms;
    fx.server->execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 1)", {day});
    const qint64 id = fx.add(*c, Fx::addArgs());
    QCOMPARE(DateTime{fx.count("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {id})}.day(),
             DateTime{day}.day());
}

// Catches a write that raises no version or leaves no picture of the state before it.
void tst_OpSave::everyWriteLeavesAHistoryRow() {
    auto c = fx.admin();
    QVector<Value> args = Fx::addArgs();
    args[0] = 1;
    args[13] = Fx::Warehouse;
    const qint64 id = fx.add(*c, args);
    args[28] = "Второй";
    QCOMPARE(fx.edit(*c, id, args), qint64(1));
    ClientDataSet lines;
    Fx::openLines(lines, *c, -1);
    Fx::appendLine(lines, id, 1, 2, 10);
    QCOMPARE(lines.applyUpdates(0), 0);
    const QVector<Row> rows = [&] {
        server::Database db;
        db.open(fx.server->dbPath());
        return db.query("SELECT ver, Action, Snapshot FROM op_OperHist WHERE id_Oper = ? ORDER BY ver", {id});
    }();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0][1], Value("add"));
    QCOMPARE(rows[1][1], Value("edit"));
    QVERIFY(rows[1][2].toString().contains(QStringLiteral("Оплата")));
    QCOMPARE(rows[2][1], Value("lines"));
    QCOMPARE(rows[2][0].toInt(), qint64(3));
    QCOMPARE(fx.count("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {id}), qint64(3));
    // The server keeps the base amount of a line from its measure's factor.
    QCOMPARE(fx.server->scalar("SELECT AmountOperBaseMS FROM op_OperWare WHERE id_Oper = ?", {id}),
             Value(2.0));
}

// Catches a save of header and lines in one held transaction that writes two history rows (two snapshots
// of a thousand lines each), and one that loses the picture of the lines before the save or the row of a
// later save of lines alone.
void tst_OpSave::oneHeldSaveLeavesOneHistoryRow() {
    auto c = fx.admin();
    QVector<Value> args = Fx::addArgs();
    args[0] = 1;
    args[13] = Fx::Warehouse;
    c->call("BeginTruns");
    const qint64 id = fx.add(*c, args);
    ClientDataSet lines;
    Fx::openLines(lines, *c, -1);
    Fx::appendLine(lines, id, 1, 2, 10);
    QCOMPARE(lines.applyUpdates(0), 0);
    c->call("CommitTrans");
    auto actions = [&] {
        return fx.server->scalar("SELECT group_concat(Action || ':' || ver, ' ') FROM "
                                 "(SELECT Action, ver FROM op_OperHist WHERE id_Oper = ? ORDER BY ver)",
                                 {id});
    };
    QCOMPARE(actions(), Value("add:1"));

    c->call("BeginTruns");
    args[28] = "Второй";
    QCOMPARE(fx.edit(*c, id, args), qint64(1));
    Fx::openLines(lines, *c, id);
    lines.edit();
    lines.fieldByName("PriceOper")->setValue(Value(11.0));
    lines.post();
    QCOMPARE(lines.applyUpdates(0), 0);
    c->call("CommitTrans");
    QCOMPARE(actions(), Value("add:1 edit:2"));
    const QString before = [&] {
        server::Database db;
        db.open(fx.server->dbPath());
        return server::OperRecord::picture(db, id, 2);
    }();
    QVERIFY(before.contains(QStringLiteral("\"PriceOper_m4\":100000")));

    // Lines alone, in a transaction of their own and in none.
    for (bool held : {true, false}) {
        if (held)
            c->call("BeginTruns");
        Fx::openLines(lines, *c, id);
        Fx::appendLine(lines, id, 2, 1, 5);
        QCOMPARE(lines.applyUpdates(0), 0);
        if (held)
            c->call("CommitTrans");
    }
    QCOMPARE(actions(), Value("add:1 edit:2 lines:3 lines:4"));
    QCOMPARE(fx.count("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {id}), qint64(4));
}

void tst_OpSave::serverStoppedInAHeldTransactionLeavesNoHalf_data() {
    QTest::addColumn<bool>("committed");
    QTest::newRow("stopped before the commit") << false;
    QTest::newRow("stopped after the commit") << true;
}

// Catches a header kept without its lines when the server goes away between two calls of one save.
void tst_OpSave::serverStoppedInAHeldTransactionLeavesNoHalf() {
    QFETCH(bool, committed);
    auto c = fx.admin();
    QVector<Value> args = Fx::addArgs();
    args[0] = 1;
    args[13] = Fx::Warehouse;
    args[28] = "Половина";
    c->call("BeginTruns");
    const qint64 id = fx.add(*c, args);
    ClientDataSet lines;
    Fx::openLines(lines, *c, -1);
    Fx::appendLine(lines, id, 1, 2, 10);
    Fx::appendLine(lines, id, 2, 3, 20);
    QCOMPARE(lines.applyUpdates(0), 0);
    if (committed)
        c->call("CommitTrans");
    fx.server->restart();
    c = fx.admin();
    const qint64 found = fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'Половина'");
    QCOMPARE(found, qint64(committed ? 1 : 0));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare w JOIN op_Oper2 o ON o.id_Oper = w.id_Oper "
                      "WHERE o.OpComment = 'Половина'"),
             qint64(committed ? 2 : 0));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = ?", {id}), qint64(committed ? 1 : 0));
}

RAVEL_TEST_GUILESS_MAIN(tst_OpSave)

} // namespace tst_opsave

#include "tst_opsave.moc"
