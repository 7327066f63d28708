/*
 * Checks how VatInvoiceModel builds a new VAT invoice from an operation, saves it and spells out
 * the seller's name. A scripted server plays the other side: SaleDocScript is given the answers'
 * settings and the column layouts defined here, and the model's load then asks for them. The
 * loading tests therefore script first and load second, then compare the model's datasets or the
 * calls the server recorded. They share one session member, rebuilt before each test. The seller's
 * name is a static function and needs no script.
 */
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/VatInvoiceModel.h"
#include "platform/data/Field.h"
#include "tests/documents/model/SaleDocScript.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_vatinvoicemodel {

using namespace ravel;
using ravel::test::fieldColumn;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;
namespace method = ravel::names::method;

// Gives columns and no rows, so the header values that the tests read were filled in while the
// model loaded, not taken from this packet.
DataPacket vatInvoiceHeader() {
    DataPacket p;
    p.fields = {{"id_AF", FieldType::Integer},         {"id_Oper", FieldType::Integer},
                {"id_business", FieldType::Integer},   {"id_UserCreator", FieldType::Integer},
                {"id_Doc_Org", FieldType::Integer},    {"id_DocCur", FieldType::Integer},
                {"Doc_Num", FieldType::String, 50},    {"Doc_Date", FieldType::DateTime},
                {"ExtDocDate", FieldType::DateTime},   {"VAT", FieldType::Currency, 2},
                {"DocCurName", FieldType::String, 10}, {"DocCurPartName", FieldType::String, 50}};
    for (const char* name : {"OrgName", "Address", "Sender_Name", "Sender_Address2", "RC_Name", "RC_Address2",
                             "ExtDocNum", "Bayer_Name", "Bayer_Address", "PBUL", "Chif", "Buh"})
        p.fields.append({name, FieldType::String, 255});
    // These codes are integer columns, although one data row passes the buyer's KPP as the string
    // "771201001" and another as an empty string. The first must read back as the same digits and
    // the second as empty text.
    for (const char* name : {"INN", "KPP", "Bayer_INN", "Bayer_KPP"})
        p.fields.append({name, FieldType::Integer});
    return p;
}

// The column order matters: saveSendsPackedHeader finds id_AF by its position, index 1, in the
// changes sent for the lines.
DataPacket vatInvoiceLines() {
    DataPacket p;
    p.fields = {{"id_AFWare", FieldType::Integer},    {"id_AF", FieldType::Integer},
                {"WareName", FieldType::String, 255}, {"MesName", FieldType::String, 255},
                {"Amount", FieldType::Float},         {"SummWare", FieldType::Currency, 2},
                {"Country", FieldType::String, 255},  {"GTD", FieldType::String, 255}};
    return p;
}

// Everything here works through m_s. A model from loadNew is built on its session, so it stays
// inside the test that made it.
class tst_VatInvoiceModel : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;

    // Queues the server's answers for one load. It has to run before the model loads, because the
    // model puts its questions to the server during load.
    void scriptNew(const Value& vatIn, const Value& inn, const Value& kpp) {
        test::SaleDocScript script;
        script.vatIn = vatIn;
        script.inn = inn;
        script.kpp = kpp;
        script.askBank = false;
        script.wareDetails = 2;
        script.script(m_s->server, provider::dsDoc_AF, vatInvoiceHeader(), provider::dsDoc_AFWare,
                      vatInvoiceLines());
    }

    // Left out, inn and kpp are null Values, which stands for a buyer without codes. The
    // operation's id 30 set here turns up again in the packed record that saveSendsPackedHeader
    // examines.
    std::unique_ptr<VatInvoiceModel> loadNew(const Value& vatIn, const Value& inn = {},
                                             const Value& kpp = {}) {
        scriptNew(vatIn, inn, kpp);
        auto m = std::make_unique<VatInvoiceModel>(m_s->session);
        TDocPrintParams params;
        params.id_Oper = 30;
        m->load(params, nullptr, nullptr);
        return m;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so the queued
    // answers and the recorded calls belong to a single load.
    void init() { m_s = std::make_unique<ScriptedSession>(7); }

    void newVatInvoiceFromOperation_data() {
        QTest::addColumn<Value>("vatIn");
        QTest::addColumn<Value>("inn");
        QTest::addColumn<Value>("kpp");
        QTest::addColumn<QString>("buyerCodes");
        QTest::addColumn<QVector<QString>>("sums");
        QTest::newRow("sums with VAT, buyer with INN and KPP")
            << Value(true) << Value(7712345678LL) << Value(QStringLiteral("771201001"))
            << "7712345678/771201001" << QVector<QString>{"118", "60"};
        // One code is null and the other an empty string; both must come out as empty text, which
        // leaves only the slash.
        QTest::newRow("buyer without INN and KPP")
            << Value(true) << Value() << Value(QStringLiteral("")) << "/" << QVector<QString>{"118", "60"};
        // The line sums are the 118 and 60 of the rows above, raised by the default 20 percent:
        // 118 * 1.2 = 141.6 and 60 * 1.2 = 72.
        QTest::newRow("sums without VAT grossed up at the default rate")
            << Value(false) << Value() << Value() << "/" << QVector<QString>{"141.6", "72"};
    }
    // A new VAT invoice: buyer and consignee from the representative, the default seller as consignor, the
    // lines with their countries and customs declarations (each ware asked once), the measure kept whole
    // and split for printing, a line with nothing left dropped, the default rate on every line.
    void newVatInvoiceFromOperation() {
        QFETCH(Value, vatIn);
        QFETCH(Value, inn);
        QFETCH(Value, kpp);
        QFETCH(QString, buyerCodes);
        QFETCH(QVector<QString>, sums);
        const auto m = loadNew(vatIn, inn, kpp);
        // An answer left in the queue would mean that load skipped a question the script provides
        // for.
        QVERIFY(m_s->server.exhausted());
        QCOMPARE(m->caption(), QStringLiteral("Новый счет-фактура"));
        ClientDataSet& h = m->header();
        const auto text = [&h](const char* f) { return h.fieldByName(f)->asString(); };
        QCOMPARE(text("Bayer_Name"), QStringLiteral("ООО Бета"));
        QCOMPARE(text("RC_Name"), QStringLiteral("ООО Бета"));
        QCOMPARE(text("Bayer_Address"), QStringLiteral("Тверь"));
        QCOMPARE(text("RC_Address2"), QStringLiteral("Тверь"));
        QCOMPARE(text("Bayer_INN") + QLatin1Char('/') + text("Bayer_KPP"), buyerCodes);
        QCOMPARE(text("OrgName"), QStringLiteral("ООО Альфа"));
        QCOMPARE(text("Sender_Name"), QStringLiteral("ООО Альфа"));
        QCOMPARE(text("Sender_Address2"), QStringLiteral("Москва"));
        QCOMPARE(text("INN"), QStringLiteral("7701234567"));
        QVERIFY(h.fieldByName("KPP")->isNull());
        QCOMPARE(text("Chif"), QStringLiteral("Петров"));
        QCOMPARE(text("Buh"), QStringLiteral("Сидорова"));
        QCOMPARE(h.fieldByName("id_DocCur")->value(), Value(3));
        QCOMPARE(h.fieldByName("VAT")->asFloat(), 20.0);
        QCOMPARE(fieldColumn(m->lines(), "WareName"), (QVector<QString>{"Гвозди", "Доска"}));
        QCOMPARE(fieldColumn(m->lines(), "Amount"), (QVector<QString>{"10", "2"}));
        // The stored measure stays whole while the two calculated columns take it apart: "кг
        // (166)" gives "кг" and "166". A measure without brackets, "шт", is its own name and has
        // an empty code.
        QCOMPARE(fieldColumn(m->lines(), "MesName"), (QVector<QString>{"кг (166)", "шт"}));
        QCOMPARE(fieldColumn(m->lines(), "MesName_calc"), (QVector<QString>{"кг", "шт"}));
        QCOMPARE(fieldColumn(m->lines(), "MesName_Code"), (QVector<QString>{"166", ""}));
        QCOMPARE(fieldColumn(m->lines(), "GTD"), (QVector<QString>{"ГТД-1", "ГТД-2"}));
        QCOMPARE(fieldColumn(m->lines(), "Country_calc"), (QVector<QString>{"Китай", "Китай"}));
        QCOMPARE(fieldColumn(m->lines(), "Country_code"), (QVector<QString>{"156", "156"}));
        QCOMPARE(fieldColumn(m->lines(), "VAT"), (QVector<QString>{"20", "20"}));
        QCOMPARE(fieldColumn(m->lines(), "SummWare"), sums);
    }

    // OK packs the header into its record with the seller's organisation; the lines follow in the same
    // transaction stamped with the new id.
    void saveSendsPackedHeader() {
        const auto m = loadNew(Value(true), Value(7712345678LL), Value(771201001));
        // Loading has already filled the call list. Remembering its length lets mid(calls) below
        // show the calls of save alone.
        const int calls = static_cast<int>(m_s->server.methods().size());
        // The one answer save needs: the 42 returned here must become the model's docId and the
        // id_AF of both lines.
        m_s->server.answer(method::Doc_AFEdit, 42);
        QVERIFY(m->save());
        QCOMPARE(m->docId(), 42);
        QCOMPARE(m_s->server.methods().mid(calls),
                 (QStringList{"BeginTruns", method::Doc_AFEdit, "CommitTrans"}));
        // The last call is CommitTrans, so the one before it is Doc_AFEdit with the packed header.
        const auto& save = m_s->server.calls()[m_s->server.calls().size() - 2];
        QCOMPARE(save.args[0], Value(-1));
        QCOMPARE(save.args[2], Value(5));
        const QByteArray bytes = save.args[1].asBytes();
        // The header travels as a record of fixed size with each field at a fixed offset, so a
        // field that changes its width moves the ones behind it and breaks the checks below.
        QCOMPARE(bytes.size(), 3055);
        // Integers are four bytes with the lowest first: 3 is 03 00 00 00, and 30 is 1e 00 00 00.
        QCOMPARE(bytes.mid(0, 4), QByteArray::fromHex("03000000")); // "id_DocCur"
        QCOMPARE(bytes.mid(4, 4), QByteArray::fromHex("1e000000")); // "id_Oper" 30
        // A string is a length byte followed by one byte per character: "ООО Альфа" is 3 + 1 + 5 =
        // 9, and its text starts at the next offset, 92.
        QCOMPARE(static_cast<unsigned char>(bytes[91]), 9); // "OrgName": "ООО Альфа" in cp1251
        QCOMPARE(bytes.mid(92, 3), QByteArray("\xCE\xCE\xCE"));
        // "ООО Бета" has 3 + 1 + 4 = 8 characters.
        QCOMPARE(static_cast<unsigned char>(bytes[1726]), 8); // "Bayer_Name"
        QCOMPARE(static_cast<unsigned char>(bytes[1659]), 1); // an empty "ExtDocDate" as Null
        QCOMPARE(static_cast<unsigned char>(bytes[3038]), 6); // "VAT" as fixed point
        const ChangePacket& sent = m_s->server.applied().last().changes;
        QCOMPARE(sent.changes.size(), 2);
        for (const RowChange& c : sent.changes)
            QCOMPARE(c.newValues[1], Value(42));
    }

    // "Добавить товар" offers the business's wares: a VAT invoice without a business offers none.
    void waresOnlyWithABusiness() {
        const auto m = loadNew(Value(true));
        // Checked before the business is cleared, so the refusal below can only come from the
        // missing business.
        QVERIFY(m->offersWares());
        m->header().edit();
        m->header().fieldByName("id_business")->setValue(Value());
        m->header().post();
        QVERIFY(!m->offersWares());
    }

    void sellerName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("printed");
        QTest::newRow("spelt out") << "ООО Альфа"
                                   << "Общество с ограниченной ответственностью Альфа (ООО Альфа)";
        // One "ООО" in capitals switches the spelling out on, and then "ооо" is replaced as well.
        // The brackets repeat the name as it was typed.
        QTest::newRow("every occurrence, any case")
            << "ООО «Альфа» и ооо Бета"
            << "Общество с ограниченной ответственностью «Альфа» и Общество с ограниченной ответственностью "
               "Бета (ООО «Альфа» и ооо Бета)";
        // With no capitals in the name nothing switches the replacement on, so the text comes back
        // unchanged and without brackets.
        QTest::newRow("small letters alone stay") << "ооо Альфа"
                                                  << "ооо Альфа";
        // These letters look the same as the Cyrillic ones but are different characters, so they
        // must not match.
        QTest::newRow("Latin letters stay") << "OOO Alpha"
                                            << "OOO Alpha";
        QTest::newRow("another form stays") << "ЗАО Бета"
                                            << "ЗАО Бета";
    }
    // The seller prints spelt out only for the Cyrillic capitals "ООО".
    void sellerName() {
        QFETCH(QString, name);
        QFETCH(QString, printed);
        QCOMPARE(VatInvoiceModel::sellerName(name), printed);
    }
};

RAVEL_TEST_GUILESS_MAIN(tst_VatInvoiceModel)

} // namespace tst_vatinvoicemodel

#include "tst_vatinvoicemodel.moc"
