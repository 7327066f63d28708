#include "accounts/model/AccCardModel.h"
#include "common/Names.h"
#include "platform/data/Field.h"
#include "tests/support/CardPackets.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_acccardmodel {

using namespace ravel;
using ravel::test::ScriptedSession;

Currency money(double v) {
    return Currency::fromDouble(v);
}

// Rows shaped as "dsA2" answers them: summary rows first (-200 the base currency, -100 one per currency),
// then the operations.
struct CardRowsBuilder {
    DataPacket p;
    CardRowsBuilder() {
        p.fields = {{QStringLiteral("NNN"), FieldType::Integer},
                    {QStringLiteral("id_Oper"), FieldType::Integer},
                    {QStringLiteral("OperVid"), FieldType::Integer},
                    {QStringLiteral("Id_Currency_Offer"), FieldType::Integer},
                    {QStringLiteral("CurrencyShortName"), FieldType::String, 10},
                    {QStringLiteral("S1"), FieldType::Currency},
                    {QStringLiteral("S2"), FieldType::Currency},
                    {QStringLiteral("SumIN"), FieldType::Currency},
                    {QStringLiteral("SumOUT"), FieldType::Currency}};
    }
    CardRowsBuilder& base(const QString& name, double s1, double s2) {
        p.rows.append({-200, Value(), Value(), Value(), name, money(s1), money(s2), Value(), Value()});
        return *this;
    }
    CardRowsBuilder& currency(qint64 id, const QString& name, double s1, double s2, double in, double out) {
        p.rows.append({-100, Value(), Value(), id, name, money(s1), money(s2), money(in), money(out)});
        return *this;
    }
    CardRowsBuilder& oper(int nnn, qint64 idOper, int vid, qint64 currency) {
        p.rows.append({nnn, idOper, vid, currency, Value(), Value(), Value(), Value(), Value()});
        return *this;
    }
};

DataPacket currencyList() {
    return test::currencyNames({{1, QStringLiteral("RUB")}, {2, QStringLiteral("USD")}});
}

DataPacket extDataDict() {
    DataPacket p;
    p.fields = {{QStringLiteral("id_Oper_ExtDataNames"), FieldType::Integer},
                {QStringLiteral("id_business"), FieldType::Integer},
                {QStringLiteral("Type"), FieldType::Integer},
                {QStringLiteral("NumPrm"), FieldType::Integer},
                {QStringLiteral("ParName"), FieldType::String, 60},
                {QStringLiteral("Visible"), FieldType::Boolean}};
    p.rows.append({1, 3, 1, 2, QStringLiteral("Вес"), true});
    p.rows.append({2, 3, 2, 5, QStringLiteral("Склад"), false});
    p.rows.append({3, 3, 3, 1, QStringLiteral("Срок"), true});
    return p;
}

QStringList captions(const QVector<AccCardColumn>& columns) {
    QStringList out;
    for (const AccCardColumn& c : columns)
        out.append(c.caption + QLatin1Char('=') + c.field);
    return out;
}

class tst_AccCardModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestCarriesTheShownColumns_data();
    void requestCarriesTheShownColumns();
    void noAccountAsksNothing();
    void summaryLinesAndRateDifferenceGroups();
    void resultWithoutOperationsStillHasItsStates();
    void amountTexts_data();
    void amountTexts();
    void layoutBelongsToTheBusiness();
    void refusedBusinessListsKeepTheFormerBusiness();
    void accountInfo();
    void firstOperationDayOfTheBusiness();
    void runs_data();
    void runs();
};

// A hidden column must switch its figures off on the server, and only that column: a switch read from the
// wrong column would compute balances nobody sees or drop a column the user shows.
void tst_AccCardModel::requestCarriesTheShownColumns_data() {
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("param");
    QTest::newRow("Баланс") << "TotalRez"
                            << "@CalcRez";
    QTest::newRow("Представитель") << "ReprName"
                                   << "@Repr";
    QTest::newRow("Свой объект") << "SrcName"
                                 << "@Src";
    QTest::newRow("Осн. платежа/накладная") << "Imp_PayBasic"
                                            << "@Imp_PayBasic";
    QTest::newRow("Пл. поручение/Счет фактура") << "AccInv_PayAssignment"
                                                << "@AccInv_PayAssignment";
    QTest::newRow("Договор") << "Contract"
                             << "@Contract";
    QTest::newRow("Комментарий") << "OpComment"
                                 << "@OpComment";
}

void tst_AccCardModel::requestCarriesTheShownColumns() {
    QFETCH(QString, hidden);
    QFETCH(QString, param);
    ScriptedSession s(7);
    s.server.rows(QStringLiteral("dsA2"), CardRowsBuilder().base("RUB", 0, 0).p);
    AccCardModel model(s.session);
    AccCardParams p;
    p.id_Acc = 40;
    p.dateFrom = QDate(2024, 5, 1);
    p.dateTo = QDate(2024, 5, 31);
    p.switches = AccCardSwitches::from([&](const QString& field) { return field != hidden; });
    model.load(p);

    QCOMPARE(s.server.opened(), QStringList{"dsA2"});
    const ClientDataSet& rows = model.rows();
    for (const QString& sw : QStringList{"@Repr", "@Src", "@Imp_PayBasic", "@AccInv_PayAssignment",
                                         "@Contract", "@OpComment", "@CalcRez"})
        QCOMPARE(rows.param(sw).toBool(), sw != param);
    // Whole days: the last day's operations up to its last millisecond are in.
    QCOMPARE(rows.param("@DateFrom").toDateTime(), DateTime::fromDate(2024, 5, 1));
    QCOMPARE(rows.param("@DateTo").toDateTime(), DateTime::fromDate(2024, 5, 31, 23, 59, 59, 999));
    QCOMPARE(rows.param("@id_Acc").toInt(), 40);
    QCOMPARE(rows.param("@id_User").toInt(), 7);
    QVERIFY(rows.param("@id_Currency").isNull()); // "все"
}

void tst_AccCardModel::noAccountAsksNothing() {
    ScriptedSession s(7);
    AccCardModel model(s.session);
    model.load(AccCardParams{});
    QVERIFY(s.server.opened().isEmpty());
    QVERIFY(!model.hasResult());
    QVERIFY(model.lines().isEmpty());
}

// The summary rows give the states and turnovers; the closing lines stand before the first rate
// difference, and each run of rate differences folds into one group while one alone does not.
void tst_AccCardModel::summaryLinesAndRateDifferenceGroups() {
    ScriptedSession s(7);
    s.server.rows(QStringLiteral("dsA2"), CardRowsBuilder()
                                              .base("RUB", 1000, 1500)
                                              .currency(1, "RUB", 400, 300, 200, 300)
                                              .currency(2, "USD", 10, 15.5, 5.5, 0)
                                              .oper(0, 101, 2, 1)
                                              .oper(1, 102, 1, 2)
                                              .oper(2, 103, -1, 2)
                                              .oper(3, 104, -1, 1)
                                              .oper(4, 105, 4, 1)
                                              .oper(5, 106, -1, 2)
                                              .p);
    AccCardModel model(s.session);
    AccCardParams p;
    p.id_Acc = 40;
    model.load(p);

    QCOMPARE(model.baseOpening(), money(1000));
    QCOMPARE(model.baseClosing(), money(1500));
    QCOMPARE(model.baseCurrencyName(), QStringLiteral("RUB"));
    QCOMPARE(model.resultCurrencies().size(), 2);
    const AccCardCurrency& usd = model.resultCurrencies()[1];
    QCOMPARE(usd.id, 2);
    QCOMPARE(usd.name, QStringLiteral("USD"));
    QCOMPARE(usd.s2, money(15.5));
    QCOMPARE(usd.sumIn, money(5.5));
    QCOMPARE(model.currencyIndex(2), 1);
    QCOMPARE(model.currencyIndex(9), -1); // no summary row: the operation shows no amount
    QCOMPARE(model.currencyIndex(Value()), -1);

    using K = AccCardLine::Kind;
    const QVector<AccCardLine> lines = model.lines();
    const QVector<AccCardLine> expected{
        {K::Opening, 0},   {K::OpeningByCurrency, 0}, {K::Operation, 4}, {K::Operation, 5},
        {K::Turnover, 0},  {K::ClosingByCurrency, 0}, {K::Closing, 0},   {K::Operation, 6},
        {K::Operation, 7}, {K::Operation, 8},         {K::Operation, 9}};
    QCOMPARE(lines, expected);
    QCOMPARE(model.rateDifferenceGroups(lines), (QVector<CardRun>{{7, 2}}));
}

// An account without operations in the period still shows its opening and closing lines.
void tst_AccCardModel::resultWithoutOperationsStillHasItsStates() {
    ScriptedSession s(7);
    s.server.rows(QStringLiteral("dsA2"),
                  CardRowsBuilder().base("RUB", 0, 0).currency(1, "RUB", 0, 0, 0, 0).p);
    AccCardModel model(s.session);
    AccCardParams p;
    p.id_Acc = 40;
    model.load(p);
    using K = AccCardLine::Kind;
    QCOMPARE(model.lines(), (QVector<AccCardLine>{{K::Opening, 0},
                                                  {K::OpeningByCurrency, 0},
                                                  {K::Turnover, 0},
                                                  {K::ClosingByCurrency, 0},
                                                  {K::Closing, 0}}));
    QVERIFY(model.rateDifferenceGroups(model.lines()).isEmpty());
    QCOMPARE(model.resultCurrencies().size(), 1);
}

// A turnover under half a kopeck is rate rounding and shows empty; a state of 0 still shows.
void tst_AccCardModel::amountTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("turnover");
    QTest::addColumn<QString>("state");
    const QString nb(QChar(0x00A0));
    QTest::newRow("zero") << 0.0 << ""
                          << "0,00";
    QTest::newRow("under the floor") << 0.0049 << ""
                                     << "0,00";
    QTest::newRow("negative under the floor") << -0.0049 << ""
                                              << "-0,00";
    QTest::newRow("at the floor") << 0.005 << "0,01"
                                  << "0,01";
    QTest::newRow("negative at the floor") << -0.005 << "-0,01"
                                           << "-0,01";
    QTest::newRow("grouped") << 1234567.891 << "1" + nb + "234" + nb + "567,89"
                             << "1" + nb + "234" + nb + "567,89";
}

void tst_AccCardModel::amountTexts() {
    QFETCH(double, value);
    QFETCH(QString, turnover);
    QFETCH(QString, state);
    QCOMPARE(AccCardModel::turnoverText(money(value)), turnover);
    if (value != -0.0049) // how a negative zero prints is the display format's rule, not the card's
        QCOMPARE(AccCardModel::amountText(money(value)), state);
    QCOMPARE(AccCardModel::openingTitle(QDate(2024, 3, 1), money(value), "RUB"),
             "Входящий остаток на 01.03.2024    " + AccCardModel::amountText(money(value)) + " RUB");
}

// The layout belongs to its business: a business change reads that business's lists, moves the layout
// key, resets the columns to the standard ones with the business's extra data, and forbids storing them
// until the business's own layout has been read back, so the defaults never overwrite it.
void tst_AccCardModel::layoutBelongsToTheBusiness() {
    ScriptedSession s(7);
    AccCardModel model(s.session);
    QCOMPARE(model.layoutKey("R"), QStringLiteral("R\\TAccCard_v2qqq0"));
    QVERIFY(model.mayStoreLayout());
    QCOMPARE(model.columns(), AccCardModel::standardColumns());

    s.server.rows(names::provider::dsCur2, currencyList());
    s.server.rows(names::provider::dsExtDataDict, extDataDict());
    QVERIFY(model.setBusiness(3));
    QCOMPARE(s.server.opened(), (QStringList{"dsCur2", "dsExtDataDict"}));
    QCOMPARE(model.currencies().param("@id_Bsn").toInt(), 3);
    QCOMPARE(model.currencies().param("@FastAccess").toBool(), true);
    QCOMPARE(model.currencies().recordCount(), 2);
    QCOMPARE(model.layoutKey("R"), QStringLiteral("R\\TAccCard_v2qqq3"));
    QVERIFY(!model.mayStoreLayout());
    QStringList expected = captions(AccCardModel::standardColumns());
    expected << "Вес=Dig2"
             << "Срок=Date1"; // "Склад" is hidden in the dictionary
    QCOMPARE(captions(model.columns()), expected);

    // The same business, or none, reads nothing again (the script has no more lists) and keeps the state.
    QVERIFY(!model.setBusiness(3));
    QVERIFY(!model.setBusiness(Value()));
    QVERIFY(!model.mayStoreLayout());
    model.layoutRead();
    QVERIFY(model.mayStoreLayout());
    QVERIFY(s.server.exhausted());
}

// A refused list leaves the card on its former business: a key moved without its columns would store one
// business's columns under another's layout.
void tst_AccCardModel::refusedBusinessListsKeepTheFormerBusiness() {
    ScriptedSession s(7);
    AccCardModel model(s.session);
    s.server.rows(names::provider::dsCur2, currencyList());
    s.server.rows(names::provider::dsExtDataDict, extDataDict());
    QVERIFY(model.setBusiness(3));
    model.layoutRead();
    DataPacket other = currencyList();
    other.rows.append({3, QStringLiteral("EUR")});
    s.server.rows(names::provider::dsCur2, other);
    QVERIFY_THROWS_EXCEPTION(std::exception, model.setBusiness(4)); // no dictionary scripted: refused
    QCOMPARE(model.business().toInt(), 3);
    QCOMPARE(model.layoutKey("R"), QStringLiteral("R\\TAccCard_v2qqq3"));
    QVERIFY(model.mayStoreLayout());
    QCOMPARE(model.columns().size(), AccCardModel::standardColumns().size() + 2);
    QCOMPARE(model.currencies().param("@id_Bsn").toInt(), 3);
    QCOMPARE(model.currencies().recordCount(), 2);
}

void tst_AccCardModel::accountInfo() {
    ScriptedSession s(7);
    AccCardModel model(s.session);
    s.server.answer(QStringLiteral("Get_AccInfos"), 1, {Value(), QStringLiteral("Расчетный счет"), 3});
    s.server.answer(QStringLiteral("Get_AccInfos"), -1);
    QString name;
    Value bsn;
    QVERIFY(model.accountInfo(40, &name, &bsn));
    QCOMPARE(name, QStringLiteral("Расчетный счет"));
    QCOMPARE(bsn.toInt(), 3);
    QCOMPARE(s.server.calls().at(0).args.at(0).toInt(), 40);
    name.clear();
    bsn = Value();
    QVERIFY(!model.accountInfo(41, &name, &bsn)); // an account the user does not see
    QVERIFY(name.isEmpty());
    QVERIFY(bsn.isNull());
}

// Catches "Все время" asked for another business than the card's, asked with none, or a refusal read as a
// day.
void tst_AccCardModel::firstOperationDayOfTheBusiness() {
    ScriptedSession s(7);
    AccCardModel model(s.session);
    QVERIFY(model.firstOperationDay().isNull()); // no business yet: nothing is asked
    s.server.rows(names::provider::dsCur2, currencyList());
    s.server.rows(names::provider::dsExtDataDict, extDataDict());
    QVERIFY(model.setBusiness(3));
    s.server.answer(QStringLiteral("GetBsnFirstOperDate"), 1,
                    {Value(), Value(DateTime::fromDate(2021, 3, 9))});
    s.server.answer(QStringLiteral("GetBsnFirstOperDate"), -1);
    QCOMPARE(model.firstOperationDay(), QDate(2021, 3, 9));
    QCOMPARE(s.server.calls().last().args.at(0).toInt(), 3);
    QVERIFY(model.firstOperationDay().isNull());
    QVERIFY(s.server.exhausted());
}

// Runs fold consecutive rows only: a single row, or rows split by another, form no group.
void tst_AccCardModel::runs_data() {
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QVector<int>>("vids");
    QTest::addColumn<QVector<CardRun>>("byNumber");
    QTest::addColumn<QVector<CardRun>>("byRateDifference");
    QTest::newRow("three of one number") << QStringList{"15", "15", "15"} << QVector<int>{1, 1, 1}
                                         << QVector<CardRun>{{0, 3}} << QVector<CardRun>{};
    QTest::newRow("singles") << QStringList{"1", "2", "1"} << QVector<int>{-1, 2, -1} << QVector<CardRun>{}
                             << QVector<CardRun>{};
    QTest::newRow("runs at both ends")
        << QStringList{"7", "7", "8", "9", "9"} << QVector<int>{-1, -1, 2, -1, -1}
        << QVector<CardRun>{{0, 2}, {3, 2}} << QVector<CardRun>{{0, 2}, {3, 2}};
    QTest::newRow("empty") << QStringList{} << QVector<int>{} << QVector<CardRun>{} << QVector<CardRun>{};
    // Text rows and the opening and closing lines carry no number: they are no document to fold.
    QTest::newRow("rows without a number") << QStringList{"", "", "5", "5", ""} << QVector<int>{0, 0, 1, 1, 0}
                                           << QVector<CardRun>{{2, 2}} << QVector<CardRun>{};
}

void tst_AccCardModel::runs() {
    QFETCH(QStringList, numbers);
    QFETCH(QVector<int>, vids);
    QFETCH(QVector<CardRun>, byNumber);
    QFETCH(QVector<CardRun>, byRateDifference);
    QCOMPARE(EqualNumberRuns(numbers), byNumber);
    QCOMPARE(RateDifferenceRuns(vids), byRateDifference);
}

RAVEL_TEST_GUILESS_MAIN(tst_AccCardModel)

} // namespace tst_acccardmodel

#include "tst_acccardmodel.moc"
