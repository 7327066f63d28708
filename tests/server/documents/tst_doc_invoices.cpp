/*
 * Saves invoices, VAT invoices and consignment notes on a test server as packed binary records and
 * reads them back through dataset providers. A test takes its method, providers and layout from
 * kindCase(), fills a record with record(), packs it and calls the save method with three
 * arguments: key, record and firm. The call writes into that argument list, so the new key and the
 * renumbered record are read from it afterwards. The tests share one server, so documents stored
 * earlier are still there later. The last test instead fills two catalogue rows by SQL and asks
 * for their details.
 */
#include "common/Names.h"
#include "common/PackedRecordLayouts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/PackedLayout.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_doc_invoices {

using namespace ravel;
using namespace ravel::server;

// The demo sale of the trade business, whose own firm is organisation 1 and currency roubles.
constexpr qint64 SaleOper = 5;
constexpr qint64 TradeFirm = 1;
constexpr qint64 Roubles = DemoSeed::BaseCurrencyId;
const QString User = QStringLiteral("user");

// What a test needs to know about a kind of document. The key field doubles as the providers'
// parameter once "@" is put before it, so id_AF is opened by @id_AF.
struct KindCase {
    QString method;
    QString header;
    QString lines;
    QString key;
    // Points at the layout its accessor returns by reference; the case does not own it.
    const PackedLayout* layout;
};

// "AF" and "WBill" are matched exactly and whatever else is passed gets the invoice case. "Inv"
// arrives there that way, and so would a misspelt kind, without an error.
KindCase kindCase(const QString& kind) {
    if (kind == QLatin1String("AF"))
        return {names::method::Doc_AFEdit, names::provider::dsDoc_AF, names::provider::dsDoc_AFWare,
                QStringLiteral("id_AF"), &afLayout()};
    if (kind == QLatin1String("WBill"))
        return {names::method::Doc_WBillEdit, names::provider::dsDoc_WBill, names::provider::dsDoc_WBillWare,
                QStringLiteral("id_WBill"), &wbillLayout()};
    return {names::method::Doc_InvoiceEdit, names::provider::dsDoc_Inv, names::provider::dsDoc_InvWare,
            QStringLiteral("id_Invoice"), &invLayout()};
}

// A record of the sale by the client's layout: every field empty but those given.
QByteArray record(const PackedLayout& layout, const QList<std::pair<QString, Value>>& fields) {
    QByteArray bytes = layout.blank();
    layout.set(bytes, QStringLiteral("id_Oper"), Value(SaleOper));
    layout.set(bytes, QStringLiteral("id_DocCur"), Value(Roubles));
    layout.set(bytes, QStringLiteral("Doc_Num"), Value(QStringLiteral("Н-1")));
    // The given fields are written after the defaults, so they win: {"Doc_Num", "900"} replaces
    // Н-1, while the operation and the currency stay as set above.
    for (const auto& [name, value] : fields)
        layout.set(bytes, name, value);
    return bytes;
}

// Qt Test runs the private slots in the order they are declared, between initTestCase() and
// cleanupTestCase(). A slot ending in _data supplies the rows for the slot of the same name
// without it, so the two have to be renamed together.
class tst_DocInvoices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void savedFieldReadsBack_data();
    void savedFieldReadsBack();
    void linesAndCurrencyReadBack_data();
    void linesAndCurrencyReadBack();
    void malformedRecordStoresNothing_data();
    void malformedRecordStoresNothing();
    void givenNumberGoesBackInTheRecord();
    void detailsOfRepresentativeAndWare();

private:
    std::unique_ptr<SocketConnection> login() const { return m_server->login(User); }
    // Counts the rows of Doc_Doc whatever their kind. The total depends on the tests run before,
    // so compare it with an earlier count and not with a fixed number.
    int documents() const {
        return static_cast<int>(m_server->scalar("SELECT COUNT(*) FROM Doc_Doc").toInt());
    }

    std::unique_ptr<test::TestServer> m_server;
};

void tst_DocInvoices::initTestCase() {
    server::AppServer::Options o = test::TestServer::defaultOptions();
    // The options go into the constructor, so the demo extras have to be switched on before the
    // server is made.
    o.demoExtras = true;
    m_server = std::make_unique<test::TestServer>(o);
}

void tst_DocInvoices::cleanupTestCase() {
    // Takes the server down while the test object is still alive, instead of leaving it to the
    // object's destructor.
    m_server.reset();
}

void tst_DocInvoices::savedFieldReadsBack_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    // Sent and expected are separate columns because a value may come back shorter, or in another
    // type, than it went out.
    QTest::addColumn<Value>("sent");
    QTest::addColumn<Value>("expected");

    const DateTime day = DateTime::fromDate(2024, 2, 12, 0);
    const QString alpha = QStringLiteral("ООО «Альфа» №1, ул. Ёлочная");
    QTest::newRow("invoice: Cyrillic through cp1251") << "Inv"
                                                      << "OrgName" << Value(alpha) << Value(alpha);
    // Thirty letters go out and twenty come back: an overlong text is cut to its field and does
    // not make the save fail.
    QTest::newRow("invoice: text cut at its field")
        << "Inv"
        << "Base_Num" << Value(QString(30, QChar(u'ж'))) << Value(QString(20, QChar(u'ж')));
    // 255 is also the largest length that a single length byte can state.
    QTest::newRow("invoice: long text cut at 255")
        << "Inv"
        << "Payer_Name" << Value(QString(400, QChar(u'ш'))) << Value(QString(255, QChar(u'ш')));
    // Goes out as Currency and is expected back as the whole number 44525225. A number carries no
    // leading zero, unlike the text BIK 044525225 in detailsOfRepresentativeAndWare().
    QTest::newRow("invoice: BIK as fixed-point")
        << "Inv"
        << "BIK" << Value(Currency::fromInteger(44525225)) << Value(44525225);
    QTest::newRow("invoice: count") << "Inv"
                                    << "ExtDoc_Count" << Value(3) << Value(3);
    QTest::newRow("invoice: date") << "Inv"
                                   << "War_Date" << Value(day) << Value(day);
    QTest::newRow("invoice: VAT") << "Inv"
                                  << "VAT" << Value(Currency::fromDouble(18)) << Value(18.0);
    QTest::newRow("VAT invoice: number of the payment document cut at 50")
        << "AF"
        << "ExtDocNum" << Value(QString(60, QChar(u'7'))) << Value(QString(50, QChar(u'7')));
    QTest::newRow("VAT invoice: empty date stays empty") << "AF"
                                                         << "ExtDocDate" << Value() << Value();
    // 7701234567 is above 4294967295, the most that 32 bits can hold, so the expected value is
    // spelled as qint64.
    QTest::newRow("VAT invoice: buyer's INN")
        << "AF"
        << "Bayer_INN" << Value(Currency::fromInteger(7701234567)) << Value(qint64{7701234567});
    QTest::newRow("VAT invoice: seller") << "AF"
                                         << "Sender_Name" << Value(alpha) << Value(alpha);
    // A twenty-digit account has to be text: 30101810400000000225 is beyond the qint64 limit of
    // 9223372036854775807. This row and the next fill one account field each, so a mix-up of the
    // two would leave the field under test without its value.
    QTest::newRow("note: correspondent account before account")
        << "WBill"
        << "CorAcc" << Value(QStringLiteral("30101810400000000225"))
        << Value(QStringLiteral("30101810400000000225"));
    QTest::newRow("note: account") << "WBill"
                                   << "Acc" << Value(QStringLiteral("40702810938000012345"))
                                   << Value(QStringLiteral("40702810938000012345"));
    QTest::newRow("note: payer's BIK")
        << "WBill"
        << "Payer_BIK" << Value(Currency::fromInteger(42908612)) << Value(42908612);
    QTest::newRow("note: checker") << "WBill"
                                   << "Checker_post" << Value(QStringLiteral("Кладовщик"))
                                   << Value(QStringLiteral("Кладовщик"));
}

// Each field the window packs is stored and comes back through the header provider.
void tst_DocInvoices::savedFieldReadsBack() {
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(Value, sent);
    QFETCH(Value, expected);
    const KindCase k = kindCase(kind);
    auto c = login();
    // The -1 in the key slot asks for a new document. The record holds the defaults plus the one
    // field under test, and the firm travels beside it as the third argument.
    QVector<Value> a{Value(-1), PackedLayout::pack(record(*k.layout, {{field, sent}})), Value(TradeFirm)};
    const qint64 id = c->call(k.method, a).toInt();
    QVERIFY(id > 0);
    // The key comes back twice, as the result and in place of the -1, and the two must agree.
    QCOMPARE(a[0].toInt(), id);

    ClientDataSet ds;
    ds.setProvider(c.get(), k.header);
    ds.setParam("@" + k.key, id);
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    const Value got = ds.fieldByName(field)->value();
    QVERIFY2(Value::sameValue(got, expected), qPrintable(got.debugText()));
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), SaleOper);
    // record() sets no id_Doc_Org, so the firm read here has to come from the third argument.
    QCOMPARE(ds.fieldByName("id_Doc_Org")->asInteger(), TradeFirm);
    // The creator is not sent at all; it has to follow from the login.
    QCOMPARE(ds.fieldByName("id_UserCreator")->asInteger(), DemoSeed::PlainUserId);
}

void tst_DocInvoices::linesAndCurrencyReadBack_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("invoice") << "Inv";
    QTest::newRow("VAT invoice") << "AF";
    QTest::newRow("consignment note") << "WBill";
}

// Lines keep their money to the ten-thousandth; the header joins its currency's names.
void tst_DocInvoices::linesAndCurrencyReadBack() {
    QFETCH(QString, kind);
    const KindCase k = kindCase(kind);
    auto c = login();
    QVector<Value> a{Value(-1), PackedLayout::pack(record(*k.layout, {})), Value(TradeFirm)};
    // The header and its lines are saved between BeginTruns and CommitTrans on one connection. The
    // header goes first because the lines need its key, both as the provider's parameter and in
    // their own key field.
    QCOMPARE(c->call(names::method::BeginTruns).toInt(), 1);
    const qint64 id = c->call(k.method, a).toInt();
    ClientDataSet lines;
    lines.setProvider(c.get(), k.lines);
    lines.setParam("@" + k.key, id);
    lines.open();
    // 1234.5678 uses all four decimals, so a sum rounded to hundredths would come back as 1234.57
    // and fail the comparison below.
    for (const auto& [ware, sum] : {std::pair{"Сахар", 1234.5678}, std::pair{"Сок «Яблоко»", 0.5}}) {
        lines.append();
        lines.fieldByName(k.key)->setValue(Value(id));
        lines.fieldByName("WareName")->setValue(Value(QString::fromUtf8(ware)));
        lines.fieldByName("Amount")->setValue(Value(2.5));
        lines.fieldByName("SummWare")->setValue(Value(Currency::fromDouble(sum)));
        lines.post();
    }
    // Has to come before the commit, or the lines would be sent outside the transaction that the
    // header was saved in.
    QCOMPARE(lines.applyUpdates(0), 0);
    QCOMPARE(c->call(names::method::CommitTrans).toInt(), 1);

    // Reopening reads the lines from the server again, so the checks do not look at the rows just
    // filled in. The first record is expected to be the one appended first.
    lines.close();
    lines.open();
    QCOMPARE(lines.recordCount(), 2);
    QCOMPARE(lines.fieldByName("WareName")->asString(), QStringLiteral("Сахар"));
    QCOMPARE(lines.fieldByName("SummWare")->value().toCurrency(), Currency::fromDouble(1234.5678));
    QCOMPARE(lines.fieldByName("Amount")->asFloat(), 2.5);

    ClientDataSet header;
    header.setProvider(c.get(), k.header);
    header.setParam("@" + k.key, id);
    header.open();
    QCOMPARE(header.fieldByName("DocCurName")->asString(), QStringLiteral("руб."));
    QCOMPARE(header.fieldByName("DocCurPartName")->asString(), QStringLiteral("коп."));
    // Has to match the Roubles that record() put into id_DocCur, which shows that the joined
    // currency is the document's own.
    QCOMPARE(header.fieldByName("id_DocCur_1")->asInteger(), Roubles);
    QVERIFY(header.fieldByName("Def")->asBoolean());
    QCOMPARE(header.fieldByName("NumberCode")->asString(), QStringLiteral("643"));
}

void tst_DocInvoices::malformedRecordStoresNothing_data() {
    QTest::addColumn<QString>("kind");
    // The defect picks a branch in the test, where a word other than short, long or text means the
    // length case. The error is a part of the expected message, not the whole of it.
    QTest::addColumn<QString>("defect");
    QTest::addColumn<QString>("error");
    // A full invoice record takes 7600 bytes, so with the last one dropped the server has to
    // report 7599.
    QTest::newRow("invoice a byte short") << "Inv"
                                          << "short"
                                          << "должна занимать 7600 байт, получено 7599";
    QTest::newRow("invoice with a length byte beyond its field") << "Inv"
                                                                 << "length"
                                                                 << "повреждена";
    QTest::newRow("VAT invoice sent as text") << "AF"
                                              << "text"
                                              << "должна быть передана массивом байт";
    QTest::newRow("note a byte long") << "WBill"
                                      << "long"
                                      << "должна занимать 5851 байт";
    QTest::newRow("note with a length byte beyond its field") << "WBill"
                                                              << "length"
                                                              << "повреждена";
}

// A record the client's layout could not have made is a server error, and nothing of it is kept.
void tst_DocInvoices::malformedRecordStoresNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, defect);
    QFETCH(QString, error);
    const KindCase k = kindCase(kind);
    QByteArray bytes = record(*k.layout, {{QStringLiteral("OrgName"), Value(QStringLiteral("Бета"))}});
    Value packed = PackedLayout::pack(bytes);
    if (defect == QLatin1String("short")) {
        packed = Value(packed.asBytes().left(packed.asBytes().size() - 1));
    } else if (defect == QLatin1String("long")) {
        // The added byte is a zero, so the size alone has to be enough for a refusal.
        packed = Value(packed.asBytes() + QByteArray(1, '\0'));
    } else if (defect == QLatin1String("text")) {
        packed = Value(QStringLiteral("не запись"));
    } else {
        // The byte at the field's offset is its length. With 51 in it the record still has its
        // right size, so a size check alone would let it through. The bytes are packed again
        // because the first packing took them undamaged.
        bytes[k.layout->find(QStringLiteral("Doc_Num"))->offset] = char(51); // the field holds 50
        packed = PackedLayout::pack(bytes);
    }
    const int before = documents();
    auto c = login();
    QVector<Value> a{Value(-1), packed, Value(TradeFirm)};
    try {
        c->call(k.method, a);
        // QFAIL ends the test, so the count below is compared only after a ServerError. An
        // exception of another type is not caught here.
        QFAIL("the record was taken");
    } catch (const ServerError& e) {
        QVERIFY2(e.message().contains(error), qPrintable(e.message()));
    }
    QCOMPARE(documents(), before);
}

// A new document sent with a number another one of its kind holds is given the next, in the record too.
void tst_DocInvoices::givenNumberGoesBackInTheRecord() {
    auto c = login();
    const PackedLayout& layout = invLayout();
    QVector<Value> first{Value(-1), PackedLayout::pack(record(layout, {{"Doc_Num", Value("900")}})),
                         Value(TradeFirm)};
    QVERIFY(c->call(names::method::Doc_InvoiceEdit, first).toInt() > 0);
    QVector<Value> second{Value(-1), PackedLayout::pack(record(layout, {{"Doc_Num", Value("900")}})),
                          Value(TradeFirm)};
    // Both calls send -1 and 900, so they ask for two separate documents. The second has to
    // rewrite the record in its own argument list: unpacking second[1] gives 901, and the stored
    // row must say the same.
    const qint64 id = c->call(names::method::Doc_InvoiceEdit, second).toInt();
    QVERIFY(id > 0);
    QCOMPARE(layout.unpack(second[1]).at(QStringLiteral("Doc_Num")).toString(), QStringLiteral("901"));
    QCOMPARE(m_server->scalar("SELECT Doc_Num FROM Doc_Doc WHERE id_Doc = ?", {id}).toString(),
             QStringLiteral("901"));
    // The firm of another business is refused, whatever the record holds.
    QVector<Value> foreign{Value(-1), PackedLayout::pack(record(layout, {})), Value(2)};
    // The record is built from the same defaults that the tests above save with success, so firm 2
    // is what makes the difference.
    QVERIFY_THROWS_EXCEPTION(ServerError, c->call(names::method::Doc_InvoiceEdit, foreign));
}

void tst_DocInvoices::detailsOfRepresentativeAndWare() {
    // The eight columns get eight different values, so two details swapped on the way would show.
    m_server->execute("UPDATE CA_Repr SET BIK = '044525225', Bank = 'ПАО «Банк»', AccName = '40702', "
                      "CorAccNAme = '30101', OKPO = '123', Addr = 'г. Тверь', INN = '6901', KPP = '690101' "
                      "WHERE id_Repr = 1");
    m_server->execute("UPDATE PL_Goods SET GTD = '10130', Country = 'Россия', DocNomCode = 'К1', "
                      "DocPriceCode = 'П2', DocArt = 'А3', DocNumber = 'Н4' WHERE id_Goods = 1");
    auto c = login();
    // Slot 0 takes the key and slots 1 to 8 receive the details, from BIK to KPP. mid(1) leaves
    // the key out of the comparison.
    QVector<Value> repr(9);
    repr[0] = 1;
    QCOMPARE(c->call(names::method::Doc_ReprGetProp, repr).toInt(), 1);
    QCOMPARE(repr.mid(1), (QVector<Value>{"044525225", "ПАО «Банк»", "40702", "30101", "123", "г. Тверь",
                                          "6901", "690101"}));
    // Seven slots by the same scheme: the key, then six details from GTD to DocNumber.
    QVector<Value> ware(7);
    ware[0] = 1;
    QCOMPARE(c->call(names::method::Doc_GoodsGetProp, ware).toInt(), 1);
    QCOMPARE(ware.mid(1), (QVector<Value>{"10130", "Россия", "К1", "П2", "А3", "Н4"}));
    // With the key left empty the answer is 0 and not an error.
    QVector<Value> none(7);
    QCOMPARE(c->call(names::method::Doc_GoodsGetProp, none).toInt(), 0);
}

// The Q_OBJECT class is declared in a source file and not in a header, which is why the moc output
// is included at the end, after the namespace is closed.
RAVEL_TEST_GUILESS_MAIN(tst_DocInvoices)

} // namespace tst_doc_invoices

#include "tst_doc_invoices.moc"
