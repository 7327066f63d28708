/*
 * Tests the two documents that carry prices, the bill and the completion act, against a
 * ScriptedSession, and their line arithmetic on a bare LineTable. Most helpers take a flag telling
 * bill from act, because the two differ in columns, in the bank request and in whether the price
 * includes VAT. A test queues its packets through scriptNew(), loads a new document of operation
 * 30 and then reads the header and the lines, or changes the rate or the organisation, or saves.
 * The model tests share m_s, which is renewed before a test runs.
 */
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/BillModel.h"
#include "documents/model/CompletionActModel.h"
#include "platform/data/Field.h"
#include "tests/documents/model/SaleDocScript.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_pricedmodels {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;
namespace method = ravel::names::method;

// The act's or the bill's header as its provider gives it, without a row.
DataPacket pricedHeader(bool bill) {
    DataPacket p;
    // The flag picks the name of the id column here and the document's own columns further down.
    // The columns between are common to both, which lets the tests read either header by the same
    // names.
    p.fields = {{bill ? "id_Account" : "id_FinalAct", FieldType::Integer},
                {"id_Oper", FieldType::Integer},
                {"id_business", FieldType::Integer},
                {"id_UserCreator", FieldType::Integer},
                {"id_Doc_Org", FieldType::Integer},
                {"id_DocCur", FieldType::Integer},
                {"Doc_Num", FieldType::String, 50},
                {"Doc_Date", FieldType::DateTime},
                {"VAT", FieldType::Currency, 2},
                {"DocCurName", FieldType::String, 10},
                {"DocCurPartName", FieldType::String, 50}};
    for (const char* name : {"OrgName", "Address", "customer"})
        p.fields.append({name, FieldType::String, 255});
    if (bill) {
        for (const char* name : {"Payer", "Chif", "Buh", "Bank", "Acc1", "Acc2"})
            p.fields.append({name, FieldType::String, 255});
        for (const char* name : {"INN", "KPP", "BIK"})
            p.fields.append({name, FieldType::Integer});
    } else {
        for (const char* name : {"CusPerson", "performer"})
            p.fields.append({name, FieldType::String, 255});
    }
    return p;
}

DataPacket pricedLines(bool bill) {
    DataPacket p;
    // "Price", "VAT", "VATVal" and "woVAT" are missing here, although the tests read them from the
    // model's lines. They have to be derived on the client from the sum, the quantity and the
    // rate, so the sum is the value that gets stored.
    p.fields = {{bill ? "id_AccountWare" : "id_FinalActWare", FieldType::Integer},
                {bill ? "id_Account" : "id_FinalAct", FieldType::Integer},
                {"WareName", FieldType::String, 255},
                {"MesName", FieldType::String, 255},
                {"Amount", FieldType::Float},
                {"SummWare", FieldType::Currency, 2}};
    return p;
}

// vatIn says whether the operation's sums already include VAT. The system currency is left null
// and the operation's currency is 3, which must end up in the header's "id_DocCur".
DataPacket operation(bool vatIn) {
    DataPacket p;
    p.fields = {{"id_business", FieldType::Integer},
                {"ReprName", FieldType::String, 100},
                {"Id_CurrencySys", FieldType::Integer},
                {"Id_CurrencyOper", FieldType::Integer},
                {"VATIn", FieldType::Boolean}};
    p.rows.append({2, QStringLiteral("ООО Бета"), Value(), 3, vatIn});
    return p;
}

// The second line has no "SummSys": its sum is price times quantity.
DataPacket operationLines() {
    DataPacket p = test::operationLineFields();
    // The sum of 100 differs from price times quantity, 40 * 3 = 120, so the test can tell that a
    // given sum wins over the product. The second line has to reach the same 100 by 20 * 5.
    p.rows.append({QStringLiteral("Монтаж"), 3.0, QStringLiteral("час (356)"), 40.0, 100.0});
    p.rows.append({QStringLiteral("Кабель"), 5.0, QStringLiteral("м"), 20.0, Value()});
    return p;
}

DataPacket rates() {
    // The 1 marks the rate "20" as the default, counting from 0. A new document must take it
    // rather than the first rate in the list.
    return test::saleRates({QStringLiteral("10"), QStringLiteral("20")}, 1);
}

// Currency 1 comes first so that simply taking the first row would give the wrong currency.
DataPacket currencies() {
    DataPacket p;
    p.fields = {{"id_DocCur", FieldType::Integer},
                {"DocCurName", FieldType::String, 10},
                {"DocCurPartName", FieldType::String, 50},
                {"Def", FieldType::Boolean}};
    p.rows.append({1, QStringLiteral("долл."), QStringLiteral("цент"), false});
    p.rows.append({3, QStringLiteral("руб."), QStringLiteral("коп."), true});
    return p;
}

// Walks the whole data set and leaves it past the last row. A caller that needs the current line
// must read it beforehand or call first() afterwards. Values go through Currency, so they are
// compared at its scale.
QVector<double> numbers(ClientDataSet& ds, const char* field) {
    QVector<double> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append(ds.fieldByName(field)->value().toCurrency().toDouble());
    return out;
}

using LineTable = test::VatLineTable;

class tst_PricedModels : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;

    // Queues what a new document reads on loading. operLines can be replaced by a test that needs
    // other wares; the remaining answers stay the same.
    void scriptNew(bool bill, bool vatIn, const DataPacket& operLines = operationLines()) {
        m_s->server.rows(bill ? provider::dsDoc_DAcc : provider::dsDoc_FinalAct, pricedHeader(bill));
        m_s->server.rows(bill ? provider::dsDoc_DAccWare : provider::dsDoc_FinalActWare, pricedLines(bill));
        m_s->server.rows(provider::dsOperProp_v2, operation(vatIn));
        m_s->server.rows(provider::dsOperWare, operLines);
        m_s->server.answer(method::GetDoc_Num2, QStringLiteral("21"));
        const Value keep = Value::unassigned();
        // The unassigned first value keeps the later ones in their places. Here the fourth
        // returned value, 770101001, is checked too: it becomes the bill's "KPP".
        m_s->server.answer(method::GetDefOrg, 1,
                           {keep, 5, QStringLiteral("ООО Альфа"), 7701234567LL, 770101001LL,
                            QStringLiteral("Петров"), QStringLiteral("Сидорова"), QStringLiteral("123"),
                            QStringLiteral("456"), QStringLiteral("Москва")});
        // Asked for by the bill alone. Queued for an act, this answer would stay unused and fail
        // the exhausted() check.
        if (bill)
            m_s->server.answer(
                method::Doc_OrgBankGetDef, 1,
                {keep, QStringLiteral("Банк А"), 44525999, QStringLiteral("40701"), QStringLiteral("30102")});
        m_s->server.rows(provider::dsDocCurGetList, currencies());
        m_s->server.rows(provider::dsOrgDet, rates());
    }

    template <class Model>
    std::unique_ptr<Model> loadNew(bool vatIn, const DataPacket& operLines = operationLines()) {
        // The model's type decides which packets are queued, so a test cannot load one document
        // with the other's script. The answers must be in place before load() runs.
        scriptNew(std::is_same_v<Model, BillModel>, vatIn, operLines);
        auto m = std::make_unique<Model>(m_s->session);
        TDocPrintParams params;
        params.id_Oper = 30;
        m->load(params, nullptr, nullptr);
        return m;
    }

private Q_SLOTS:
    // A new session for each test and data row, as Qt Test calls init() before each of them. 7 is
    // the id of the user who creates the documents.
    void init() { m_s = std::make_unique<ScriptedSession>(7); }

    void lineArithmetic_data() {
        QTest::addColumn<bool>("withVAT");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("summ");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("vatAfter");
        // The expected sum, VAT, sum without VAT and price.
        QTest::addColumn<QVector<double>>("expected");
        // 100 without VAT times 2 is 200; 20% adds 40, so the sum becomes 240, while the price
        // stays 100 as typed.
        QTest::newRow("act: price without VAT typed")
            << false << 2.0 << 0.0 << "Price" << 100.0 << 20.0 << QVector<double>{240, 40, 200, 100};
        // The sum follows the quantity: 120 / 4 * 6 = 180. VAT inside it is 180 * 20 / 120 = 30,
        // which leaves 150, or 25 apiece.
        QTest::newRow("act: quantity typed rescales")
            << false << 4.0 << 120.0 << "Amount" << 6.0 << 20.0 << QVector<double>{180, 30, 150, 25};
        // The price before the edit is 120 / 1.2 / 2 = 50. With a quantity of 0 it cannot be found
        // by division, so the earlier price must survive while the sum, the VAT and the net sum
        // drop to 0.
        QTest::newRow("act: quantity 0 keeps the price")
            << false << 2.0 << 120.0 << "Amount" << 0.0 << 20.0 << QVector<double>{0, 0, 0, 50};
        // Nothing is typed here. VAT is 120 * 10 / 110 = 10.91 after rounding, the net sum is
        // 109.09, and a third of it is 36.3633.
        QTest::newRow("act: rate changed keeps the sum")
            << false << 3.0 << 120.0 << "" << 0.0 << 10.0 << QVector<double>{120, 10.91, 109.09, 36.3633};
        // The typed 120 already includes VAT, so 2 of them make 240 without anything added; the
        // VAT of 40 is taken out of that sum.
        QTest::newRow("bill: price with VAT typed")
            << true << 2.0 << 0.0 << "Price" << 120.0 << 20.0 << QVector<double>{240, 40, 200, 120};
        // 240 / 2 * 3 = 360, with 60 of VAT inside. The price stays at 120 because it is the gross
        // sum divided by the quantity.
        QTest::newRow("bill: quantity typed rescales")
            << true << 2.0 << 240.0 << "Amount" << 3.0 << 20.0 << QVector<double>{360, 60, 300, 120};
        // The VAT is 100 * 18 / 118 = 15.254, rounded to kopecks as 15.25, and the net sum is the
        // remainder, 84.75, so the two always add up to the sum. The price is not cut to kopecks:
        // 100 / 3 is kept as 33.3333.
        QTest::newRow("bill: sum typed, VAT in kopecks") << true << 3.0 << 50.0 << "SummWare" << 100.0 << 18.0
                                                         << QVector<double>{100, 15.25, 84.75, 33.3333};
    }
    // The act's price is without VAT and a typed one is grossed up; the bill's includes it. Whatever was
    // typed last decides the sum; VAT, the sum without it and the price follow.
    void lineArithmetic() {
        QFETCH(bool, withVAT);
        QFETCH(double, amount);
        QFETCH(double, summ);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(double, vatAfter);
        QFETCH(QVector<double>, expected);
        LineTable t;
        // The line is first posted at 20%, which gives it a consistent starting price. The row's
        // own rate is set only after that.
        t.vat = 20;
        t.withVAT = withVAT;
        t.ds.append();
        t.ds.fieldByName("Amount")->setValue(amount);
        t.ds.fieldByName("SummWare")->setValue(Currency::fromDouble(summ));
        t.ds.post();
        // Changing the rate does not touch the posted line by itself here; the edit and post that
        // follow make it recompute, even when no field is typed in.
        t.vat = vatAfter;
        t.ds.edit();
        if (!typed.isEmpty())
            t.ds.fieldByName(typed)->setValue(value);
        t.ds.post();
        const QStringList fields{"SummWare", "VATVal", "woVAT", "Price"};
        // Both sides are compared as Currency, so the expected 36.3633 has to match to the last
        // digit kept, with no tolerance. The message gives the field and the value found.
        for (int i = 0; i < fields.size(); ++i)
            QVERIFY2(t.ds.fieldByName(fields[i])->value().toCurrency() == Currency::fromDouble(expected[i]),
                     qPrintable(fields[i] + QLatin1Char(' ') + t.ds.fieldByName(fields[i])->asString()));
    }

    void newDocumentFromOperation_data() {
        QTest::addColumn<bool>("bill");
        QTest::addColumn<bool>("vatIn");
        // The first line's sum, VAT, sum without VAT and price; the second line's sum.
        QTest::addColumn<QVector<double>>("expected");
        // The 100 already contains VAT: 100 * 20 / 120 = 16.67, which leaves 83.33. The act's
        // price is net, 83.33 / 3 = 27.7767.
        QTest::newRow("act, sums with VAT")
            << false << true << QVector<double>{100, 16.67, 83.33, 27.7767, 100};
        // VAT goes on top, so 100 becomes 120, and the net price is 100 / 3 = 33.3333.
        QTest::newRow("act, sums without VAT")
            << false << false << QVector<double>{120, 20, 100, 33.3333, 120};
        // Sums as for the act, but the bill's price is gross: 100 / 3 = 33.3333.
        QTest::newRow("bill, sums with VAT")
            << true << true << QVector<double>{100, 16.67, 83.33, 33.3333, 100};
        // 100 grows to 120 and the gross price is 120 / 3 = 40.
        QTest::newRow("bill, sums without VAT") << true << false << QVector<double>{120, 20, 100, 40, 120};
    }
    // A new act or bill: the representative as the customer (and the bill's payer), the operation's
    // currency, the lines' sums from "SummSys" or price times quantity, the organisation's default rate on
    // every line, and VAT added on top when the operation's sums were without it.
    void newDocumentFromOperation() {
        QFETCH(bool, bill);
        QFETCH(bool, vatIn);
        QFETCH(QVector<double>, expected);
        // Both models are held through their common base, so the checks below are written once.
        // The template still needs the exact type, hence the branch.
        std::unique_ptr<TradeDocModel> m;
        if (bill)
            m = loadNew<BillModel>(vatIn);
        else
            m = loadNew<CompletionActModel>(vatIn);
        QVERIFY(m_s->server.exhausted());
        ClientDataSet& h = m->header();
        QCOMPARE(m->caption(), bill ? QStringLiteral("Новый счет") : QStringLiteral("Новый акт приемки"));
        QCOMPARE(h.fieldByName("Doc_Num")->asString(), QStringLiteral("21"));
        QCOMPARE(h.fieldByName("customer")->asString(), QStringLiteral("ООО Бета"));
        QCOMPARE(h.fieldByName("id_DocCur")->value(), Value(3));
        QCOMPARE(h.fieldByName("VAT")->asFloat(), 20.0);
        QCOMPARE(h.fieldByName("OrgName")->asString(), QStringLiteral("ООО Альфа"));
        QCOMPARE(h.fieldByName("Address")->asString(), QStringLiteral("Москва"));
        QCOMPARE(m->vatRates(), (QStringList{"10", "20"}));
        // These columns are in the bill's header alone; the act's packet has no such fields to
        // look up.
        if (bill) {
            QCOMPARE(h.fieldByName("Payer")->asString(), QStringLiteral("ООО Бета"));
            QCOMPARE(h.fieldByName("KPP")->asString(), QStringLiteral("770101001"));
            QCOMPARE(h.fieldByName("Chif")->asString(), QStringLiteral("Петров"));
            QCOMPARE(h.fieldByName("Acc2")->asString(), QStringLiteral("30102"));
        }
        ClientDataSet& l = m->lines();
        // Loading must leave the cursor on the first line, and the reads below depend on it.
        QCOMPARE(l.recNo(), 1);
        QCOMPARE(l.fieldByName("MesName")->asString(), QStringLiteral("час"));
        // Read before numbers() is called, because that moves the cursor off the first line.
        const QVector<double> first{l.fieldByName("SummWare")->value().toCurrency().toDouble(),
                                    l.fieldByName("VATVal")->value().toCurrency().toDouble(),
                                    l.fieldByName("woVAT")->value().toCurrency().toDouble(),
                                    l.fieldByName("Price")->value().toCurrency().toDouble()};
        QCOMPARE(first, expected.mid(0, 4));
        QCOMPARE(numbers(l, "SummWare")[1], expected[4]);
        QCOMPARE(numbers(l, "VAT"), (QVector<double>{20, 20}));
    }

    // A quantity that is missing and one that is 0 are separate cases, since a test for null would
    // let the 0 through. In the "priced only" rows the system sum is null as well, so price times
    // quantity would give 0 where 40 is expected.
    void sumOnlyLinesKept_data() {
        QTest::addColumn<bool>("bill");
        QTest::addColumn<Value>("quantity");
        QTest::addColumn<Value>("systemSum"); // the line's sum in the business's currency, when it has one
        QTest::newRow("act, no quantity") << false << Value() << Value(40.0);
        QTest::newRow("act, quantity 0") << false << Value(0.0) << Value(40.0);
        QTest::newRow("bill, no quantity") << true << Value() << Value(40.0);
        QTest::newRow("bill, quantity 0") << true << Value(0.0) << Value(40.0);
        QTest::newRow("act, priced only") << false << Value() << Value();
        QTest::newRow("bill, priced only") << true << Value() << Value();
    }
    // A line charged by its sum alone (a service of 40 with no quantity) is billed and acted like any
    // other: neither document drops it as the shipping documents drop a line with nothing left to ship,
    // nor counts it 0 when it carries only its price, which the operation counts as its sum.
    void sumOnlyLinesKept() {
        QFETCH(bool, bill);
        QFETCH(Value, quantity);
        QFETCH(Value, systemSum);
        DataPacket lines = test::operationLineFields();
        lines.rows.append({QStringLiteral("Доставка"), quantity, QStringLiteral("усл"), 40.0, systemSum});
        // An ordinary line next to the special one shows that both are kept, and in their order.
        lines.rows.append({QStringLiteral("Монтаж"), 3.0, QStringLiteral("час (356)"), 40.0, 120.0});
        std::unique_ptr<TradeDocModel> m;
        if (bill)
            m = loadNew<BillModel>(true, lines);
        else
            m = loadNew<CompletionActModel>(true, lines);
        ClientDataSet& l = m->lines();
        QCOMPARE(test::fieldColumn(l, "WareName"), (QVector<QString>{"Доставка", "Монтаж"}));
        QCOMPARE(numbers(l, "SummWare"), (QVector<double>{40, 120}));
        // The sums are loaded as including VAT: 40 * 20 / 120 = 6.67 and 120 * 20 / 120 = 20.
        QCOMPARE(numbers(l, "VATVal"), (QVector<double>{6.67, 20}));
        // numbers() has left the cursor past the end, so it must return to the delivery line
        // before its quantity is read.
        l.first();
        // A missing quantity must stay missing and a 0 must stay a 0; filling in a 1 or a 0 would
        // change what the document says.
        QCOMPARE(l.fieldByName("Amount")->value().isNull(), quantity.isNull());
    }

    // Another rate recomputes VAT, the sum without it and the price of every line and keeps the sums.
    void rateChangeKeepsSums() {
        const auto m = loadNew<CompletionActModel>(true);
        // Both lines hold 100 with VAT. At 10% the VAT is 100 * 10 / 110 = 9.09 and the net sum
        // 90.91, which gives prices of 90.91 / 3 = 30.3033 and 90.91 / 5 = 18.182.
        m->setVAT(10);
        ClientDataSet& l = m->lines();
        QCOMPARE(numbers(l, "SummWare"), (QVector<double>{100, 100}));
        QCOMPARE(numbers(l, "VATVal"), (QVector<double>{9.09, 9.09}));
        QCOMPARE(numbers(l, "Price"), (QVector<double>{30.3033, 18.182}));
    }

    void saveArguments_data() {
        QTest::addColumn<bool>("bill");
        QTest::addColumn<QStringList>("order");
        // The act sends 12 header values after the id and the bill 19. Both lists begin with
        // "id_Oper", which lets the test check argument 1 for either document.
        QTest::newRow("act") << false << QStringList{"id_Oper",   "Doc_Num",   "Doc_Date",   "id_UserCreator",
                                                     "OrgName",   "Address",   "performer",  "customer",
                                                     "CusPerson", "id_DocCur", "id_Doc_Org", "VAT"};
        QTest::newRow("bill") << true
                              << QStringList{
                                     "id_Oper", "Doc_Num",   "Doc_Date",   "BIK",     "id_UserCreator",
                                     "INN",     "Payer",     "Chif",       "Buh",     "customer",
                                     "Bank",    "Acc1",      "Acc2",       "OrgName", "Address",
                                     "KPP",     "id_DocCur", "id_Doc_Org", "VAT"};
    }
    // The save method gets the id, then the header in its own order, inside one transaction with the lines.
    void saveArguments() {
        QFETCH(bool, bill);
        QFETCH(QStringList, order);
        std::unique_ptr<TradeDocModel> m;
        if (bill)
            m = loadNew<BillModel>(true);
        else
            m = loadNew<CompletionActModel>(true);
        const QString save = bill ? method::Doc_AccountEdit : method::Doc_FinalActEdit;
        m_s->server.answer(save, 42);
        // Remembers how many calls the loading made, so that the comparison after save() covers
        // the save alone.
        const int calls = static_cast<int>(m_s->server.methods().size());
        QVERIFY(m->save());
        QCOMPARE(m_s->server.methods().mid(calls), (QStringList{"BeginTruns", save, "CommitTrans"}));
        // CommitTrans is the last call, so the document's own save method stands one place before
        // it.
        const auto& sent = m_s->server.calls()[m_s->server.calls().size() - 2];
        QCOMPARE(sent.args.size(), order.size() + 1);
        // A new document goes out with the id -1 in place 0, which moves the header values along
        // by one.
        QCOMPARE(sent.args[0], Value(-1));
        for (int i = 0; i < order.size(); ++i)
            QVERIFY2(sent.args[i + 1] == m->header().fieldByName(order[i])->value(), qPrintable(order[i]));
        QCOMPARE(sent.args[1], Value(30));
        // The two operation lines are sent as two changes. They are recorded apart from the calls,
        // so they do not show in the list of methods above.
        QCOMPARE(m_s->server.applied().last().changes.changes.size(), 2);
    }

    // Another recipient of a bill replaces its name, address, codes, signatures and, having a default bank,
    // the bank; its rates replace the list and a new bill takes its default rate.
    void billOrganisationChoice() {
        const auto m = loadNew<BillModel>(true);
        const Value keep = Value::unassigned();
        // The bank and the rates have to be queued before applyOrg(), which asks for both on
        // behalf of the chosen organisation.
        m_s->server.answer(
            method::Doc_OrgBankGetDef, 1,
            {keep, QStringLiteral("Банк Б"), 44030653, QStringLiteral("40702"), QStringLiteral("30103")});
        DataPacket other;
        other.fields = {{"Val", FieldType::String, 50}, {"DefDet", FieldType::Boolean}};
        // A single rate of 0, marked as the default, differs from the 10 and 20 loaded first, so a
        // list that was extended instead of replaced would be noticed.
        other.rows.append({QStringLiteral("0"), true});
        m_s->server.rows(provider::dsOrgDet, other);
        m->applyOrg({9, QStringLiteral("ООО Дельта"), 7709000001LL, 770901001LL, QStringLiteral("Орлов"),
                     QStringLiteral("Белова"), Value(), Value(), QStringLiteral("Тверь")});
        // Shows that choosing an organisation did read its bank and its rates; without those reads
        // the old values would remain.
        QVERIFY(m_s->server.exhausted());
        ClientDataSet& h = m->header();
        const QStringList fields{"OrgName", "Address", "INN", "KPP",  "Chif",
                                 "Buh",     "Bank",    "BIK", "Acc1", "Acc2"};
        const QStringList values{"ООО Дельта", "Тверь",  "7709000001", "770901001", "Орлов",
                                 "Белова",     "Банк Б", "44030653",   "40702",     "30103"};
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(h.fieldByName(fields[i])->asString(), values[i]);
        QCOMPARE(m->vatRates(), QStringList{"0"});
        // The new default must reach the header and then the lines: at a rate of 0 the VAT of both
        // falls from 16.67 to 0.
        QCOMPARE(h.fieldByName("VAT")->asFloat(), 0.0);
        QCOMPARE(numbers(m->lines(), "VATVal"), (QVector<double>{0, 0}));
    }
};

RAVEL_TEST_GUILESS_MAIN(tst_PricedModels)

} // namespace tst_pricedmodels

#include "tst_pricedmodels.moc"
