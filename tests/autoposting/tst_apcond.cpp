/*
 * Drives the condition editor and its model against a live test server and checks what ends up in
 * the AP_Obj header and its AP_Cond rows. Most cases open a window through open(), fill widgets
 * found by object name or write straight into the model's parameters, press btnOk and read the
 * tables back with SQL. Others use ApCondModel or ApRecordRead with no window. One logged-in
 * ClientCase is shared by the whole run, while windows and stored conditions are removed after
 * each case, so a case may reuse fixed ids such as 60 or query AP_Obj without a WHERE.
 */
#include "autoposting/ApParamGrid.h"
#include "autoposting/conditions/TAPCond.h"
#include "autoposting/conditions/TfAPCond.h"
#include "autoposting/model/ApSaveCalls.h"
#include "autoposting/model/ApTexts.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/model/DataModule.h"
#include "core/model/RegKeyPath.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "tests/autoposting/ApWindowCase.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace tst_apcond {

using namespace ravel;
using ravel::test::child;

// The condition editor offscreen against the server, as the plain user who keeps conditions (right 10) in
// the trade business. The object selector answers with the first object of the kind it is asked for.
constexpr qint64 Trade = 1;

// Qt Test runs the private slots as cases, in the order declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row, and cleanup() follows every
// such run. The two must therefore keep matching names.
class tst_APCond : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void kindChosenShowsItsRowsAndSendsItsValues_data();
    void kindChosenShowsItsRowsAndSendsItsValues();
    void typedSumsAreNumbersSentWithAPoint();
    void everyArgumentOfTheHeaderLandsInItsColumn();
    void aCopyIsSavedAsNewWithAllItsRows();
    void aSavedConditionReadsBackAsItWasWritten();
    void aRecordReadsAsItsDatasetShowsIt();
    void failedSaveAsksAgainOnClosing();
    void aRowRefusedMidwayLeavesTheStoredConditionAsItWas();
    void failedLoadIsShown();
    void typingStartsInTheName();
    void enterMovesToTheNextCellThatTakesInput_data();
    void enterMovesToTheNextCellThatTakesInput();
    void escClearsAChoice_data();
    void escClearsAChoice();
    void columnWidthsComeBackWithTheNextWindow();

private:
    TAPCond* open(qint64 id, bool copy = false);
    void choose(TAPCond& w, const char* box, const QString& text);
    // The statement has to yield a single value. Besides counts, the cases use this to fetch ids,
    // such as MAX(id_AP_Obj) after a copy.
    qint64 count(const QString& sql) const { return m_case->server->scalar(sql).toInt(); }
    Value stored(const QString& sql) const { return m_case->server->scalar(sql); }
    qint64 firstOf(const char* table, const char* key) const;

    // Made in initTestCase() and released in cleanupTestCase(). The helpers count(), stored() and
    // firstOf() dereference it unchecked, so they work only between those two.
    std::unique_ptr<test::ClientCase> m_case;
};

qint64 tst_APCond::firstOf(const char* table, const char* key) const {
    return test::firstInTrade(*m_case->server, table, key);
}

void tst_APCond::initTestCase() {
    m_case = std::make_unique<test::ClientCase>();
    QVERIFY(m_case->logIn(QStringLiteral("user")));
    // These names give the editor its extra fields, found as edExtra<Type>_<NumPrm>: edExtra1_1
    // for a number, edExtra2_1 for a text, edExtra3_2 for a date. Their rows in AP_Cond carry the
    // negative of Type * 256 + NumPrm, so the codes used below are -257, -513 and -770. Changing a
    // Type or NumPrm here means changing both the widget names and those codes.
    m_case->server->execute("INSERT INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm, ParName, Visible) "
                            "VALUES (1, 1, 1, 'Доп. число', 1), (1, 2, 1, 'Доп. текст', 1), "
                            "(1, 3, 2, 'Доп. дата', 1)");
    // The trade business has no manufacture of its own in the demo data.
    m_case->server->execute("INSERT INTO MN_Manufact (id_business, Name, NameKey) VALUES (1, 'Цех', 'цех')");
    test::pickFirstObjectOfKind(*m_case->server);
}

// The openers are emptied while the server still exists, so that none is left that could reach it
// after m_case has released it.
void tst_APCond::cleanupTestCase() {
    Openers::get().clear();
    m_case.reset();
}

// Runs after each case and each data row, also when a check failed halfway. Windows go first, so
// none is left open on a condition whose rows are being deleted, and the AP_Cond rows go before
// the AP_Obj headers they point to.
void tst_APCond::cleanup() {
    test::deleteTopLevels<TAPCond>();
    m_case->server->execute("DELETE FROM AP_Cond");
    m_case->server->execute("DELETE FROM AP_Obj");
}

// Opens a stored condition, a copy of one, or a new one when id is -1. Deletion on closing is
// switched off because the cases still ask a window whether it is visible after btnOk has closed
// it; cleanup() deletes it instead. The result is null when the condition could not be loaded.
TAPCond* tst_APCond::open(qint64 id, bool copy) {
    TAPCond* w = EditAPCond(nullptr, id, Trade, copy);
    if (w)
        w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

// A failed QVERIFY2 returns only from this helper. The case is marked as failed, but its remaining
// lines still run, so later failures in the same case may only follow from a choice that was not
// found here.
void tst_APCond::choose(TAPCond& w, const char* box, const QString& text) {
    QVERIFY2(test::chooseText(w, box, text), qPrintable(text));
}

// The column "hidden" is exhaustive: a row of the grid not listed there must be shown. The column
// "sent" is a piece of SQL added to a WHERE clause, so it must stay a valid condition over AP_Obj.
void tst_APCond::kindChosenShowsItsRowsAndSendsItsValues_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QString>("otherCaption");
    QTest::addColumn<QString>("sent");
    // With no kind the purpose and the offset currency chosen by the case are kept: "Прибыль" is
    // stored as Koeff 1 and the rouble as Id_CurrencySys 1. Only the goods row is missing, so
    // id_Goods stays empty.
    QTest::newRow("none") << QString() << QList<int>{apcond::Ware} << QStringLiteral("Чужой объект")
                          << QStringLiteral("OperVid IS NULL AND Koeff = 1 AND Id_CurrencySys = 1 "
                                            "AND id_Goods IS NULL");
    QTest::newRow("Складская") << QStringLiteral("Складская")
                               << QList<int>{apcond::SumOper, apcond::CurOper, apcond::SumSys, apcond::CurSys}
                               << QStringLiteral("Чужой объект")
                               << QStringLiteral("OperVid = 1 AND Koeff = 1 AND id_Goods IS NOT NULL "
                                                 "AND id_Warehouse IS NOT NULL");
    QTest::newRow("Финансовая") << QStringLiteral("Финансовая") << QList<int>{apcond::Ware}
                                << QStringLiteral("Чужой объект")
                                << QStringLiteral("OperVid = 2 AND id_Goods IS NULL AND id_Acc IS NOT NULL "
                                                  "AND Id_CurrencySys = 1");
    // Offsetting keeps no own object, purpose or offset currency, whatever was chosen before.
    QTest::newRow("Взаимозачетная") << QStringLiteral("Взаимозачетная")
                                    << QList<int>{apcond::Own, apcond::Purpose, apcond::Ware, apcond::SumSys,
                                                  apcond::CurSys}
                                    << QStringLiteral("Представитель")
                                    << QStringLiteral("OperVid = 4 AND Koeff = 0 AND Id_CurrencySys IS NULL "
                                                      "AND id_Acc IS NULL AND id_Warehouse IS NULL "
                                                      "AND id_Repr IS NOT NULL");
}

// Makes the choices common to all kinds, switches to the kind under test, compares the visible
// rows and the caption of the other object, then saves. The final query finds its single record
// only if each value was kept or dropped as that kind requires.
void tst_APCond::kindChosenShowsItsRowsAndSendsItsValues() {
    QFETCH(QString, kind);
    QFETCH(QList<int>, hidden);
    QFETCH(QString, otherCaption);
    QFETCH(QString, sent);
    TAPCond* w = open(-1);
    QVERIFY(w && w->isVisible());
    TfAPCond& f = w->frame();
    QVERIFY(child<QLineEdit>(*w, "Edit1")->text().isEmpty());
    child<QLineEdit>(*w, "Edit1")->setText(QStringLiteral("Условие"));
    // Purpose and currency are chosen before the kind on purpose. For "Взаимозачетная" the same
    // "Прибыль" that gives Koeff 1 elsewhere must end as Koeff 0, and the currency as NULL, which
    // proves that the change of kind drops them and not just hides their rows.
    choose(*w, "cbKoef", QStringLiteral("Прибыль"));
    choose(*w, "lcCurSys", QStringLiteral("Российский рубль"));
    // The object buttons need a kind: without one the editor says so.
    if (kind.isEmpty()) {
        // The script has to exist before the click, because the message is shown and answered
        // while click() is still running. It lives only in this block, so it does not answer
        // messages of the later save.
        MessageScript box;
        box.answer(MessageButton::Ok);
        child<QToolButton>(*w, "btnOwn")->click();
        QCOMPARE(box.texts(), QStringList{aptext::NoKindForObject});
        QCOMPARE(box.log().first().caption, aptext::CapChooseKindFirst);
    } else {
        // Starts from the financial kind, under which the own object is an account, so that there
        // is an object to clear and later one to lose when the kind changes.
        choose(*w, "cbOperVid", QStringLiteral("Финансовая"));
        child<QToolButton>(*w, "btnOwn")->click();
        // "Очистить" on the object's row takes the choice back.
        QVERIFY(!child<QLineEdit>(*w, "edOwn")->text().isEmpty());
        // The clear action works on the grid's current row, so the row has to be made current
        // before the action is checked and triggered. Afterwards both the text in the cell and the
        // id in the model must be empty.
        child<QTableWidget>(*w, "AdvStringGrid1")->setCurrentCell(f.rowOf(apcond::Own), 2);
        QVERIFY(f.actions().miClearPar->isEnabled());
        f.actions().miClearPar->trigger();
        QVERIFY(child<QLineEdit>(*w, "edOwn")->text().isEmpty());
        QVERIFY(f.model().params().own.id().isNull());
        // An account is picked again so that the change of kind below has something to act on:
        // "Финансовая" must still send id_Acc, while "Взаимозачетная" must send it as NULL.
        child<QToolButton>(*w, "btnOwn")->click();
        choose(*w, "cbOperVid", kind);
        // Under the ware kind the same button gives a warehouse instead of an account, so the own
        // object is picked once more after the change. The goods button is pressed only here, as
        // the goods row is hidden for the other kinds.
        if (kind == QStringLiteral("Складская")) {
            child<QToolButton>(*w, "btnOwn")->click();
            child<QToolButton>(*w, "btnGoods")->click();
        }
        if (kind == QStringLiteral("Взаимозачетная"))
            child<QToolButton>(*w, "btnOther")->click();
    }
    // Checks both directions for each row: a listed row must be hidden and an unlisted one shown.
    // A row newly added to rowOrder() is therefore expected to be visible for every kind until it
    // is entered in the data above.
    for (int row : ApCondModel::rowOrder())
        QVERIFY2(f.rowShown(row) == !hidden.contains(row), qPrintable(ApCondModel::caption(row)));
    QCOMPARE(f.rowCaption(apcond::Other), otherCaption);
    // A window that has closed means the save went through, since a refused one stays open. The
    // count must be exactly one, so a duplicate header would fail as well as a missing one.
    child<QPushButton>(*w, "btnOk")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Obj WHERE Name = 'Условие' AND " + sent), qint64(1));
}

// "1 234,5" is the number 1234.5 and goes as "1234.5"; under "=" the second value cell is read-only and
// a second value typed under "между" is not sent.
void tst_APCond::typedSumsAreNumbersSentWithAPoint() {
    TAPCond* w = open(-1);
    child<QLineEdit>(*w, "Edit1")->setText(QStringLiteral("Суммы"));
    // Operators are stored by number in APCond: ">" goes as 4 and "=" as 0, which the queries
    // below rely on. The operation sum is the row with ExtID 5 and the offset sum the one with
    // ExtID 11.
    choose(*w, "cbCondOper", QStringLiteral(">"));
    child<QLineEdit>(*w, "edOper1")->setText(QStringLiteral("1 234,5"));
    // The model takes the number while the text is being typed, before any save, so code that
    // reads params() sees the current figures of the grid.
    QCOMPARE(w->frame().model().params().sum.first, Value(1234.5));
    choose(*w, "cbCondSys", QStringLiteral("между"));
    QVERIFY(child<QLineEdit>(*w, "edSys2")->isEnabled());
    child<QLineEdit>(*w, "edSys1")->setText(QStringLiteral("10"));
    child<QLineEdit>(*w, "edSys2")->setText(QStringLiteral("20"));
    choose(*w, "cbCondSys", QStringLiteral("="));
    QVERIFY(!child<QLineEdit>(*w, "edSys2")->isEnabled());
    QVERIFY(child<QLineEdit>(*w, "edSys2")->isReadOnly());
    child<QLineEdit>(*w, "edExtra1_1")->setText(QStringLiteral("0,25"));
    child<QPushButton>(*w, "btnOk")->click();
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Cond WHERE ExtID = 5 AND APCond = 4 AND V_Str = '1234.5' "
                   "AND V_Str2 IS NULL"),
             qint64(1));
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Cond WHERE ExtID = 11 AND APCond = 0 AND V_Str = '10' "
                   "AND V_Str2 IS NULL"),
             qint64(1));
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Cond WHERE ExtID = -257 AND V_Str = '0.25'"), qint64(1));
    // Read back, the editor shows the figures as a Russian reader writes them.
    const qint64 id = count("SELECT id_AP_Obj FROM AP_Obj");
    // The group space is not kept: "1 234,5" was stored as "1234.5" and comes back as "1234,5".
    // The first window is closed but not yet deleted, so this one is filled from the server and
    // not from the widgets typed into above.
    TAPCond* again = open(id);
    QCOMPARE(child<QLineEdit>(*again, "edOper1")->text(), QStringLiteral("1234,5"));
    QCOMPARE(child<QComboBox>(*again, "cbCondOper")->currentText(), QStringLiteral(">"));
}

// Every argument of "AP_ObjEdit" in its position, read back from its column.
void tst_APCond::everyArgumentOfTheHeaderLandsInItsColumn() {
    TAPCond* w = open(-1);
    // The parameters are set directly in the model, past the widgets, so that objects of several
    // kinds can be filled in at once and every column gets a value to check. The reference stays
    // bound to the open window's model, and btnOk sends what it holds.
    ApCondParams& p = w->frame().model().params();
    const qint64 acc = firstOf("Acc_Acc", "id_Acc");
    const qint64 wh = firstOf("WH_WareHouse", "id_Warehouse");
    const qint64 mn = firstOf("MN_Manufact", "id_Manufact");
    const qint64 repr = firstOf("CA_Repr", "id_Repr");
    const qint64 ca = firstOf("CA_ContrAgent", "id_ContrAgent");
    const qint64 goods = firstOf("PL_Goods", "id_Goods");
    const qint64 formal = firstOf("OP_FormalDistrib", "id_FormalDistrib");
    const qint64 func = firstOf("OP_FuncDistrib", "id_FuncDistrib");
    p.name = QStringLiteral("Все поля");
    p.operVid = 1;
    p.operTypeIn = true;
    p.correct = false;
    p.autoGen = true;
    p.curOper = 1;
    p.curSys = 1;
    p.koeff = -1;
    p.formal = formal;
    p.func = func;
    p.counterparty = ca;
    p.goods = goods;
    // The parts of an object are account, warehouse, manufacture, representative and the displayed
    // name. The representative is given only for the other object, since it is the one that feeds
    // the single id_Repr column.
    p.own = {acc, wh, mn, Value(), {}};
    p.other = {acc, wh, mn, repr, {}};
    p.texts[apcond::Comment] = QStringLiteral("комм");
    p.texts[apcond::PayBasic] = QStringLiteral("осн");
    p.texts[apcond::PayAssignment] = QStringLiteral("пп");
    p.texts[apcond::Contract] = QStringLiteral("дог");
    // The index is the position in the argument list and the column is where that argument must be
    // stored. Position 0 is the id of the condition, here -1 for a new one, so the entries 1 to 25
    // make up a list of 26. A new argument needs a new entry and a new size below.
    const struct {
        int index;
        const char* column;
        Value readBack;
    } table[] = {{1, "id_business", Trade},
                 {2, "OperVid", 1},
                 {3, "OperTypeIn", 1},
                 {4, "Correct", 0},
                 {5, "Name", "Все поля"},
                 {6, "id_User", m_case->dm->id_User},
                 {7, "AutoGen", 1},
                 {8, "Id_CurrencyOper", 1},
                 {9, "Id_CurrencySys", 1},
                 {10, "id_Acc", acc},
                 {11, "id_Warehouse", wh},
                 {12, "id_Manufact", mn},
                 {13, "id_Acc_Ext", acc},
                 {14, "id_Warehouse_Ext", wh},
                 {15, "id_Manufact_Ext", mn},
                 {16, "id_Repr", repr},
                 {17, "id_ContrAgent", ca},
                 {18, "Koeff", -1},
                 {19, "id_FormalDistrib", formal},
                 {20, "id_FuncDistrib", func},
                 {21, "OpComment", "комм"},
                 {22, "Imp_PayBasic", "осн"},
                 {23, "AccInv_PayAssignment", "пп"},
                 {24, "Contract", "дог"},
                 {25, "id_Goods", goods}};
    // Taken before the save, while the condition is still new, so that the list can be compared
    // with what the server stored from it.
    const QVector<Value> args = w->frame().model().objEditArgs(-1);
    QCOMPARE(args.size(), 26);
    QCOMPARE(args[0], Value(-1));
    child<QPushButton>(*w, "btnOk")->click();
    QVERIFY(!w->isVisible());
    for (const auto& row : table) {
        // There is no WHERE clause: this relies on the saved condition being the only record in
        // AP_Obj.
        const Value back = stored(QStringLiteral("SELECT %1 FROM AP_Obj").arg(QLatin1String(row.column)));
        const Value sent = args[row.index];
        // A flag is sent as a Boolean but stored as 1 or 0, so its text need not match the
        // expected number. It is compared by truth value here, while the column read back is
        // compared as the text "1" or "0".
        QVERIFY2(sent.kind() == Value::Kind::Boolean ? sent.toBool() == row.readBack.toBool()
                                                     : sent.toString() == row.readBack.toString(),
                 row.column);
        QVERIFY2(back.toString() == row.readBack.toString(), row.column);
    }
}

// A copy keeps every row of its source, the codes the grid never shows and a date value included, and
// leaves the source as it was; a row of a code the editor does not write outlives a save of its condition.
void tst_APCond::aCopyIsSavedAsNewWithAllItsRows() {
    m_case->server->execute("INSERT INTO AP_Obj (id_AP_Obj, id_business, Name, OperVid, Deleted) "
                            "VALUES (50, 1, 'Источник', 2, 0)");
    const DateTime day = DateTime::fromDate(2026, 3, 1);
    // Codes 21 to 24 have no cell in the grid, and code 30 is one the editor does not write. The
    // date for code -770 is stored as its milliseconds, written as a plain number in V_Str.
    m_case->server->execute(
        QStringLiteral("INSERT INTO AP_Cond (id_AP_Obj, ExtID, APCond, V_Str, V_Str2) VALUES "
                       "(50, 5, 6, '10', '20'), (50, 21, 0, 'a', NULL), (50, 22, 0, 'b', NULL), "
                       "(50, 23, 0, 'c', NULL), (50, 24, 0, 'd', NULL), (50, -257, 0, '1.5', NULL), "
                       "(50, -513, 0, 'Склад', NULL), (50, -770, 0, '%1', NULL), (50, 30, 0, 'x', NULL)")
            .arg(day.ms));
    // Flattens the rows into one string in order of ExtID, for example "-257:0:1.5:-" and
    // "5:6:10:20", so that two conditions can be compared at once. In SQL a NULL makes the whole
    // concatenation NULL, and group_concat skips it, hence the COALESCE on V_Str2; a row with no
    // V_Str would vanish from the comparison. Code 30 is left out and checked by itself below.
    const QString rows =
        QStringLiteral("SELECT group_concat(ExtID || ':' || APCond || ':' || V_Str || ':' || "
                       "COALESCE(V_Str2, '-'), ' ') FROM (SELECT * FROM AP_Cond "
                       "WHERE id_AP_Obj = %1 AND ExtID <> 30 ORDER BY ExtID)");
    const QString before = stored(rows.arg(50)).toString();
    TAPCond* w = open(50, true);
    QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), aptext::CondNew);
    // Typing a name replaces "новое" instead of going after it.
    QCOMPARE(child<QLineEdit>(*w, "Edit1")->selectedText(), aptext::CondNew);
    QCOMPARE(child<OptionalDateEdit>(*w, "edExtra3_2")->optionalDate(), QDate(2026, 3, 1));
    QCOMPARE(child<QLineEdit>(*w, "edExtra2_1")->text(), QStringLiteral("Склад"));
    child<QPushButton>(*w, "btnOk")->click();
    const qint64 copy = count("SELECT MAX(id_AP_Obj) FROM AP_Obj");
    QVERIFY(copy != 50);
    QCOMPARE(stored("SELECT Name FROM AP_Obj WHERE id_AP_Obj = " + QString::number(copy)).toString(),
             aptext::CondNew);
    QCOMPARE(stored(rows.arg(copy)).toString(), before);
    QCOMPARE(stored(rows.arg(50)).toString(), before);
    // Now the source itself is opened, not a copy. Changing one text and saving must update the
    // row -513 and still leave the row with code 30 in place.
    TAPCond* edit = open(50);
    child<QLineEdit>(*edit, "edExtra2_1")->setText(QStringLiteral("Цех"));
    child<QPushButton>(*edit, "btnOk")->click();
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Cond WHERE id_AP_Obj = 50 AND ExtID = 30"), qint64(1));
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Cond WHERE id_AP_Obj = 50 AND ExtID = -513 AND V_Str = 'Цех'"),
             qint64(1));
}

// Every header field and every kind of row, saved by one model and read by another, comes back as it was
// written, with its value's kind; saved again unchanged, the stored rows stay as they were.
void tst_APCond::aSavedConditionReadsBackAsItWasWritten() {
    // Two separate models without a window are used, so whatever the reader holds must have come
    // from the server. The load with id -1 prepares the writer for a new condition.
    ApCondModel writer(*m_case->dm);
    writer.load(-1, Trade, false);
    ApCondParams& p = writer.params();
    p.name = QStringLiteral("Все строки");
    p.operVid = 2;
    p.operTypeIn = false;
    p.correct = true;
    p.autoGen = false;
    p.curOper = 1;
    p.curSys = 1;
    p.koeff = 1;
    p.formal = firstOf("OP_FormalDistrib", "id_FormalDistrib");
    p.func = firstOf("OP_FuncDistrib", "id_FuncDistrib");
    p.counterparty = firstOf("CA_ContrAgent", "id_ContrAgent");
    p.own = {firstOf("Acc_Acc", "id_Acc"), Value(), Value(), Value(), {}};
    p.other = {Value(), firstOf("WH_WareHouse", "id_Warehouse"), Value(), Value(), {}};
    p.texts[apcond::Comment] = QStringLiteral("комм");
    p.texts[apcond::PayBasic] = QStringLiteral("осн");
    p.texts[apcond::PayAssignment] = QStringLiteral("пп");
    p.texts[apcond::Contract] = QStringLiteral("дог");
    // Numbers pass through the text column V_Str, so these test the conversion both ways: 0.1 has
    // no exact binary form, 1e-7 is very small, and 123456789.125 needs twelve digits. The offset
    // sum has no second value, which must come back as Null and not as zero.
    p.sum = {apcond::OpBetween, Value(1234.5), Value(0.1)};
    p.offsetSum = {4, Value(-7.25), Value()};
    // Each carried code gets a text containing its own number, so two codes that changed places
    // would show up in the comparison.
    for (int code = apcond::FirstCarried; code <= apcond::LastCarried; ++code)
        p.carried[code] = QStringLiteral("знач %1").arg(code);
    p.extra[apcond::extraCode(apcond::ExtraNumber, 1)] = Value(1e-7);
    p.extra[apcond::extraCode(apcond::ExtraNumber, 15)] = Value(123456789.125);
    p.extra[apcond::extraCode(apcond::ExtraText, 1)] = QStringLiteral("Склад №1");
    p.extra[apcond::extraCode(apcond::ExtraDate, 2)] = DateTime::fromDate(2026, 3, 1);
    writer.save();
    // Copied after the save, so the comparison uses the parameters as save() left them. The string
    // of stored rows below is kept for the second save at the end; as a local it hides the member
    // stored(), which is why the calls go through this->.
    const ApCondParams written = writer.params();
    const QString rows =
        QStringLiteral("SELECT group_concat(ExtID || ':' || APCond || ':' || V_Str || ':' || "
                       "COALESCE(V_Str2, '-'), ' ') FROM (SELECT * FROM AP_Cond "
                       "WHERE id_AP_Obj = %1 ORDER BY ExtID)")
            .arg(writer.id());
    const QString stored = this->stored(rows).toString();

    ApCondModel reader(*m_case->dm);
    reader.load(writer.id(), Trade, false);
    const ApCondParams& r = reader.params();
    QCOMPARE(r.business, Trade);
    QCOMPARE(r.name, written.name);
    QCOMPARE(r.user, Value(m_case->dm->id_User.toInt()));
    const struct {
        const char* what;
        Value read;
        Value wrote;
    } values[] = {{"OperVid", r.operVid, written.operVid},
                  {"OperTypeIn", r.operTypeIn, written.operTypeIn},
                  {"Correct", r.correct, written.correct},
                  {"AutoGen", r.autoGen, written.autoGen},
                  {"Koeff", r.koeff, written.koeff},
                  {"id_FormalDistrib", r.formal, written.formal},
                  {"id_FuncDistrib", r.func, written.func},
                  {"Id_CurrencyOper", r.curOper, written.curOper},
                  {"Id_CurrencySys", r.curSys, written.curSys},
                  {"id_ContrAgent", r.counterparty, written.counterparty},
                  {"id_Goods", r.goods, written.goods},
                  {"id_Acc", r.own.acc, written.own.acc},
                  {"id_Warehouse_Ext", r.other.wh, written.other.wh},
                  {"id_Repr", r.other.repr, written.other.repr}};
    for (const auto& v : values)
        QVERIFY2(v.read == v.wrote,
                 qPrintable(QStringLiteral("%1: %2, written %3")
                                .arg(QLatin1String(v.what), v.read.debugText(), v.wrote.debugText())));
    QCOMPARE(r.texts, written.texts);
    QCOMPARE(r.sum.op, written.sum.op);
    QCOMPARE(r.sum.first, written.sum.first);
    QCOMPARE(r.sum.second, written.sum.second);
    QCOMPARE(r.offsetSum.op, written.offsetSum.op);
    QCOMPARE(r.offsetSum.first, written.offsetSum.first);
    QCOMPARE(r.offsetSum.second, Value());
    QCOMPARE(r.carried, written.carried);
    QCOMPARE(r.extra, written.extra);
    // The writer was given ids only, with empty names. The names must therefore be filled in by
    // the load.
    QVERIFY(!r.own.name.isEmpty());
    QVERIFY(!r.other.name.isEmpty());
    QVERIFY(!r.counterpartyName.isEmpty());

    reader.save();
    QCOMPARE(this->stored(rows).toString(), stored);
}

// A record read straight from its packet gives every field's value as a dataset over the same read shows
// it, kind included.
void tst_APCond::aRecordReadsAsItsDatasetShowsIt() {
    m_case->server->execute("INSERT INTO AP_Obj (id_AP_Obj, id_business, Name, OperVid, OperTypeIn, Correct, "
                            "AutoGen, Koeff, OpComment, id_User, Deleted) "
                            "VALUES (60, 1, 'Чтение', 4, 1, 0, 1, -1, 'комм', 2, 0)");
    // The last row has NULL in both value columns, so the comparison also covers how an empty
    // value is read.
    m_case->server->execute(
        "INSERT INTO AP_Cond (id_AP_Obj, ExtID, APCond, V_Str, V_Str2) VALUES "
        "(60, 5, 6, '10', '20.5'), (60, -513, 0, 'Склад', NULL), (60, 21, 0, NULL, NULL)");
    for (const QString& provider : {QString(names::provider::dsAPObj), QString(names::provider::dsAPCond)}) {
        ClientDataSet ds;
        ds.setProvider(m_case->dm->rsCA, provider);
        ds.setParam(QStringLiteral("@id_AP_Obj"), 60);
        ds.open();
        // The same record is read in two ways, alone by ask() and take(), and through
        // readTogether(). In the joint request the other provider is put first, so this one has to
        // find its own answer in second place.
        ApRecordRead read(m_case->dm->rsCA, provider, QStringLiteral("@id_AP_Obj"), 60);
        read.ask();
        read.take(QStringLiteral("условие"));
        // Read together with the other provider's, in one request, it gives the same.
        ApRecordRead together(m_case->dm->rsCA, provider, QStringLiteral("@id_AP_Obj"), 60);
        ApRecordRead other(m_case->dm->rsCA,
                           provider == names::provider::dsAPObj ? names::provider::dsAPCond
                                                                : names::provider::dsAPObj,
                           QStringLiteral("@id_AP_Obj"), 60);
        ApRecordRead::readTogether({&other, &together});
        together.take(QStringLiteral("условие"));
        // Rows are matched by position and fields by the dataset's own names, so the order of rows
        // must agree too, and a column added to a provider is compared without a change here.
        for (const ApRecordRead* taking : {&read, &together}) {
            QCOMPARE(taking->rows(), qsizetype(ds.recordCount()));
            int row = 0;
            for (ds.first(); !ds.eof(); ds.next(), ++row)
                for (const QString& name : ds.fieldNames()) {
                    const Value shown = ds.fieldByName(name)->value();
                    const Value taken = taking->value(row, QLatin1String(name.toLatin1()));
                    QVERIFY2(taken == shown,
                             qPrintable(QStringLiteral("%1.%2: %3, the dataset %4")
                                            .arg(provider, name, taken.debugText(), shown.debugText())));
                }
        }
    }
    // A refused read raises its error when taken; one the refusal stopped before is read alone.
    ApRecordRead unknown(m_case->dm->rsCA, QStringLiteral("dsNoSuch"), QStringLiteral("@id_AP_Obj"), 60);
    ApRecordRead after(m_case->dm->rsCA, names::provider::dsAPCond, QStringLiteral("@id_AP_Obj"), 60);
    // The unknown provider stands first, so its refusal stops the request before the second read
    // is answered. No error is raised at this point: it is kept until unknown.take(), and
    // after.take() still gets its three rows.
    ApRecordRead::readTogether({&unknown, &after});
    try {
        unknown.take();
        QFAIL("a refused read was taken");
    } catch (const ServerError& e) {
        QCOMPARE(e.message(), QStringLiteral("Провайдер \"dsNoSuch\" не найден"));
    }
    after.take();
    QCOMPARE(after.rows(), qsizetype(3));
    // No record has id 61. The read itself is not refused, but taking it under a caption must
    // raise the load error with that caption in it.
    ApRecordRead none(m_case->dm->rsCA, names::provider::dsAPObj, QStringLiteral("@id_AP_Obj"), 61);
    try {
        none.take(aptext::CondCaption);
        QFAIL("a record of no rows must fail its load");
    } catch (const Error& e) {
        QCOMPARE(e.message(), aptext::LoadFailed.arg(aptext::CondCaption));
    }
}

// A refused save shows its error and leaves the window open and no longer confirmed: the close box then
// asks before anything is saved again.
void tst_APCond::failedSaveAsksAgainOnClosing() {
    // Nothing is filled in, not even the name, and the server refuses such a condition. The id has
    // to remain -1, so that another attempt would again create a new record.
    TAPCond* w = open(-1);
    {
        MessageScript box;
        box.answer(MessageButton::Ok);
        child<QPushButton>(*w, "btnOk")->click();
        QCOMPARE(box.texts().size(), 1);
        QVERIFY(box.texts().first().startsWith(aptext::SaveFailed));
    }
    QVERIFY(w->isVisible());
    QCOMPARE(w->frame().model().id(), qint64(-1));
    {
        MessageScript box;
        // One answer for each close(): the first, Cancel, keeps the window open, and the second,
        // No, closes it without saving. The empty table at the end confirms that neither path
        // stored anything.
        box.answer(MessageButton::Cancel).answer(MessageButton::No);
        w->close();
        QVERIFY(w->isVisible());
        w->close();
        QCOMPARE(box.texts(), (QStringList{aptext::AskSave, aptext::AskSave}));
        QCOMPARE(box.log().first().caption, aptext::CapNotSaved);
    }
    QVERIFY(!w->isVisible());
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Obj"), qint64(0));
}

// A row the server refuses in the middle of a save (a number field given a text) stops the batch: the
// header and the rows stay as stored.
void tst_APCond::aRowRefusedMidwayLeavesTheStoredConditionAsItWas() {
    m_case->server->execute("INSERT INTO AP_Obj (id_AP_Obj, id_business, Name, OperVid, Deleted) "
                            "VALUES (60, 1, 'Было', 2, 0)");
    m_case->server->execute("INSERT INTO AP_Cond (id_AP_Obj, ExtID, APCond, V_Str) VALUES (60, 5, 4, '100'), "
                            "(60, 22, 0, 'x')");
    TAPCond* w = open(60);
    child<QLineEdit>(*w, "Edit1")->setText(QStringLiteral("Стало"));
    // Written straight into the model to get a text into a field of the number type. The new name
    // goes out in the same save, so finding "Было" afterwards shows that the header was not
    // changed ahead of the refused row.
    w->frame().model().params().extra[apcond::extraCode(1, 1)] = QStringLiteral("не число");
    MessageScript box;
    box.answer(MessageButton::Ok);
    child<QPushButton>(*w, "btnOk")->click();
    QCOMPARE(box.texts().size(), 1);
    QVERIFY(w->isVisible());
    QCOMPARE(stored("SELECT Name FROM AP_Obj WHERE id_AP_Obj = 60").toString(), QStringLiteral("Было"));
    QCOMPARE(stored("SELECT group_concat(ExtID || ':' || V_Str, ' ') FROM AP_Cond WHERE id_AP_Obj = 60")
                 .toString(),
             QStringLiteral("5:100 22:x"));
    QCOMPARE(w->frame().model().id(), qint64(60));
}

// A condition the user cannot read is said so, and no window is left.
void tst_APCond::failedLoadIsShown() {
    MessageScript box;
    box.answer(MessageButton::Ok);
    // Called directly and not through open(), since no window is expected. The tables were emptied
    // after the previous case, so there is no record 999 to read.
    QVERIFY(!EditAPCond(nullptr, 999, Trade, false));
    QCOMPARE(box.texts().size(), 1);
    QVERIFY(box.texts().first().startsWith(aptext::LoadFailed.arg(aptext::CondCaption)));
    QVERIFY(!test::shownWindow<TAPCond>());
}

// A window that opened with the focus nowhere made the user click into the name before typing it.
void tst_APCond::typingStartsInTheName() {
    TAPCond* w = open(-1);
    QVERIFY(w);
    // QWidget::focusWidget() gives the child that has or will get the focus within this window,
    // even when the window is not the active one, which offscreen it may not be.
    QCOMPARE(w->focusWidget(), test::child<QLineEdit>(*w, "Edit1"));
}

// "from" and "to" are object names of widgets, not row numbers. An empty kind leaves the kind
// unchosen, so the sum rows stay visible; the operator is set in each row because it decides
// whether the second value takes input.
void tst_APCond::enterMovesToTheNextCellThatTakesInput_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("list to the next row's list") << QString() << "="
                                                 << "cbOperVid"
                                                 << "cbOperTypeIn";
    QTest::newRow("text to the next row's text") << QString() << "="
                                                 << "edPayBasic"
                                                 << "edPayAssignment";
    QTest::newRow("first value to the second under между") << QString() << "между"
                                                           << "edOper1"
                                                           << "edOper2";
    // The grey second value takes nothing under "=".
    QTest::newRow("first value past the grey second") << QString() << "="
                                                      << "edOper1"
                                                      << "lcCurOper";
    // A ware condition hides the sums; the heading over the extra data takes nothing either.
    QTest::newRow("hidden rows and the heading passed over") << QStringLiteral("Складская") << "="
                                                             << "edComment"
                                                             << "edExtra1_1";
}

// Enter in a cell goes on to the next cell the user can fill, in the order the grid shows them.
void tst_APCond::enterMovesToTheNextCellThatTakesInput() {
    QFETCH(QString, kind);
    QFETCH(QString, op);
    QFETCH(QString, from);
    QFETCH(QString, to);
    TAPCond* w = open(-1);
    if (!kind.isEmpty())
        choose(*w, "cbOperVid", kind);
    choose(*w, "cbCondOper", op);
    QWidget* start = child<QWidget>(*w, qPrintable(from));
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);
    QWidget* target = child<QWidget>(*w, qPrintable(to));
    QCOMPARE(w->focusWidget(), target);
    auto* grid = child<QTableWidget>(*w, "AdvStringGrid1");
    // The grid's current cell has to follow the focus, as actions such as clearing a row depend on
    // it. A cell may hold the editor itself or a container around it, and isAncestorOf() is false
    // for the widget itself, so both forms are checked.
    QVERIFY(grid->cellWidget(grid->currentRow(), grid->currentColumn())->isAncestorOf(target) ||
            grid->cellWidget(grid->currentRow(), grid->currentColumn()) == target);
}

void tst_APCond::escClearsAChoice_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("afterEsc");
    QTest::newRow("kind") << "cbOperVid"
                          << "Складская"
                          << "";
    QTest::newRow("direction") << "cbOperTypeIn"
                               << "Приходная операция"
                               << "";
    QTest::newRow("correction") << "cbCorrect"
                                << "Да"
                                << "";
    QTest::newRow("purpose") << "cbKoef"
                             << "Прибыль"
                             << "";
    QTest::newRow("currency") << "lcCurOper"
                              << "Российский рубль"
                              << "";
    // An operator is always one of the seven: Esc keeps it.
    QTest::newRow("operator") << "cbCondOper"
                              << ">"
                              << ">";
}

// Esc in a list takes the choice back, as if it had never been made: the parameter goes as Null.
void tst_APCond::escClearsAChoice() {
    QFETCH(QString, box);
    QFETCH(QString, chosen);
    QFETCH(QString, afterEsc);
    TAPCond* w = open(-1);
    child<QLineEdit>(*w, "Edit1")->setText(QStringLiteral("Esc"));
    choose(*w, qPrintable(box), chosen);
    auto* b = child<QComboBox>(*w, qPrintable(box));
    QTest::keyClick(b, Qt::Key_Escape);
    QCOMPARE(b->currentText(), afterEsc);
    const ApCondParams& p = w->frame().model().params();
    // Clearing a choice must also undo what it did to other rows: with the ware kind gone the sum
    // row is shown again, and without a purpose the formal distribution list is disabled. For the
    // operator, 4 is the number of ">", so the choice must still stand.
    if (box == QLatin1String("cbOperVid"))
        QVERIFY(p.operVid.isNull() && w->frame().rowShown(apcond::SumOper));
    if (box == QLatin1String("cbKoef"))
        QVERIFY(p.koeff.isNull() && !child<QComboBox>(*w, "lcFormalDistrib")->isEnabled());
    if (box == QLatin1String("cbCondOper"))
        QCOMPARE(p.sum.op, 4);
    child<QPushButton>(*w, "btnOk")->click();
    // The operator list has no entry because its value is not a column of AP_Obj. That row of the
    // data is checked only through the text and the model above.
    const QHash<QString, QString> columns{{"cbOperVid", "OperVid"},
                                          {"cbOperTypeIn", "OperTypeIn"},
                                          {"cbCorrect", "Correct"},
                                          {"cbKoef", "Koeff"},
                                          {"lcCurOper", "Id_CurrencyOper"}};
    if (columns.contains(box))
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AP_Obj WHERE Name = 'Esc' AND %1 IS NULL")
                           .arg(columns.value(box))),
                 qint64(1));
}

// Widths the user gave the grid's columns come back in the next condition window.
void tst_APCond::columnWidthsComeBackWithTheNextWindow() {
    const QString key = RegKeyPath() + QStringLiteral("\\TfAPCondTAPCond\\grid");
    // Widths left by an earlier run could make the case pass without anything being saved, so the
    // key is deleted first. It is deleted again at the end so that these widths do not reach later
    // windows.
    RegistryKey().deleteKey(key);
    TAPCond* w = open(-1);
    auto* grid = child<QTableWidget>(*w, "AdvStringGrid1");
    grid->setColumnWidth(ApParamGrid::CaptionCol, 263);
    grid->setColumnWidth(ApParamGrid::ValueCol, 181);
    // The window is destroyed here and not just closed, and by then the widths must have been
    // written to the key. The next window is opened only after that, so it can get 263 and 181
    // from nowhere else.
    delete w;
    QVERIFY(RegistryKey().keyExists(key));
    TAPCond* again = open(-1);
    auto* next = child<QTableWidget>(*again, "AdvStringGrid1");
    QCOMPARE(next->columnWidth(ApParamGrid::CaptionCol), 263);
    QCOMPARE(next->columnWidth(ApParamGrid::ValueCol), 181);
    RegistryKey().deleteKey(key);
}

// Supplies the main function for this test class. The moc file included below is needed because a
// class with Q_OBJECT is defined in a source file and not in a header.
RAVEL_TEST_MAIN(tst_APCond)

} // namespace tst_apcond

#include "tst_apcond.moc"
