/*
 * Runs the delivery note model against a scripted server and checks the line arithmetic, the
 * filling of a new invoice from an operation, the request that saves it and the total in words.
 * The invoice tests first queue the server's answers through scriptNewInvoice, then build a model
 * over the session, load operation 30 and read the header, the lines or the recorded calls back.
 * The answers have to be queued before the load, because loading is what consumes them. The
 * arithmetic test needs no server and drives a VAT line table directly.
 */
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/DeliveryNoteModel.h"
#include "platform/data/Field.h"
#include "tests/documents/model/SaleDocScript.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_deliverynotemodel {

using namespace ravel;
using ravel::test::fieldColumn;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;
namespace method = ravel::names::method;

const QString Header = provider::dsDoc_Inv;
const QString Lines = provider::dsDoc_InvWare;

// The answer for an invoice that does not exist yet: the fields are declared and no row is added,
// so whatever the tests later read from the header was put there after the answer arrived.
DataPacket invoiceHeader() {
    DataPacket p;
    p.fields = {{"id_Invoice", FieldType::Integer},
                {"id_Oper", FieldType::Integer},
                {"id_business", FieldType::Integer},
                {"id_UserCreator", FieldType::Integer},
                {"id_Doc_Org", FieldType::Integer},
                {"id_DocCur", FieldType::Integer},
                {"Doc_Num", FieldType::String, 50},
                {"Doc_Date", FieldType::DateTime},
                {"VAT", FieldType::Currency},
                {"DocCurName", FieldType::String, 10},
                {"DocCurPartName", FieldType::String, 50}};
    for (const char* name : {"OrgName", "Address", "Bank", "Acc", "CorAcc", "Buh", "Chif_FIO"})
        p.fields.append({name, FieldType::String, 255});
    for (const char* name : {"OKPO", "OKPD"})
        p.fields.append({name, FieldType::String, 20});
    p.fields.append({"BIK", FieldType::Integer});
    test::appendConsigneeAndPayer(p);
    return p;
}

// Fields without rows again, since a new invoice has no stored lines. "VAT" and "VATVal" are read
// from the model's lines below but are not declared here, so they do not come from this answer.
// The order matters too: "id_Invoice" is the second field, and the save test finds it by that
// position as newValues[1].
DataPacket invoiceLines() {
    DataPacket p;
    p.fields = {{"id_InvoiceWare", FieldType::Integer}, {"id_Invoice", FieldType::Integer},
                {"WareName", FieldType::String, 255},   {"MesName", FieldType::String, 255},
                {"MesCode", FieldType::String, 20},     {"Amount", FieldType::Float},
                {"SummWare", FieldType::Currency}};
    return p;
}

using LineTable = test::VatLineTable;

// QtTest runs the private slots as tests and calls a slot ending in "_data" first to fill the rows
// its namesake fetches. The session is held by the fixture because the models and the checks of a
// test both work on it.
class tst_DeliveryNoteModel : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;

    // Queues the answers for loading one new invoice. The four arguments are what the data rows
    // vary; the rest of the script keeps its defaults. It has to run before the model's load and
    // after init, which makes the session it writes to.
    void scriptNewInvoice(const Value& vatIn, const Value& inn, const Value& kpp, bool defaultBank) {
        test::SaleDocScript script;
        script.vatIn = vatIn;
        script.inn = inn;
        script.kpp = kpp;
        script.defaultBank = defaultBank;
        script.script(m_s->server, Header, invoiceHeader(), Lines, invoiceLines());
    }

private Q_SLOTS:
    // Runs before each test and each data row, so answers left unused or calls recorded by one row
    // cannot reach the next.
    void init() { m_s = std::make_unique<ScriptedSession>(7); }

    // A row gives the line as first posted, then one typed field with its value and the rate in
    // force at the second post. An empty "typed" means that nothing is typed and only the rate
    // differs.
    void lineArithmetic_data() {
        QTest::addColumn<double>("vat");
        QTest::addColumn<Value>("amount");
        QTest::addColumn<Value>("summ");
        QTest::addColumn<Value>("price");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Value>("value");
        QTest::addColumn<double>("vatAfter");
        // The expected sum, VAT, sum without VAT and price.
        QTest::addColumn<QVector<double>>("expected");
        const Value none;
        // 118 for 5 is 23.6 apiece, so 10 make 236. Of that 236 x 18 / 118 = 36 is VAT, 200 is
        // left without it, and 200 / 10 gives the price 20.
        QTest::newRow("typed amount rescales the sum")
            << 18.0 << Value(5.0) << Value(118.0) << none << "Amount" << Value(10.0) << 18.0
            << QVector<double>{236, 36, 200, 20};
        // The price is without VAT: 2 x 100 = 200, and 20% on top gives 240. The former sum of 120
        // has no part in it.
        QTest::newRow("typed price grosses up") << 20.0 << Value(2.0) << Value(120.0) << none << "Price"
                                                << Value(100.0) << 20.0 << QVector<double>{240, 40, 200, 100};
        // The VAT in kopecks, the price of the rest to four decimals: 3 x 28,25 = 84,75.
        QTest::newRow("typed sum, VAT in kopecks")
            << 18.0 << Value(3.0) << Value(0.0) << none << "SummWare" << Value(100.0) << 18.0
            << QVector<double>{100, 15.25, 84.75, 28.25};
        // Here 118 stays and is split anew: 118 x 10 / 110 = 10.727, rounded to 10.73. The rest is
        // 107.27, and over 5 pieces that is 21.454.
        QTest::newRow("rate changed keeps the sum")
            << 18.0 << Value(5.0) << Value(118.0) << none << "" << Value() << 10.0
            << QVector<double>{118, 10.73, 107.27, 21.454};
        // With no VAT the sum and the sum without it coincide, 4 x 30 = 120, and the VAT is 0.
        QTest::newRow("rate 0") << 0.0 << Value(4.0) << Value(100.0) << none << "Price" << Value(30.0) << 0.0
                                << QVector<double>{120, 0, 120, 30};
        // A sum of 0 for a quantity of 0 gives nothing to rescale, so the price has to serve: 3 x
        // 50 = 150, plus 20% is 180.
        QTest::newRow("quantity from 0 counts from the price")
            << 20.0 << Value(0.0) << Value(0.0) << Value(50.0) << "Amount" << Value(3.0) << 20.0
            << QVector<double>{180, 30, 150, 50};
        // The same fallback with null instead of 0 in the quantity and the sum: 2 x 50 = 100, plus
        // 20% is 120.
        QTest::newRow("quantity typed into a new line with a price")
            << 20.0 << none << none << Value(50.0) << "Amount" << Value(2.0) << 20.0
            << QVector<double>{120, 20, 100, 50};
        // The price cannot be worked out by dividing by 0, so it keeps its earlier value: 120 less
        // its VAT of 20 is 100, over 2 pieces 50. The sums do fall to 0.
        QTest::newRow("quantity 0 leaves the price") << 20.0 << Value(2.0) << Value(120.0) << none << "Amount"
                                                     << Value(0.0) << 20.0 << QVector<double>{0, 0, 0, 50};
    }
    // Whatever was typed last decides the sum; VAT, the sum without it and the price follow.
    void lineArithmetic() {
        QFETCH(double, vat);
        QFETCH(Value, amount);
        QFETCH(Value, summ);
        QFETCH(Value, price);
        QFETCH(QString, typed);
        QFETCH(Value, value);
        QFETCH(double, vatAfter);
        QFETCH(QVector<double>, expected);
        LineTable t;
        t.vat = vat;
        t.ds.append();
        t.ds.fieldByName("Amount")->setValue(amount);
        t.ds.fieldByName("SummWare")->setValue(summ);
        t.ds.fieldByName("Price")->setValue(price);
        t.ds.post();
        // The rate is switched between the two posts, so the first settles the line at the old
        // rate and the second recounts it at the new one.
        t.vat = vatAfter;
        t.ds.edit();
        // In the row with nothing typed, edit and post alone must be enough to bring the new rate
        // into the line.
        if (!typed.isEmpty())
            t.ds.fieldByName(typed)->setValue(value);
        t.ds.post();
        const QStringList fields{"SummWare", "VATVal", "woVAT", "Price"};
        // The values are compared as Currency, not as doubles, so that an amount such as 10.73,
        // which has no exact binary form, still compares equal.
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(t.ds.fieldByName(fields[i])->value().toCurrency(), Currency::fromDouble(expected[i]));
        QCOMPARE(t.ds.fieldByName("VAT")->asFloat(), vatAfter);
    }

    void newInvoiceFromOperation_data() {
        QTest::addColumn<Value>("vatIn");
        QTest::addColumn<Value>("inn");
        QTest::addColumn<Value>("kpp");
        QTest::addColumn<bool>("defaultBank");
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QVector<QString>>("sums");
        // The sums already contain VAT and are taken as they are: 118 and 60.
        QTest::newRow("sums with VAT, payer with INN and KPP")
            << Value(true) << Value(7712345678LL) << Value(QStringLiteral("771201001")) << true
            << "ООО Бета, ИНН 7712345678, КПП 771201001" << QVector<QString>{"118", "60"};
        // INN is null and KPP is an empty string. Both must count as absent, leaving the bare name
        // with no comma or label after it.
        QTest::newRow("representative without INN and KPP, no default bank")
            << Value(true) << Value() << Value(QStringLiteral("")) << false << "ООО Бета"
            << QVector<QString>{"118", "60"};
        // The sums come without VAT and the default rate is 20, so 118 x 1.2 = 141.6 and 60 x 1.2
        // = 72.
        QTest::newRow("sums without VAT grossed up at the default rate")
            << Value(false) << Value() << Value() << true << "ООО Бета" << QVector<QString>{"141.6", "72"};
    }
    // A new invoice: consignee and payer from the representative, lines from the operation (an empty
    // "SummSys" counted from price and quantity, a line with nothing left dropped), the default consignor
    // with its default bank, the business currency and the organisation's default rate on every line.
    void newInvoiceFromOperation() {
        QFETCH(Value, vatIn);
        QFETCH(Value, inn);
        QFETCH(Value, kpp);
        QFETCH(bool, defaultBank);
        QFETCH(QString, payer);
        QFETCH(QVector<QString>, sums);
        scriptNewInvoice(vatIn, inn, kpp, defaultBank);
        DeliveryNoteModel m(m_s->session);
        TDocPrintParams params;
        params.id_Oper = 30;
        m.load(params, nullptr, nullptr);
        // Nothing scripted may be left over: an unused answer would mean that the load skipped one
        // of its requests.
        QVERIFY(m_s->server.exhausted());
        QCOMPARE(m.caption(), QStringLiteral("Новая накладная"));
        ClientDataSet& h = m.header();
        const auto text = [&h](const char* f) { return h.fieldByName(f)->asString(); };
        QCOMPARE(text("Doc_Num"), QStringLiteral("8"));
        QCOMPARE(text("Payer_Name"), payer);
        QCOMPARE(text("RC_Name"), payer);
        QCOMPARE(text("RC_Address"), QStringLiteral("Тверь"));
        QCOMPARE(text("Payer_Bank"), QStringLiteral("Банк Б"));
        QCOMPARE(text("RC_BIK"), QStringLiteral("44525000"));
        QCOMPARE(text("OrgName"), QStringLiteral("ООО Альфа, ИНН 7701234567"));
        QCOMPARE(text("Chif_FIO"), QStringLiteral("Петров"));
        QCOMPARE(text("Buh"), QStringLiteral("Сидорова"));
        // Without a default bank the field stays empty, while the organisation's name and
        // signatories are filled all the same.
        QCOMPARE(text("Bank"), defaultBank ? QStringLiteral("Банк А") : QString());
        QCOMPARE(h.fieldByName("id_Doc_Org")->value(), Value(5));
        QCOMPARE(h.fieldByName("id_DocCur")->value(), Value(3));
        QCOMPARE(h.fieldByName("VAT")->asFloat(), 20.0);
        QCOMPARE(m.vatRates(), (QStringList{"10", "20"}));
        QCOMPARE(fieldColumn(m.lines(), "WareName"), (QVector<QString>{"Гвозди", "Доска"}));
        QCOMPARE(fieldColumn(m.lines(), "Amount"), (QVector<QString>{"10", "2"}));
        QCOMPARE(fieldColumn(m.lines(), "MesName"), (QVector<QString>{"кг", "шт"}));
        // The second measure carries no code, so its code is empty and the line is kept.
        QCOMPARE(fieldColumn(m.lines(), "MesCode"), (QVector<QString>{"166", ""}));
        QCOMPARE(fieldColumn(m.lines(), "VAT"), (QVector<QString>{"20", "20"}));
        QCOMPARE(fieldColumn(m.lines(), "SummWare"), sums);
    }

    // OK packs the header into its record and sends it with the organisation; the lines follow in the same
    // transaction stamped with the new id. A changed rate rewrites every line.
    void saveSendsPackedHeader() {
        scriptNewInvoice(Value(true), Value(), Value(), true);
        DeliveryNoteModel m(m_s->session);
        TDocPrintParams params;
        params.id_Oper = 30;
        m.load(params, nullptr, nullptr);
        // The invoice was loaded at 20%. The new rate leaves the line sums alone and only splits
        // them differently: 118 x 10 / 110 = 10.73 and 60 x 10 / 110 = 5.45.
        m.setVAT(10);
        QCOMPARE(fieldColumn(m.lines(), "VATVal"), (QVector<QString>{"10.73", "5.45"}));
        // Loading has made calls of its own. Their count is kept so that only those made by the
        // save are compared.
        const int calls = static_cast<int>(m_s->server.methods().size());
        m_s->server.answer(method::Doc_InvoiceEdit, 42);
        QVERIFY(m.save());
        QCOMPARE(m.docId(), 42);
        QCOMPARE(m_s->server.methods().mid(calls),
                 (QStringList{"BeginTruns", method::Doc_InvoiceEdit, "CommitTrans"}));
        // CommitTrans is the last call, so the save of the header is the one before it.
        const auto& save = m_s->server.calls()[m_s->server.calls().size() - 2];
        // -1 tells the server that the invoice is new; the third argument, 5, is the id the header
        // holds in "id_Doc_Org".
        QCOMPARE(save.args[0], Value(-1));
        QCOMPARE(save.args[2], Value(5));
        const QByteArray bytes = save.args[1].asBytes();
        QCOMPARE(bytes.size(), 7600);
        // "id_DocCur" as a plain integer, "OrgName" as a counted cp1251 text.
        QCOMPARE(bytes.mid(0, 4), QByteArray::fromHex("03000000"));
        // The byte before the text holds its length: "ООО Альфа, ИНН 7701234567" is 25 characters,
        // one byte each in cp1251, where the letter О is CE.
        QCOMPARE(static_cast<unsigned char>(bytes[3130]), 25);
        QCOMPARE(bytes.mid(3131, 3), QByteArray("\xCE\xCE\xCE"));
        const ChangePacket& sent = m_s->server.applied().last().changes;
        QCOMPARE(sent.changes.size(), 2);
        // The lines were made before the invoice had an id, so the 42 answered for the header must
        // have been written into both before they were sent.
        for (const RowChange& c : sent.changes)
            QCOMPARE(c.newValues[1], Value(42));
    }

    void sumInWords_data() {
        QTest::addColumn<QVector<double>>("sums");
        QTest::addColumn<QString>("words");
        // The two line sums are added first: 1000 + 234.5 = 1234.50.
        QTest::newRow("roubles and kopecks")
            << QVector<double>{1000, 234.5} << "Одна тысяча двести тридцать четыре руб. 50 коп.";
        // 99.995 rounds to 100.00. Rounding the kopecks apart from the roubles would give 99
        // roubles and 100 kopecks.
        QTest::newRow("kopecks carried into a rouble") << QVector<double>{99.995, 0} << "Сто руб. 00 коп.";
        QTest::newRow("no sum") << QVector<double>{0, 0} << "Ноль руб. 00 коп.";
    }
    // The total in words names the invoice's currency and its fractional unit; kopecks rounded to 100 make
    // a rouble.
    void sumInWords() {
        QFETCH(QVector<double>, sums);
        QFETCH(QString, words);
        scriptNewInvoice(Value(true), Value(), Value(), true);
        DeliveryNoteModel m(m_s->session);
        TDocPrintParams params;
        params.id_Oper = 30;
        m.load(params, nullptr, nullptr);
        ClientDataSet& l = m.lines();
        int i = 0;
        // The load leaves two lines, and the data rows give two sums to match. A row with fewer
        // sums than lines would read past the end of its vector.
        for (l.first(); !l.eof(); l.next()) {
            l.edit();
            l.fieldByName("SummWare")->setValue(Value(Currency::fromDouble(sums[i++])));
            l.post();
        }
        const DocPrintData data = m.printData(QDate(2026, 3, 12), DocDateWords{});
        // The markers are searched by name, so their order in the print data does not matter here.
        const auto it = std::find_if(data.markers.cbegin(), data.markers.cend(),
                                     [](const DocMarker& d) { return d.marker == "^TotalSummAdv"; });
        QVERIFY(it != data.markers.cend());
        QCOMPARE(it->value.toString(), QStringLiteral("Всего отпущено на сумму ") + words);
    }
};

RAVEL_TEST_GUILESS_MAIN(tst_DeliveryNoteModel)

} // namespace tst_deliverynotemodel

#include "tst_deliverynotemodel.moc"
