#include "archive/frame/TfArcLite.h"
#include "balances/TBalanceArc.h"
#include "balances/TBalanceBsn.h"
#include "balances/TBalanceSel.h"
#include "balances/TBlnDetail_2.h"
#include "balances/TBlnDetail_3.h"
#include "balances/TfBalanceArc.h"
#include "balances/model/BalanceRules.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/OptionFlags.h"
#include "platform/data/DisplayFormat.h"
#include "platform/settings/UserStore.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/TreeList.h"
#include "server/db/Database.h"
#include "tests/support/ClientCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/MoneyPostingsFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"
#include "tests/support/WorkbookDump.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <set>

namespace tst_balancewindows {

using namespace ravel;
using ravel::test::child;

// The balance windows offscreen against the server, on the trade business of the demo data with the money
// edges of the account cards (transfers, payments in dollars settled in roubles, rate differences, a profit,
// a fee). What a window lists is checked against the postings summed or selected here from v_Post.

using Fx = test::MoneyPostingsFixture;
constexpr qint64 Trade = 1;

qint64 atMs(int month, int day, int hour = 12, int minute = 0, int second = 0) {
    return DateTime::fromDate(2024, month, day, hour, minute, second).ms;
}

// The operations of the trade business each result article takes, over operation o of v_Post's rows p.
QString winResultCondition(int code) {
    switch (code) {
    case 163:
        return "o.Koeff = 1 AND o.OperVid IN (1, 2, 3, 4)";
    case 90:
        return "o.Koeff = -1 AND o.OperVid IN (2, 3, 4)";
    case 80:
        return "o.OperVid = -1 AND o.id_Acc IS NOT NULL";
    case 115:
        return "o.OperVid = -1 AND o.id_Acc IS NULL";
    case 95:
        return "o.OperVid = 2 AND COALESCE(o.Koeff, 0) = 0 AND (o.id_ContrAgent IS NOT NULL OR "
               "o.id_Acc_Ext IS NOT NULL)";
    case 160:
        return "o.OperVid IN (3, 4) AND COALESCE(o.Koeff, 0) = 0 AND o.id_ContrAgent IS NOT NULL";
    }
    return "0";
}

class tst_BalanceWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void statesEqualThePostings_data();
    void statesEqualThePostings();
    void articleDetailsListTheirOperations_data();
    void articleDetailsListTheirOperations();
    void categoryDetailListsTheRateChanges();
    void closingIsRefusedWithoutRight12InTheBusiness();
    void closingThenTheArchiveOpensTheBalanceBesideIt();
    void defaultBusinessStandsInOnlyForNone();
    void pickerAddsTheKeptObjects_data();
    void pickerAddsTheKeptObjects();
    void printAndExportOfTheTree();
    void pickerGroupCardOpensTheExtendedCard();
    void searchGoesOnFromTheSelectedRow();
    void currencyColumnsFollowTheHeaderRows();
    void reloadFindsTheRowAgainByNameAndArticle();
    void settlingCommandsOpenTheWizardOnTheRowsCounterparty();

private:
    TBalanceBsn* openBalance(const Value& business, const Value& moment, int mode = 0);
    TreeListNode* articleNode(TBalanceBsn& w, int code) const;
    // Σ SummBsn of the trade business's postings meeting cond within [from, to] (Null: open).
    double postings(const QString& cond, const Value& from, const Value& to) const;
    QVector<qint64> operationsOf(int code, qint64 from, qint64 to) const;
    static QVector<qint64> listedOperations(const ClientDataSet& ds);

    Fx m_fx;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
    QString m_user = QStringLiteral("user");
};

void tst_BalanceWindows::init() {
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->filePath("store"));
    Options() = OptionFlags{};
    m_fx.start(Fx::Edges::Cards);
    const QByteArray test = QTest::currentTestFunction();
    if (test.startsWith("closingIsRefused"))
        // Right 12 in the production business only.
        m_fx.server->execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (2, 2, 12)");
    m_user = test.startsWith("closingThen") || test.startsWith("defaultBusiness") ? QStringLiteral("admin")
                                                                                  : QStringLiteral("user");
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_fx.server, m_user, m_user));
}

void tst_BalanceWindows::cleanup() {
    // Collected first: deleting a window deletes its own top-level children (its menus) too.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TBalanceBsn*>(w) || qobject_cast<TBlnDetailBase*>(w) ||
            qobject_cast<TBalanceArc*>(w))
            windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    Openers::get().clear();
    m_dm.reset();
    m_fx.server.reset();
    m_store.reset();
    setScriptFailureHandler({});
}

TBalanceBsn* tst_BalanceWindows::openBalance(const Value& business, const Value& moment, int mode) {
    const QWidgetList tops = QApplication::topLevelWidgets();
    const QSet<QWidget*> before(tops.begin(), tops.end());
    ShowBalanceBsn(business, moment, mode);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<TBalanceBsn*>(w); b && !before.contains(w))
            return b;
    return nullptr;
}

TreeListNode* tst_BalanceWindows::articleNode(TBalanceBsn& w, int code) const {
    auto* tree = child<TreeList>(w, "dxDBTreeList1");
    for (int i = 0; i < tree->topNodeCount(); ++i) {
        const BalanceRow r = w.rowOf(tree->topNode(i));
        if (r.ord == code && BalanceRules::rootObject(r) < 0)
            return tree->topNode(i);
    }
    return nullptr;
}

double tst_BalanceWindows::postings(const QString& cond, const Value& from, const Value& to) const {
    return m_fx.server
               ->scalar("SELECT TOTAL(p.SummBsn_m4) FROM v_Post p JOIN op_Oper2 o ON o.id_Oper = p.id_Oper "
                        "WHERE p.id_business = 1 AND (" +
                            cond +
                            ") AND (?1 IS NULL OR p.DateCreate >= ?1) AND (?2 IS NULL OR p.DateCreate <= ?2)",
                        {from, to})
               .toDouble() /
           10000.0;
}

QVector<qint64> tst_BalanceWindows::operationsOf(int code, qint64 from, qint64 to) const {
    server::Database db;
    db.open(m_fx.server->dbPath());
    // A payment that nets to nothing is no rate gap.
    const QString nets = code == 95 ? " HAVING TOTAL(p.SummBsn_m4) <> 0" : "";
    QVector<qint64> out;
    for (const Row& r : db.query("SELECT p.id_Oper FROM v_Post p JOIN op_Oper2 o ON o.id_Oper = "
                                 "p.id_Oper WHERE p.id_business = 1 AND (" +
                                     winResultCondition(code) +
                                     ") AND p.DateCreate >= ?1 AND p.DateCreate <= ?2 GROUP BY p.id_Oper" +
                                     nets + " ORDER BY p.id_Oper",
                                 {Value(from), Value(to)}))
        out.append(r[0].toInt());
    return out;
}

QVector<qint64> tst_BalanceWindows::listedOperations(const ClientDataSet& ds) {
    std::set<qint64> ids;
    const int f = ds.fieldIndex("id_Oper");
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        ids.insert(ds.valueAt(r, f).toInt());
    return QVector<qint64>(ids.begin(), ids.end());
}

void tst_BalanceWindows::statesEqualThePostings_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("objects");
    QTest::newRow("20 money") << 20 << "p.ObjKind = 'A'";
    QTest::newRow("30 stock") << 30 << "p.ObjKind = 'W'";
}

// Would catch a figure shown for another moment than the pickers', or one shown with another sign or
// rounding than the figure.
void tst_BalanceWindows::statesEqualThePostings() {
    QFETCH(int, code);
    QFETCH(QString, objects);
    const Value asOf(DateTime{atMs(3, 5, 10)});
    TBalanceBsn* w = openBalance(Value(Trade), asOf);
    QVERIFY(w);
    QCOMPARE(w->GetDateTo().toDateTime(), asOf.toDateTime());
    QVERIFY(child<QLabel>(*w, "lbInfo")->text().startsWith("Валюта: "));
    TreeListNode* node = articleNode(*w, code);
    QVERIFY(node);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    const double want = postings(objects, Value(), Value(asOf.toDateTime().ms));
    QCOMPARE(tree->cellText(node, 1),
             BalanceRules::amountText(Value(want), BalanceRules::AmountFormat, code));
}

void tst_BalanceWindows::articleDetailsListTheirOperations_data() {
    QTest::addColumn<int>("code");
    for (int code : {163, 90, 115})
        QTest::addRow("%d", code) << code;
}

// Would catch a detail window that lists other operations than its article's, or one asked for another
// period than the balance's.
void tst_BalanceWindows::articleDetailsListTheirOperations() {
    QFETCH(int, code);
    const qint64 from = atMs(1, 10, 9, 30);
    const qint64 to = DateTime::fromDate(2024, 3, 10, 23, 59, 59).ms;
    TBalanceBsn* w = openBalance(Value(Trade), Value(DateTime{to}));
    QVERIFY(w);
    child<QComboBox>(*w, "cbForm")->setCurrentIndex(1);
    child<QDateEdit>(*w, "dtFrom")->setDate(QDate(2024, 1, 10));
    child<QCheckBox>(*w, "cbTmFrom")->setChecked(true);
    child<QTimeEdit>(*w, "tmFrom")->setTime(QTime(9, 30));
    QTest::mouseClick(child<QPushButton>(*w, "btnReload"), Qt::LeftButton);
    QCOMPARE(w->GetDateFrom().toDateTime().ms, from);
    TreeListNode* node = articleNode(*w, code);
    QVERIFY2(node, "no article row");
    child<TreeList>(*w, "dxDBTreeList1")->setCurrentNode(node);
    QAction* detail = w->actions().aArticleDetail;
    QVERIFY(detail->isVisible());
    QVERIFY(detail->isEnabled());
    detail->trigger();
    auto* d = test::shownWindow<TBlnDetail_3>();
    QVERIFY(d);
    QCOMPARE(d->start().toDateTime().ms, from);
    QCOMPARE(d->asOf().toDateTime().ms, to);
    const QVector<qint64> want = operationsOf(code, from, to);
    QVERIFY(!want.isEmpty());
    QCOMPARE(listedOperations(*d->frame().model().dataSet()), want);
    const double total = postings(winResultCondition(code), Value(from), Value(to));
    QCOMPARE(d->totalText(), DisplayFormat::formatFloat(total, DisplayFormat::MoneyShape));

    // Unticking the start lists from the beginning: never fewer operations.
    child<QCheckBox>(*d, "cbFrom")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(*d, "btnReload"), Qt::LeftButton);
    QVERIFY(d->start().isNull());
    const QVector<qint64> all = operationsOf(code, DateTime::MinMs, to);
    QCOMPARE(listedOperations(*d->frame().model().dataSet()), all);
}

// Would catch the production form's "Детализация" asking another category than the row's article.
void tst_BalanceWindows::categoryDetailListsTheRateChanges() {
    const qint64 to = DateTime::fromDate(2024, 3, 10, 23, 59, 59, 999).ms;
    TBalanceBsn* w = openBalance(Value(Trade), Value(DateTime{to}));
    QVERIFY(w);
    child<QComboBox>(*w, "cbForm")->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(*w, "btnReload"), Qt::LeftButton);
    TreeListNode* node = articleNode(*w, 80);
    QVERIFY(node);
    child<TreeList>(*w, "dxDBTreeList1")->setCurrentNode(node);
    QVERIFY(w->actions().aDetail->isVisible());
    w->actions().aDetail->trigger();
    auto* d = test::shownWindow<TBlnDetail_2>();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Курсовые изменения"));
    // The end of the day shows as the day alone and reads back as itself.
    QVERIFY(!child<QCheckBox>(*d, "cbTmTo")->isChecked());
    QCOMPARE(d->asOf().toDateTime().ms, to);
    std::set<qint64> want;
    for (int code : {80, 95, 115})
        for (qint64 id : operationsOf(code, DateTime::MinMs, to))
            want.insert(id);
    QCOMPARE(listedOperations(*d->frame().model().dataSet()), QVector<qint64>(want.begin(), want.end()));
}

// Would catch a closing the server lets through in a business where the user lacks the right, its refusal
// reported as success, or the refusal thrown out of the action (unwinding through its frames leaks).
void tst_BalanceWindows::closingIsRefusedWithoutRight12InTheBusiness() {
    TBalanceBsn* w = openBalance(Value(Trade), Value());
    QVERIFY(w);
    QAction* close = w->actions().aClosePeriod;
    QVERIFY(close->isVisible());
    QVERIFY(close->isEnabled());
    MessageScript script;
    script.answer(MessageButton::Yes).answer(MessageButton::Ok);
    // The refusal is shown by the command itself: nothing unwinds out of the action.
    bool escaped = false;
    try {
        close->trigger();
    } catch (const std::exception&) {
        escaped = true;
    }
    QVERIFY(!escaped);
    QCOMPARE(script.log().size(), 2);
    QCOMPARE(script.log().first().caption, QStringLiteral("Закрыть период?"));
    QCOMPARE(script.log().first().text, QStringLiteral("Закрыть период?"));
    QCOMPARE(script.log().first().defaultButton, MessageButton::No);
    const QString refused = script.log()[1].text;
    QVERIFY2(refused.startsWith("Нет прав на закрытие периода в бизнесе «Торговый дом»"),
             qPrintable(refused));
    QCOMPARE(m_fx.server->scalar("SELECT COUNT(*) FROM Bal_Rez").toInt(), 0);
}

// Would catch a closing that writes no row, or the archive opening the balance at the closing itself
// rather than a second either side.
void tst_BalanceWindows::closingThenTheArchiveOpensTheBalanceBesideIt() {
    TBalanceBsn* w = openBalance(Value(Trade), Value());
    QVERIFY(w);
    // A moment on the as-of pickers forbids the closing until the rows are read again.
    child<QCheckBox>(*w, "cbTo")->setChecked(true);
    QVERIFY(!w->actions().aClosePeriod->isEnabled());
    child<QCheckBox>(*w, "cbTo")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(*w, "btnReload"), Qt::LeftButton);
    QVERIFY(w->actions().aClosePeriod->isEnabled());
    {
        MessageScript script;
        script.answer(MessageButton::Yes);
        w->actions().aClosePeriod->trigger();
    }
    QCOMPARE(m_fx.server->scalar("SELECT COUNT(*) FROM Bal_Rez WHERE id_business = 1").toInt(), 1);
    const qint64 closed = m_fx.server->scalar("SELECT DateCreate FROM Bal_Rez").toInt();
    QVERIFY(w->model().hasRows());

    auto* arc = new TBalanceArc;
    arc->show();
    TfBalanceArc& f = arc->frame();
    QVERIFY(!f.actions().aBefore->isEnabled());
    child<TfBsnSelector>(f, "fBsnSelector")->SetID_Bsn(Value(Trade));
    QTest::mouseClick(child<QToolButton>(f, "btnLoad"), Qt::LeftButton);
    QCOMPARE(f.model().rows().recordCount(), 1);
    QVERIFY(f.actions().aBefore->isEnabled());
    const QWidgetList tops = QApplication::topLevelWidgets();
    const QSet<QWidget*> before(tops.begin(), tops.end());
    f.actions().aBefore->trigger();
    f.actions().aAfter->trigger();
    QVector<qint64> moments;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<TBalanceBsn*>(top); b && !before.contains(top))
            moments.append(b->GetDateTo().toDateTime().ms);
    std::sort(moments.begin(), moments.end());
    QCOMPARE(moments, (QVector<qint64>{closed - 1000, closed + 1000}));
}

// Would catch the installation's business replacing one the opener gave (the archive's), or not standing
// in when none was given.
void tst_BalanceWindows::defaultBusinessStandsInOnlyForNone() {
    m_dm->settings.DefB = 2;
    TBalanceBsn* given = openBalance(Value(Trade), Value());
    QVERIFY(given);
    QCOMPARE(child<TfBsnSelector>(*given, "fBsnSelector")->GetID_Bsn().toInt(), Trade);
    TBalanceBsn* none = openBalance(Value(), Value(), -1);
    QVERIFY(none);
    QCOMPARE(child<TfBsnSelector>(*none, "fBsnSelector")->GetID_Bsn().toInt(), 2);
    QCOMPARE(none->windowTitle(), QStringLiteral("Состояния контрагентов"));
    QVERIFY(!child<QComboBox>(*none, "cbForm")->isVisible());
    QVERIFY(!none->actions().aClosePeriod->isVisible());
}

void tst_BalanceWindows::pickerAddsTheKeptObjects_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("1 debtors") << 1;
    QTest::newRow("2 creditors") << 2;
    QTest::newRow("4 money") << 4;
}

// Would catch a removed branch's objects still added, rows of collapsed branches left out, an object added
// twice, or one of another kind handed on.
void tst_BalanceWindows::pickerAddsTheKeptObjects() {
    QFETCH(int, mode);
    QVector<qint64> added;
    QVector<qint64> expected;
    QString removedName;
    ModalScript modal;
    MessageScript messages;
    messages.answer(MessageButton::Yes);
    modal.add([&](QDialog& dlg) {
        auto& sel = dynamic_cast<TBalanceSel&>(dlg);
        auto* tree = child<TreeList>(sel, "dxDBTreeList1");
        const QVector<TreeListNode*> nodes = tree->allNodes();
        QVERIFY(!nodes.isEmpty());
        // The first object row under an article goes, with whatever stands below it.
        TreeListNode* removed = nullptr;
        for (TreeListNode* n : nodes)
            if (n->parent() && BalanceSelModel::objectOf(sel.rowOf(n), mode) > 0) {
                removed = n->parentNode()->parent() ? n->parentNode() : n;
                break;
            }
        QVERIFY(removed);
        removedName = sel.rowOf(removed).name;
        std::set<const QTreeWidgetItem*> gone;
        for (TreeListNode* n : nodes)
            for (const QTreeWidgetItem* p = n; p; p = p->parent())
                if (p == removed)
                    gone.insert(n);
        for (TreeListNode* n : nodes)
            if (!gone.count(n) && BalanceSelModel::objectOf(sel.rowOf(n), mode) > 0)
                expected.append(BalanceSelModel::objectOf(sel.rowOf(n), mode));
        tree->setCurrentNode(removed);
        sel.actions().aDelete->trigger();
        QVERIFY(tree->currentNode() != nullptr);
        sel.accept();
    });
    const bool ok = SelectBalanceObjects(Trade, Value(), mode,
                                         [&](qint64 id, const QString&, const Value&) { added.append(id); });
    QVERIFY(ok);
    QCOMPARE(messages.log().size(), 1);
    QCOMPARE(messages.log().first().caption, QStringLiteral("Подтвердите удаление"));
    QCOMPARE(messages.log().first().text, QStringLiteral("Удалить объект %1?").arg(removedName));
    QCOMPARE(added, expected);
    QVERIFY(!added.isEmpty() || mode != 4);
    QCOMPARE(std::set<qint64>(added.begin(), added.end()).size(), size_t(added.size()));
}

// Would catch a print without the business and the day in its title, the paper's colours of the check row
// lost, or an export of the tree that differs from the golden file.
void tst_BalanceWindows::printAndExportOfTheTree() {
    const Value asOf(DateTime{atMs(3, 10, 23, 59, 59)});
    TBalanceBsn* w = openBalance(Value(Trade), asOf);
    QVERIFY(w);
    child<QComboBox>(*w, "cbForm")->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(*w, "btnReload"), Qt::LeftButton);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    {
        ModalScript modal;
        modal.add([](QDialog& dlg) {
            QVERIFY(qobject_cast<QPrintPreviewDialog*>(&dlg));
            dlg.reject();
        });
        w->actions().aPreview->trigger();
    }
    QCOMPARE(tree->printSettings().title, QStringLiteral("Торговый дом (10-03-2024)"));
    bool sawTotal = false;
    for (const TreeListPrintedRow& r : tree->printedRows())
        if (r.level == 0) {
            QVERIFY(r.looks.first().bold);
            sawTotal = sawTotal || r.looks.first().background == QColor(0xFF, 0xFF, 0xE1);
        }
    QVERIFY(sawTotal);

    QTemporaryDir docs;
    QStringList opened;
    SpreadsheetOpener::setDocumentsFolder(docs.path());
    SpreadsheetOpener::setAvailableOverride(true);
    SpreadsheetOpener::setOpenHook([&](const QString& p) { opened.append(p); });
    w->actions().aExpandAll->trigger();
    w->actions().aExcel->trigger();
    SpreadsheetOpener::setOpenHook({});
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
    SpreadsheetOpener::setDocumentsFolder({});
    QCOMPARE(opened.size(), 1);
    const QStringList lines = test::sheetTextLines(opened.first());
    QFile golden(QStringLiteral(RAVEL_TEST_DATA "/balance_export.txt"));
    QVERIFY2(golden.open(QIODevice::ReadOnly), "missing golden file balance_export.txt");
    QStringList want = QString::fromUtf8(golden.readAll()).split('\n');
    while (!want.isEmpty() && want.last().isEmpty())
        want.removeLast();
    if (lines != want)
        QFAIL(qPrintable("the export differs from balance_export.txt:\n" + lines.join('\n')));
}

// Would catch the picker's "Карточка группы счетов" doing nothing, or opening the card without the
// business or the group.
void tst_BalanceWindows::pickerGroupCardOpensTheExtendedCard() {
    QVector<TParamBlnc> cards;
    Openers::get().ShowAccCard_Adv.set([&](const TParamBlnc& p) { cards.append(p); });
    ModalScript modal;
    qint64 group = 0;
    modal.add([&](QDialog& dlg) {
        auto& sel = dynamic_cast<TBalanceSel&>(dlg);
        auto* tree = child<TreeList>(sel, "dxDBTreeList1");
        for (TreeListNode* n : tree->allNodes())
            if (!sel.rowOf(n).accGroup.isNull()) {
                group = sel.rowOf(n).accGroup.toInt();
                tree->setCurrentNode(n);
                break;
            }
        QVERIFY(group > 0);
        QVERIFY(sel.actions().aAccGroupCard->isVisible());
        QVERIFY(!sel.actions().aAccCard->isVisible());
        sel.actions().aAccGroupCard->trigger();
        sel.reject();
    });
    bool added = false;
    QVERIFY(!SelectBalanceObjects(Trade, Value(), 4,
                                  [&](qint64, const QString&, const Value&) { added = true; }));
    QVERIFY(!added);
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards.first().id_business.toInt(), Trade);
    QCOMPARE(cards.first().id_AccGroup.toInt(), group);
}

// Would catch a search that starts over at the top every time, or one without a result that says nothing.
void tst_BalanceWindows::searchGoesOnFromTheSelectedRow() {
    TBalanceBsn* w = openBalance(Value(Trade), Value());
    QVERIFY(w);
    // The production form: the counterparty stands under its debts and under the result articles.
    child<QComboBox>(*w, "cbForm")->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(*w, "btnReload"), Qt::LeftButton);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    w->FindByName(QStringLiteral("ромашка"));
    TreeListNode* first = tree->currentNode();
    QVERIFY(first);
    QVERIFY(w->rowOf(first).name.contains(QStringLiteral("Ромашка")));
    tree->setCurrentNode(tree->allNodes().value(tree->allNodes().indexOf(first) + 1));
    w->FindByName(QStringLiteral("ромашка"));
    TreeListNode* second = tree->currentNode();
    QVERIFY(second != first);
    QVERIFY(tree->allNodes().indexOf(second) > tree->allNodes().indexOf(first));
    QVERIFY(w->rowOf(second).name.contains(QStringLiteral("Ромашка")));
    MessageScript script;
    script.answer(MessageButton::Ok);
    w->FindByName(QStringLiteral("нет такого"));
    QCOMPARE(script.log().size(), 1);
    QCOMPARE(script.log().first().caption, QStringLiteral("Не найдено"));
    QCOMPARE(script.log().first().text, QStringLiteral("Название \"нет такого\" не найдено!"));
    QCOMPARE(script.log().first().kind, MessageKind::Error);
}

// Would catch a currency column shown without its header row or titled with another currency, a change
// column shown while "Изменениe" is unticked, or a header row left in the tree.
void tst_BalanceWindows::currencyColumnsFollowTheHeaderRows() {
    TBalanceBsn* w = openBalance(Value(Trade), Value());
    QVERIFY(w);
    // The plain user holds right 12 nowhere: the closing is not offered.
    QVERIFY(!w->actions().aClosePeriod->isVisible());
    child<QCheckBox>(*w, "cbCurRez")->setChecked(true);
    child<QCheckBox>(*w, "cbDeltaz")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(*w, "btnReload"), Qt::LeftButton);
    const QVector<BalanceBsnModel::CurrencyColumn> named = w->model().currencyColumns();
    QVERIFY(!named.isEmpty());
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    QStringList shown, want;
    for (int c : tree->visibleColumns())
        if (tree->column(c).fieldName.startsWith("Val") || tree->column(c).fieldName.startsWith("Delta"))
            if (tree->column(c).fieldName != "Delta")
                shown << tree->column(c).fieldName + "=" + tree->column(c).caption;
    for (const BalanceBsnModel::CurrencyColumn& c : named)
        want << QStringLiteral("Val%1=").arg(c.number) + c.name;
    std::sort(shown.begin(), shown.end());
    std::sort(want.begin(), want.end());
    QCOMPARE(shown, want);
    for (TreeListNode* n : tree->allNodes())
        QVERIFY(w->rowOf(n).level != -13);
    // "Изменениe" shows the change columns at once.
    child<QCheckBox>(*w, "cbDeltaz")->setChecked(true);
    QVERIFY(tree->isColumnVisible(tree->columnByField(QStringLiteral("Delta%1").arg(named.first().number))));
    QCOMPARE(tree->column(tree->columnByField(QStringLiteral("Delta%1").arg(named.first().number))).caption,
             "Изменение " + named.first().name);
}

// Would catch a reload that loses the user's place, or one that stands on a row of another article with
// the same name; a row renamed meanwhile leaves its parent open instead.
void tst_BalanceWindows::reloadFindsTheRowAgainByNameAndArticle() {
    TBalanceBsn* w = openBalance(Value(Trade), Value());
    QVERIFY(w);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    TreeListNode* cash = tree->findNode(
        [&](const TreeListNode* n) { return w->rowOf(n).ord == 20 && w->rowOf(n).acc.toInt() == Fx::Cash; });
    QVERIFY(cash);
    const QString name = w->rowOf(cash).name;
    const QString parent = w->rowOf(cash->parentNode()).name;
    tree->setCurrentNode(cash);
    QTest::mouseClick(child<QPushButton>(*w, "btnReload"), Qt::LeftButton);
    QCOMPARE(w->currentRow().name, name);
    QCOMPARE(w->currentRow().ord, 20);

    m_fx.server->execute("UPDATE Acc_Acc SET Name = 'Касса переименована' WHERE id_Acc = ?", {Fx::Cash});
    QTest::mouseClick(child<QPushButton>(*w, "btnReload"), Qt::LeftButton);
    TreeListNode* group = tree->findNode(
        [&](const TreeListNode* n) { return w->rowOf(n).ord == 20 && w->rowOf(n).name == parent; });
    QVERIFY(group);
    QVERIFY(group->isExpanded());
    QVERIFY(w->currentRow().name != name);
}

// Would catch the settling commands offered on a row of no counterparty (a group, an account, an
// article), the wizard opened in the other mode, or without the business or the row's counterparty.
void tst_BalanceWindows::settlingCommandsOpenTheWizardOnTheRowsCounterparty() {
    struct Opened {
        qint64 business;
        qint64 counterparty;
        bool offPayment;
    };
    QVector<Opened> opened;
    Openers::get().ShowWizNoDeptCA.set([&](const TParamBlnc& p, bool offPayment) {
        opened.append({p.id_business.toInt(), p.id_ContrAgent.toInt(), offPayment});
    });
    TBalanceBsn* w = openBalance(Value(Trade), Value());
    QVERIFY(w);
    const TBalanceBsn::Actions& a = w->actions();
    QCOMPARE(a.aSettleDebt->text(), QStringLiteral("Зачесть долг"));
    QCOMPARE(a.aOffPayment->text(), QStringLiteral("Зачесть платежи теми же днями"));
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    tree->expandAll();
    TreeListNode* counterparty = nullptr;
    int others = 0;
    for (TreeListNode* n : tree->allNodes()) {
        tree->setCurrentNode(n);
        const BalanceRow r = w->rowOf(n);
        const bool isCounterparty = !r.ca.isNull();
        QCOMPARE(a.aSettleDebt->isEnabled(), isCounterparty);
        QCOMPARE(a.aOffPayment->isEnabled(), isCounterparty);
        if (isCounterparty && !counterparty && r.ord == 70)
            counterparty = n;
        others += isCounterparty ? 0 : 1;
    }
    QVERIFY(counterparty);
    QVERIFY(others > 0);
    // A disabled command opens nothing.
    tree->setCurrentNode(articleNode(*w, 20));
    a.aSettleDebt->trigger();
    a.aOffPayment->trigger();
    QVERIFY(opened.isEmpty());

    tree->setCurrentNode(counterparty);
    const qint64 ca = w->rowOf(counterparty).ca.toInt();
    a.aSettleDebt->trigger();
    a.aOffPayment->trigger();
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[0].business, Trade);
    QCOMPARE(opened[0].counterparty, ca);
    QVERIFY(!opened[0].offPayment);
    QCOMPARE(opened[1].business, Trade);
    QCOMPARE(opened[1].counterparty, ca);
    QVERIFY(opened[1].offPayment);
}

RAVEL_TEST_MAIN(tst_BalanceWindows)

} // namespace tst_balancewindows

#include "tst_balancewindows.moc"
