#include "accounts/CurrencyCardGrid.h"
#include "accounts/TAccCard_Adv.h"
#include "accounts/TAccCard_adv_v2.h"
#include "catalogs/admin/TfObjList.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/StringGrid.h"
#include "tests/operations/TestOperEditor.h"
#include "tests/support/ClientCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/MoneyPostingsFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <map>
#include <memory>

namespace tst_accadvcards {

using namespace ravel;
using ravel::test::child;

// The extended account cards as windows, offscreen against the server with the trade business's money
// operations (payments in roubles and dollars, a transfer between the bank and the cash desk, rate
// differences, a tiny euro receipt, an opening balance). Every expected row is summed here from the
// postings of the listed accounts, merged as one card orders them: by moment, operation and side.

using Fx = test::MoneyPostingsFixture;
constexpr qint64 Bank = Fx::Bank;
constexpr qint64 Cash = Fx::Cash;
constexpr qint64 Usd = Fx::Usd;
constexpr qint64 CashGroup = 2; // "Кассы", holding the cash desk only

// A posting with the account whose card shows it.
struct AdvPosting {
    test::MoneyPosting p;
    qint64 account;
};

QString money(qint64 m4) {
    return AccCardModel::amountText(Currency{m4});
}

TParamBlnc advRecord(const Value& business, const Value& account, const Value& group, const QDate& from,
                     const QDate& to) {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = business;
    p.id_Acc = account;
    p.id_AccGroup = group;
    p.DateFrom = from.isValid() ? Value(DateTime::fromQDate(from)) : Value();
    p.DateTo = to.isValid() ? Value(DateTime::fromQDate(to)) : Value();
    return p;
}

qint64 dayStart(const QDate& d) {
    return DateTime::fromQDate(d).ms;
}

qint64 dayEnd(const QDate& d) {
    return DateTime::fromDate(d.year(), d.month(), d.day(), 23, 59, 59, 999).ms;
}

// The first grid row whose operation is the one asked for; -1 when none.
template <class Card> int rowOf(Card& card, const StringGrid& g, qint64 oper, bool mirr) {
    for (int r = 0; r < g.rowCount(); ++r)
        if (const TAccCardOperDate* op = card.operationOfRow(r);
            op && op->id_Oper == oper && op->is_Mirr == mirr)
            return r;
    return -1;
}

class tst_AccAdvCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void secondCardEqualsThePostings_data();
    void secondCardEqualsThePostings();
    void hiddenColumnIsSwitchedOffAndSurvivesABusinessChange();
    void nothingListedThenABusinessAndAnAccount();
    void firstCardEqualsThePostings();
    void firstCardWaitsForABusinessAndKeepsItsRows();
    void openersCheckTheRightAndLoad_data();
    void openersCheckTheRightAndLoad();
    void doubleClickOpensTheEditorReadOnly_data();
    void doubleClickOpensTheEditorReadOnly();
    void statesAloneOfferNoOperation_data();
    void statesAloneOfferNoOperation();

private:
    // The listed accounts' postings as one card orders them.
    QVector<AdvPosting> merged(std::initializer_list<qint64> accounts, const Value& currency) const {
        QVector<AdvPosting> all;
        for (qint64 a : accounts)
            for (const test::MoneyPosting& p : m_fx.postings(false, a, currency))
                all.append({p, a});
        std::stable_sort(all.begin(), all.end(), [](const AdvPosting& a, const AdvPosting& b) {
            if (a.p.moment != b.p.moment)
                return a.p.moment < b.p.moment;
            if (a.p.oper != b.p.oper)
                return a.p.oper < b.p.oper;
            return a.p.mirr < b.p.mirr;
        });
        return all;
    }
    static QVector<test::MoneyPosting> postingsOf(const QVector<AdvPosting>& rows) {
        QVector<test::MoneyPosting> out;
        for (const AdvPosting& r : rows)
            out.append(r.p);
        return out;
    }
    QString shortName(qint64 currency) const {
        return m_fx.server->scalar("SELECT ShortName FROM Crn_Currency WHERE Id_Currency = ?", {currency})
            .toString();
    }
    QString accountName(qint64 account) const {
        return m_fx.server->scalar("SELECT Name FROM Acc_Acc WHERE id_Acc = ?", {account}).toString();
    }

    Fx m_fx;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
};

void tst_AccAdvCards::init() {
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->filePath("store"));
    Options() = OptionFlags{};
    m_fx.start(Fx::Edges::Cards);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_fx.server, "user", "user"));
    TestOperEditor::script() = {};
    TestOperEditor::registerForAllKinds();
}

void tst_AccAdvCards::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TestOperEditor*>(w))
            delete w;
    m_dm.reset();
    m_fx.server.reset();
    m_store.reset();
    setScriptFailureHandler({});
}

void tst_AccAdvCards::secondCardEqualsThePostings_data() {
    QTest::addColumn<qint64>("account");  // 0: none
    QTest::addColumn<qint64>("group");    // 0: none
    QTest::addColumn<qint64>("currency"); // 0: every currency
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("the bank and the cash group: a transfer's two sides, rate differences, a tiny euro")
        << Bank << CashGroup << 0ll << QDate(2024, 2, 13) << QDate(2024, 3, 31);
    QTest::newRow("the bank in dollars: rate differences without a rouble pair")
        << Bank << 0ll << Usd << QDate(2024, 2, 13) << QDate(2024, 3, 31);
    QTest::newRow("the cash group after its last movement: states only")
        << 0ll << CashGroup << 0ll << QDate(2024, 3, 10) << QDate(2024, 3, 31);
}

// Catches a row of the merged accounts missing or out of order, an amount on the wrong side or in the
// wrong currency's pair, a running balance, state or turnover that does not add up over both accounts,
// a turnover under 0.005 shown, the footer among the rate differences, or the rate differences unfolded.
void tst_AccAdvCards::secondCardEqualsThePostings() {
    QFETCH(qint64, account);
    QFETCH(qint64, group);
    QFETCH(qint64, currency);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    auto card = std::make_unique<TAccCard_adv_v2>();
    card->Open(advRecord(1, account ? Value(account) : Value(), group ? Value(group) : Value(), from, to));
    if (currency) {
        auto* lcCur = child<QComboBox>(*card, "lcCur");
        lcCur->setCurrentIndex(lcCur->findData(QVariant::fromValue(currency)));
        QVERIFY(lcCur->currentIndex() > 0);
        child<QToolButton>(*card, "BitBtn2")->click();
        QCOMPARE(card->model().rows().param("@id_Currency").toInt(), currency);
    }
    ClientDataSet& sent = card->model().rows();
    QCOMPARE(sent.param("@id_business").toInt(), 1);
    QCOMPARE(sent.param("@id_AccList").isNull(), account == 0);
    QCOMPARE(sent.param("@id_AccGroupList").isNull(), group == 0);

    QVector<qint64> accounts;
    if (account)
        accounts.append(account);
    if (group)
        accounts.append(Cash);
    const Value cur = currency ? Value(currency) : Value();
    const QVector<AdvPosting> all =
        accounts.size() == 2 ? merged({accounts[0], accounts[1]}, cur) : merged({accounts[0]}, cur);
    const test::ExpectedCard e = test::expectCard(postingsOf(all), dayStart(from), dayEnd(to));

    const StringGrid& g = *child<StringGrid>(*card, "sgCard");
    std::map<qint64, int> pair; // currency -> its "Приход" column
    for (const auto& [id, figures] : e.byCurrency) {
        const int k = int(pair.size());
        pair[id] = acccard::CurrencyLeadCols + 2 * k;
        QCOMPARE(g.cell(pair[id], 1), shortName(id));
    }
    const int ncur = int(pair.size());
    const int balanceCol = acccard::CurrencyLeadCols + 2 * ncur + 2;
    QCOMPARE(g.cell(balanceCol, 0), QStringLiteral("Баланс"));

    int row = acccard::CurrencyFixedRows;
    QCOMPARE(g.cell(1, row), QStringLiteral("Входящий остаток на ") + from.toString("dd.MM.yyyy") + "    " +
                                 money(e.bsnS1) + " руб.");
    ++row;
    QCOMPARE(g.cell(1, row), QStringLiteral("Входящее состояние повалютно"));
    for (const auto& [id, figures] : e.byCurrency)
        QCOMPARE(g.cell(pair[id], row), money(figures[0]));
    ++row;

    QVector<AdvPosting> order = all;
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](const AdvPosting& r) {
                                   return r.p.moment < dayStart(from) || r.p.moment > dayEnd(to);
                               }),
                order.end());
    std::stable_partition(order.begin(), order.end(), [](const AdvPosting& r) { return r.p.kind != -1; });
    std::map<qint64, qint64> running;
    for (const auto& [id, figures] : e.byCurrency)
        running[id] = figures[0];
    qint64 bsn = e.bsnS1;
    bool footer = false;
    const auto checkFooter = [&] {
        QCOMPARE(g.cell(1, row), QStringLiteral("Оборот"));
        for (const auto& [id, figures] : e.byCurrency) {
            QCOMPARE(g.cell(pair[id], row), std::llabs(figures[2]) < 50 ? QString() : money(figures[2]));
            QCOMPARE(g.cell(pair[id] + 1, row), std::llabs(figures[3]) < 50 ? QString() : money(figures[3]));
        }
        QCOMPARE(g.cell(1, row + 1), QStringLiteral("Исходящее состояние повалютно"));
        for (const auto& [id, figures] : e.byCurrency)
            QCOMPARE(g.cell(pair[id], row + 1), money(figures[1]));
        QCOMPARE(g.cell(1, row + 2), QStringLiteral("Исходящий остаток на ") + to.toString("dd.MM.yyyy") +
                                         "    " + money(e.bsnS2) + " руб.");
        QCOMPARE(g.cellBlock(1, row + 2), QRect(1, row + 2, g.colCount() - 1, 1));
        row += 3;
        footer = true;
    };
    QVector<int> rateRows;
    for (const AdvPosting& r : order) {
        const test::MoneyPosting& p = r.p;
        if (p.kind == -1 && !footer)
            checkFooter();
        const TAccCardOperDate* op = card->operationOfRow(row);
        QVERIFY2(op, qPrintable(QString("row %1").arg(row)));
        QCOMPARE(op->id_Oper, p.oper);
        QCOMPARE(op->is_Mirr, p.mirr);
        QCOMPARE(op->OperVid, p.kind);
        bsn += p.bsn;
        if (p.kind == -1) {
            rateRows.append(row);
            // A rate difference is the base currency's, shown in the roubles' pair when the result has it.
            if (pair.count(Fx::Rub))
                QCOMPARE(g.cell(pair[Fx::Rub] + (p.in ? 0 : 1), row), money(std::llabs(p.bsn)));
            QCOMPARE(g.cell(balanceCol, row), money(bsn));
        } else {
            QCOMPARE(g.cell(pair[p.cur] + (p.in ? 0 : 1), row), money(std::llabs(p.summ)));
            QCOMPARE(g.cell(pair[p.cur] + (p.in ? 1 : 0), row), QString());
            running[p.cur] += p.summ;
            QCOMPARE(g.cell(balanceCol, row), money(running[p.cur]));
        }
        ++row;
    }
    if (!footer)
        checkFooter();
    QCOMPARE(g.rowCount(), row);
    QCOMPARE(bsn, e.bsnS2);

    // Consecutive rate differences are one group, folded under its first row.
    for (int i = 1; i < rateRows.size(); ++i) {
        QCOMPARE(g.groupHeadOf(rateRows[i]), rateRows[0]);
        QVERIFY(!g.isRowShown(rateRows[i]));
    }
    if (e.byCurrency.count(Fx::Eur)) {
        // Four ten-thousandths of a euro: no turnover shown, the state still is.
        QCOMPARE(g.cell(pair[Fx::Eur], row - int(rateRows.size()) - 3), QString());
        QCOMPARE(g.cell(pair[Fx::Eur], row - int(rateRows.size()) - 2), QStringLiteral("0,00"));
    }
    QVERIFY(!order.isEmpty() || card->operationOfRow(row - 1) == nullptr);
}

// Catches a hidden column still asked of the server, the layout lost between cards, or a business change
// storing the standard columns over the saved layout.
void tst_AccAdvCards::hiddenColumnIsSwitchedOffAndSurvivesABusinessChange() {
    const auto record = advRecord(1, Bank, Value(), QDate(2024, 2, 13), QDate(2024, 3, 31));
    auto card = std::make_unique<TAccCard_adv_v2>();
    card->Open(record);
    QCOMPARE(card->model().rows().param("@CalcRez").toBool(), true);
    for (const auto& c : card->columns().Columns)
        if (c->Name == QStringLiteral("TotalRez"))
            c->Visible = false;
    card->columns().SortColumns();
    child<QToolButton>(*card, "BitBtn2")->click();
    ClientDataSet& sent = card->model().rows();
    QCOMPARE(sent.param("@CalcRez").toBool(), false);
    QCOMPARE(sent.param("@OpComment").toBool(), true);
    QCOMPARE(sent.param("@Repr").toBool(), true);
    const StringGrid& g = *child<StringGrid>(*card, "sgCard");
    for (int c = 0; c < g.colCount(); ++c)
        QVERIFY(g.cell(c, 0) != QStringLiteral("Баланс"));

    // Another business: the rows stay until the next refresh; the columns stay as the user left them.
    const int rows = g.rowCount();
    child<TfBsnSelector>(*card, "fBsnSelector1")->SetID_Bsn(Value());
    QCOMPARE(g.rowCount(), rows);
    QCOMPARE(child<TfObjList>(*card, "fObjList1")->Count(), 0);
    QVERIFY(!card->columns().IsColumnVisible(QStringLiteral("TotalRez")));
    card.reset();

    // The next card restores the business's list, asks at once and keeps "Баланс" hidden.
    card = std::make_unique<TAccCard_adv_v2>();
    card->Open(advRecord(1, Value(), Value(), QDate(2024, 2, 13), QDate(2024, 3, 31)));
    QCOMPARE(card->model().rows().param("@id_AccList").toString(), QString::number(Bank));
    QVERIFY(!card->columns().IsColumnVisible(QStringLiteral("TotalRez")));
    child<QToolButton>(*card, "BitBtn2")->click();
    QCOMPARE(card->model().rows().param("@CalcRez").toBool(), false);
    QVERIFY(card->operationOfRow(acccard::CurrencyFixedRows + 2) != nullptr);
}

// Catches a first request held back or sent with a business, a refresh sent for an empty list, the
// currency list left empty once a business is chosen, or an account added later not asked for.
void tst_AccAdvCards::nothingListedThenABusinessAndAnAccount() {
    TParamBlnc fresh;
    InitParamBlnc(fresh);
    auto card = std::make_unique<TAccCard_adv_v2>();
    card->Open(fresh);
    ClientDataSet& sent = card->model().rows();
    QVERIFY(card->model().hasResult());
    QCOMPARE(sent.param("@id_business").toInt(), -1);
    QVERIFY(sent.param("@id_AccList").isNull() && sent.param("@id_AccGroupList").isNull());
    QVERIFY(!card->actions().aProp->isEnabled());
    const StringGrid& g = *child<StringGrid>(*card, "sgCard");
    for (int r = 0; r < g.rowCount(); ++r)
        QVERIFY(card->operationOfRow(r) == nullptr);
    auto* lcCur = child<QComboBox>(*card, "lcCur");
    QCOMPARE(lcCur->count(), 1);

    auto* list = child<TfObjList>(*card, "fObjList1");
    child<QDateEdit>(*card, "dtFrom")->setDate(QDate(2024, 1, 1));
    {
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        child<QToolButton>(*card, "BitBtn2")->click();
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log()[0].caption, QStringLiteral("Выберите счет"));
        QCOMPARE(boxes.log()[0].text, QStringLiteral("Не выбран ни один счет"));
        QCOMPARE(boxes.log()[0].kind, MessageKind::Confirmation);
    }
    QVERIFY(card->model().params().dateFrom != QDate(2024, 1, 1));

    child<TfBsnSelector>(*card, "fBsnSelector1")->SetID_Bsn(1);
    QVERIFY(lcCur->count() > 2);
    QVERIFY(lcCur->findText(QStringLiteral("все")) == 0);
    list->AddObject(2, Bank);
    QCOMPARE(list->Count(), 1);
    child<QToolButton>(*card, "BitBtn2")->click();
    QCOMPARE(sent.param("@id_business").toInt(), 1);
    QCOMPARE(sent.param("@id_AccList").toString(), QString::number(Bank));
    QCOMPARE(card->model().params().dateFrom, QDate(2024, 1, 1));
    QVERIFY(card->actions().aProp->isEnabled());
    QVERIFY(card->printTitle().contains(accountName(Bank)));
    QVERIFY(card->printTitle().endsWith(QStringLiteral(" за период 01.01.2024-") +
                                        QDate::currentDate().toString("dd.MM.yyyy")));
}

// Catches the first extended card's rows out of the merged order, a side or the account of a row taken
// wrongly, the running total off, an operation number reformatted as money, or an empty result shown as
// rows.
void tst_AccAdvCards::firstCardEqualsThePostings() {
    // Without a business prefix every operation number reads as a number: "-12".
    m_fx.server->execute("UPDATE Bsn_Business SET Num = '' WHERE id_business = 1");
    m_fx.server->execute("INSERT INTO Acc_Acc (id_Acc, id_business, Name) VALUES (50, 1, 'Пустой')");
    auto card = std::make_unique<TAccCard_Adv>();
    card->Open(advRecord(1, 50, Value(), QDate(2024, 2, 13), QDate(2024, 3, 31)));
    // An account without a movement or a state: no rows, the header and two empty rows. The record's dates
    // are not the card's.
    QCOMPARE(card->model().params().dateFrom, QDate::currentDate().addDays(-7));
    const StringGrid& g = *child<StringGrid>(*card, "sgCard");
    QVERIFY(card->model().hasResult());
    QCOMPARE(g.rowCount(), 4);
    QCOMPARE(g.cell(3, 0), QStringLiteral("В учетной валюте"));
    QCOMPARE(g.cellBlock(4, 0), QRect(4, 0, 2, 1));
    QCOMPARE(g.cell(8, 1), QStringLiteral("Валюта"));
    QVERIFY(!card->actions().aProp->isEnabled());

    // The empty account stays listed beside the bank and the cash group and adds nothing.
    auto* list = child<TfObjList>(*card, "fObjList1");
    list->AddObject(2, Bank);
    list->AddObject(10, CashGroup);
    QCOMPARE(list->Count(), 3);
    const QDate from(2024, 2, 13);
    const QDate to(2024, 3, 31);
    child<QDateEdit>(*card, "dtFrom")->setDate(from);
    child<QDateEdit>(*card, "dtTo")->setDate(to);
    child<QToolButton>(*card, "BitBtn2")->click();
    QVERIFY(card->actions().aProp->isEnabled());

    const QVector<AdvPosting> all = merged({Bank, Cash}, Value());
    const test::ExpectedCard e = test::expectCard(postingsOf(all), dayStart(from), dayEnd(to));
    std::map<qint64, qint64> running;
    for (const auto& [id, figures] : e.byCurrency)
        running[id] = figures[0];
    qint64 bsn = e.bsnS1;
    int row = 2;
    for (size_t i = 0; i < e.byCurrency.size(); ++i, ++row) {
        QVERIFY(g.cell(1, row).startsWith(QStringLiteral("Входящий остаток")));
        QCOMPARE(g.cellBlock(1, row), QRect(1, row, 8, 1));
        QVERIFY(card->operationOfRow(row) == nullptr);
    }
    for (const AdvPosting& r : all) {
        const test::MoneyPosting& p = r.p;
        if (p.moment < dayStart(from) || p.moment > dayEnd(to))
            continue;
        const TAccCardOperDate* op = card->operationOfRow(row);
        QVERIFY2(op, qPrintable(QString("row %1").arg(row)));
        QCOMPARE(op->id_Oper, p.oper);
        QCOMPARE(op->is_Mirr, p.mirr);
        QCOMPARE(g.cell(1, row), "-" + QString::number(p.oper));
        QCOMPARE(g.cell(2, row), accountName(r.account));
        QCOMPARE(g.cell(3, row), money(std::llabs(p.bsn)));
        bsn += p.bsn;
        if (p.kind == -1) {
            QCOMPARE(g.cell(4, row), QString());
            QCOMPARE(g.cell(7, row), QString());
            QCOMPARE(g.cell(6, row), money(bsn));
        } else {
            const int side = p.in ? 7 : 4;
            QCOMPARE(g.cell(side, row), money(std::llabs(p.summ)));
            QCOMPARE(g.cell(side + 1, row), shortName(p.cur));
            QCOMPARE(g.cell(p.in ? 4 : 7, row), QString());
            running[p.cur] += p.summ;
            QCOMPARE(g.cell(6, row), money(running[p.cur]));
        }
        ++row;
    }
    for (size_t i = 0; i < 2 * e.byCurrency.size(); ++i, ++row)
        QVERIFY(card->operationOfRow(row) == nullptr && !g.cell(1, row).isEmpty());
    QCOMPARE(g.rowCount(), row);
    QCOMPARE(g.rowGroupCount(), 0);
}

// Catches the first card asking without a listed account, offering objects of no business, dropping its
// rows on a business change, or taking another business's kept list.
void tst_AccAdvCards::firstCardWaitsForABusinessAndKeepsItsRows() {
    TParamBlnc none;
    InitParamBlnc(none);
    auto card = std::make_unique<TAccCard_Adv>();
    card->Open(none);
    QVERIFY(!card->model().hasResult());
    auto* list = child<TfObjList>(*card, "fObjList1");
    QCOMPARE(list->Count(), 0);
    QVERIFY(!child<QToolButton>(list, "RxSpeedButton1")->isEnabled());
    const StringGrid& g = *child<StringGrid>(*card, "sgCard");
    QCOMPARE(g.rowCount(), 4);

    auto* business = child<TfBsnSelector>(*card, "fBsnSelector1");
    business->SetID_Bsn(1);
    QVERIFY(child<QToolButton>(list, "RxSpeedButton1")->isEnabled());
    QVERIFY(!card->model().hasResult());
    list->AddObject(2, Bank);
    child<QDateEdit>(*card, "dtFrom")->setDate(QDate(2024, 1, 1));
    child<QToolButton>(*card, "BitBtn2")->click();
    QCOMPARE(card->model().rows().param("@id_business").toInt(), 1);
    QCOMPARE(card->model().rows().param("@id_AccList").toString(), QString::number(Bank));
    const int rows = g.rowCount();
    QVERIFY(rows > 4);

    // No business again: the rows stay until the next refresh, the list is empty and asks for an account.
    business->SetID_Bsn(Value());
    QCOMPARE(g.rowCount(), rows);
    QCOMPARE(list->Count(), 0);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    child<QToolButton>(*card, "BitBtn2")->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Не выбран ни один счет")});
    QCOMPARE(g.rowCount(), rows);

    // Back on the business, its list comes back as it was left.
    business->SetID_Bsn(1);
    QCOMPARE(list->Count(), 1);
}

void tst_AccAdvCards::openersCheckTheRightAndLoad_data() {
    QTest::addColumn<bool>("first"); // ShowAccCard_Adv, else ShowAccCardAdvV2
    QTest::addColumn<bool>("held");  // the user's group holds the account cards' right
    QTest::newRow("first card") << true << true;
    QTest::newRow("first card without the right") << true << false;
    QTest::newRow("second card") << false << true;
    QTest::newRow("second card without the right") << false << false;
}

// Catches a card opened without the account cards' right, a refusal that leaves a window behind, or an
// opener that shows the card without loading the record's account.
void tst_AccAdvCards::openersCheckTheRightAndLoad() {
    QFETCH(bool, first);
    QFETCH(bool, held);
    if (!held)
        m_fx.server->execute("DELETE FROM Usr_GroupRight WHERE id_Func = 2001");
    const auto record = advRecord(1, Bank, Value(), QDate(2024, 2, 13), QDate(2024, 3, 31));
    MessageScript boxes;
    if (!held)
        boxes.answer(MessageButton::Ok);
    bool refused = false;
    try {
        first ? ShowAccCard_Adv(record) : ShowAccCardAdvV2(record);
    } catch (const SilentAbort&) {
        refused = true;
    }
    QCOMPARE(refused, !held);
    QWidget* shown = first ? static_cast<QWidget*>(test::shownWindow<TAccCard_Adv>())
                           : static_cast<QWidget*>(test::shownWindow<TAccCard_adv_v2>());
    const std::unique_ptr<QWidget> owned(shown);
    if (!held) {
        QVERIFY(!shown);
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log()[0].caption, QStringLiteral("Нет прав!!!"));
        return;
    }
    QVERIFY(shown);
    QCOMPARE(boxes.log().size(), 0);
    ClientDataSet& sent = first ? static_cast<TAccCard_Adv*>(shown)->model().rows()
                                : static_cast<TAccCard_adv_v2*>(shown)->model().rows();
    QVERIFY(sent.active());
    QCOMPARE(sent.param("@id_AccList").toString(), QString::number(Bank));
    QCOMPARE(sent.param("@id_business").toInt(), 1);
}

void tst_AccAdvCards::doubleClickOpensTheEditorReadOnly_data() {
    QTest::addColumn<bool>("first"); // the first extended card, else the second
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<bool>("mirr");
    QTest::addColumn<int>("editor");
    QTest::newRow("first card, a payment") << true << 4ll << false << int(OperEditorKind::Fin);
    QTest::newRow("first card, the opening balance") << true << 1ll << false << int(OperEditorKind::FinFFF);
    QTest::newRow("second card, the transfer's cash side")
        << false << 8ll << true << int(OperEditorKind::Fin);
    QTest::newRow("second card, the opening balance") << false << 1ll << false << int(OperEditorKind::FinFFF);
    QTest::newRow("second card, a rate difference") << false << 0ll << false << int(OperEditorKind::CrnCh);
}

// Catches an operation opened in another kind's editor, opened for change, or without its mirrored side.
void tst_AccAdvCards::doubleClickOpensTheEditorReadOnly() {
    QFETCH(bool, first);
    QFETCH(qint64, oper);
    QFETCH(bool, mirr);
    QFETCH(int, editor);
    if (oper == 0)
        oper =
            m_fx.server->scalar("SELECT MIN(id_Oper) FROM op_Oper2 WHERE OperVid = -1 AND id_Acc = ?", {Bank})
                .toInt();
    const auto record = advRecord(1, Bank, CashGroup, QDate(2024, 1, 1), QDate(2024, 3, 31));
    std::unique_ptr<QWidget> window;
    const StringGrid* g = nullptr;
    int row = -1;
    if (first) {
        auto card = std::make_unique<TAccCard_Adv>();
        card->Open(record);
        child<QDateEdit>(*card, "dtFrom")->setDate(QDate(2024, 1, 1));
        child<QDateEdit>(*card, "dtTo")->setDate(QDate(2024, 3, 31));
        child<QToolButton>(*card, "BitBtn2")->click();
        g = child<StringGrid>(*card, "sgCard");
        row = rowOf(*card, *g, oper, mirr);
        window = std::move(card);
    } else {
        auto card = std::make_unique<TAccCard_adv_v2>();
        card->Open(record);
        g = child<StringGrid>(*card, "sgCard");
        row = rowOf(*card, *g, oper, mirr);
        window = std::move(card);
    }
    QVERIFY(row > 0);
    window->show();
    QTableView* view = g->view();
    const QRect cell = view->visualRect(view->model()->index(row, 2));
    QVERIFY(cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    const TestOperEditor::Script& s = TestOperEditor::script();
    QCOMPARE(s.made.size(), 1);
    QCOMPARE(int(s.made.first()), editor);
    QCOMPARE(s.initialized.first().id_Oper, oper);
    QCOMPARE(s.initialized.first().is_Mirr, mirr);
    QVERIFY(s.initialized.first().ReadOnly);

    // A header row opens nothing.
    const QRect header = view->visualRect(view->model()->index(0, 2));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, header.center());
    QCOMPARE(s.made.size(), 1);
}

void tst_AccAdvCards::statesAloneOfferNoOperation_data() {
    QTest::addColumn<bool>("first");
    QTest::newRow("first card") << true;
    QTest::newRow("second card") << false;
}

// A period without an operation shows only the cash desk's states, which open nothing: "Операция" stays off
// until a period with operations is read (the state rows alone enabled it).
void tst_AccAdvCards::statesAloneOfferNoOperation() {
    QFETCH(bool, first);
    std::unique_ptr<CardWindow> card;
    if (first)
        card = std::make_unique<TAccCard_Adv>();
    else
        card = std::make_unique<TAccCard_adv_v2>();
    child<QDateEdit>(*card, "dtFrom")->setDate(QDate(2025, 1, 1));
    child<QDateEdit>(*card, "dtTo")->setDate(QDate(2025, 1, 31));
    card->Open(advRecord(1, Cash, Value(), QDate(), QDate()));
    const StringGrid& g = *child<StringGrid>(*card, "sgCard");
    bool states = false;
    for (int r = 0; r < g.rowCount(); ++r) {
        QVERIFY(card->operationOfRow(r) == nullptr);
        states = states || g.cell(1, r).contains(QStringLiteral("остаток"));
    }
    QVERIFY(states);
    QVERIFY(!card->actions().aProp->isEnabled());

    child<QDateEdit>(*card, "dtFrom")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(*card, "dtTo")->setDate(QDate(2024, 3, 31));
    child<QToolButton>(*card, "BitBtn2")->click();
    QVERIFY(card->actions().aProp->isEnabled());
}

RAVEL_TEST_MAIN(tst_AccAdvCards)

} // namespace tst_accadvcards

#include "tst_accadvcards.moc"
