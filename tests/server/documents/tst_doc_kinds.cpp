/*
 * Saves warrants, acts, bills, receipts and offsets on a test server and checks what the providers
 * read back. These documents send their header as a flat list of arguments, where a value is known
 * by its index alone; saveMethod() gives the list's length and the operation's place.
 * argumentReadsBack() fills the key, the operation and one argument per row, then reads the
 * matching header field. The other tests add a line to a bill and open empty headers to look at
 * their fields. They share one server, and each run of a test logs in anew.
 */
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_doc_kinds {

using namespace ravel;
using namespace ravel::server;

constexpr qint64 SaleOper = 5;
// Sent by the row "warrant 29" alone; the other rows send no firm and are still expected to save.
constexpr qint64 TradeFirm = 1;
const QString User = QStringLiteral("user");

// A save method sending its header as arguments: how many, where the operation stands, where it reads back.
struct SaveMethod {
    QString method;
    // Length of the whole list, with the key at index 0 included. The warrant has 30, so its last
    // argument, the own firm, stands at 29.
    int args;
    // Index of the operation: 6 for the warrant, 1 for the other four kinds.
    int oper;
    QString header;
    QString key;
};

// "ActCL" is not compared with anything: it falls through to the last return. A misspelt kind
// would do the same and be saved as an offset.
SaveMethod saveMethod(const QString& kind) {
    if (kind == QLatin1String("Warrant"))
        return {names::method::Doc_WarrantEdit, 30, 6, names::provider::dsDoc_Warrant,
                QStringLiteral("id_Warrant")};
    if (kind == QLatin1String("FinalAct"))
        return {names::method::Doc_FinalActEdit, 13, 1, names::provider::dsDoc_FinalAct,
                QStringLiteral("id_FinalAct")};
    if (kind == QLatin1String("DAcc"))
        return {names::method::Doc_AccountEdit, 20, 1, names::provider::dsDoc_DAcc,
                QStringLiteral("id_Account")};
    if (kind == QLatin1String("PayIn"))
        return {names::method::Doc_Pay_InEdit, 16, 1, names::provider::dsDoc_PayIn,
                QStringLiteral("id_Pay_In")};
    return {names::method::Doc_ActClEdit, 18, 1, names::provider::dsDoc_ActCL, QStringLiteral("id_ActCl")};
}

class tst_DocKinds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void argumentReadsBack_data();
    void argumentReadsBack();
    void billMeasureKeepsItsLength();
    void fieldsOfEveryHeader_data();
    void fieldsOfEveryHeader();

private:
    // Serves the whole class, so saved documents and the line added to the bill stay in its
    // database for the tests that follow.
    std::unique_ptr<test::TestServer> m_server;
};

void tst_DocKinds::initTestCase() {
    server::AppServer::Options o = test::TestServer::defaultOptions();
    // Has to be set before the constructor below takes the options.
    o.demoExtras = true;
    m_server = std::make_unique<test::TestServer>(o);
}

void tst_DocKinds::cleanupTestCase() {
    m_server.reset();
}

// An index has a meaning only together with its kind: 12 is the passport number on a warrant but
// the VAT on an act. Warrant index 6 has no row because the test puts the operation there.
void tst_DocKinds::argumentReadsBack_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("at"); // the argument's index
    QTest::addColumn<QString>("field");
    QTest::addColumn<Value>("sent");
    QTest::addColumn<Value>("expected");

    const DateTime day = DateTime::fromDate(2024, 3, 1, 0);
    const QString firm = QStringLiteral("ООО «Альфа»");
    QTest::newRow("warrant 1: issue date") << "Warrant" << 1 << "GarbDate" << Value(day) << Value(day);
    // An untouched argument is empty as well, so this row checks that a missing date neither stops
    // the save nor comes back as some other date.
    QTest::newRow("warrant 2: empty passport date") << "Warrant" << 2 << "PspDate" << Value() << Value();
    QTest::newRow("warrant 3: date") << "Warrant" << 3 << "Doc_Date" << Value(day) << Value(day);
    QTest::newRow("warrant 4: valid to") << "Warrant" << 4 << "DateTo" << Value(day) << Value(day);
    QTest::newRow("warrant 5: BIK") << "Warrant" << 5 << "BIK" << Value(Currency::fromInteger(44525225))
                                    << Value(44525225);
    // Goes out as typed text and is expected back as a number. 7715123456 does not fit in 32 bits,
    // hence qint64.
    QTest::newRow("warrant 8: INN typed")
        << "Warrant" << 8 << "INN" << Value("7715123456") << Value(qint64{7715123456});
    QTest::newRow("warrant 9: head") << "Warrant" << 9 << "Chif" << Value("Соколов А. В.")
                                     << Value("Соколов А. В.");
    // The series is text and keeps its inner space: 45 06 must not turn into 4506.
    QTest::newRow("warrant 11: passport series")
        << "Warrant" << 11 << "PspSer" << Value("45 06") << Value("45 06");
    QTest::newRow("warrant 12: passport number")
        << "Warrant" << 12 << "PspNum" << Value("123456") << Value("123456");
    QTest::newRow("warrant 13: passport issued by")
        << "Warrant" << 13 << "PspOwner" << Value("ОВД «Тверской»") << Value("ОВД «Тверской»");
    // Accounts have to stay text: 30101810400000000225 is too large for a qint64, and a double
    // would lose its last digits.
    QTest::newRow("warrant 14: correspondent account")
        << "Warrant" << 14 << "CorAcc" << Value("30101810400000000225") << Value("30101810400000000225");
    QTest::newRow("warrant 15: consumer") << "Warrant" << 15 << "customer" << Value(firm) << Value(firm);
    QTest::newRow("warrant 16: person")
        << "Warrant" << 16 << "FIO" << Value("Ершов Илья Петрович") << Value("Ершов Илья Петрович");
    // Twenty-five nines go out and twenty come back: the overlong number is cut and the warrant is
    // still saved.
    QTest::newRow("warrant 17: order number cut at 20")
        << "Warrant" << 17 << "GarbNum" << Value(QString(25, QChar(u'9'))) << Value(QString(20, QChar(u'9')));
    QTest::newRow("warrant 18: account")
        << "Warrant" << 18 << "Acc" << Value("40702810938000012345") << Value("40702810938000012345");
    QTest::newRow("warrant 19: bank")
        << "Warrant" << 19 << "Bank" << Value("ПАО «Банк»") << Value("ПАО «Банк»");
    QTest::newRow("warrant 20: OKPO") << "Warrant" << 20 << "OKPO" << Value("12345678") << Value("12345678");
    QTest::newRow("warrant 21: supplier's person")
        << "Warrant" << 21 << "Person" << Value("Иванов") << Value("Иванов");
    QTest::newRow("warrant 22: post") << "Warrant" << 22 << "Post" << Value("Водитель") << Value("Водитель");
    QTest::newRow("warrant 23: number") << "Warrant" << 23 << "Doc_Num" << Value("Д-15") << Value("Д-15");
    QTest::newRow("warrant 24: organisation") << "Warrant" << 24 << "OrgName" << Value(firm) << Value(firm);
    QTest::newRow("warrant 25: address")
        << "Warrant" << 25 << "Address" << Value("г. Тверь") << Value("г. Тверь");
    QTest::newRow("warrant 26: supplier") << "Warrant" << 26 << "OrgName2" << Value(firm) << Value(firm);
    QTest::newRow("warrant 27: supplier's address")
        << "Warrant" << 27 << "Address2" << Value("г. Калуга") << Value("г. Калуга");
    // This INN goes out as a double, which holds whole numbers exactly up to 2^53. 4027098765 is
    // above 2147483647, so the expected value cannot be an int.
    QTest::newRow("warrant 28: supplier's INN")
        << "Warrant" << 28 << "INN2" << Value(4027098765.0) << Value(qint64{4027098765});
    QTest::newRow("warrant 29: own firm")
        << "Warrant" << 29 << "id_Doc_Org" << Value(TradeFirm) << Value(TradeFirm);

    QTest::newRow("act: performer") << "FinalAct" << 7 << "performer" << Value(firm) << Value(firm);
    QTest::newRow("act: customer's person")
        << "FinalAct" << 9 << "CusPerson" << Value("Петров") << Value("Петров");
    // The argument is the currency's id, 1, while the field read back is the name that the header
    // joins to it.
    QTest::newRow("act: currency joined") << "FinalAct" << 10 << "DocCurName" << Value(1) << Value(QStringLiteral("руб."));
    QTest::newRow("act: VAT") << "FinalAct" << 12 << "VAT" << Value(18) << Value(18.0);

    QTest::newRow("bill: payer") << "DAcc" << 7 << "Payer" << Value(firm) << Value(firm);
    QTest::newRow("bill: second account") << "DAcc" << 13 << "Acc2" << Value("30101") << Value("30101");
    QTest::newRow("bill: KPP") << "DAcc" << 16 << "KPP" << Value("771501001") << Value(771501001);
    // A rate of 18 would pass even if it were stored as a whole number; 10.5 would not.
    QTest::newRow("bill: VAT with a fraction") << "DAcc" << 19 << "VAT" << Value(10.5) << Value(10.5);

    // A sum written as a person types it: the space between the thousands is dropped and the comma
    // is read as the decimal point, so "1 234,50" becomes 1234.5.
    QTest::newRow("receipt: sum typed") << "PayIn" << 5 << "Summ" << Value("1 234,50") << Value(1234.5);
    QTest::newRow("receipt: VAT") << "PayIn" << 6 << "VAT" << Value(Currency::fromDouble(18)) << Value(18.0);
    QTest::newRow("receipt: cashier")
        << "PayIn" << 10 << "Casser" << Value("Кузьмина О. С.") << Value("Кузьмина О. С.");
    QTest::newRow("receipt: appendix")
        << "PayIn" << 13 << "ExtInfo" << Value("счет № 1") << Value("счет № 1");

    QTest::newRow("offset: first sum") << "ActCL" << 6 << "Summ1" << Value(1234.5) << Value(1234.5);
    // This field takes far more text than the order number does, so it needs 1200 letters to show
    // its own limit of 1000.
    QTest::newRow("offset: first basis cut at 1000")
        << "ActCL" << 8 << "Doc1" << Value(QString(1200, QChar(u'д'))) << Value(QString(1000, QChar(u'д')));
    QTest::newRow("offset: second person")
        << "ActCL" << 11 << "Name2" << Value("Миронова") << Value("Миронова");
    QTest::newRow("offset: sum") << "ActCL" << 14 << "Summ" << Value(Currency::fromDouble(99.99))
                                 << Value(99.99);
}

// Each argument of a save lands in its header field: the arguments stand in the order the window sends them.
void tst_DocKinds::argumentReadsBack() {
    QFETCH(QString, kind);
    QFETCH(int, at);
    QFETCH(QString, field);
    QFETCH(Value, sent);
    QFETCH(Value, expected);
    const SaveMethod m = saveMethod(kind);
    auto c = m_server->login(User);
    // The list starts out with empty values, so the method gets its full number of arguments
    // though three at most are filled. The -1 asks for a new document.
    QVector<Value> a(m.args);
    a[0] = -1;
    a[m.oper] = SaleOper;
    // Written last, so a row whose index is 0 or the operation's would replace what the save
    // itself needs.
    a[at] = sent;
    const qint64 id = c->call(m.method, a).toInt();
    QVERIFY(id > 0);
    // The call returns the new key and also writes it over the -1 in the list.
    QCOMPARE(a[0].toInt(), id);

    ClientDataSet ds;
    ds.setProvider(c.get(), m.header);
    // The parameter is the key field with "@" in front, for example @id_Warrant, and is set before
    // the dataset is opened.
    ds.setParam("@" + m.key, id);
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    const Value got = ds.fieldByName(field)->value();
    QVERIFY2(Value::sameValue(got, expected), qPrintable(got.debugText()));
    // Neither the user nor the business is among the arguments filled above, so the server has to
    // supply both.
    QCOMPARE(ds.fieldByName("id_UserCreator")->asInteger(), DemoSeed::PlainUserId);
    QCOMPARE(ds.fieldByName("id_business")->asInteger(), DemoSeed::TradeBusinessId);
}

// A measure name longer than ten characters is kept whole on the bill, as on the other documents.
void tst_DocKinds::billMeasureKeepsItsLength() {
    auto c = m_server->login(User);
    // Twenty-six characters long; a field of ten would keep no more than "упаковка (".
    const QString measure = QStringLiteral("упаковка (12 шт. по 0,5 л)");
    ClientDataSet ds;
    ds.setProvider(c.get(), names::provider::dsDoc_DAccWare);
    // The test creates no bill of its own and adds its line to bill 1.
    ds.setParam("@id_Account", 1);
    ds.open();
    // The size the client is told is checked apart from the stored text, since both have to leave
    // room for the long name.
    QCOMPARE(ds.fieldByName("MesName")->size(), 255);
    ds.append();
    ds.fieldByName("id_Account")->setValue(Value(1));
    ds.fieldByName("WareName")->setValue(Value(QStringLiteral("Сок")));
    ds.fieldByName("MesName")->setValue(Value(measure));
    ds.post();
    QCOMPARE(ds.applyUpdates(0), 0);
    // Reopening makes locate() search what the server stored. The line is looked up by name
    // because it need not be the first on the bill.
    ds.close();
    ds.open();
    QVERIFY(ds.locate("WareName", Value(QStringLiteral("Сок"))));
    QCOMPARE(ds.fieldByName("MesName")->asString(), measure);
}

void tst_DocKinds::fieldsOfEveryHeader_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("fields"); // besides the key and the common ones
    // The provider name is made a QString here because the column was added with that type and the
    // value put into the row has to match it.
    QTest::newRow("warrant") << QString(names::provider::dsDoc_Warrant) << "id_Warrant"
                             << QStringList{"DateTo", "PspSer", "OrgName2", "INN2", "GarbDate", "VAT"};
    QTest::newRow("act") << QString(names::provider::dsDoc_FinalAct) << "id_FinalAct"
                         << QStringList{"performer", "DocCurName", "id_DocCur_1", "Def", "NumberCode", "VAT"};
    QTest::newRow("bill") << QString(names::provider::dsDoc_DAcc) << "id_Account"
                          << QStringList{"Acc1", "Acc2", "Payer", "DocCurPartName", "VAT"};
    QTest::newRow("receipt") << QString(names::provider::dsDoc_PayIn) << "id_Pay_In"
                             << QStringList{"Summ", "BasePM", "Casser", "ExtInfo", "DocCurName"};
    QTest::newRow("offset") << QString(names::provider::dsDoc_ActCL) << "id_ActCl"
                            << QStringList{"OrgName1", "Summ1", "Doc1", "Name2", "Summ", "Def"};
}

// A new document opens its header with key -1: no row, every field the window binds to.
void tst_DocKinds::fieldsOfEveryHeader() {
    QFETCH(QString, provider);
    QFETCH(QString, key);
    QFETCH(QStringList, fields);
    auto c = m_server->login(User);
    ClientDataSet ds;
    ds.setProvider(c.get(), provider);
    ds.setParam("@" + key, -1);
    ds.open();
    QCOMPARE(ds.recordCount(), 0);
    // With no row present, this check and the loop below rest on the structure that comes with the
    // empty result.
    QCOMPARE(ds.fieldByName(key)->dataType(), FieldType::AutoInc);
    // The row's own fields are joined with the eight common ones. The name of the field is the
    // failure message, so it is plain which one is missing.
    for (const QString& f : fields + QStringList{"id_Oper", "id_business", "id_UserCreator", "id_Doc_Org",
                                                 "Doc_DateCreate", "Disabled", "Doc_Num", "Doc_Date"})
        QVERIFY2(ds.findField(f), qPrintable(f));
}

RAVEL_TEST_GUILESS_MAIN(tst_DocKinds)

} // namespace tst_doc_kinds

#include "tst_doc_kinds.moc"
