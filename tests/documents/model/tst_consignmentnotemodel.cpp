/*
 * Tests the consignment note model at two levels. The arithmetic tests post lines of a bare table
 * through the model's calculation, with no server involved. The document tests script a server,
 * load a new note from an operation and then inspect it, change its consignor or save it. Answers
 * must be queued before the call that consumes them, and checking that the server is exhausted
 * proves that none was left unasked. A last test covers the mass in words, which needs neither
 * table nor server.
 */
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/ConsignmentNoteModel.h"
#include "platform/data/Field.h"
#include "tests/documents/model/SaleDocScript.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_consignmentnotemodel {

using namespace ravel;
using ravel::test::fieldColumn;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;
namespace method = ravel::names::method;

// The packet has fields but no rows, so whatever a test later finds in the header was filled in by
// the model from the other answers.
DataPacket noteHeader() {
    DataPacket p;
    p.fields = {{"id_WBill", FieldType::Integer},         {"id_Oper", FieldType::Integer},
                {"id_business", FieldType::Integer},      {"id_UserCreator", FieldType::Integer},
                {"id_Doc_Org", FieldType::Integer},       {"id_DocCur", FieldType::Integer},
                {"Doc_Num", FieldType::String, 50},       {"Doc_Date", FieldType::DateTime},
                {"VAT", FieldType::Currency, 2},          {"DocCurName", FieldType::String, 10},
                {"DocCurPartName", FieldType::String, 50}};
    for (const char* name : {"OrgName", "Address", "Bank", "Acc", "CorAcc", "Buh"})
        p.fields.append({name, FieldType::String, 255});
    p.fields.append({"OKPO", FieldType::String, 20});
    p.fields.append({"BIK", FieldType::Integer});
    test::appendConsigneeAndPayer(p);
    return p;
}

// Also without rows: the lines of a new note come from the operation. "Price", "VatVal" and "VAT",
// which the tests read from the lines, are not among these fields, so the model has to supply
// them.
DataPacket noteLines() {
    DataPacket p;
    p.fields = {{"id_WBillWare", FieldType::Integer}, {"id_WBill", FieldType::Integer},
                {"WareName", FieldType::String, 255}, {"MesName", FieldType::String, 255},
                {"Code", FieldType::String, 20},      {"PRCNum", FieldType::String, 50},
                {"Articul", FieldType::String, 50},   {"CardNum", FieldType::String, 50},
                {"Amount", FieldType::Float},         {"PalaceCount", FieldType::Float},
                {"Brutto", FieldType::Float},         {"SummWare", FieldType::Currency, 2}};
    return p;
}

// An organisation without VAT rates.
DataPacket noRates() {
    return test::saleRates({}, -1);
}

// A line table of its own, posted through the note's arithmetic at the header's rate.
struct NoteLines {
    ClientDataSet ds;
    double vat = 0;
    NoteLines() {
        ds.addField("Amount", FieldType::Float);
        ds.addField("SummWare", FieldType::Currency);
        for (const char* name : {"Price", "Price0", "VatVal"})
            ds.addField(name, FieldType::Currency, 0, FieldKind::InternalCalc);
        ds.addField("Amount0", FieldType::Float, 0, FieldKind::InternalCalc);
        ds.createDataSet();
        // The rate is read at every post, so it can be set after construction. The hook keeps this
        // object's address, so the table must not be moved or copied.
        ds.beforePost = [this](ClientDataSet& d) { ConsignmentNoteModel::calcLine(d, vat); };
    }
};

class tst_ConsignmentNoteModel : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;

    // Builds a new note with everything scripted up front, as loading already consumes the
    // answers. The model goes on talking to the session afterwards, so it must not outlive m_s;
    // the tests keep it in a local variable.
    std::unique_ptr<ConsignmentNoteModel> loadNew(const Value& vatIn, bool defaultBank, int defaultRate) {
        test::SaleDocScript script;
        script.vatIn = vatIn;
        script.defaultBank = defaultBank;
        // Two answers serve three operation lines, because the third repeats ware 101.
        script.wareDetails = 2;
        script.rates = {QStringLiteral("10"), QStringLiteral("18")};
        // An index into the two rates above: 1 marks "18", -1 marks neither.
        script.defaultRate = defaultRate;
        script.script(m_s->server, provider::dsDoc_WBill, noteHeader(), provider::dsDoc_WBillWare,
                      noteLines());
        auto m = std::make_unique<ConsignmentNoteModel>(m_s->session);
        TDocPrintParams params;
        params.id_Oper = 30;
        m->load(params, nullptr, nullptr);
        return m;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so no answer or recorded
    // call leaks from one case into the next.
    void init() { m_s = std::make_unique<ScriptedSession>(7); }

    void lineArithmetic_data() {
        QTest::addColumn<double>("vat");
        QTest::addColumn<Value>("amount");
        QTest::addColumn<Value>("summ");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Value>("value");
        // The expected sum, VAT and price.
        QTest::addColumn<QVector<double>>("expected");
        const Value none;
        // The line starts with a sum of 0, and typing the price must replace it: 3 × 10 = 30.
        QTest::newRow("typed price times the quantity")
            << 0.0 << Value(3.0) << Value(0.0) << "Price" << Value(10.0) << QVector<double>{30, 0, 10};
        // Same as above, but the sum starts out null, which must not keep the product from being
        // written.
        QTest::newRow("typed price into a new line")
            << 0.0 << Value(3.0) << none << "Price" << Value(10.0) << QVector<double>{30, 0, 10};
        // 100 / 3 is kept as 33.3333. The typed sum must stay 100 and not be worked out again from
        // the rounded price, which would give 99.9999.
        QTest::newRow("typed sum gives the unit price, four decimals")
            << 0.0 << Value(3.0) << Value(30.0) << "SummWare" << Value(100.0)
            << QVector<double>{100, 0, 33.3333};
        // The sum already contains the VAT, so the tax is 30 × 18 / 118 = 4.5763, not 18% of 30,
        // which would be 5.4. The price is 30 / 3 = 10, with VAT included.
        QTest::newRow("rate 18 takes the VAT out of the sum, the price stays the sum per unit")
            << 18.0 << Value(3.0) << Value(0.0) << "Price" << Value(10.0) << QVector<double>{30, 4.5763, 10};
        // The tax is 20 × 100 / 200 = 10, half the sum. A formula that divided by 100 less the
        // rate would fail here.
        QTest::newRow("rate 100 divides by nothing")
            << 100.0 << Value(2.0) << Value(0.0) << "Price" << Value(10.0) << QVector<double>{20, 10, 10};
        // The first post sets the price to 30 / 3 = 10. With quantity 0 the sum falls to 0, but no
        // new price can be divided out, so the old one has to survive.
        QTest::newRow("quantity 0 leaves the price")
            << 0.0 << Value(3.0) << Value(30.0) << "Amount" << Value(0.0) << QVector<double>{0, 0, 10};
    }
    // A typed price or quantity makes the sum their product whatever the rate; VAT and the unit price follow.
    void lineArithmetic() {
        QFETCH(double, vat);
        QFETCH(Value, amount);
        QFETCH(Value, summ);
        QFETCH(QString, typed);
        QFETCH(Value, value);
        QFETCH(QVector<double>, expected);
        NoteLines t;
        t.vat = vat;
        t.ds.append();
        t.ds.fieldByName("Amount")->setValue(amount);
        t.ds.fieldByName("SummWare")->setValue(summ);
        // Posting here settles the starting line, so the second post below differs from it in the
        // one typed field only.
        t.ds.post();
        t.ds.edit();
        t.ds.fieldByName(typed)->setValue(value);
        t.ds.post();
        const QStringList fields{"SummWare", "VatVal", "Price"};
        // Both sides are compared as Currency, so the expected double is rounded to the same fixed
        // decimals and 33.3333 can match exactly.
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(t.ds.fieldByName(fields[i])->value().toCurrency(), Currency::fromDouble(expected[i]));
    }

    // Price 10 on quantity 3 makes 30; the quantity then changed to 5 makes 50 at the same price.
    void quantityAfterPrice() {
        NoteLines t;
        t.ds.append();
        // Quantity and price arrive in the same post and the sum is never set, unlike in the table
        // of cases above.
        t.ds.fieldByName("Amount")->setValue(3.0);
        t.ds.fieldByName("Price")->setValue(Value(Currency::fromDouble(10)));
        t.ds.post();
        QCOMPARE(t.ds.fieldByName("SummWare")->asFloat(), 30.0);
        // Shows that the price is what holds when the quantity changes: had the sum of 30 been
        // kept, the price would have dropped to 30 / 5 = 6.
        t.ds.edit();
        t.ds.fieldByName("Amount")->setValue(5.0);
        t.ds.post();
        QCOMPARE(t.ds.fieldByName("SummWare")->asFloat(), 50.0);
        QCOMPARE(t.ds.fieldByName("Price")->asFloat(), 10.0);
    }

    void newNoteFromOperation_data() {
        QTest::addColumn<Value>("vatIn");
        QTest::addColumn<bool>("defaultBank");
        QTest::addColumn<int>("defaultRate");
        QTest::addColumn<QVector<QString>>("sums");
        QTest::addColumn<QVector<QString>>("prices");
        QTest::addColumn<QVector<QString>>("rates");
        // The first sum is taken as given, and 118 / 10 = 11.8. The second is missing and becomes
        // 3 × 20 = 60. Its price of 30 is 60 over 2, the quantity of 3 less the 1 in
        // "AmountOperBaseMS_1".
        QTest::newRow("sums with VAT, the marked rate")
            << Value(true) << true << 1 << QVector<QString>{"118", "60"} << QVector<QString>{"11.8", "30"}
            << QVector<QString>{"18", "18"};
        // Sums and prices match the case above although the rate is now 10, because sums that
        // already hold the VAT do not depend on it.
        QTest::newRow("no default bank, no rate marked: the first")
            << Value(true) << false << -1 << QVector<QString>{"118", "60"} << QVector<QString>{"11.8", "30"}
            << QVector<QString>{"10", "10"};
        // Here the VAT is added on top: 118 × 1.18 = 139.24 and 60 × 1.18 = 70.8. The prices
        // follow as 139.24 / 10 = 13.924 and 70.8 / 2 = 35.4.
        QTest::newRow("sums without VAT grossed up at the line's rate")
            << Value(false) << true << 1 << QVector<QString>{"139.24", "70.8"}
            << QVector<QString>{"13.924", "35.4"} << QVector<QString>{"18", "18"};
    }
    // A new note: consignee and payer equal, both from the representative with its bank; the default
    // consignor with its bank when it has one; the lines with the ware's codes (each ware asked once), the
    // measure without its code, the organisation's rate on every line and no VAT at the header's empty rate.
    void newNoteFromOperation() {
        QFETCH(Value, vatIn);
        QFETCH(bool, defaultBank);
        QFETCH(int, defaultRate);
        QFETCH(QVector<QString>, sums);
        QFETCH(QVector<QString>, prices);
        QFETCH(QVector<QString>, rates);
        const auto m = loadNew(vatIn, defaultBank, defaultRate);
        // Confirms that both ware answers and the bank answer were consumed, so each question was
        // really put to the server.
        QVERIFY(m_s->server.exhausted());
        QCOMPARE(m->caption(), QStringLiteral("Новая товарно-транспортная накладная"));
        ClientDataSet& h = m->header();
        const auto text = [&h](const QString& f) { return h.fieldByName(f)->asString(); };
        for (const char* side : {"RC_", "Payer_"}) {
            const auto f = [side](const char* name) -> QString {
                return QString::fromLatin1(side) + QLatin1String(name);
            };
            QCOMPARE(text(f("Name")), QStringLiteral("ООО Бета"));
            QCOMPARE(text(f("Address")), QStringLiteral("Тверь"));
            QCOMPARE(text(f("Bank")), QStringLiteral("Банк Б"));
            QCOMPARE(text(f("BIK")), QStringLiteral("44525000"));
            QCOMPARE(text(f("Acc")), QStringLiteral("40702"));
            QCOMPARE(text(f("CorAcc")), QStringLiteral("30101"));
        }
        QCOMPARE(text(QStringLiteral("OrgName")), QStringLiteral("ООО Альфа"));
        QCOMPARE(text(QStringLiteral("Address")), QStringLiteral("Москва"));
        QCOMPARE(text(QStringLiteral("OKPO")), QStringLiteral("123"));
        QCOMPARE(text(QStringLiteral("Buh")), QStringLiteral("Сидорова"));
        // Without a default bank the organisation's other details are still filled in, and only
        // the bank fields stay empty.
        QCOMPARE(text(QStringLiteral("Bank")), defaultBank ? QStringLiteral("Банк А") : QString());
        QCOMPARE(text(QStringLiteral("BIK")), defaultBank ? QStringLiteral("44525999") : QString());
        QVERIFY(h.fieldByName("VAT")->isNull());
        QCOMPARE(m->vatRates(), (QStringList{"10", "18"}));
        ClientDataSet& l = m->lines();
        // The operation has three lines, but "Клей" is missing here: all 5 of its quantity is
        // already accounted for in "AmountOperBaseMS_1".
        QCOMPARE(fieldColumn(l, "WareName"), (QVector<QString>{"Гвозди", "Доска"}));
        QCOMPARE(fieldColumn(l, "MesName"), (QVector<QString>{"кг", "шт"}));
        QCOMPARE(fieldColumn(l, "Code"), (QVector<QString>{"К1", "К2"}));
        QCOMPARE(fieldColumn(l, "PRCNum"), (QVector<QString>{"П1", "П2"}));
        QCOMPARE(fieldColumn(l, "Articul"), (QVector<QString>{"А1", "А2"}));
        QCOMPARE(fieldColumn(l, "CardNum"), (QVector<QString>{"1", "2"}));
        QCOMPARE(fieldColumn(l, "VAT"), rates);
        QCOMPARE(fieldColumn(l, "SummWare"), sums);
        QCOMPARE(fieldColumn(l, "Price"), prices);
        QCOMPARE(fieldColumn(l, "VatVal"), (QVector<QString>{"0", "0"}));
    }

    // Another consignor replaces the bank only when it has a default one.
    void chosenConsignorTakesItsBank() {
        const auto m = loadNew(Value(true), true, 1);
        const Value keep = Value::unassigned();
        // Each choice of a consignor asks for its bank and then its rates, so both answers are
        // queued before every applyOrg.
        m_s->server.answer(method::Doc_OrgBankGetDef, 0);
        m_s->server.rows(provider::dsOrgDet, noRates());
        // The nine values stand in the order in which the GetDefOrg answer gives them after its
        // first: the name is second, the accountant sixth, "OKPO" seventh and the address last.
        m->applyOrg({6, QStringLiteral("ООО Гамма"), Value(), Value(), Value(), QStringLiteral("Орлова"),
                     QStringLiteral("777"), Value(), QStringLiteral("Тула")});
        QCOMPARE(m->header().fieldByName("OrgName")->asString(), QStringLiteral("ООО Гамма"));
        // "Банк А" is left from loading, since the result 0 says this organisation has no default
        // bank.
        QCOMPARE(m->header().fieldByName("Bank")->asString(), QStringLiteral("Банк А"));
        m_s->server.answer(method::Doc_OrgBankGetDef, 1,
                           {keep, QStringLiteral("Банк В"), 44525111, QStringLiteral("40703"), Value()});
        m_s->server.rows(provider::dsOrgDet, noRates());
        m->applyOrg(
            {7, QStringLiteral("ООО Дельта"), Value(), Value(), Value(), Value(), Value(), Value(), Value()});
        QCOMPARE(m->header().fieldByName("Bank")->asString(), QStringLiteral("Банк В"));
        // The new bank came with a null correspondent account, which must overwrite the earlier
        // "30102", or the note would mix the details of two banks.
        QVERIFY(m->header().fieldByName("CorAcc")->isNull());
        QVERIFY(m_s->server.exhausted());
    }

    // OK packs the header with the consignor's correspondent account ahead of its account.
    void saveSendsPackedHeader() {
        const auto m = loadNew(Value(true), true, 1);
        m_s->server.answer(method::Doc_WBillEdit, 43);
        QVERIFY(m->save());
        // The edit call is the last but one, as saving makes one more call after it.
        const auto& save = m_s->server.calls()[m_s->server.calls().size() - 2];
        QCOMPARE(save.args[0], Value(-1));
        // Matches the id of the default organisation in the script.
        QCOMPARE(save.args[2], Value(5));
        const QByteArray bytes = save.args[1].asBytes();
        // The record has a fixed length, so adding, dropping or resizing a packed field changes
        // this size or shifts the offsets below.
        QCOMPARE(bytes.size(), 5851);
        // A string is packed as a length byte followed by its characters, here 5 and "30102". The
        // literal is split because a hex escape runs on over any hex digits after it, and
        // "\x0530102" would be read as one character.
        QCOMPARE(bytes.mid(875, 6), QByteArray("\x05"
                                               "30102")); // "CorAcc"
        // 1131 is 875 + 256, one length byte and the 255 characters reserved for "CorAcc", so this
        // field comes directly after it.
        QCOMPARE(bytes.mid(1131, 6), QByteArray("\x05"
                                                "40701"));    // "Acc"
        QCOMPARE(static_cast<unsigned char>(bytes[5834]), 1); // the header's rate stays empty
        // One change for each of the note's two lines.
        QCOMPARE(m_s->server.applied().last().changes.changes.size(), 2);
    }

    void massInWords_data() {
        QTest::addColumn<double>("tonnes");
        QTest::addColumn<QString>("words");
        QTest::newRow("one and a half") << 1.5 << "Один 500";
        QTest::newRow("fifty kilograms") << 0.05 << "Ноль 50";
        // 5 kilograms get a leading zero, so that "05" cannot be mistaken for 50 or 500.
        QTest::newRow("five kilograms") << 0.005 << "Ноль 05";
        // 1.9996 tonnes are 1999.6 kilograms, which round to 2000. The rounding has to come before
        // the split into tonnes and kilograms, or the result would be one tonne and 1000
        // kilograms.
        QTest::newRow("kilograms rounded into a tonne") << 1.9996 << "Два 00";
    }
    // The mass in words: whole tonnes, then the kilograms with two digits at least.
    void massInWords() {
        QFETCH(double, tonnes);
        QFETCH(QString, words);
        QCOMPARE(ConsignmentNoteModel::massInWords(tonnes), words);
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the generated .moc is
// included at the end, after the class is complete.
RAVEL_TEST_GUILESS_MAIN(tst_ConsignmentNoteModel)

} // namespace tst_consignmentnotemodel

#include "tst_consignmentnotemodel.moc"
