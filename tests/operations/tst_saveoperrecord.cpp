#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperExtDataModel.h"
#include "operations/model/OperTexts.h"
#include "operations/model/SaveOperRecord.h"
#include "tests/operations/OperFixture.h"
#include "tests/support/TestMain.h"

namespace tst_saveoperrecord {

using namespace ravel;
using Fx = test::OperFixture;

// SaveOperRecord as the editors call it: the arguments it reads from a header row, then whole saves
// against the stand-in server, and every way a save fails: nothing half stored, the caller's id as it
// was, the message of the step that failed. Runs without a QApplication: the models make no widget.
class tst_SaveOperRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    void argumentsFromTheHeaderRow_data();
    void argumentsFromTheHeaderRow();
    void newOperationIsSavedWholeAndEditedBack();
    void failedStepRollsBackAndRestoresTheId_data();
    void failedStepRollsBackAndRestoresTheId();
    void failedSaveKeepsEveryLineChangeForTheRetry();
    void editAfterSomeoneElsesSaveIsRefused();
    void serverStoppedBetweenTwoCallsLeavesNothing();
    void editOfHeaderAndLinesFailsWhole_data();
    void editOfHeaderAndLinesFailsWhole();

private:
    test::OperFixture fx;
};

void tst_SaveOperRecord::argumentsFromTheHeaderRow_data() {
    QTest::addColumn<QString>("setup"); // field=value pairs separated by ";" put into the row
    QTest::addColumn<bool>("withVatField");
    QTest::addColumn<int>("index");
    QTest::addColumn<Value>("expected");
    const Value null;
    // Mirror: the own pairs and the direction turn back only when one pair is complete.
    QTest::newRow("mirrored, account pair: direction inverted")
        << "is_Mirr=1;id_Acc=1;id_Acc_Ext=2;id_Warehouse=151" << true << 3 << Value(true);
    QTest::newRow("mirrored, account pair: accounts exchanged")
        << "is_Mirr=1;id_Acc=1;id_Acc_Ext=2;id_Warehouse=151" << true << 11 << Value(2);
    QTest::newRow("mirrored, account pair: incomplete warehouses exchanged too")
        << "is_Mirr=1;id_Acc=1;id_Acc_Ext=2;id_Warehouse=151" << true << 14 << Value(151);
    QTest::newRow("mirrored, warehouse pair: manufactures exchanged")
        << "is_Mirr=1;id_Warehouse=151;id_Warehouse_Ext=151;id_Manufact=7" << true << 16 << Value(7);
    QTest::newRow("mirrored, manufacture pair: direction inverted")
        << "is_Mirr=1;id_Manufact=7;id_Manufact_Ext=8" << true << 3 << Value(true);
    QTest::newRow("mirrored, no pair: direction kept")
        << "is_Mirr=1;id_Acc=1;id_Warehouse=151" << true << 3 << Value(false);
    QTest::newRow("mirrored, no pair: account kept")
        << "is_Mirr=1;id_Acc=1;id_Warehouse=151" << true << 11 << Value(1);
    QTest::newRow("stored side, pair complete: kept")
        << "is_Mirr=0;id_Acc=1;id_Acc_Ext=2" << true << 11 << Value(1);
    // Blank document texts go as Null; other texts as they are.
    QTest::newRow("contract of three spaces") << "Contract=   " << true << 27 << null;
    QTest::newRow("payment basis blank") << "Imp_PayBasic= " << true << 25 << null;
    QTest::newRow("payment assignment kept") << "AccInv_PayAssignment= 12 " << true << 26 << Value(" 12 ");
    QTest::newRow("comment of spaces kept") << "OpComment=  " << true << 28 << Value("  ");
    QTest::newRow("rate as a double") << "RateOper=2" << true << 6 << Value(2.0);
    QTest::newRow("mark as an integer") << "OperState=-1" << true << 22 << Value(-1);
    QTest::newRow("no VAT field: True") << "" << false << 74 << Value(true);
    QTest::newRow("VAT field False") << "VatIn=0" << true << 74 << Value(false);
    QTest::newRow("never generated") << "" << true << 75 << Value(false);
    QTest::newRow("no extra data: unassigned") << "" << true << 40 << Value::unassigned();
}

// Catches a swap made without a complete pair or leaving a pair out, blank texts sent as blanks, a missing
// VAT field read as False, and extra data sent as Null (which would clear stored values).
void tst_SaveOperRecord::argumentsFromTheHeaderRow() {
    QFETCH(QString, setup);
    QFETCH(bool, withVatField);
    QFETCH(int, index);
    QFETCH(Value, expected);
    ClientDataSet header;
    for (const char* name :
         {"OperVid",        "id_business",     "OperTypeIn",       "Id_CurrencyOper", "Id_CurrencySys",
          "id_Repr",        "id_Acc",          "id_Acc_Ext",       "id_Warehouse",    "id_Warehouse_Ext",
          "id_Manufact",    "id_Manufact_Ext", "id_FormalDistrib", "id_FuncDistrib",  "Koeff",
          "Id_CurrencyInv", "id_OperParent",   "OperState",        "id_UserCreator",  "id_DocType",
          "Correct",        "is_Mirr"})
        header.addField(QString::fromLatin1(name), FieldType::Integer);
    for (const char* name : {"PriceOper", "RateOper", "SummSys", "RateSys"})
        header.addField(QString::fromLatin1(name), FieldType::Float);
    for (const char* name : {"Imp_PayBasic", "AccInv_PayAssignment", "Contract", "OpComment"})
        header.addField(QString::fromLatin1(name), FieldType::String, 1000);
    header.addField("CheckDate", FieldType::DateTime);
    if (withVatField)
        header.addField("VatIn", FieldType::Integer);
    header.createDataSet();
    header.append();
    header.fieldByName("OperTypeIn")->setValue(Value(0));
    if (Field* vat = header.findField("VatIn"))
        vat->setValue(Value(1));
    for (const QString& pair : setup.split(u';', Qt::SkipEmptyParts)) {
        const QString name = pair.section(u'=', 0, 0);
        const QString text = pair.section(u'=', 1);
        Field* f = header.fieldByName(name);
        f->setValue(f->dataType() == FieldType::String ? Value(text) : Value(text.toDouble()));
    }
    header.post();
    const QVector<Value> args = OperAddArgs(header, nullptr);
    QCOMPARE(args.size(), ravel::operheader::arg::AddCount);
    QVERIFY2(args[index] == expected || (expected.isNumeric() && Value::sameValue(args[index], expected) &&
                                         args[index].kind() == expected.kind()),
             qPrintable(args[index].debugText()));
}

// Catches a part of the operation left out of the save (lines, extra data, budget lines), the visa date
// sent on creation, and an edit that does not reach the same operation.
void tst_SaveOperRecord::newOperationIsSavedWholeAndEditedBack() {
    ClientDataSet header;
    Fx::loadHeader(header, -1);
    header.edit();
    header.fieldByName("CheckDate")->setValue(Value(DateTime::fromDate(2024, 1, 1)));
    header.post();
    Fx::makeWare(header);
    ClientDataSet lines;
    Fx::openLines(lines, -1);
    Fx::appendLine(lines, 1, 2, 95);
    Fx::appendLine(lines, 2, 3, 50);
    OperExtDataModel ext(*DM->rsCA);
    ext.LoadExtDataVal(Value(), Value(Fx::Trade));
    QVERIFY(ext.cdsExtData.locate("Type;NumPrm", {2, 1}));
    ext.setCurrentValue(Value("Д-15"));
    OperBudgetLinesModel budget(*DM->rsCA);
    budget.Load(-1, Fx::Trade, -1);
    QVERIFY(budget.cdsBJ_ByOper.locate("id_BJ_Obj", Value(1)));
    budget.setItem(Value(1), "Аренда");

    qint64 id = -1;
    QVERIFY(SaveOperRecord(*DM->rsCA, id, header, &lines, &ext, &budget, true));
    QVERIFY(id > 0);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ? AND CheckDate IS NULL AND OperVid = 1",
                      {id}),
             qint64(1));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {id}), qint64(2));
    QCOMPARE(fx.server->scalar(
                 "SELECT StrVal FROM op_OperExtData WHERE id_Oper = ? AND Type = 2 AND NumPrm = 1", {id}),
             Value("Д-15"));
    QCOMPARE(fx.count("SELECT id_BJ_Item FROM BJ_OperRel WHERE id_Oper = ? AND id_BJ_Obj = 1", {id}),
             qint64(1));

    // Loaded back and changed: the same operation, its lines replaced, the extra value cleared.
    Fx::loadHeader(header, id);
    header.edit();
    header.fieldByName("OpComment")->setValue(Value("Аренда склада"));
    header.post();
    Fx::openLines(lines, id);
    lines.first();
    lines.deleteRecord();
    OperExtDataModel ext2(*DM->rsCA);
    ext2.LoadExtDataVal(Value(id), Value(Fx::Trade));
    QVERIFY(ext2.cdsExtData.locate("Type;NumPrm", {2, 1}));
    ext2.clearCurrent();
    const qint64 saved = id;
    QVERIFY(SaveOperRecord(*DM->rsCA, id, header, &lines, &ext2, nullptr, true));
    QCOMPARE(id, saved);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'Аренда склада'"), qint64(1));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {id}), qint64(1));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperExtData WHERE id_Oper = ?", {id}), qint64(0));
}

void tst_SaveOperRecord::failedStepRollsBackAndRestoresTheId_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("header refused") << "header" << OperTexts::TxtSavePropError;
    // The server's reason follows, so that the user learns which line and why.
    QTest::newRow("lines refused") << "lines"
                                   << OperTexts::TxtSaveWareError +
                                          QStringLiteral(":\nТовар с кодом 5 принадлежит другому бизнесу");
    QTest::newRow("budget lines refused") << "budget" << OperTexts::TxtSaveBudgetError;
    QTest::newRow("visaed meanwhile") << "visa" << OperTexts::TxtOperClosed;
}

// Catches a header left stored when a later step fails, a new operation's id kept after the rollback (the
// next save would edit an operation that does not exist), and a budget failure passed over in silence.
void tst_SaveOperRecord::failedStepRollsBackAndRestoresTheId() {
    QFETCH(QString, step);
    QFETCH(QString, message);
    qint64 id = -1;
    ClientDataSet header;
    if (step == u"visa") {
        Fx::loadHeader(header, -1);
        QVERIFY(SaveOperRecord(*DM->rsCA, id, header, nullptr, nullptr, nullptr, true));
        Fx::loadHeader(header, id);
        fx.server->execute("UPDATE op_Oper2 SET CheckDate = 1 WHERE id_Oper = ?", {id});
    } else {
        Fx::loadHeader(header, -1);
    }
    const qint64 before = id;
    const qint64 opers = fx.count("SELECT COUNT(*) FROM op_Oper2");
    const qint64 history = fx.count("SELECT COUNT(*) FROM op_OperHist");
    Fx::makeWare(header);
    if (step == u"header") {
        header.edit();
        header.fieldByName("OperVid")->setValue(Value(3)); // a kind nobody creates
        header.post();
    }
    ClientDataSet lines;
    Fx::openLines(lines, -1);
    Fx::appendLine(lines, 1, 2, 95);
    if (step == u"lines")
        Fx::appendLine(lines, 5, 1, 10); // a ware of the production business
    OperBudgetLinesModel budget(*DM->rsCA);
    budget.Load(-1, Fx::Trade, -1);
    QVERIFY(budget.cdsBJ_ByOper.locate("id_BJ_Obj", Value(1)));
    budget.setItem(Value(step == u"budget" ? 3 : 1), "Статья");

    QString error;
    try {
        SaveOperRecord(*DM->rsCA, id, header, &lines, nullptr, &budget, true);
    } catch (const Error& e) {
        error = e.message();
    }
    QCOMPARE(error, message);
    QCOMPARE(id, before);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2"), opers);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperHist"), history);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM BJ_OperRel"), qint64(0));
    // The edits are still there, the lines unsent: the same save succeeds once the cause is gone.
    if (step == u"budget") {
        budget.setItem(Value(1), "Аренда");
        QVERIFY(SaveOperRecord(*DM->rsCA, id, header, &lines, nullptr, &budget, true));
        QVERIFY(id > 0);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {id}), qint64(1));
    }
}

// Catches a lost update in the client's terms: the second editor's save is refused with a message that
// says why, and nothing of it is stored.
// Catches lines put back wrong after the server took their packet and the save was rolled back later
// (the budget refused): a changed price counted as stored or losing the value it replaces, a deleted line
// back in view or forgotten, a new line kept with the id the rolled-back insert gave it.
void tst_SaveOperRecord::failedSaveKeepsEveryLineChangeForTheRetry() {
    ClientDataSet header;
    Fx::loadHeader(header, -1);
    Fx::makeWare(header);
    ClientDataSet lines;
    Fx::openLines(lines, -1);
    Fx::appendLine(lines, 1, 2, 95);
    Fx::appendLine(lines, 2, 3, 50);
    qint64 id = -1;
    QVERIFY(SaveOperRecord(*DM->rsCA, id, header, &lines, nullptr, nullptr, true));
    Fx::loadHeader(header, id);
    Fx::openLines(lines, id);
    QCOMPARE(lines.recordCount(), 2);
    lines.first();
    lines.deleteRecord();
    lines.first();
    lines.edit();
    lines.fieldByName("PriceOper")->setValue(Value(61.0));
    lines.post();
    Fx::appendLine(lines, 1, 4, 90);
    const int changes = lines.changeCount();

    OperBudgetLinesModel budget(*DM->rsCA);
    budget.Load(id, Fx::Trade, -1);
    QVERIFY(budget.cdsBJ_ByOper.locate("id_BJ_Obj", Value(1)));
    budget.setItem(Value(3), "Статья"); // an item of another budget: refused after the lines went
    QVERIFY_THROWS_EXCEPTION(Error, SaveOperRecord(*DM->rsCA, id, header, &lines, nullptr, &budget, true));
    QCOMPARE(lines.changeCount(), changes);
    QCOMPARE(lines.recordCount(), 2);
    QVERIFY(lines.locate("PriceOper", Value(61.0)));
    QCOMPARE(lines.updateStatus(), UpdateStatus::Modified);
    QCOMPARE(lines.fieldByName("PriceOper")->oldValue(), Value(50.0));
    QVERIFY(lines.locate("AmountOper", Value(4.0)));
    QCOMPARE(lines.updateStatus(), UpdateStatus::Inserted);
    QVERIFY(lines.fieldByName("id_OperWare")->value().isNull() ||
            lines.fieldByName("id_OperWare")->value().toInt() <= 0);

    budget.setItem(Value(1), "Аренда");
    QVERIFY(SaveOperRecord(*DM->rsCA, id, header, &lines, nullptr, &budget, true));
    QCOMPARE(fx.server->scalar("SELECT group_concat(AmountOper || ':' || PriceOper_m4, ' ') FROM "
                               "(SELECT AmountOper, PriceOper_m4 FROM op_OperWare WHERE id_Oper = ? "
                               "ORDER BY id_OperWare)",
                               {id})
                 .toString(),
             QStringLiteral("3.0:610000 4.0:900000"));
}

void tst_SaveOperRecord::editAfterSomeoneElsesSaveIsRefused() {
    ClientDataSet header;
    Fx::loadHeader(header, -1);
    qint64 id = -1;
    QVERIFY(SaveOperRecord(*DM->rsCA, id, header, nullptr, nullptr, nullptr, true));
    Fx::loadHeader(header, id);

    SocketConnection other{QString(names::MainObject)};
    fx.server->configure(other);
    other.open();
    QCOMPARE(other.call("DoLogin", {"user", "user"}).toInt(), qint64(1));
    ClientDataSet theirs;
    theirs.setProvider(&other, "dsOperProp_v2");
    theirs.setParam("@id_Oper", Value(id));
    theirs.setParam("@is_Mirr", Value(false));
    theirs.open();
    theirs.edit();
    theirs.fieldByName("OpComment")->setValue(Value("Их правка"));
    theirs.post();
    const QVector<Value> add = OperAddArgs(theirs, nullptr);
    QVector<Value> edit;
    edit << Value(id) << add.mid(0, ravel::operheader::arg::VatIn) << Value()
         << add[ravel::operheader::arg::VatIn] << add[ravel::operheader::arg::Generated];
    QCOMPARE(other.call("OP_OperEdit_v2", edit).toInt(), qint64(1));

    header.edit();
    header.fieldByName("OpComment")->setValue(Value("Моя правка"));
    header.post();
    QString error;
    try {
        SaveOperRecord(*DM->rsCA, id, header, nullptr, nullptr, nullptr, true);
    } catch (const Error& e) {
        error = e.message();
    }
    QCOMPARE(error, OperTexts::TxtOperStale);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'Их правка'"), qint64(1));
}

// Catches a header kept without its lines when the server goes away in the middle of one save: after a
// restart on the same file the operation is not there, and the caller's id is -1 again. The loss reaches
// the caller as the lost connection it is, not as plain text the error handler cannot tell from a refusal.
void tst_SaveOperRecord::serverStoppedBetweenTwoCallsLeavesNothing() {
    ClientDataSet header;
    Fx::loadHeader(header, -1);
    Fx::makeWare(header);
    header.edit();
    header.fieldByName("OpComment")->setValue(Value("Обрыв"));
    header.post();
    ClientDataSet lines;
    Fx::openLines(lines, -1);
    Fx::appendLine(lines, 1, 2, 95);
    // The lines are posted by the save after the header went: the server is stopped right then.
    lines.edit();
    lines.fieldByName("AmountOper")->setValue(Value(3.0));
    lines.beforePost = [this](ClientDataSet&) { fx.server->restart(); };
    qint64 id = -1;
    QVERIFY_THROWS_EXCEPTION(ConnectionError,
                             SaveOperRecord(*DM->rsCA, id, header, &lines, nullptr, nullptr, true));
    QCOMPARE(id, qint64(-1));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'Обрыв'"), qint64(0));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare w LEFT JOIN op_Oper2 o ON o.id_Oper = w.id_Oper "
                      "WHERE o.id_Oper IS NULL"),
             qint64(0));
}

void tst_SaveOperRecord::editOfHeaderAndLinesFailsWhole_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    QTest::newRow("a line refused") << "line"
                                    << OperTexts::TxtSaveWareError +
                                           QStringLiteral(":\nТовар с кодом 5 принадлежит другому бизнесу");
    QTest::newRow("the header refused") << "header" << OperTexts::TxtOperClosed;
    QTest::newRow("the server gone") << "server" << QString();
}

// An existing operation's header and lines go to the server together: catches a header stored without
// its lines (or the reverse) when a step fails, a change log merged for lines the server did not keep,
// and a session left with a transaction open (the same save must succeed once the cause is gone).
void tst_SaveOperRecord::editOfHeaderAndLinesFailsWhole() {
    QFETCH(QString, cause);
    QFETCH(QString, message);
    ClientDataSet header;
    Fx::loadHeader(header, -1);
    Fx::makeWare(header);
    ClientDataSet lines;
    Fx::openLines(lines, -1);
    Fx::appendLine(lines, 1, 2, 95);
    qint64 id = -1;
    QVERIFY(SaveOperRecord(*DM->rsCA, id, header, &lines, nullptr, nullptr, true));
    Fx::loadHeader(header, id);
    Fx::openLines(lines, id);
    const qint64 history = fx.count("SELECT COUNT(*) FROM op_OperHist");

    header.edit();
    header.fieldByName("OpComment")->setValue(Value("Вместе"));
    header.post();
    lines.first();
    lines.edit();
    lines.fieldByName("PriceOper")->setValue(Value(61.0));
    lines.post();
    if (cause == u"line")
        Fx::appendLine(lines, 5, 1, 10); // a ware of the production business
    if (cause == u"header")
        fx.server->execute("UPDATE op_Oper2 SET CheckDate = 1 WHERE id_Oper = ?", {id});
    if (cause == u"server")
        fx.server->restart();
    const int changes = lines.changeCount();

    QString error;
    try {
        SaveOperRecord(*DM->rsCA, id, header, &lines, nullptr, nullptr, true);
    } catch (const Error& e) {
        error = e.message();
    }
    QVERIFY(!error.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(error, message);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'Вместе'"), qint64(0));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ? AND PriceOper_m4 = 610000", {id}),
             qint64(0));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperHist"), history);
    QCOMPARE(lines.changeCount(), changes);
    QVERIFY(header.changeCount() > 0);

    if (cause == u"line") {
        lines.last();
        lines.deleteRecord();
    }
    if (cause == u"header")
        fx.server->execute("UPDATE op_Oper2 SET CheckDate = NULL WHERE id_Oper = ?", {id});
    if (cause == u"server") {
        fx.server->configure(*DM->mainSocket);
        DM->rsCA->open();
        QCOMPARE(DM->rsCA->call("DoLogin", {"admin", "admin"}).toInt(), qint64(1));
    }
    QVERIFY(SaveOperRecord(*DM->rsCA, id, header, &lines, nullptr, nullptr, true));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'Вместе'"), qint64(1));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ? AND PriceOper_m4 = 610000", {id}),
             qint64(1));
    QCOMPARE(lines.changeCount(), 0);
}

RAVEL_TEST_GUILESS_MAIN(tst_SaveOperRecord)

} // namespace tst_saveoperrecord

#include "tst_saveoperrecord.moc"
