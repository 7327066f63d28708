/*
 * Runs the operation template window through its real widgets and model, then reads the SQL tables
 * to see what was stored. open() makes sure a condition exists and opens a TAPOper under it; a
 * case then fills boxes by object name, or the model directly, and saves. MessageScript and
 * ModalScript are queued before the action that raises a dialog, because that dialog would
 * otherwise block the case. One client and server, held in m_case, serve the whole run, so
 * cleanup() empties the autoposting tables and resets m_cond between cases. wareTemplate() seeds a
 * stored template for cases that need existing sums, fields and ware lines.
 */
#include "autoposting/conditions/TAPCond.h"
#include "autoposting/generation/TAPOperList.h"
#include "autoposting/model/ApTexts.h"
#include "autoposting/templates/FormulaNumberBox.h"
#include "autoposting/templates/TAPOper.h"
#include "autoposting/templates/TfAPOper.h"
#include "catalogs/currencies/TfCurSelector.h"
#include "core/Openers.h"
#include "operations/finance/FinanceEditors.h"
#include "operations/finance/TOperFin.h"
#include "operations/finance/TfOperFin.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/WareEditors.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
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

namespace tst_apoper {

using namespace ravel;
using ravel::test::child;

// The operation template editor offscreen against the server, as the administrator of the trade business.
// The object selector answers with the first object of the first kind it offers.
constexpr qint64 Trade = 1;

// Qt Test finds the private slots by itself and runs them in declaration order. initTestCase and
// cleanupTestCase run once, while cleanup runs after each case and after each data row, also when
// the case failed halfway. A new case may therefore rely on empty AP_ tables, but not on ids
// starting from 1.
class tst_APOper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void incompleteTemplatesAreRefusedWithTheirRow_data();
    void incompleteTemplatesAreRefusedWithTheirRow();
    void everyArgumentOfASumLandsInItsColumn();
    void aCopyIsNewAndLeavesItsSourceUnchanged();
    void wareLinesOfANonWareTemplateAreClearedOnlyWhenAsked();
    void aNumberFieldIsStoredWithAPoint();
    void offsettingKeepsARepresentativeAndStoresNoOwnObject();
    void aSumRefusedMidwayLeavesTheStoredTemplateAsItWas();
    void wareLinesAreAddedOnceAndRemovedAsMarked();
    void theAmountDialogRewritesTheCurrentWareLine();
    void aWareAddedToANewTemplateIsShown();
    void conditionAndTemplateMadeHereGenerateTheOperation();
    void escInTheEssenceSettlesWithTheCounterparty();
    void typingStartsInTheName();
    void escapeAsksAsCancelDoes();

private:
    TAPOper* open(qint64 id, bool copy = false);
    void choose(QWidget& w, const char* box, const QString& text);
    qint64 count(const QString& sql) const { return m_case->server->scalar(sql).toInt(); }
    qint64 firstOf(const char* table, const char* key) const {
        return test::firstInTrade(*m_case->server, table, key);
    }
    qint64 wareTemplate();

    // Held by pointer because the client can be built only once the run has started, and must go
    // in cleanupTestCase rather than with the test object.
    std::unique_ptr<test::ClientCase> m_case;
    // Id of the condition the templates of the running case belong to. 0 means none has been made
    // yet, and open() then inserts one; a case that sets it first decides the condition itself.
    qint64 m_cond = 0;
};

// A failed login stops here, and Qt Test then skips the cases instead of running them without a
// user.
void tst_APOper::initTestCase() {
    m_case = std::make_unique<test::ClientCase>();
    QVERIFY(m_case->logIn(QStringLiteral("admin")));
    // Gives the template window an extra numeric field, which aNumberFieldIsStoredWithAPoint
    // fills. The row is inserted once and cleanup() leaves it in place, so the field is there in
    // the other cases too.
    m_case->server->execute("INSERT INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm, ParName, Visible) "
                            "VALUES (1, 1, 1, 'Доп. число', 1)");
    test::pickFirstObjectOfKind(*m_case->server);
}

void tst_APOper::cleanupTestCase() {
    // The opener registry is emptied while the client and server of m_case still exist; only then
    // is m_case destroyed.
    Openers::get().clear();
    m_case.reset();
}

// Windows go before the rows they were opened on, so none is left working on a deleted template.
// The tables are then emptied from the dependent ones up: ware lines, fields and sums point to
// AP_ObjItem, which points to AP_Obj. Rows in op_Oper2 and AP_CnstItem stay, which is why cases
// look those up by their latest id.
void tst_APOper::cleanup() {
    test::deleteTopLevels<TAPOper, TAPCond, TAPOperList>();
    for (const char* table : {"AP_Goods", "AP_Oper", "AP_ObjItemSumm", "AP_ObjItem", "AP_Cond", "AP_Obj"})
        m_case->server->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    m_cond = 0;
}

// Opens template id under the current condition; -1 starts a new one and copy opens a duplicate of
// id. The condition is inserted only when m_cond is 0, so a template from wareTemplate() keeps its
// own.
TAPOper* tst_APOper::open(qint64 id, bool copy) {
    if (m_cond == 0) {
        m_case->server->execute("INSERT INTO AP_Obj (id_business, Name, Deleted) VALUES (1, 'Все', 0)");
        m_cond = count("SELECT MAX(id_AP_Obj) FROM AP_Obj");
    }
    TAPOper* w = EditAPOper(nullptr, id, m_cond, Trade, copy);
    // Without this a window closed by a successful save could be deleted, and the checks of
    // w->isVisible() after btnOk would read freed memory. The window therefore lives until
    // cleanup() or an explicit delete.
    if (w)
        w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

// QVERIFY2 returns only from this helper. A text missing from the box marks the case as failed,
// but the case goes on with its next step, so the first message in the log is the one to look at.
void tst_APOper::choose(QWidget& w, const char* box, const QString& text) {
    QVERIFY2(test::chooseText(w, box, text), qPrintable(text));
}

// Row i means that the first i steps of the case below were done, and messages[i] with rows[i] is
// the refusal expected then. An empty message means that the save must succeed. The two lists and
// the steps must stay aligned: 11 steps give 12 states, 0 to 11. Own appears twice because with 3
// steps its mode is "указать" but no object has been picked yet.
void tst_APOper::incompleteTemplatesAreRefusedWithTheirRow_data() {
    QTest::addColumn<int>("filled");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("row");
    const QStringList messages{aptext::NoKindForObject, aptext::OperNoDirection,      aptext::OperNoOwn,
                               aptext::OperNoOwn,       aptext::OperNoOther,          aptext::OperNoFormal,
                               aptext::NoSum,           aptext::OperNoCurrency,       QString(),
                               aptext::OperNoOffsetSum, aptext::OperNoOffsetCurrency, QString()};
    const QList<int> rows{
        apcond::Kind,    apcond::Direction, apcond::Own, apcond::Own,    apcond::Other,  apcond::Formal,
        apcond::SumOper, apcond::CurOper,   0,           apcond::SumSys, apcond::CurSys, 0};
    for (int i = 0; i < messages.size(); ++i)
        QTest::addRow("%d parts filled", i) << i << messages[i] << rows[i];
    // 100 and 101 are codes of separate scenarios, not numbers of steps; they lie far above the 11
    // steps so that the case can tell them apart.
    QTest::newRow("ware kind: own object given") << 100 << aptext::OperWareOwn << int(apcond::Own);
    QTest::newRow("offsetting: no representative") << 101 << aptext::OperNoRepr << int(apcond::Other);
}

// The checks run in their order; the first that fails names its row and keeps the window.
void tst_APOper::incompleteTemplatesAreRefusedWithTheirRow() {
    QFETCH(int, filled);
    QFETCH(QString, message);
    QFETCH(int, row);
    TAPOper* w = open(-1);
    QVERIFY(w);
    TfAPOper& f = w->frame();
    child<QLineEdit>(*w, "edName")->setText(QStringLiteral("Шаблон %1").arg(filled));
    // -1 marks an ordinary row, so the later tests for 100 and for a positive value both fail and
    // the steps are run instead.
    const int kindCase = filled >= 100 ? filled : -1;
    // These two kinds get only what leads to their own refusal. 100 leaves the own object to the
    // operation, which a ware template does not accept; 101 leaves the other row empty, where
    // offsetting wants a representative.
    if (kindCase == 100 || kindCase == 101) {
        choose(*w, "cbOperVid",
               kindCase == 100 ? QStringLiteral("Складская") : QStringLiteral("Взаимозачетная"));
        choose(*w, "cbOperTypeIn", QStringLiteral("Расходная операция"));
        choose(*w, "cbMode5", QStringLiteral("как в операции"));
        choose(*w, "cbMode6", QStringLiteral("пусто"));
    }
    // The order matters, since each step removes exactly the refusal that the state before it
    // gives. With 8 steps the template is complete. Step 9 sets only the offset currency, so the
    // offset sum is missing; step 10 gives that sum, but "валюта операции" is then still refused
    // as its currency; step 11 names the rouble and the template is complete again.
    const QList<std::function<void()>> steps{
        [&] { choose(*w, "cbOperVid", QStringLiteral("Финансовая")); },
        [&] { choose(*w, "cbOperTypeIn", QStringLiteral("Приходная операция")); },
        [&] { choose(*w, "cbMode5", QStringLiteral("указать")); },
        [&] { child<QToolButton>(*w, "btnOwn")->click(); },
        [&] {
            // The other object is settled here, and the next field is put on "указать" without a
            // value, so that the check after it is the one that fails.
            choose(*w, "cbMode6", QStringLiteral("как в операции"));
            choose(*w, "cbMode9", QStringLiteral("указать"));
        },
        [&] { choose(*w, "cbMode9", QStringLiteral("как в операции")); },
        [&] { choose(*w, "cbMode17", QStringLiteral("как в операции")); },
        [&] { choose(*w, "cbMode15", QStringLiteral("валюта операции")); },
        [&] { choose(*w, "cbMode16", QStringLiteral("валюта операции")); },
        [&] { choose(*w, "cbMode18", QStringLiteral("как в операции")); },
        [&] {
            choose(*w, "cbMode16", QStringLiteral("указать"));
            choose(*w, "lcCurSys", QStringLiteral("Российский рубль"));
        }};
    for (int i = 0; i < (kindCase > 0 ? 0 : filled); ++i)
        steps[i]();
    // The answer is queued before the click because the warning is modal. For a complete template
    // nothing is queued, as no question is expected.
    MessageScript box;
    if (!message.isEmpty())
        box.answer(MessageButton::Ok);
    child<QPushButton>(*w, "btnOk")->click();
    if (message.isEmpty()) {
        QVERIFY(!w->isVisible());
        // The name carries the number of steps, so this finds the row saved by this data row and
        // proves it was written once.
        QCOMPARE(
            count("SELECT COUNT(*) FROM AP_ObjItem WHERE OpName = 'Шаблон " + QString::number(filled) + "'"),
            qint64(1));
        return;
    }
    QCOMPARE(box.texts(), QStringList{message});
    QCOMPARE(box.log().first().caption, aptext::CapNotAllEntered);
    QVERIFY(w->isVisible());
    // The expected row is a code of the model, and rowOf turns it into the position in the grid.
    QCOMPARE(child<QTableWidget>(*w, "grid")->currentRow(), f.rowOf(row));
    // The refusal also switches the own object to "указать", although the case had chosen "как в
    // операции", so the user can pick the warehouse at once.
    if (kindCase == 100)
        QCOMPARE(child<QComboBox>(*w, "cbMode5")->currentText(), QStringLiteral("указать"));
}

// Every argument of "AP_ObjItemSummAdd" in its position, read back from its column.
void tst_APOper::everyArgumentOfASumLandsInItsColumn() {
    // The sum refers to a constant by id, so a real one is stored first and its id is expected
    // back.
    m_case->server->execute("INSERT INTO AP_CnstItem (id_Business, Name, NameKey, Val, Disabled) "
                            "VALUES (1, 'Ставка', 'ставка', 10, 0)");
    const qint64 cnst = count("SELECT MAX(id_CnstItem) FROM AP_CnstItem");
    TAPOper* w = open(-1);
    // The model is filled directly, past the widgets, so that a wrong column can only come from
    // the argument list or the server. The five numbers 1.5, 2, 3, 4 and 5 all differ, so a swap
    // between two of them shows.
    ApOperModel& m = w->frame().model();
    m.name = QStringLiteral("Суммы");
    m.kind = 2;
    m.direction = true;
    m.correct = false;
    ApOperSum& s = m.offsetSum;
    s.mode = apmode::Given;
    s.curMode = apmode::Given;
    s.currency = 1;
    TSummData& d = s.data;
    d.formType = summkind::Linear;
    d.Summ_Koeff = 1.5;
    // Stored as an integer of ten-thousandths, so 2.0 is read back from Summ_B_m4 as 2.0 * 10000 =
    // 20000.
    d.Summ_B = 2.0;
    d.Summ_Znak = QStringLiteral("*");
    d.Summ_Koeff2 = 3.0;
    d.Summ_Znak2 = QStringLiteral("/");
    d.Summ_Koeff3 = 4.0;
    d.Summ_Znak3 = QStringLiteral("*");
    d.inPercent = true;
    d.Summ_Formulas = QStringLiteral("f");
    d.Summ_UseSys = true;
    d.id_CnstItem = cnst;
    d.ZnakCnstItem = QStringLiteral("+");
    d.K_CnstItem = 5.0;
    m.sum.mode = apmode::None;
    m.sum.curMode = apmode::None;
    // Each entry ties a position in the argument list to a column and to the text expected from
    // it. The word "item" is replaced below by the id of the saved template, which is not known
    // until the save.
    const struct {
        int index;
        const char* column;
        QString readBack;
    } table[] = {{1, "id_ObjItem", "item"},
                 {2, "isSys", "1"},
                 {3, "Summ_Type", "1"},
                 {4, "Summ_FormType", "4"},
                 {5, "Summ_Koeff", "1.5"},
                 {6, "Summ_B_m4", "20000"},
                 {7, "Summ_Znak", "*"},
                 {8, "Summ_Koeff2", "3"},
                 {9, "Summ_Znak2", "/"},
                 {10, "Summ_Koeff3", "4"},
                 {11, "Summ_Znak3", "*"},
                 {12, "inPercent", "1"},
                 {13, "id_Currency", "1"},
                 {14, "Currency_Type", "1"},
                 {15, "Summ_Formulas", "f"},
                 {16, "Summ_UseSys", "1"},
                 {17, "id_CnstItem", QString::number(cnst)},
                 {18, "ZnakCnstItem", "+"},
                 {19, "K_CnstItem", "5"}};
    // Built before the save, with 77 as an arbitrary template id that is easy to recognise at
    // position 1. Position 0 is -1 because this sum has not been stored yet. The list has 20
    // entries, and the table covers positions 1 to 19.
    const QVector<Value> args = m.summArgs(s, true, 77);
    QCOMPARE(args.size(), 20);
    QCOMPARE(args[0], Value(-1));
    QCOMPARE(args[1], Value(77));
    m.save(false);
    const qint64 item = m.id();
    QVERIFY(item > 0);
    // Only the offset sum is sent: the operation sum has no mode at all.
    QCOMPARE(count("SELECT COUNT(*) FROM AP_ObjItemSumm"), qint64(1));
    for (const auto& row : table) {
        const QString back =
            m_case->server
                ->scalar(QStringLiteral("SELECT %1 FROM AP_ObjItemSumm").arg(QLatin1String(row.column)))
                .toString();
        const QString want = row.readBack == QLatin1String("item") ? QString::number(item) : row.readBack;
        QVERIFY2(back == want, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row.column), back)));
        // Position 1 holds 77 instead of the real id, and position 6 is scaled on its way to the
        // column, so neither can match the text read back; position 5 is checked through its
        // column alone. The integer comparison admits a value whose text differs from the
        // column's, such as a flag stored as 1.
        if (row.index >= 2 && row.index != 5 && row.index != 6)
            QVERIFY2(args[row.index].toString() == want || args[row.index].toInt() == want.toInt(),
                     row.column);
    }
    // After the save the model must hold the id the server gave the sum, no longer the -1 sent for
    // a new one.
    QCOMPARE(m.offsetSum.id, Value(count("SELECT id_ObjItemSumm FROM AP_ObjItemSumm")));
}

// Writes a complete ware template straight into the tables and returns its id. It also sets
// m_cond, so the following open() uses the condition made here. Both sums are stored as 2 and 2,
// the same pair an empty offset sum gets when it is saved from the window.
qint64 tst_APOper::wareTemplate() {
    m_case->server->execute("INSERT INTO AP_Obj (id_business, Name, Deleted) VALUES (1, 'Все', 0)");
    m_cond = count("SELECT MAX(id_AP_Obj) FROM AP_Obj");
    m_case->server->execute(
        "INSERT INTO AP_ObjItem (id_AP_Obj, OperVid, OperTypeIn, Correct, OpName, OrdNum) "
        "VALUES (?, 1, 1, 0, 'Склад', 0)",
        {m_cond});
    const qint64 item = count("SELECT MAX(id_ObjItem) FROM AP_ObjItem");
    m_case->server->execute("INSERT INTO AP_ObjItemSumm (id_ObjItem, isSys, Summ_Type, Currency_Type) "
                            "VALUES (?, 0, 2, 2), (?, 1, 2, 2)",
                            {item, item});
    // Three rows describe the own object, and only code 2 carries an id, that of the first
    // warehouse; the other two are stored as null. The next loop does the same for four more codes
    // with a manufacturer under 9, which makes 7 field rows in all.
    for (int code : {1, 2, 6})
        m_case->server->execute(
            "INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType, V_Str) VALUES (?, ?, 1, ?)",
            {item, code, code == 2 ? Value(firstOf("WH_WareHouse", "id_Warehouse")) : Value()});
    for (int code : {7, 8, 9, 3})
        m_case->server->execute(
            "INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType, V_Str) VALUES (?, ?, 1, ?)",
            {item, code, code == 9 ? Value(firstOf("MN_Manufact", "id_Manufact")) : Value()});
    // Takes the first two wares of the business by id, with factor 1 and addend 0. The cases
    // depend on this order: the selector also answers with the first ware, which is therefore
    // already listed.
    m_case->server->execute(
        "INSERT INTO AP_Goods (id_ObjItem, id_Goods, Amount_Znak, Amount_Koeff, Amount_B, Disabled) "
        "SELECT ?, id_Goods, '*', 1, 0, 0 FROM PL_Goods WHERE id_business = 1 ORDER BY id_Goods LIMIT 2",
        {item});
    return item;
}

// A copy saves a new template with new sums, fields and ware lines; its source keeps all of its own.
void tst_APOper::aCopyIsNewAndLeavesItsSourceUnchanged() {
    const qint64 source = wareTemplate();
    // Sums up a template as text: number of sums, number of fields and the ids of its wares, here
    // "2/7/" followed by two ids. The same query works for the source and the copy, since arg()
    // replaces every %1 with the one id.
    const QString rows =
        QStringLiteral("SELECT (SELECT COUNT(*) FROM AP_ObjItemSumm WHERE id_ObjItem = %1) || '/' "
                       "|| (SELECT COUNT(*) FROM AP_Oper WHERE id_ObjItem = %1) || '/' || "
                       "(SELECT group_concat(id_Goods) FROM AP_Goods WHERE id_ObjItem = %1)");
    const QString before = m_case->server->scalar(rows.arg(source)).toString();
    // Counts alone would not show sums of the source being replaced by new ones, so their ids are
    // compared as well.
    const QString sumIds =
        QStringLiteral("SELECT group_concat(id_ObjItemSumm) FROM AP_ObjItemSumm WHERE id_ObjItem = %1");
    const QString sourceSums = m_case->server->scalar(sumIds.arg(source)).toString();
    TAPOper* w = open(source, true);
    QVERIFY(w);
    QCOMPARE(child<QLineEdit>(*w, "edName")->text(), aptext::CondNew);
    // The whole name is selected, so the first key typed replaces it.
    QCOMPARE(child<QLineEdit>(*w, "edName")->selectedText(), aptext::CondNew);
    QVERIFY(w->frame().waresShown());
    auto* table = child<QTableWidget>(*w, "tblWares");
    QCOMPARE(table->rowCount(), 2);
    // The copied lines keep the names of their wares until they are saved.
    QCOMPARE(table->item(0, 1)->text(),
             m_case->server->scalar("SELECT Name FROM PL_Goods WHERE id_business = 1 ORDER BY id_Goods")
                 .toString());
    child<QPushButton>(*w, "btnOk")->click();
    QVERIFY(!w->isVisible());
    const qint64 copy = count("SELECT MAX(id_ObjItem) FROM AP_ObjItem");
    QVERIFY(copy != source);
    QCOMPARE(m_case->server->scalar(rows.arg(copy)).toString(), before);
    QCOMPARE(m_case->server->scalar(rows.arg(source)).toString(), before);
    QCOMPARE(m_case->server->scalar(sumIds.arg(source)).toString(), sourceSums);
}

// Asked before anything is sent: "No" keeps the stored lines of a template that is no longer a ware one,
// "Yes" deletes them.
void tst_APOper::wareLinesOfANonWareTemplateAreClearedOnlyWhenAsked() {
    const qint64 item = wareTemplate();
    // "No" has to come first, because "Yes" deletes the lines that the second round would need.
    // Either way the template itself is saved as a financial one.
    for (MessageButton answer : {MessageButton::No, MessageButton::Yes}) {
        TAPOper* w = open(item);
        QVERIFY(w->frame().waresShown());
        choose(*w, "cbOperVid", QStringLiteral("Финансовая"));
        QVERIFY(!w->frame().waresShown());
        ApOperModel& m = w->frame().model();
        // The seeded template has empty sums, which a financial template may not have. These
        // values complete it, so the save gets past the checks and on to the question about the
        // lines.
        m.setRowMode(apcond::Other, apmode::AsSource);
        m.sum.mode = apmode::AsSource;
        m.sum.curMode = apmode::CurOper;
        MessageScript box;
        box.answer(answer);
        child<QPushButton>(*w, "btnOk")->click();
        QCOMPARE(box.texts(), QStringList{aptext::OperAskClearWares});
        QCOMPARE(box.log().first().caption, aptext::CapConfirmClear);
        QVERIFY(!w->isVisible());
        QCOMPARE(count("SELECT COUNT(*) FROM AP_Goods"), answer == MessageButton::No ? qint64(2) : qint64(0));
        QCOMPARE(count("SELECT OperVid FROM AP_ObjItem"), qint64(2));
        // Makes the row a ware template again for the next round; otherwise the window would open
        // without its ware lines and nothing would be asked.
        m_case->server->execute("UPDATE AP_ObjItem SET OperVid = 1");
        delete w;
    }
}

// "1 234,5" as a user types it must lose its group space and get a point for the comma, giving
// 1234.5. The box edExtra1_1 accepts text only after its mode is "указать", which is stored as
// ParamType 1.
void tst_APOper::aNumberFieldIsStoredWithAPoint() {
    TAPOper* w = open(-1);
    ApOperModel& m = w->frame().model();
    choose(*w, "cbMode-257", QStringLiteral("указать"));
    auto* ed = child<QLineEdit>(*w, "edExtra1_1");
    QVERIFY(ed->isEnabled());
    ed->setText(QStringLiteral("1 234,5"));
    m.name = QStringLiteral("Число");
    m.kind = 2;
    m.direction = true;
    // Saving through the model skips the completeness checks behind btnOk, so name, kind and
    // direction are enough here, with no objects or sums chosen.
    m.save(false);
    QCOMPARE(m_case->server->scalar("SELECT V_Str FROM AP_Oper WHERE ExtID = -257").toString(),
             QStringLiteral("1234.5"));
    QCOMPARE(count("SELECT ParamType FROM AP_Oper WHERE ExtID = -257"), qint64(1));
}

// Offsetting clears an account chosen as the other object but keeps a representative; saved, it stores
// the purpose as given 0, no own object and an empty offset sum.
void tst_APOper::offsettingKeepsARepresentativeAndStoresNoOwnObject() {
    TAPOper* w = open(-1);
    ApOperModel& m = w->frame().model();
    child<QLineEdit>(*w, "edName")->setText(QStringLiteral("Зачет"));
    choose(*w, "cbOperVid", QStringLiteral("Финансовая"));
    choose(*w, "cbMode5", QStringLiteral("указать"));
    child<QToolButton>(*w, "btnOwn")->click();
    choose(*w, "cbMode6", QStringLiteral("указать"));
    child<QToolButton>(*w, "btnOther")->click();
    // Guards the check that follows: had the selector not filled an account, finding it empty
    // after the change of kind would prove nothing.
    QVERIFY(!m.itemValue(apfield::OtherAcc).value.isNull());
    choose(*w, "cbOperVid", QStringLiteral("Взаимозачетная"));
    QVERIFY(m.itemValue(apfield::OtherAcc).value.isNull());
    QVERIFY(child<QLineEdit>(*w, "edOther")->text().isEmpty());
    QCOMPARE(w->frame().rowCaption(apcond::Other), aptext::Representative);
    QVERIFY(!w->frame().rowShown(apcond::Own));
    // Set while the kind is already offsetting, then the kind is changed away and back, so the
    // representative has to survive the same clearing that removed the account.
    m.setObject(false, 7, firstOf("CA_Repr", "id_Repr"), QStringLiteral("Иванов"));
    choose(*w, "cbOperVid", QStringLiteral("Финансовая"));
    choose(*w, "cbOperVid", QStringLiteral("Взаимозачетная"));
    QCOMPARE(m.itemValue(apfield::Repr).value, Value(firstOf("CA_Repr", "id_Repr")));
    choose(*w, "cbOperTypeIn", QStringLiteral("Приходная операция"));
    choose(*w, "cbMode17", QStringLiteral("как в операции"));
    choose(*w, "cbMode15", QStringLiteral("валюта операции"));
    child<QPushButton>(*w, "btnOk")->click();
    QVERIFY(!w->isVisible());
    // In SQL joining with a null gives null, so "1:0" also proves that the purpose holds a real 0
    // and not an empty value.
    QCOMPARE(
        m_case->server->scalar("SELECT ParamType || ':' || V_Str FROM AP_Oper WHERE ExtID = 4").toString(),
        QStringLiteral("1:0"));
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Oper WHERE ExtID IN (1, 2, 6) AND V_Str IS NOT NULL"), qint64(0));
    QCOMPARE(
        m_case->server->scalar("SELECT Summ_Type || ':' || Currency_Type FROM AP_ObjItemSumm WHERE isSys = 1")
            .toString(),
        QStringLiteral("2:2"));
}

// An offset sum the server refuses (a formula kind it does not know) rolls the whole save back, the
// operation sum written before it included.
void tst_APOper::aSumRefusedMidwayLeavesTheStoredTemplateAsItWas() {
    const qint64 item = wareTemplate();
    // Name, number of fields and kinds of both sums, here "Склад/7/2,2". Had the operation sum
    // stayed after the failure, a 1 for a given sum would appear among the kinds, and a kept name
    // would show as "Стало".
    const QString before =
        m_case->server
            ->scalar("SELECT OpName || '/' || (SELECT COUNT(*) FROM AP_Oper) || '/' || "
                     "(SELECT group_concat(Summ_Type) FROM AP_ObjItemSumm) FROM AP_ObjItem")
            .toString();
    TAPOper* w = open(item);
    ApOperModel& m = w->frame().model();
    m.name = QStringLiteral("Стало");
    m.item(apfield::Formal) = {apmode::AsSource, Value()};
    // The operation sum is written before the offset sum is refused.
    m.sum.mode = apmode::Given;
    m.sum.data.formType = summkind::Percent;
    m.sum.data.Summ_Koeff = 10.0;
    m.offsetSum.mode = apmode::Given;
    m.offsetSum.data.formType = 99;
    try {
        m.save(true);
        QFAIL("a refused sum must fail the save");
    } catch (const Error& e) {
        QCOMPARE(e.message(), aptext::SaveFailed);
    }
    // The model must still point to the stored template, so that the user can correct the window
    // and save again.
    QCOMPARE(m.id(), item);
    QCOMPARE(m_case->server
                 ->scalar("SELECT OpName || '/' || (SELECT COUNT(*) FROM AP_Oper) || '/' || "
                          "(SELECT group_concat(Summ_Type) FROM AP_ObjItemSumm) FROM AP_ObjItem")
                 .toString(),
             before);
}

// A ware already listed is refused with the warning and its line made current; "Убрать товар" with three
// marked lines asks about three wares and removes all three.
void tst_APOper::wareLinesAreAddedOnceAndRemovedAsMarked() {
    const qint64 item = wareTemplate();
    // Adds the last ware of the business, so the list has three lines and the removal below can be
    // told from one that handles only the current line.
    m_case->server->execute(
        "INSERT INTO AP_Goods (id_ObjItem, id_Goods, Amount_Znak, Amount_Koeff, Disabled) "
        "SELECT ?, id_Goods, '*', 2, 0 FROM PL_Goods WHERE id_business = 1 ORDER BY id_Goods "
        "DESC LIMIT 1",
        {item});
    TAPOper* w = open(item);
    auto* table = child<QTableWidget>(*w, "tblWares");
    QCOMPARE(table->rowCount(), 3);
    // No addend, no term for it.
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Количество*1"));
    {
        MessageScript box;
        box.answer(MessageButton::Ok);
        w->frame().actions().aAddWare->trigger();
        QCOMPARE(box.texts(), QStringList{aptext::WareTwice});
        QCOMPARE(box.log().first().caption, aptext::CapWareTwice);
    }
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->currentRow(), 0);
    table->selectAll();
    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        w->frame().actions().aDelWare->trigger();
        QCOMPARE(box.texts(), QStringList{aptext::AskRemoveWares.arg(3)});
    }
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(!w->frame().actions().aDelWare->isEnabled());
    // A ware template with no lines left is still accepted, and the save leaves none of them in
    // the table.
    child<QPushButton>(*w, "btnOk")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Goods"), qint64(0));
}

// "Кол-во" opens the quantity dialog on the current line's factor; what it takes is that line's formula and,
// saved, its stored parts. The other line keeps its own.
void tst_APOper::theAmountDialogRewritesTheCurrentWareLine() {
    const qint64 item = wareTemplate();
    // Gives one of the two equal lines the factor 2, so they can be told apart in the window.
    m_case->server->execute(
        "UPDATE AP_Goods SET Amount_Koeff = 2 WHERE id_AP_Goods = (SELECT MAX(id_AP_Goods) FROM AP_Goods)");
    TAPOper* w = open(item);
    auto* table = child<QTableWidget>(*w, "tblWares");
    QCOMPARE(table->rowCount(), 2);
    // The line is found by its text, so the case does not depend on the order in which the window
    // lists the wares. With two lines, 1 - second is the other one.
    const int second = table->item(0, 3)->text() == QStringLiteral("Количество*2") ? 0 : 1;
    table->setCurrentCell(second, 3);
    // Queued before the trigger, because the dialog runs its own event loop and the case cannot go
    // on until it closes. The value 2 read there proves that it opened on the current line.
    ModalScript modal;
    modal.add([](QDialog& d) {
        QCOMPARE(d.windowTitle(), aptext::AmountCaption);
        auto* koeff = child<FormulaNumberBox>(d, "edKoeff");
        QCOMPARE(koeff->value(), 2.0);
        koeff->setValue(3);
        child<FormulaNumberBox>(d, "edAddend")->setValue(1.5);
        child<QPushButton>(d, "btnOk")->click();
    });
    w->frame().actions().aWareAmount->trigger();
    // Nothing pending means that the dialog did open and the script ran; without this, checks
    // inside a script that was never called would pass unnoticed.
    QCOMPARE(modal.pending(), 0);
    QCOMPARE(table->item(second, 3)->text(), QStringLiteral("Количество*3+1,5"));
    QCOMPARE(table->item(1 - second, 3)->text(), QStringLiteral("Количество*1"));
    child<QPushButton>(*w, "btnOk")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Goods WHERE Amount_Koeff = 3 AND Amount_B = 1.5"), qint64(1));
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Goods WHERE Amount_Koeff = 1 AND Amount_B = 0"), qint64(1));
}

// End to end: a condition and a template made in these windows, a payment saved in its editor; the
// generation run over that payment creates the operation the template describes, and over a payment the
// condition's sum range leaves out creates nothing.
void tst_APOper::conditionAndTemplateMadeHereGenerateTheOperation() {
    RegisterFinanceEditors();
    RegisterWareEditors();
    TAPCond* c = EditAPCond(nullptr, -1, Trade, false);
    QVERIFY(c);
    child<QLineEdit>(*c, "Edit1")->setText(QStringLiteral("Платежи"));
    choose(*c, "cbOperVid", QStringLiteral("Финансовая"));
    choose(*c, "cbCondOper", QStringLiteral("между"));
    child<QLineEdit>(*c, "edOper1")->setText(QStringLiteral("200"));
    child<QLineEdit>(*c, "edOper2")->setText(QStringLiteral("300"));
    child<QPushButton>(*c, "btnOk")->click();
    // Taking the new condition as m_cond makes open() attach the template to it, instead of to the
    // catch-all condition it would insert itself.
    m_cond = count("SELECT id_AP_Obj FROM AP_Obj WHERE Name = 'Платежи'");
    QVERIFY(m_cond > 0);
    TAPOper* w = open(-1);
    child<QLineEdit>(*w, "edName")->setText(QStringLiteral("Комиссия"));
    choose(*w, "cbOperVid", QStringLiteral("Финансовая"));
    choose(*w, "cbOperTypeIn", QStringLiteral("Приходная операция"));
    choose(*w, "cbCorrect", QStringLiteral("Нет"));
    for (const char* mode : {"cbMode5", "cbMode6", "cbMode8", "cbMode17"})
        choose(*w, mode, QStringLiteral("как в операции"));
    choose(*w, "cbMode15", QStringLiteral("валюта операции"));
    choose(*w, "cbMode14", QStringLiteral("указать"));
    child<QLineEdit>(*w, "edComment")->setText(QStringLiteral("сгенерировано"));
    child<QPushButton>(*w, "btnOk")->click();
    QVERIFY(!w->isVisible());

    // An outgoing payment of 250 roubles from the bank to the supplier, saved in the finance editor.
    constexpr qint64 Bank = 2;
    constexpr qint64 Supplier = 2;
    constexpr qint64 Rub = 1;
    // Operations exist before this case and are not removed by cleanup(), so the new payment is
    // recognised by an id above this one.
    const qint64 before = count("SELECT MAX(id_Oper) FROM op_Oper2");
    ShowOperFin(m_case->host.get(), TOperParamz{});
    TOperFin* e = nullptr;
    // The editor is looked for among the top-level windows, and only a visible one counts, so a
    // closed editor still waiting to be deleted is not taken.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TOperFin*>(top); found && found->isVisible())
            e = found;
    QVERIFY(e);
    auto* f = child<TfOperFin>(*e, "fOperFin1");
    child<QComboBox>(*f, "cbType")->setCurrentIndex(1);
    // The account and the recipient are passed to the frame directly, past the object selector,
    // which would answer with the first object of the first kind and not with this pair.
    TSelectedObj bank;
    bank.id_Bsn = Trade;
    bank.BsnName = QStringLiteral("Торговый дом");
    bank.ID = Bank;
    bank.Name = QStringLiteral("Расчетный счет");
    bank.ObjType = 2;
    f->applyAccount(bank);
    // Starts as a copy of the bank to keep the business; the fields that tell the two apart are
    // then replaced.
    TSelectedObj supplier = bank;
    supplier.ID = Supplier;
    supplier.Name = QStringLiteral("ЗАО «Поставщик»");
    supplier.ObjType = 7;
    supplier.CAName = supplier.Name;
    supplier.id_ContrAgent = Supplier;
    f->applyRecipient(supplier);
    child<QLineEdit>(*f, "edSum")->setText(QStringLiteral("250"));
    child<TfCurSelector>(*f, "fCurSelector1")->SetCurID(Rub);
    {
        MessageScript boxes; // kept without a visa: a saved source is all generation needs
        boxes.answer(MessageButton::No);
        child<QPushButton>(*e, "btnOk")->click();
        QCOMPARE(boxes.texts(), QStringList{OperTexts::TxtAskVisa});
    }
    // Deletes the closed editor now. Deferred deletes wait for an event loop, and the test does
    // not return to one before generation starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 source = count("SELECT MAX(id_Oper) FROM op_Oper2");
    QVERIFY(source > before);
    // Amounts are stored in ten-thousandths: 250 * 10000 = 2500000.
    QCOMPARE(count(QStringLiteral("SELECT PriceOper_m4 FROM op_Oper2 WHERE id_Oper = %1").arg(source)),
             qint64(2500000));

    // A demo payment of the bank outside the range matches nothing.
    const qint64 outside =
        count("SELECT MIN(id_Oper) FROM op_Oper2 WHERE OperVid = 2 AND id_business = 1 AND "
              "COALESCE(Deleted, 0) = 0 AND id_Acc IS NOT NULL AND PriceOper_m4 > 3000000");
    QVERIFY(outside > 0);
    GenerateAPOperations(m_case->host.get(), outside, 0);
    QVERIFY(TAPOperList::instance());
    QCOMPARE(TAPOperList::instance()->model().rows().recordCount(), 0);
    // Removes the empty list, so the one examined next can only come from the second run.
    delete TAPOperList::instance();

    GenerateAPOperations(m_case->host.get(), source, 0);
    TAPOperList* list = TAPOperList::instance();
    QVERIFY(list);
    QCOMPARE(list->model().rows().recordCount(), 1);
    {
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        list->actions().aCreate->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(aptext::CreatedCount.arg(1).arg("")),
                 qPrintable(boxes.texts().first()));
    }
    // Expected is "2|1|2|2500000|1|" and the comment: financial, incoming although the source is
    // outgoing, with the account, sum and currency taken from the source and the comment from the
    // template.
    QCOMPARE(m_case->server
                 ->scalar(QStringLiteral("SELECT OperVid || '|' || OperTypeIn || '|' || id_Acc || '|' || "
                                         "PriceOper_m4 || '|' || Id_CurrencyOper || '|' || OpComment FROM "
                                         "op_Oper2 WHERE id_OperParent = %1 AND AutoGen = 1")
                              .arg(source))
                 .toString(),
             QStringLiteral("2|1|%1|2500000|%2|сгенерировано").arg(Bank).arg(Rub));
    // Counts the children of both payments together, so 1 means one operation for the matching
    // payment and none for the other.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_OperParent IN (%1, %2)")
                       .arg(source)
                       .arg(outside)),
             qint64(1));
}

// Esc in the essence chooses settling with the counterparty, which takes no distribution; in the kind it
// empties the choice.
void tst_APOper::escInTheEssenceSettlesWithTheCounterparty() {
    TAPOper* w = open(-1);
    choose(*w, "cbOperVid", QStringLiteral("Финансовая"));
    choose(*w, "cbMode8", QStringLiteral("указать"));
    choose(*w, "cbMode9", QStringLiteral("указать"));
    choose(*w, "cbKoef", QStringLiteral("Прибыль"));
    auto* formal = child<QComboBox>(*w, "lcFormalDistrib");
    QVERIFY(formal->isEnabled());
    auto* essence = child<QComboBox>(*w, "cbKoef");
    QTest::keyClick(essence, Qt::Key_Escape);
    QCOMPARE(essence->currentText(), QStringLiteral("Расчет с контрагентом"));
    QCOMPARE(w->frame().model().itemValue(apfield::Koeff).value, Value(0));
    QVERIFY(!formal->isEnabled());
    auto* kind = child<QComboBox>(*w, "cbOperVid");
    QTest::keyClick(kind, Qt::Key_Escape);
    QCOMPARE(kind->currentText(), QString());
    QVERIFY(w->frame().model().kind.isNull());
}

// Adding a ware to a new template failed on its name, a field the server reads for stored lines.
void tst_APOper::aWareAddedToANewTemplateIsShown() {
    TAPOper* w = open(-1);
    choose(*w, "cbOperVid", QStringLiteral("Складская"));
    QVERIFY(w->frame().waresShown());
    w->frame().actions().aAddWare->trigger(); // the selector answers the first ware of the business
    auto* table = child<QTableWidget>(*w, "tblWares");
    QCOMPARE(table->rowCount(), 1);
    // The name in the cell is the one the test selector hands over with the ware, since there is
    // no stored line yet from which a name could be read.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("PL_Goods"));
    QVERIFY(w->frame().actions().aDelWare->isEnabled());
}

// A window that opened with the focus nowhere made the user click into the name before typing it.
void tst_APOper::typingStartsInTheName() {
    TAPOper* w = open(-1);
    QVERIFY(w);
    // QWidget::focusWidget() tells which child would get the keys even when the window is not
    // active, so this works offscreen as well.
    QCOMPARE(w->focusWidget(), test::child<QLineEdit>(*w, "edName"));
}

// Would catch the template editor deaf to Escape, which closes the other editors, or an Escape that closes
// without the question «Отмена» asks: «Отмена» of the question keeps the window, «Нет» closes storing nothing.
void tst_APOper::escapeAsksAsCancelDoes() {
    TAPOper* w = open(-1);
    QVERIFY(w);
    auto* name = child<QLineEdit>(*w, "edName");
    name->setText(QStringLiteral("Набрано"));
    MessageScript box;
    // Answers are used in the order given: the first Esc gets Cancel and the second gets No. The
    // text is changed beforehand because the question is about saving what was entered.
    box.answer(MessageButton::Cancel).answer(MessageButton::No);
    QTest::keyClick(name, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QTest::keyClick(name, Qt::Key_Escape);
    QCOMPARE(box.texts(), (QStringList{aptext::AskSave, aptext::AskSave}));
    QVERIFY(!w->isVisible());
    QCOMPARE(count("SELECT COUNT(*) FROM AP_Oper"), qint64(0));
}

RAVEL_TEST_MAIN(tst_APOper)

} // namespace tst_apoper

#include "tst_apoper.moc"
