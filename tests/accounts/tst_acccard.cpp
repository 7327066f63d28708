#include "accounts/TAccCard_v2.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/ArcDates.h"
#include "core/model/RegKeyPath.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/StringGrid.h"
#include "tests/support/CardPackets.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace tst_acccard {

using namespace ravel;
using ravel::test::child;
using ravel::test::ScriptedConnection;

Currency cardMoney(double v) {
    return Currency::fromDouble(v);
}

DataPacket cardCurrencies() {
    return test::currencyNames({{1, QStringLiteral("RUB")}, {2, QStringLiteral("USD")}});
}

DataPacket cardExtData() {
    return test::extDataNames({});
}

// Two currencies; a payment in, a payment out, then two rate differences; the dollar's outgoing turnover
// is rounding only.
DataPacket cardRows() {
    DataPacket p;
    p.fields = test::accCardRowFields();
    const Value n;
    const DateTime may2 = DateTime::fromDate(2024, 5, 2);
    p.rows.append({-200, n, n, n, n, n, n, n, n, "RUB", cardMoney(1000), cardMoney(1600), n, n, n, n});
    p.rows.append({-100, n, n, n, n, n, n, 1, n, "RUB", cardMoney(500), cardMoney(400), cardMoney(0),
                   cardMoney(100), n, n});
    p.rows.append({-100, n, n, n, n, n, n, 2, n, "USD", cardMoney(5), cardMoney(12), cardMoney(7),
                   cardMoney(0.004), n, n});
    p.rows.append(
        {0, 11, 2, true, false, may2, "15", 2, cardMoney(7), n, n, n, n, n, cardMoney(1700), "аванс"});
    p.rows.append(
        {1, 12, 2, false, false, may2, "16", 1, cardMoney(-100), n, n, n, n, n, cardMoney(1600), n});
    p.rows.append({2, 13, -1, true, false, may2, "17", 2, cardMoney(0.5), n, n, n, n, n, n, n});
    p.rows.append({3, 14, -1, false, false, may2, "18", 2, cardMoney(-0.2), n, n, n, n, n, n, n});
    return p;
}

QString cardLayoutKey(qint64 bsn) {
    return RegKeyPath() + QStringLiteral("\\TAccCard_v2qqq") + QString::number(bsn);
}

// Stores a layout for business 3 with "Баланс" hidden, as the user's "Настройка" left it.
void storeLayoutWithoutBalance() {
    TGridDate cols;
    for (const AccCardColumn& c : AccCardModel::standardColumns())
        cols.AddColumn(-1, c.caption, c.field, c.field != QStringLiteral("TotalRez"));
    cols.SaveLayout(cardLayoutKey(3));
}

bool storedBalanceVisible() {
    TGridDate cols;
    for (const AccCardColumn& c : AccCardModel::standardColumns())
        cols.AddColumn(-1, c.caption, c.field, true);
    cols.LoadLayout(cardLayoutKey(3));
    return cols.IsColumnVisible(QStringLiteral("TotalRez"));
}

class tst_AccCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void cardShowsStatesOperationsAndFoldedRateDifferences();
    void hiddenBalanceIsNotComputedAndLayoutKeptPerBusiness();
    void selectionSumAndDateMenu();
    void allTimeStartsAtTheBusinessFirstOperation();
    void statesAloneOfferNoOperation();

private:
    TParamBlnc account40() const {
        TParamBlnc p;
        InitParamBlnc(p);
        p.id_Acc = 40;
        p.DateFrom = Value(DateTime::fromDate(2024, 5, 1));
        p.DateTo = Value(DateTime::fromDate(2024, 5, 31));
        return p;
    }
    void scriptOpening() {
        server->answer(QStringLiteral("Get_AccInfos"), 1, {Value(), QStringLiteral("Расчетный счет"), 3});
        server->rows(names::provider::dsCur2, cardCurrencies());
        server->rows(names::provider::dsExtDataDict, cardExtData());
    }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<ScriptedConnection> server;
};

void tst_AccCard::init() {
    server = std::make_unique<ScriptedConnection>();
    dm = std::make_unique<TDM>();
    dm->rsCA = server.get();
    dm->id_User = 7;
    RegistryKey().deleteKey(cardLayoutKey(3));
}

void tst_AccCard::cleanup() {
    dm.reset();
    server.reset();
}

void tst_AccCard::cardShowsStatesOperationsAndFoldedRateDifferences() {
    scriptOpening();
    server->rows(QStringLiteral("dsA2"), cardRows());
    auto card = std::make_unique<TAccCard_v2>();
    card->Open(account40());
    QVERIFY(server->exhausted());
    QCOMPARE(child<QLineEdit>(*card, "edObjName")->text(), QStringLiteral("Расчетный счет"));
    QCOMPARE(child<QDateEdit>(*card, "dtFrom")->date(), QDate(2024, 5, 1));

    const StringGrid& g = *child<StringGrid>(*card, "sgCard");
    const QString nb(QChar(0x00A0));
    // Columns: 0, "Тип", "Дата", "Номер", RUB in/out (4, 5), USD in/out (6, 7), then the standard columns.
    QCOMPARE(g.cell(4, 0), QStringLiteral("Движение денежных средств"));
    QCOMPARE(g.cell(4, 1), QStringLiteral("RUB"));
    QCOMPARE(g.cell(6, 1), QStringLiteral("USD"));
    QCOMPARE(g.cell(6, 2), QStringLiteral("Приход"));
    QCOMPARE(g.cell(7, 2), QStringLiteral("Расход"));
    QCOMPARE(g.cell(8, 0), QStringLiteral("Комментарий"));
    QCOMPARE(g.cell(10, 0), QStringLiteral("Баланс"));
    QCOMPARE(g.cell(1, 3), "Входящий остаток на 01.05.2024    1" + nb + "000,00 RUB");
    QCOMPARE(g.cell(1, 4), QStringLiteral("Входящее состояние повалютно"));
    QCOMPARE(g.cell(4, 4), QStringLiteral("500,00"));
    QCOMPARE(g.cell(6, 4), QStringLiteral("5,00"));

    // An incoming dollar payment on the dollar's "Приход", an outgoing rouble one on the rouble's "Расход",
    // as absolute amounts.
    QCOMPARE(g.cell(2, 5), QStringLiteral("02.05.2024"));
    QCOMPARE(g.cell(3, 5), QStringLiteral("15"));
    QCOMPARE(g.cell(6, 5), QStringLiteral("7,00"));
    QCOMPARE(g.cell(7, 5), QString());
    QCOMPARE(g.cell(8, 5), QStringLiteral("аванс"));
    QCOMPARE(g.cell(10, 5), "1" + nb + "700,00");
    QCOMPARE(g.cell(5, 6), QStringLiteral("100,00"));
    QCOMPARE(g.cell(4, 6), QString());

    // The footer before the rate differences; the dollar's rounding-only turnover is empty.
    QCOMPARE(g.cell(1, 7), QStringLiteral("Оборот"));
    QCOMPARE(g.cell(5, 7), QStringLiteral("100,00"));
    QCOMPARE(g.cell(6, 7), QStringLiteral("7,00"));
    QCOMPARE(g.cell(7, 7), QString());
    QCOMPARE(g.cell(4, 8), QStringLiteral("400,00"));
    QCOMPARE(g.cell(1, 9), "Исходящий остаток на 31.05.2024    1" + nb + "600,00 RUB");
    QCOMPARE(g.cell(3, 10), QStringLiteral("17"));
    QCOMPARE(g.cell(7, 11), QStringLiteral("0,20"));
    QCOMPARE(g.rowCount(), 12);

    // The two rate differences are one group, shown folded; the operations keep what opens them.
    QCOMPARE(g.groupHeadOf(11), 10);
    QVERIFY(g.isRowShown(10));
    QVERIFY(!g.isRowShown(11));
    QCOMPARE(card->operationOfRow(5)->id_Oper, 11);
    QCOMPARE(card->operationOfRow(11)->OperVid, -1);
    QVERIFY(card->operationOfRow(7) == nullptr);
    QCOMPARE(card->title(),
             QStringLiteral("Движение по счету Расчетный счет за период 01.05.2024-31.05.2024"));
}

// A layout hiding "Баланс" is the business's: the first request after the business change asks for every
// standard column, the grid then hides "Баланс" and the next request switches its figures off. A load that
// fails right after the business change must not store the reset columns over that layout.
void tst_AccCard::hiddenBalanceIsNotComputedAndLayoutKeptPerBusiness() {
    storeLayoutWithoutBalance();
    {
        scriptOpening();
        auto card = std::make_unique<TAccCard_v2>();
        QVERIFY_THROWS_EXCEPTION(std::exception, card->Open(account40())); // "dsA2" refused
        card.reset();
        QVERIFY(!storedBalanceVisible());
    }
    scriptOpening();
    server->rows(QStringLiteral("dsA2"), cardRows());
    auto card = std::make_unique<TAccCard_v2>();
    card->Open(account40());
    QCOMPARE(card->model().rows().param("@CalcRez").toBool(), true);
    const StringGrid& g = *child<StringGrid>(*card, "sgCard");
    QVERIFY(g.findRow(10, QStringLiteral("Баланс")) == -1);
    for (int c = 0; c < g.colCount(); ++c)
        QVERIFY(g.cell(c, 0) != QStringLiteral("Баланс"));

    server->rows(QStringLiteral("dsA2"), cardRows());
    child<QToolButton>(*card, "BitBtn2")->click();
    QCOMPARE(card->model().rows().param("@CalcRez").toBool(), false);
    QCOMPARE(card->model().rows().param("@OpComment").toBool(), true);
    card.reset();
    QVERIFY(!storedBalanceVisible());
}

// The sum box adds the numbers of the selected cells, whatever their columns, and ignores texts; the date
// menu only moves the pickers and asks nothing, and the next refresh asks for their period (a refresh that
// put the period of the last request back into the pickers would ask for the old one).
void tst_AccCard::selectionSumAndDateMenu() {
    scriptOpening();
    server->rows(QStringLiteral("dsA2"), cardRows());
    auto card = std::make_unique<TAccCard_v2>();
    card->Open(account40());
    StringGrid& g = *child<StringGrid>(*card, "sgCard");
    g.selectRect(QRect(5, 6, 2, 1));       // "100,00" and an empty cell
    g.selectRect(QRect(6, 5, 1, 1), true); // "7,00"
    g.selectRect(QRect(8, 5, 1, 1), true); // "аванс"
    QTest::qWait(0);
    QCOMPARE(child<QLineEdit>(*card, "Edit1")->text(), QStringLiteral("107,00"));

    const QDate today = QDate::currentDate();
    QMenu* menu = child<QToolButton>(*card, "btnDate")->menu();
    QStringList items;
    for (QAction* a : menu->actions())
        items.append(a->text());
    QCOMPARE(items.size(), 8);
    QCOMPARE(items.last(), QStringLiteral("Прошлый месяц"));
    menu->actions().last()->trigger();
    const auto lastMonth = ArcDates::range(ArcDates::Item::LastMonth, today);
    QCOMPARE(child<QDateEdit>(*card, "dtFrom")->date(), lastMonth.first);
    QCOMPARE(child<QDateEdit>(*card, "dtTo")->date(), lastMonth.second);
    QVERIFY(server->exhausted());

    // The refresh asks for the pickers' period and leaves them where the menu put them.
    server->rows(QStringLiteral("dsA2"), cardRows());
    child<QToolButton>(*card, "BitBtn2")->click();
    QCOMPARE(card->model().rows().param("@DateFrom").toDateTime().date(), lastMonth.first);
    QCOMPARE(card->model().rows().param("@DateTo").toDateTime().date(), lastMonth.second);
    QCOMPARE(child<QDateEdit>(*card, "dtFrom")->date(), lastMonth.first);
}

// Catches "Все время" that leaves the pickers as they were or asks from the earliest day although the
// business's first operation is known, and one that asks the server while the card has no business yet.
void tst_AccCard::allTimeStartsAtTheBusinessFirstOperation() {
    const QDate today = QDate::currentDate();
    {
        auto empty = std::make_unique<TAccCard_v2>();
        child<QToolButton>(*empty, "btnDate")->menu()->actions().first()->trigger();
        QCOMPARE(child<QDateEdit>(*empty, "dtFrom")->date(), ArcDates::earliest());
        QCOMPARE(child<QDateEdit>(*empty, "dtTo")->date(), today);
    }
    scriptOpening();
    server->rows(QStringLiteral("dsA2"), cardRows());
    auto card = std::make_unique<TAccCard_v2>();
    card->Open(account40());
    server->answer(QStringLiteral("GetBsnFirstOperDate"), 1,
                   {Value(), Value(DateTime::fromDate(2021, 3, 9))});
    QAction* allTime = child<QToolButton>(*card, "btnDate")->menu()->actions().first();
    QCOMPARE(allTime->text(), QStringLiteral("Все время"));
    allTime->trigger();
    QVERIFY(server->exhausted());
    QCOMPARE(child<QDateEdit>(*card, "dtFrom")->date(), QDate(2021, 3, 9));
    QCOMPARE(child<QDateEdit>(*card, "dtTo")->date(), today);
}

// A period without an operation shows only the states, which open nothing: "Операция" stays off until a
// result holds an operation (the states alone enabled it).
void tst_AccCard::statesAloneOfferNoOperation() {
    DataPacket states = cardRows();
    while (states.rows.size() > 3)
        states.rows.removeLast();
    scriptOpening();
    server->rows(QStringLiteral("dsA2"), states);
    auto card = std::make_unique<TAccCard_v2>();
    card->Open(account40());
    QVERIFY(card->model().hasResult());
    QVERIFY(!card->actions().aProp->isEnabled());
    server->rows(QStringLiteral("dsA2"), cardRows());
    child<QToolButton>(*card, "BitBtn2")->click();
    QVERIFY(card->actions().aProp->isEnabled());
}

RAVEL_TEST_MAIN(tst_AccCard)

} // namespace tst_acccard

#include "tst_acccard.moc"
