#include "accounts/model/ACardModel.h"
#include "accounts/model/AccCardModel.h"
#include "common/Names.h"
#include "platform/data/Field.h"
#include "tests/support/CardPackets.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <algorithm>

namespace tst_balancemodel {

using namespace ravel;
using ravel::test::ScriptedSession;

// The settlements' models are the cards' models over a counterparty: what differs is what they send
// and where they keep their layout.

bool balanceHasParam(const ClientDataSet& rows, const QString& name) {
    const Params& ps = rows.params();
    return std::any_of(ps.begin(), ps.end(), [&](const Param& p) { return p.name == name; });
}

// "dsBalanceBy" rows: text rows around operations, one ware operation split into two lines of one number.
DataPacket balanceFirstRows() {
    DataPacket p;
    p.fields = {{QStringLiteral("isRes"), FieldType::Boolean},
                {QStringLiteral("id_Oper"), FieldType::Integer},
                {QStringLiteral("OperVid"), FieldType::Integer},
                {QStringLiteral("OperNum"), FieldType::String, 255},
                {QStringLiteral("CAName"), FieldType::String, 50},
                {QStringLiteral("NAMEMain"), FieldType::String, 255},
                {QStringLiteral("id_business"), FieldType::Integer}};
    const Value n;
    p.rows.append({true, n, n, n, "ООО Покупатель", "Рубль", 1});
    p.rows.append({true, n, n, n, "ООО Покупатель", "Рубль", 1});
    p.rows.append({false, 5, 1, "5", "ООО Покупатель", "Рубль", 1});
    p.rows.append({false, 5, 1, "5", "ООО Покупатель", "Рубль", 1});
    p.rows.append({false, 9, -1, "9", "ООО Покупатель", "Рубль", 1});
    p.rows.append({false, 10, -1, "10", "ООО Покупатель", "Рубль", 1});
    p.rows.append({true, n, n, n, "ООО Покупатель", "Рубль", 1});
    return p;
}

// "dsB2" rows: the summary, two lines of one ware operation, a payment, then two rate differences.
DataPacket balanceSecondRows() {
    DataPacket p;
    p.fields = {{QStringLiteral("NNN"), FieldType::Integer},
                {QStringLiteral("id_Oper"), FieldType::Integer},
                {QStringLiteral("OperVid"), FieldType::Integer},
                {QStringLiteral("OperNum"), FieldType::String, 255},
                {QStringLiteral("Id_Currency_Offer"), FieldType::Integer},
                {QStringLiteral("CurrencyShortName"), FieldType::String, 10},
                {QStringLiteral("S1"), FieldType::Currency},
                {QStringLiteral("S2"), FieldType::Currency},
                {QStringLiteral("SumIN"), FieldType::Currency},
                {QStringLiteral("SumOUT"), FieldType::Currency}};
    const Value n;
    const Currency z;
    p.rows.append({-200, n, n, n, n, "RUB", z, z, n, n});
    p.rows.append({-100, n, n, n, 1, "RUB", z, z, z, z});
    p.rows.append({0, 5, 1, "5", 1, n, n, n, n, n});
    p.rows.append({1, 5, 1, "5", 1, n, n, n, n, n});
    p.rows.append({2, 6, 2, "6", 1, n, n, n, n, n});
    p.rows.append({3, 9, -1, "9", 1, n, n, n, n, n});
    p.rows.append({4, 10, -1, "10", 1, n, n, n, n, n});
    return p;
}

class tst_BalanceModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestNamesTheCounterparty_data();
    void requestNamesTheCounterparty();
    void whoIsAsked_data();
    void whoIsAsked();
    void counterpartyInfoAndLayoutKey();
    void settlementItems();
    void numberGroupsFoldDocumentsOnly();
};

// The settlements send the counterparty and "@Det" to their own provider; an "@id_Acc" left over from the
// card would have the server read an account of that id.
void tst_BalanceModel::requestNamesTheCounterparty_data() {
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("det");
    QTest::newRow("first version, by lines") << false << true;
    QTest::newRow("first version, whole operations") << false << false;
    QTest::newRow("second version, by lines") << true << true;
    QTest::newRow("second version, whole operations") << true << false;
}

void tst_BalanceModel::requestNamesTheCounterparty() {
    QFETCH(bool, second);
    QFETCH(bool, det);
    ScriptedSession s(7);
    const QDate from(2024, 3, 1);
    const QDate to(2024, 3, 31);
    const ClientDataSet* rows = nullptr;
    ACardModel first(s.session, CardOwnerKind::Counterparty);
    AccCardModel two(s.session, CardOwnerKind::Counterparty);
    if (second) {
        s.server.rows(QStringLiteral("dsB2"), balanceSecondRows());
        AccCardParams p;
        p.id_ContrAgent = 12;
        p.det = det;
        p.dateFrom = from;
        p.dateTo = to;
        p.id_Currency = 2;
        p.switches.calcRez = false;
        two.load(p);
        rows = &two.rows();
        QCOMPARE(rows->param("@CalcRez").toBool(), false);
        QCOMPARE(rows->param("@Repr").toBool(), true);
    } else {
        s.server.rows(QStringLiteral("dsBalanceBy"), balanceFirstRows());
        ACardParams p;
        p.id_ContrAgent = 12;
        p.det = det;
        p.dateFrom = from;
        p.dateTo = to;
        p.id_Currency = 2;
        p.doc = 5;
        first.load(p);
        rows = &first.rows();
        QCOMPARE(rows->param("@DOC").toInt(), 5);
        QCOMPARE(first.accountName(), QStringLiteral("ООО Покупатель"));
        QCOMPARE(first.printTitle(), QStringLiteral("ООО Покупатель (валюта Рубль)"));
        QCOMPARE(first.resultBusiness().toInt(), 1);
    }
    QCOMPARE(s.server.opened(), QStringList{second ? "dsB2" : "dsBalanceBy"});
    QCOMPARE(rows->param("@id_ContrAgent").toInt(), 12);
    QVERIFY(!balanceHasParam(*rows, "@id_Acc"));
    QCOMPARE(rows->param("@Det").toBool(), det);
    QVERIFY(balanceHasParam(*rows, "@Det"));
    QCOMPARE(rows->param("@id_User").toInt(), 7);
    QCOMPARE(rows->param("@id_Currency").toInt(), 2);
    QCOMPARE(rows->param("@DateFrom").toDateTime(), DateTime::fromDate(2024, 3, 1));
    QCOMPARE(rows->param("@DateTo").toDateTime(), DateTime::fromDate(2024, 3, 31, 23, 59, 59, 999));
}

// The settlements are asked for a counterparty or a representative; with neither nothing is asked and the
// grid keeps what it shows.
void tst_BalanceModel::whoIsAsked_data() {
    QTest::addColumn<bool>("second");
    QTest::addColumn<Value>("counterparty");
    QTest::addColumn<Value>("representative");
    QTest::addColumn<bool>("asked");
    for (bool second : {false, true}) {
        const char* v = second ? "second" : "first";
        QTest::addRow("%s: neither", v) << second << Value() << Value() << false;
        QTest::addRow("%s: a representative alone", v) << second << Value() << Value(4) << true;
        QTest::addRow("%s: a counterparty", v) << second << Value(12) << Value() << true;
    }
}

void tst_BalanceModel::whoIsAsked() {
    QFETCH(bool, second);
    QFETCH(Value, counterparty);
    QFETCH(Value, representative);
    QFETCH(bool, asked);
    ScriptedSession s(7);
    if (second) {
        s.server.rows(QStringLiteral("dsB2"), balanceSecondRows());
        AccCardModel model(s.session, CardOwnerKind::Counterparty);
        AccCardParams p;
        p.id_ContrAgent = counterparty;
        p.id_Repr = representative;
        p.id_Acc = 40; // an account never stands for the counterparty
        model.load(p);
        QCOMPARE(model.hasResult(), asked);
    } else {
        s.server.rows(QStringLiteral("dsBalanceBy"), balanceFirstRows());
        ACardModel model(s.session, CardOwnerKind::Counterparty);
        ACardParams p;
        p.id_ContrAgent = counterparty;
        p.id_Repr = representative;
        p.id_Acc = 40;
        model.load(p);
        QCOMPARE(model.hasResult(), asked);
    }
    QCOMPARE(s.server.opened().size(), asked ? 1 : 0);
}

// The counterparty's name and business come from "CA_CAGetProp", and its business's layout is kept under
// the settlements' own key, apart from the account card's.
void tst_BalanceModel::counterpartyInfoAndLayoutKey() {
    ScriptedSession s(7);
    AccCardModel model(s.session, CardOwnerKind::Counterparty);
    QCOMPARE(model.layoutKey("R"), QStringLiteral("R\\TBalance_v2qqq0"));
    s.server.answer(QStringLiteral("CA_CAGetProp"), 1, {Value(), QStringLiteral("ООО Покупатель"), 3});
    s.server.answer(QStringLiteral("CA_CAGetProp"), -1);
    QString name;
    Value bsn;
    QVERIFY(model.accountInfo(12, &name, &bsn));
    QCOMPARE(name, QStringLiteral("ООО Покупатель"));
    QCOMPARE(bsn.toInt(), 3);
    QCOMPARE(s.server.methods(), QStringList{"CA_CAGetProp"});
    QCOMPARE(s.server.calls().at(0).args.at(0).toInt(), 12);
    QVERIFY(!model.accountInfo(13, &name, &bsn));

    s.server.rows(names::provider::dsCur2, test::currencyNames({{1, QStringLiteral("RUB")}}));
    s.server.rows(names::provider::dsExtDataDict, test::extDataNames({}));
    QVERIFY(model.setBusiness(3));
    QCOMPARE(model.layoutKey("R"), QStringLiteral("R\\TBalance_v2qqq3"));
    QVERIFY(!model.mayStoreLayout());
}

// The first settlements offer the representative and the own object where the card offers the account
// and the other object; the values stay those the server reads.
void tst_BalanceModel::settlementItems() {
    ScriptedSession s(7);
    ACardModel model(s.session, CardOwnerKind::Counterparty);
    QStringList texts;
    for (const ACardDocItem& i : model.docItems())
        texts.append(i.text + QLatin1Char('=') +
                     (i.value.isNull() ? QStringLiteral("-") : i.value.toString()));
    QCOMPARE(texts, (QStringList{"=-", "Договор=3", "Комментарий=4", "Осн. платежа/накладная=1",
                                 "Пл. поручение/Счет фактура=2", "Представитель=5", "Свой объект=6"}));
    ACardModel card(s.session);
    QCOMPARE(card.docItems().at(card.docIndexOf(5)).text, QStringLiteral("Счет"));
}

// "По группам" folds the lines of one document; text rows and the opening and closing lines have no
// number and stay apart, and rate differences fold on their own.
void tst_BalanceModel::numberGroupsFoldDocumentsOnly() {
    ScriptedSession s(7);
    s.server.rows(QStringLiteral("dsBalanceBy"), balanceFirstRows());
    ACardModel first(s.session, CardOwnerKind::Counterparty);
    ACardParams p1;
    p1.id_ContrAgent = 12;
    first.load(p1);
    QCOMPARE(first.numberGroups(), (QVector<CardRun>{{2, 2}}));
    QCOMPARE(first.rateDifferenceGroups(), (QVector<CardRun>{{4, 2}}));

    s.server.rows(QStringLiteral("dsB2"), balanceSecondRows());
    AccCardModel second(s.session, CardOwnerKind::Counterparty);
    AccCardParams p2;
    p2.id_ContrAgent = 12;
    second.load(p2);
    const QVector<AccCardLine> lines = second.lines();
    // Opening, opening by currency, the two lines, the payment, three closing lines, two rate differences.
    QCOMPARE(lines.size(), 10);
    QCOMPARE(second.numberGroups(lines), (QVector<CardRun>{{2, 2}}));
    QCOMPARE(second.rateDifferenceGroups(lines), (QVector<CardRun>{{8, 2}}));
}

RAVEL_TEST_GUILESS_MAIN(tst_BalanceModel)

} // namespace tst_balancemodel

#include "tst_balancemodel.moc"
