#include "accounts/BalanceClientSheet.h"
#include "accounts/TAccCard.h"
#include "accounts/TAccCard_Adv.h"
#include "accounts/TAccCard_adv_v2.h"
#include "accounts/TAccCard_v2.h"
#include "accounts/TBalance.h"
#include "accounts/TBalance_v2.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/grid/TGridDate.h"
#include "core/model/ArcDates.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "operations/OperEditorFactory.h"
#include "platform/data/DisplayFormat.h"
#include "platform/settings/UserStore.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FlatStyle.h"
#include "platform/ui/grid/StringGrid.h"
#include "platform/ui/grid/StringGridModel.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/operations/TestOperEditor.h"
#include "tests/support/CardPackets.h"
#include "tests/support/DmFixture.h"
#include "tests/support/MoneyPostingsFixture.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace tst_balance {

using namespace ravel;
using ravel::test::child;
using Fx = test::MoneyPostingsFixture;

// The settlements windows over the in-process server, on the trade business with money operations at
// their edges (MoneyPostingsFixture) and, for the buyer, a dollar receipt and a second rate difference
// beside its sale of two ware lines, its dollar payment settled in roubles and its first rate difference.
// Every expected figure is summed here from the posting view (v_PostMoney) of the stored operations.

constexpr qint64 BalBuyer = Fx::Buyer;
constexpr qint64 BalSupplier = Fx::Supplier;
constexpr qint64 BalSidorov = Fx::Sidorov;

// One counterparty posting of a live operation, as the test reads it.
struct BalPosting {
    qint64 oper = 0;
    int kind = 0;
    qint64 moment = 0;
    qint64 cur = 0;
    qint64 summ = 0; // ten-thousandths, positive: the counterparty owes the business
    qint64 bsn = 0;
    bool in = false;
    bool settled = false; // settled in a currency of its own (shown under "Зачтено")
};

// Per currency: opening, closing, turnovers in and out.
struct BalExpected {
    std::map<qint64, std::array<qint64, 4>> byCurrency;
    qint64 bsnS1 = 0;
    qint64 bsnS2 = 0;
    QVector<BalPosting> rows; // the period's, by moment
};

QString balMoney(qint64 m4) {
    return DisplayFormat::formatCurrency(Currency{m4}, QStringLiteral("### ### ### ##0.00"));
}

QString balDay(qint64 moment) {
    return DateTime{moment}.date().toString(QStringLiteral("dd.MM.yyyy"));
}

class tst_Balance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void secondVersionFollowsThePostings_data();
    void secondVersionFollowsThePostings();
    void oneCurrencyAsked();
    void groupsOfDocumentsAndRateDifferences();
    void hiddenBalanceIsNotComputedAndKeptPerBusiness();
    void emptyResult();
    void firstVersionShowsBothSides();
    void columnSettingsOfTheFirstVersion();
    void clientSheet();
    void doubleClickOpensReadOnly_data();
    void doubleClickOpensReadOnly();
    void chosenCounterparty();
    void refreshReadsThePickersPeriod_data();
    void refreshReadsThePickersPeriod();
    void openingErrorIsShown_data();
    void openingErrorIsShown();
    void refusedLoadKeepsTheBusinessLayout();
    void readOneObjTakesTheOnlyCounterparty_data();
    void readOneObjTakesTheOnlyCounterparty();
    void escapeCloses_data();
    void escapeCloses();

private:
    QVector<BalPosting> postings(qint64 counterparty) const;
    BalExpected expect(qint64 counterparty, const QDate& from, const QDate& to) const;
    QString shortName(qint64 cur) const;
    TParamBlnc period(qint64 counterparty, const QDate& from, const QDate& to) const;

    Fx m_fx;
    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<TDM> m_dm;
};

void tst_Balance::init() {
    FlatStyle::install();
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->path());
    m_fx.start(Fx::Edges::Cards);
    // 20 dollars from the buyer into the cash desk, and a second rate difference on the buyer right after
    // its first.
    m_fx.addOper({{"OperVid", 2},
                  {"OperTypeIn", 1},
                  {"DateCreate", Fx::at(3, 7)},
                  {"Id_CurrencyOper", Fx::Usd},
                  {"PriceOper_m4", 200000},
                  {"RateOper", 92.0},
                  {"id_Acc", Fx::Cash},
                  {"id_Repr", 1},
                  {"id_ContrAgent", BalBuyer},
                  {"Koeff", 0}});
    m_fx.addOper({{"OperVid", -1},
                  {"OperTypeIn", 0},
                  {"DateCreate", Fx::at(3, 4, 15)},
                  {"Id_CurrencyOper", Fx::Usd},
                  {"PriceOper_m4", 400},
                  {"RateOper", 91.0},
                  {"id_ContrAgent", BalBuyer}});
    Options() = OptionFlags{};
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_fx.server, "user", "user"));
    TestOperEditor::registerForAllKinds();
    TestOperEditor::script() = TestOperEditor::Script{};
    TestOperEditor::script().server = m_fx.server.get();
}

void tst_Balance::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;
    for (int k = 0; k < OperEditorKindCount; ++k)
        OperEditorFactory::reset(static_cast<OperEditorKind>(k));
    Openers::get().SelectCA.reset();
    m_dm.reset();
    m_fx.server.reset();
    UserStore::setCurrentDirectory(QString());
    m_store.reset();
    setScriptFailureHandler({});
}

QVector<BalPosting> tst_Balance::postings(qint64 counterparty) const {
    server::Database db;
    db.open(m_fx.server->dbPath());
    server::Statement st = db.prepare(QStringLiteral(
        "SELECT p.id_Oper, o.OperVid, p.DateCreate, p.Id_Currency, SUM(p.Summ_m4), SUM(p.SummBsn_m4), "
        "o.OperTypeIn, CASE WHEN o.Id_CurrencySys IS NOT NULL THEN 1 ELSE 0 END "
        "FROM v_PostMoney p JOIN op_Oper2 o ON o.id_Oper = p.id_Oper "
        "WHERE p.ObjKind = 'C' AND p.ObjId = ? AND o.HidedOper = 0 "
        "GROUP BY p.id_Oper ORDER BY p.DateCreate, p.id_Oper"));
    st.bindAll({Value(counterparty)});
    QVector<BalPosting> out;
    while (st.step())
        out.append({st.columnInt(0), int(st.columnInt(1)), st.columnInt(2), st.columnInt(3), st.columnInt(4),
                    st.columnInt(5), st.columnInt(6) != 0, st.columnInt(7) != 0});
    return out;
}

BalExpected tst_Balance::expect(qint64 counterparty, const QDate& from, const QDate& to) const {
    const qint64 first = DateTime::fromQDate(from).ms;
    const qint64 last = DateTime::fromDate(to.year(), to.month(), to.day(), 23, 59, 59, 999).ms;
    BalExpected e;
    for (const BalPosting& p : postings(counterparty)) {
        if (p.moment > last)
            continue;
        if (p.moment < first) {
            e.bsnS1 += p.bsn;
            if (p.kind != -1)
                e.byCurrency[p.cur][0] += p.summ;
            continue;
        }
        e.rows.append(p);
        e.bsnS2 += p.bsn;
        if (p.kind == -1)
            continue;
        auto& f = e.byCurrency[p.cur];
        f[1] += p.summ;
        (p.in ? f[2] : f[3]) += std::llabs(p.summ);
    }
    e.bsnS2 += e.bsnS1;
    // A currency without a state or a movement in the period has no pair of columns.
    for (auto it = e.byCurrency.begin(); it != e.byCurrency.end();) {
        const qint64 cur = it->first;
        const bool moved = std::any_of(e.rows.begin(), e.rows.end(),
                                       [cur](const BalPosting& p) { return p.kind != -1 && p.cur == cur; });
        it = it->second[0] == 0 && !moved ? e.byCurrency.erase(it) : std::next(it);
    }
    for (auto& [cur, f] : e.byCurrency)
        f[1] += f[0];
    return e;
}

QString tst_Balance::shortName(qint64 cur) const {
    return m_fx.server
        ->scalar(QStringLiteral("SELECT ShortName FROM Crn_Currency WHERE Id_Currency = ?"), {cur})
        .toString();
}

TParamBlnc tst_Balance::period(qint64 counterparty, const QDate& from, const QDate& to) const {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = counterparty;
    p.DateFrom = Value(DateTime::fromQDate(from));
    p.DateTo = Value(DateTime::fromQDate(to));
    return p;
}

void tst_Balance::secondVersionFollowsThePostings_data() {
    QTest::addColumn<qint64>("counterparty");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("buyer: two currencies, ware lines, rate differences after the closing lines")
        << BalBuyer << QDate(2024, 1, 1) << QDate(2024, 3, 31);
    QTest::newRow("buyer: the sale before the period") << BalBuyer << QDate(2024, 3, 2) << QDate(2024, 3, 31);
    QTest::newRow("supplier: an offset after an opening")
        << BalSupplier << QDate(2024, 2, 6) << QDate(2024, 3, 31);
    QTest::newRow("Sidorov: an opening balance in the period")
        << BalSidorov << QDate(2024, 1, 1) << QDate(2024, 3, 31);
}

// Catches an amount under the wrong currency or side, a state, turnover or running balance that is not
// the postings', the closing lines after a rate difference, or a rate difference among the others.
void tst_Balance::secondVersionFollowsThePostings() {
    QFETCH(qint64, counterparty);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    auto w = std::make_unique<TBalance_v2>();
    w->show();
    w->Open(period(counterparty, from, to));
    const BalExpected e = expect(counterparty, from, to);
    const StringGrid& g = *child<StringGrid>(*w, "sgCard");
    const QString name =
        m_fx.server
            ->scalar(QStringLiteral("SELECT Name FROM CA_ContrAgent WHERE id_ContrAgent = ?"), {counterparty})
            .toString();
    QCOMPARE(child<QLineEdit>(*w, "edObjName")->text(), name);

    // Currencies by id, each a pair of columns; then "Комментарий", "Представитель", "Баланс".
    QVector<qint64> curs;
    for (const auto& [cur, f] : e.byCurrency)
        curs.append(cur);
    const int balanceCol = 4 + 2 * int(curs.size()) + 2;
    QCOMPARE(g.cell(balanceCol, 0), QStringLiteral("Баланс"));
    QCOMPARE(g.cell(4, 0), QStringLiteral("Движение денежных средств"));
    QCOMPARE(g.cellBlock(4, 0).width(), 2 * int(curs.size()));
    const auto column = [&](qint64 cur, bool in) { return 4 + 2 * int(curs.indexOf(cur)) + (in ? 0 : 1); };
    for (qint64 cur : curs) {
        QCOMPARE(g.cell(column(cur, true), 1), shortName(cur));
        QCOMPARE(g.cell(column(cur, true), 2), QStringLiteral("Приход"));
        QCOMPARE(g.cell(column(cur, false), 2), QStringLiteral("Расход"));
    }
    const QString rub = shortName(Fx::Rub);
    QCOMPARE(g.cell(1, 3),
             "Входящий остаток на " + from.toString("dd.MM.yyyy") + "    " + balMoney(e.bsnS1) + " " + rub);
    QCOMPARE(g.cell(1, 4), QStringLiteral("Входящее состояние повалютно"));
    for (qint64 cur : curs)
        QCOMPARE(g.cell(column(cur, true), 4), balMoney(e.byCurrency.at(cur)[0]));

    std::map<qint64, qint64> running;
    for (const auto& [cur, f] : e.byCurrency)
        running[cur] = f[0];
    int row = 5;
    const auto operationRow = [&](const BalPosting& p) {
        const TAccCardOperDate* op = w->operationOfRow(row);
        QVERIFY2(op, qPrintable(QStringLiteral("row %1").arg(row)));
        QCOMPARE(op->id_Oper, p.oper);
        QCOMPARE(op->OperVid, p.kind);
        QCOMPARE(g.cell(2, row), balDay(p.moment));
        const qint64 cur = p.kind == -1 ? Fx::Rub : p.cur;
        const qint64 amount = p.kind == -1 ? p.bsn : p.summ;
        for (qint64 c : curs)
            for (bool in : {true, false})
                QCOMPARE(g.cell(column(c, in), row),
                         c == cur && in == p.in ? balMoney(std::llabs(amount)) : QString());
        QCOMPARE(g.cell(balanceCol, row), balMoney(p.kind == -1 ? running[0] : running[p.cur]));
    };
    // The balance of a rate difference is the business currency's value after it.
    running[0] = e.bsnS1;
    for (const BalPosting& p : e.rows)
        if (p.kind != -1) {
            running[p.cur] += p.summ;
            running[0] += p.bsn;
            operationRow(p);
            ++row;
        }
    QCOMPARE(g.cell(1, row), QStringLiteral("Оборот"));
    for (qint64 cur : curs) {
        const auto& f = e.byCurrency.at(cur);
        QCOMPARE(g.cell(column(cur, true), row), f[2] ? balMoney(f[2]) : QString());
        QCOMPARE(g.cell(column(cur, false), row), f[3] ? balMoney(f[3]) : QString());
        QCOMPARE(g.cell(column(cur, true), row + 1), balMoney(f[1]));
    }
    QCOMPARE(g.cell(1, row + 1), QStringLiteral("Исходящее состояние повалютно"));
    QCOMPARE(g.cell(1, row + 2),
             "Исходящий остаток на " + to.toString("dd.MM.yyyy") + "    " + balMoney(e.bsnS2) + " " + rub);
    QCOMPARE(g.cellBlock(1, row + 2), QRect(1, row + 2, g.colCount() - 1, 1));
    row += 3;
    for (const BalPosting& p : e.rows)
        if (p.kind == -1) {
            running[0] += p.bsn;
            operationRow(p);
            ++row;
        }
    QCOMPARE(g.rowCount(), row);
    QVERIFY(w->actions().aProp->isEnabled());
    QCOMPARE(w->title(), "Взаиморасчеты с контрагентом " + name + " за период " +
                             from.toString("dd.MM.yyyy") + "-" + to.toString("dd.MM.yyyy"));
}

// The currency box narrows the next request to one currency; the window shows only its pair.
void tst_Balance::oneCurrencyAsked() {
    auto w = std::make_unique<TBalance_v2>();
    w->Open(period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31)));
    auto* cur = child<QComboBox>(*w, "lcCur");
    QCOMPARE(cur->itemText(0), QStringLiteral("все"));
    const int usd = cur->findData(QVariant(Fx::Usd));
    QVERIFY(usd > 0);
    cur->setCurrentIndex(usd);
    child<QToolButton>(*w, "BitBtn2")->click();
    QCOMPARE(w->model().rows().param("@id_Currency").toInt(), Fx::Usd);
    const StringGrid& g = *child<StringGrid>(*w, "sgCard");
    QCOMPARE(g.cell(4, 1), shortName(Fx::Usd));
    QCOMPARE(g.cell(6, 0), QStringLiteral("Комментарий")); // one pair only
}

// "По группам" asks for the ware lines one by one and folds the lines of one document; the buyer's two
// rate differences fold into one group after the closing lines, its head shown.
void tst_Balance::groupsOfDocumentsAndRateDifferences() {
    auto w = std::make_unique<TBalance_v2>();
    auto* grp = child<QCheckBox>(*w, "cbGrp");
    QVERIFY(!grp->isChecked());
    QVERIFY(!w->actions().aExpandAll->isEnabled());
    w->Open(period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31)));
    QCOMPARE(w->model().rows().param("@Det").toBool(), false);
    const StringGrid& g = *child<StringGrid>(*w, "sgCard");
    QCOMPARE(g.rowGroupCount(), 1); // the rate differences only

    grp->setChecked(true);
    QVERIFY(w->actions().aExpandAll->isEnabled());
    child<QToolButton>(*w, "BitBtn2")->click();
    QCOMPARE(w->model().rows().param("@Det").toBool(), true);
    QCOMPARE(g.rowGroupCount(), 2);
    QVector<int> heads;
    for (int r = 5; r < g.rowCount(); ++r)
        if (g.groupHeadOf(r) == r)
            heads.append(r);
    QCOMPARE(heads.size(), 2);
    // The sale's two lines: one number, one operation; the second line is folded under the first.
    const int sale = heads[0];
    QCOMPARE(g.cell(3, sale), g.cell(3, sale + 1));
    QCOMPARE(w->operationOfRow(sale)->id_Oper, w->operationOfRow(sale + 1)->id_Oper);
    QVERIFY(g.isRowShown(sale));
    QVERIFY(!g.isRowShown(sale + 1));
    // The rate differences stand last, after "Исходящий остаток".
    const int rates = heads[1];
    QCOMPARE(rates, g.rowCount() - 2);
    QVERIFY(g.cell(1, rates - 1).startsWith(QStringLiteral("Исходящий остаток на ")));
    QCOMPARE(w->operationOfRow(rates)->OperVid, -1);
    QCOMPARE(w->operationOfRow(rates + 1)->OperVid, -1);
    QVERIFY(!g.isRowShown(rates + 1));

    w->actions().aExpandAll->trigger();
    QVERIFY(g.isRowShown(sale + 1) && g.isRowShown(rates + 1));
    w->actions().aCollapseAll->trigger();
    QVERIFY(!g.isRowShown(sale + 1) && !g.isRowShown(rates + 1));

    // The next window starts as this one was left.
    w.reset();
    TBalance_v2 next;
    QVERIFY(child<QCheckBox>(next, "cbGrp")->isChecked());
}

// "Настройка" hiding "Баланс" rebuilds the grid without it at once and switches its figures off at the
// next request. The layout is the counterparty's business's: a new window asks for every column first (its
// columns were just reset by the business) and then keeps to the stored choice.
void tst_Balance::hiddenBalanceIsNotComputedAndKeptPerBusiness() {
    const auto hasBalance = [](const StringGrid& g) {
        for (int c = 0; c < g.colCount(); ++c)
            if (g.cell(c, 0) == QStringLiteral("Баланс"))
                return true;
        return false;
    };
    const TParamBlnc buyer = period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31));
    {
        auto w = std::make_unique<TBalance_v2>();
        w->Open(buyer);
        QCOMPARE(w->model().rows().param("@CalcRez").toBool(), true);
        const StringGrid& g = *child<StringGrid>(*w, "sgCard");
        QVERIFY(hasBalance(g));
        ModalScript dialogs;
        dialogs.add([](QDialog& d) {
            auto* list = child<QListWidget>(d, "ListBox1");
            const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("Баланс"), Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            found.first()->setCheckState(Qt::Unchecked);
            d.accept();
        });
        w->actions().aSettings->trigger();
        QVERIFY(!hasBalance(g));
        child<QToolButton>(*w, "BitBtn2")->click();
        QCOMPARE(w->model().rows().param("@CalcRez").toBool(), false);
        QCOMPARE(w->model().rows().param("@OpComment").toBool(), true);
        QVERIFY(!hasBalance(g));
    }
    auto w = std::make_unique<TBalance_v2>();
    w->Open(buyer);
    QCOMPARE(w->model().rows().param("@CalcRez").toBool(), true);
    QVERIFY(!hasBalance(*child<StringGrid>(*w, "sgCard")));
    child<QToolButton>(*w, "BitBtn2")->click();
    QCOMPARE(w->model().rows().param("@CalcRez").toBool(), false);
    QCOMPARE(w->model().layoutKey(QStringLiteral("R")), QStringLiteral("R\\TBalance_v2qqq1"));
}

// A period before every operation: the second version still shows its title lines without a currency
// pair; the first shows its header and one empty row and names nobody in its caption.
void tst_Balance::emptyResult() {
    const TParamBlnc before = period(BalBuyer, QDate(2023, 1, 1), QDate(2023, 1, 31));
    auto second = std::make_unique<TBalance_v2>();
    second->Open(before);
    const StringGrid& g2 = *child<StringGrid>(*second, "sgCard");
    QCOMPARE(g2.rowCount(), 3 + 5);
    QCOMPARE(g2.colCount(), 4 + second->columns().VisibleColumnCount());
    QCOMPARE(g2.cell(4, 0), QStringLiteral("Комментарий"));
    QCOMPARE(g2.cell(1, 3), "Входящий остаток на 01.01.2023    0,00 " + shortName(Fx::Rub));
    QCOMPARE(g2.cell(1, 5), QStringLiteral("Оборот"));
    QCOMPARE(g2.cell(1, 7), "Исходящий остаток на 31.01.2023    0,00 " + shortName(Fx::Rub));
    QVERIFY(!second->actions().aProp->isEnabled());

    auto first = std::make_unique<TBalance>();
    first->Open(before);
    const StringGrid& g1 = *child<StringGrid>(*first, "sgCard");
    QCOMPARE(g1.rowCount(), 4);
    QCOMPARE(g1.colCount(), 17);
    QCOMPARE(first->windowTitle(), QStringLiteral("Расчет с контрагентом - "));
    QCOMPARE(child<QLabel>(*first, "lbCrn")->text(), QStringLiteral("Валюта: "));
    QVERIFY(!first->actions().aProp->isEnabled());
}

// The first version: text rows around the operations, each operation on its side with the amount it
// settles (under "Зачтено" with its currency when paid in another), the running balance per currency.
// Catches a side swapped, a settled amount shown as paid, or a text row not spanning the row.
void tst_Balance::firstVersionShowsBothSides() {
    const QDate from(2024, 1, 1);
    const QDate to(2024, 3, 31);
    auto w = std::make_unique<TBalance>();
    w->show();
    w->Open(period(BalBuyer, from, to));
    const BalExpected e = expect(BalBuyer, from, to);
    const StringGrid& g = *child<StringGrid>(*w, "sgCard");
    const QString name =
        m_fx.server->scalar(QStringLiteral("SELECT Name FROM CA_ContrAgent WHERE id_ContrAgent = 1"))
            .toString();
    const QString rubName =
        m_fx.server->scalar(QStringLiteral("SELECT Name FROM Crn_Currency WHERE Id_Currency = 1")).toString();
    QCOMPARE(w->windowTitle(), "Расчет с контрагентом - " + name);
    QCOMPARE(child<QLabel>(*w, "lbCrn")->text(), "Валюта: " + rubName);
    QCOMPARE(w->model().printTitle(), name + " (валюта " + rubName + ")");
    QCOMPARE(g.colCount(), 17);
    QCOMPARE(g.fixedRows(), 3);
    QCOMPARE(g.cell(3, 0), QStringLiteral("Расход"));
    QCOMPARE(g.cellBlock(3, 0), QRect(3, 0, 7, 1));
    QCOMPARE(g.cell(5, 1), QStringLiteral("Зачтено"));
    QCOMPARE(g.cell(8, 2), QStringLiteral("Себестоимость"));
    QCOMPARE(g.cell(12, 0), QStringLiteral("Приход"));
    QCOMPARE(g.cellBlock(16, 1), QRect(16, 1, 1, 2));

    std::map<qint64, qint64> running;
    for (const auto& [cur, f] : e.byCurrency)
        running[cur] = f[0];
    int op = 0;
    int texts = 0;
    for (int row = 3; row < g.rowCount(); ++row) {
        const TAccCardOperDate* o = w->operationOfRow(row);
        if (!o) {
            QCOMPARE(g.cellBlock(1, row), QRect(1, row, 16, 1));
            QVERIFY(!g.cell(1, row).isEmpty());
            ++texts;
            continue;
        }
        QVERIFY(op < e.rows.size());
        const BalPosting& p = e.rows[op++];
        QCOMPARE(o->id_Oper, p.oper);
        if (p.kind == -1)
            continue;
        const int side = p.in ? 12 : 3;
        const int other = p.in ? 3 : 12;
        QCOMPARE(g.cell(p.settled ? side + 2 : side, row), balMoney(std::llabs(p.summ)));
        QCOMPARE(g.cell(p.settled ? side + 3 : side + 1, row), shortName(p.cur));
        QCOMPARE(g.cell(other, row), QString());
        if (!p.settled)
            QCOMPARE(g.cell(side + 3, row), QString());
        running[p.cur] += p.summ;
        QCOMPARE(g.cell(10, row), balMoney(running[p.cur]));
    }
    QCOMPARE(op, int(e.rows.size()));
    QVERIFY(texts >= 3);
    QVERIFY(g.cell(1, 3).startsWith(QStringLiteral("Входящий остаток на 01.01.2024")));
    // The buyer's two rate differences are one group, folded, its second row shaded as a member.
    QCOMPARE(g.rowGroupCount(), 1);
    int head = 3;
    while (head < g.rowCount() && g.groupHeadOf(head) != head)
        ++head;
    QCOMPARE(w->operationOfRow(head)->OperVid, -1);
    QVERIFY(!g.isRowShown(head + 1));
    QCOMPARE(g.model()->look(5, head + 1).background, QColor(0xEE, 0xEE, 0xEE));
    QVERIFY(!g.model()->look(5, head).background.isValid());
}

// "Настройка" of the first version hides a column by narrowing it to one pixel and gives a column shown
// again 64 pixels; its items name each column by its header cells.
void tst_Balance::columnSettingsOfTheFirstVersion() {
    auto w = std::make_unique<TBalance>();
    w->Open(period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31)));
    StringGrid& g = *child<StringGrid>(*w, "sgCard");
    QStringList items;
    ModalScript dialogs;
    const auto tick = [&](bool on) {
        dialogs.add([&items, on](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Настройка колонок"));
            auto* list = child<QListWidget>(d, "clbCols");
            items.clear();
            for (int i = 0; i < list->count(); ++i)
                items.append(list->item(i)->text());
            list->item(9)->setCheckState(on ? Qt::Checked : Qt::Unchecked); // column 10, "Баланс"
            d.accept();
        });
        w->actions().aSettings->trigger();
    };
    tick(false);
    QCOMPARE(items.size(), 16);
    QCOMPARE(items.mid(0, 5),
             (QStringList{"Тип", "Номер", "Расход/Операция/Сумма", "Валюта", "Зачтено/Сумма"}));
    QCOMPARE(items.at(15), QStringLiteral("Эквивалент"));
    QCOMPARE(g.colWidth(10), 1);
    tick(true);
    QCOMPARE(g.colWidth(10), 64);
    dialogs.reject();
    w->actions().aSettings->trigger();
    QCOMPARE(g.colWidth(10), 64);
}

// The short sheet for the counterparty: a settled payment shows what it set off, not what was paid; text
// rows span the five columns; the sheet starts under the title, or at the top without one.
void tst_Balance::clientSheet() {
    auto w = std::make_unique<TBalance>();
    w->Open(period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31)));
    const StringGrid& g = *child<StringGrid>(*w, "sgCard");
    const QString title = w->model().printTitle();
    WorkbookWriter wb;
    WriteBalanceClientSheet(wb, g, title);
    QCOMPARE(wb.value(1, 1).toString(), title);
    QVERIFY(wb.formatAt(1, 1).bold);
    QCOMPARE(wb.value(3, 1).toString(), QStringLiteral("Расход"));
    QCOMPARE(wb.value(3, 3).toString(), QStringLiteral("Баланс"));
    QCOMPARE(wb.value(3, 4).toString(), QStringLiteral("Приход"));
    QCOMPARE(wb.value(4, 5).toString(), QStringLiteral("Валюта"));
    QVERIFY(wb.merges().contains(CellRange{3, 3, 4, 3}));
    QVERIFY(wb.merges().contains(CellRange{3, 4, 3, 5}));

    int settled = 0;
    for (int row = 3; row < g.rowCount(); ++row) {
        const int sheetRow = 5 + row - 3;
        if (!w->operationOfRow(row)) {
            QVERIFY(wb.merges().contains(CellRange{sheetRow, 1, sheetRow, 5}));
            QCOMPARE(wb.value(sheetRow, 1).toString(), g.cell(1, row));
            continue;
        }
        QVERIFY(wb.formatAt(sheetRow, 3).border);
        if (g.cell(6, row).isEmpty())
            continue;
        ++settled; // the dollar payment settled as 4 550 roubles
        QCOMPARE(wb.value(sheetRow, 1).toDouble(), 4550.0);
        QCOMPARE(wb.value(sheetRow, 2).toString(), shortName(Fx::Rub));
        QVERIFY(wb.value(sheetRow, 4).isNull());
    }
    QCOMPARE(settled, 1);

    WorkbookWriter untitled;
    WriteBalanceClientSheet(untitled, g, QStringLiteral("  "));
    QCOMPARE(untitled.value(1, 1).toString(), QStringLiteral("Расход"));
    QCOMPARE(untitled.value(3, 1).toString(), g.cell(1, 3));
}

// A double click on an operation row opens its operation read-only in the editor of its kind, in either
// version; a double click on a title or closing line opens nothing.
void tst_Balance::doubleClickOpensReadOnly_data() {
    QTest::addColumn<bool>("second");
    QTest::addColumn<qint64>("counterparty");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("editor");
    for (bool second : {false, true}) {
        const char* v = second ? "second" : "first";
        QTest::addRow("%s: ware", v) << second << BalBuyer << 1 << int(OperEditorKind::Ware);
        QTest::addRow("%s: payment", v) << second << BalBuyer << 2 << int(OperEditorKind::Fin);
        QTest::addRow("%s: rate difference", v) << second << BalBuyer << -1 << int(OperEditorKind::CrnCh);
        QTest::addRow("%s: offset", v) << second << BalSupplier << 4 << int(OperEditorKind::Offset);
        QTest::addRow("%s: opening balance", v) << second << BalSidorov << 102 << int(OperEditorKind::FinFFF);
    }
}

void tst_Balance::doubleClickOpensReadOnly() {
    QFETCH(bool, second);
    QFETCH(qint64, counterparty);
    QFETCH(int, kind);
    QFETCH(int, editor);
    std::unique_ptr<QWidget> w;
    std::function<const TAccCardOperDate*(int)> opOf;
    const TParamBlnc p = period(counterparty, QDate(2024, 1, 1), QDate(2024, 3, 31));
    if (second) {
        auto* b = new TBalance_v2;
        w.reset(b);
        b->show();
        b->Open(p);
        opOf = [b](int r) { return b->operationOfRow(r); };
    } else {
        auto* b = new TBalance;
        w.reset(b);
        b->show();
        b->Open(p);
        opOf = [b](int r) { return b->operationOfRow(r); };
    }
    StringGrid& g = *child<StringGrid>(*w, "sgCard");
    QTableView* view = g.view();
    const auto doubleClick = [&](int row) {
        const QModelIndex index = view->model()->index(row, 2);
        view->scrollTo(index);
        const QRect cell = view->visualRect(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
    };
    doubleClick(3); // the first line: a title or a text row
    QCOMPARE(TestOperEditor::script().made.size(), 0);

    int row = -1;
    for (int r = 3; r < g.rowCount() && row < 0; ++r)
        if (opOf(r) && opOf(r)->OperVid == kind && g.isRowShown(r))
            row = r;
    QVERIFY(row > 0);
    doubleClick(row);
    QCOMPARE(TestOperEditor::script().made, (QList<OperEditorKind>{static_cast<OperEditorKind>(editor)}));
    const TOperParamz& opened = TestOperEditor::script().initialized.last();
    QCOMPARE(opened.id_Oper, opOf(row)->id_Oper);
    QVERIFY(opened.ReadOnly);
    QCOMPARE(opened.is_Mirr, false);
}

// "..." takes a counterparty of any business and both versions read it at once (the first one waited for
// the refresh button and printed the chosen name over the former counterparty's rows); both follow the
// chosen counterparty's business.
void tst_Balance::chosenCounterparty() {
    QString asked;
    Openers::get().SelectCA.set([&](Value& id, QString& name, const Value&, const Value& bsn, int func) {
        asked = QStringLiteral("%1/%2/%3").arg(id.toString(), bsn.toString()).arg(func);
        id = BalSupplier;
        name = QStringLiteral("Поставщик");
        return true;
    });
    auto second = std::make_unique<TBalance_v2>();
    second->Open(period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31)));
    child<QToolButton>(*second, "BitBtn1")->click();
    QCOMPARE(asked, QStringLiteral("1//2002"));
    QCOMPARE(child<QLineEdit>(*second, "edObjName")->text(), QStringLiteral("Поставщик"));
    QCOMPARE(second->model().rows().param("@id_ContrAgent").toInt(), BalSupplier);
    // The period stays the pickers'.
    QCOMPARE(child<QDateEdit>(*second, "dtFrom")->date(), QDate(2024, 1, 1));
    QCOMPARE(second->model().rows().param("@DateFrom").toDateTime(), DateTime::fromDate(2024, 1, 1));

    auto first = std::make_unique<TBalance>();
    first->Open(period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31)));
    child<QToolButton>(*first, "BitBtn1")->click();
    QCOMPARE(first->model().rows().param("@id_ContrAgent").toInt(), BalSupplier);
    QCOMPARE(first->model().rows().param("@DateTo").toDateTime(),
             DateTime::fromDate(2024, 3, 31, 23, 59, 59, 999));
}

void tst_Balance::refreshReadsThePickersPeriod_data() {
    QTest::addColumn<bool>("second");
    QTest::newRow("first version") << false;
    QTest::newRow("second version") << true;
}

// Catches a refresh that reads the period of the last request again and puts it back into the pickers: the
// period the user set, and in the second version the one the date menu set, is what the refresh asks for.
void tst_Balance::refreshReadsThePickersPeriod() {
    QFETCH(bool, second);
    std::unique_ptr<QWidget> w;
    std::function<const ClientDataSet&()> rows;
    if (second) {
        auto* b = new TBalance_v2;
        w.reset(b);
        rows = [b]() -> const ClientDataSet& { return b->model().rows(); };
        b->show();
        b->Open(period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31)));
    } else {
        auto* b = new TBalance;
        w.reset(b);
        rows = [b]() -> const ClientDataSet& { return b->model().rows(); };
        b->show();
        b->Open(period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31)));
    }
    auto* from = child<QDateEdit>(*w, "dtFrom");
    auto* to = child<QDateEdit>(*w, "dtTo");
    from->setDate(QDate(2024, 2, 1));
    to->setDate(QDate(2024, 2, 29));
    child<QToolButton>(*w, "BitBtn2")->click();
    QCOMPARE(rows().param("@DateFrom").toDateTime(), DateTime::fromDate(2024, 2, 1));
    QCOMPARE(rows().param("@DateTo").toDateTime(), DateTime::fromDate(2024, 2, 29, 23, 59, 59, 999));
    QCOMPARE(from->date(), QDate(2024, 2, 1));
    QCOMPARE(to->date(), QDate(2024, 2, 29));
    if (second) {
        const StringGrid& g = *child<StringGrid>(*w, "sgCard");
        QVERIFY2(g.cell(1, 3).startsWith(QStringLiteral("Входящий остаток на 01.02.2024")),
                 qPrintable(g.cell(1, 3)));
    }
    // A second refresh with the pickers untouched asks for the same period.
    child<QToolButton>(*w, "BitBtn2")->click();
    QCOMPARE(rows().param("@DateFrom").toDateTime(), DateTime::fromDate(2024, 2, 1));
    if (!second)
        return;
    // The date menu works after the first load: its period is the next request's.
    QMenu* menu = child<QToolButton>(*w, "btnDate")->menu();
    QAction* lastMonth = menu->actions().last();
    QCOMPARE(lastMonth->text(), QStringLiteral("Прошлый месяц"));
    lastMonth->trigger();
    const auto range = ArcDates::range(ArcDates::Item::LastMonth, QDate::currentDate());
    child<QToolButton>(*w, "BitBtn2")->click();
    QCOMPARE(rows().param("@DateFrom").toDateTime(), DateTime::fromQDate(range.first));
    QCOMPARE(rows().param("@DateTo").toDateTime().date(), range.second);
    QCOMPARE(from->date(), range.first);
}

// A refused first load closes the window and says why, in the error's own words; nothing is left open.
void tst_Balance::openingErrorIsShown_data() {
    QTest::addColumn<bool>("second");
    QTest::newRow("first version") << false;
    QTest::newRow("second version") << true;
}

void tst_Balance::openingErrorIsShown() {
    QFETCH(bool, second);
    m_fx.server->execute(QStringLiteral("UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2"));
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    const TParamBlnc p = period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31));
    if (second)
        ShowBalance_v2(p);
    else
        ShowBalance(p);
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log().first().kind, MessageKind::Error);
    QCOMPARE(boxes.log().first().text, QStringLiteral("Контрагент с кодом 1 не разрешен пользователю."));
    QCOMPARE(boxes.log().first().caption, applicationTitle());
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TBalance*>(w) && !qobject_cast<TBalance_v2*>(w));
}

// A load refused right after a business change leaves the columns reset to the standard ones; closing
// then must not store them over that business's layout.
void tst_Balance::refusedLoadKeepsTheBusinessLayout() {
    const QString key = RegKeyPath() + QStringLiteral("\\TBalance_v2qqq3");
    {
        TGridDate cols;
        for (const AccCardColumn& c : AccCardModel::standardColumns())
            cols.AddColumn(-1, c.caption, c.field, c.field != QStringLiteral("TotalRez"));
        cols.SaveLayout(key);
    }
    test::ScriptedConnection scripted;
    ServerConnection* real = m_dm->rsCA;
    m_dm->rsCA = &scripted;
    scripted.answer(QStringLiteral("CA_CAGetProp"), 1, {Value(), QStringLiteral("ООО Другой"), 3});
    scripted.rows(QStringLiteral("dsCur2"), test::currencyNames({{1, QStringLiteral("RUB")}}));
    scripted.rows(QStringLiteral("dsExtDataDict"), test::extDataNames({}));
    auto w = std::make_unique<TBalance_v2>();
    QVERIFY_THROWS_EXCEPTION(std::exception, w->Open(period(40, QDate(2024, 1, 1), QDate(2024, 3, 31))));
    QCOMPARE(w->model().layoutKey(RegKeyPath()), key);
    w.reset();
    m_dm->rsCA = real;
    TGridDate stored;
    for (const AccCardColumn& c : AccCardModel::standardColumns())
        stored.AddColumn(-1, c.caption, c.field, true);
    stored.LoadLayout(key);
    QVERIFY(!stored.IsColumnVisible(QStringLiteral("TotalRez")));
}

// "ReadOneObj" with a user who sees one counterparty only: a window opened without one reads his.
void tst_Balance::readOneObjTakesTheOnlyCounterparty_data() {
    QTest::addColumn<bool>("second");
    QTest::newRow("first version") << false;
    QTest::newRow("second version") << true;
}

void tst_Balance::readOneObjTakesTheOnlyCounterparty() {
    QFETCH(bool, second);
    m_fx.server->exec(
        QStringLiteral("UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2; "
                       "INSERT INTO Usr_Permit (id_Group, id_business, id_ContrAgent) VALUES (2, 1, 1)"));
    Options().ReadOneObj = true;
    const QString name =
        m_fx.server->scalar(QStringLiteral("SELECT Name FROM CA_ContrAgent WHERE id_ContrAgent = 1"))
            .toString();
    TParamBlnc p = period(BalBuyer, QDate(2024, 1, 1), QDate(2024, 3, 31));
    p.id_ContrAgent = Value();
    std::unique_ptr<QWidget> w;
    const ClientDataSet* rows = nullptr;
    if (second) {
        auto* b = new TBalance_v2;
        w.reset(b);
        b->Open(p);
        rows = &b->model().rows();
    } else {
        auto* b = new TBalance;
        w.reset(b);
        b->Open(p);
        rows = &b->model().rows();
    }
    QVERIFY(rows->active());
    QCOMPARE(rows->param("@id_ContrAgent").toInt(), BalBuyer);
    QCOMPARE(child<QLineEdit>(*w, "edObjName")->text(), name);
}

enum class CardOf { AccountCard, AccountCardV2, AccountsCard, AccountsCardV2, Settlements, SettlementsV2 };

QWidget* newCard(CardOf kind) {
    switch (kind) {
    case CardOf::AccountCard:
        return new TAccCard;
    case CardOf::AccountCardV2:
        return new TAccCard_v2;
    case CardOf::AccountsCard:
        return new TAccCard_Adv;
    case CardOf::AccountsCardV2:
        return new TAccCard_adv_v2;
    case CardOf::Settlements:
        return new TBalance;
    case CardOf::SettlementsV2:
        return new TBalance_v2;
    }
    return nullptr;
}

void tst_Balance::escapeCloses_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("Карточка счета") << int(CardOf::AccountCard);
    QTest::newRow("Карточка счета, второй вариант") << int(CardOf::AccountCardV2);
    QTest::newRow("Движение по счетам") << int(CardOf::AccountsCard);
    QTest::newRow("Расширенное движение по счетам") << int(CardOf::AccountsCardV2);
    QTest::newRow("Расчет с контрагентом") << int(CardOf::Settlements);
    QTest::newRow("Взаиморасчеты с контрагентом") << int(CardOf::SettlementsV2);
}

// Catches a card deaf to Escape («Карточка счета» was), or one that hears it only with the focus on
// the window itself: Escape pressed in the grid closes every card as «Закрыть» does, and it goes.
void tst_Balance::escapeCloses() {
    QFETCH(int, kind);
    QPointer<QWidget> w = newCard(static_cast<CardOf>(kind));
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTableView* grid = child<StringGrid>(w, "sgCard")->view();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
}

RAVEL_TEST_MAIN(tst_Balance)

} // namespace tst_balance

#include "tst_balance.moc"
