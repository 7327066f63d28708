/*
 * Runs searches against a test server through a socket connection and compares the rows they
 * return with direct SQL on the same database file. A test builds a query text with task(), packs
 * it into parameters with search() and sends it to a provider through found(), while handWritten()
 * reads the expected rows straight from v_ArcRow. Both sides become sorted lists of row names, so
 * a missing, extra or repeated row shows up as a difference. Further tests cover the served
 * universe, object choice, grouping, user visibility, and texts that must be refused or treated as
 * plain values. Every test function and data row starts with a new server, seeded before the admin
 * connection is opened, so changes made by one test do not reach the next.
 */
#include "common/Names.h"
#include "filter/model/UniverseFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/server/archive/ArcRowIds.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_filtersearch {

using namespace ravel;
using namespace ravel::server;

// The filter object's searches over the demo operations of the trade business (2024, see tst_arcrows: 1 an
// account opening balance, 2 a stock opening balance of two lines, 3 a purchase of juice from the supplier,
// 4 its payment, 5 a visaed sale of sugar and juice to the buyer, 6 the buyer's payment, 7 an expense, 8 a
// transfer with a mirrored side, 9 an empty operation) and operation 50 of the production business. Each
// search is held against a query written by hand over the archive rows.

using ParamList = QList<QPair<QString, Value>>;

// Separates the parts of a query text, its conditions, and the lines of extra data. Both of its
// characters count in the positions that refusal messages report.
const QString Crlf = QStringLiteral("\r\n");

// The task query as the client's builder writes it: the root, the joins, the conditions.
QString task(const QStringList& joins, const QString& where) {
    // The layout is fixed down to the two blanks after SELECT: refusedTextsNameTheirPlace expects
    // exact character positions counted from this start, so a changed blank or line break here
    // moves them.
    QString t =
        QStringLiteral("SELECT  T1.ID_Oper FROM ") + Crlf + QStringLiteral("fv_Oper T1 (NOLOCK)") + Crlf;
    // Joins keep the caller's order, one to a line. With an empty list WHERE follows the root
    // table directly, which is the form the position checks rely on.
    for (const QString& j : joins)
        t += j + Crlf;
    return t + QStringLiteral("WHERE") + Crlf + where + Crlf;
}

// The alias number is the relation number: T9 here is relation 9 in the builder rows, just as T10,
// T19 and T20 are relations 10, 19 and 20.
const QString JoinCA = QStringLiteral("LEFT JOIN fv_CA T9 (NOLOCK) ON T1.id_ContrAgent = T9.id_ContrAgent");
// Refers to T9 and so depends on the counterparty join. One data row passes it without JoinCA on
// purpose, to show that the search brings in the parent relation itself.
const QString JoinCAGroup =
    QStringLiteral("LEFT JOIN fv_CAGroup T10 (NOLOCK) ON T9.id_CAGroup = T10.id_CAGroup");
const QString JoinGoods = QStringLiteral("LEFT JOIN fv_Goods T12 (NOLOCK) ON T1.id_Goods = T12.id_Goods");

// Ties the grouped rows to those the sets found. Operation and mirror flag must both agree, so the
// two sides of a transfer stay apart; a found row without id_OperWare takes in all lines of its
// operation, otherwise only the same line matches.
const QString TmpJoin =
    QStringLiteral("JOIN #Tmp2 T ON T1.ID_Oper = T.ID_Oper AND T1.is_Mirr = T.is_Mirr AND "
                   "(T.id_OperWare IS NULL OR T1.id_OperWare = T.id_OperWare)");

// Builds the parameters of a search with one set, numbered 0. A null ext means the set has no
// extra-data lines, and the business defaults to the trade one, so a test has to ask for the
// production business explicitly.
ParamList search(const QString& sql, const Value& ext = Value(),
                 qint64 business = DemoSeed::TradeBusinessId) {
    return {{"@id_business", Value(business)}, {"@SQLText0", Value(sql)}, {"@FltExtPatam0", ext}};
}

// Qt Test runs the private slots as tests and pairs each with the slot of the same name ending in
// _data, which supplies its rows. Renaming one of a pair without the other leaves the test without
// data.
class tst_FilterSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt calls this before every test function and again before every data row, and cleanup()
    // after each, so rows cannot depend on one another.
    void init();
    void cleanup();
    void universeIsServed();
    void extraDataNamesOfASeenBusiness();
    void objectNamesAreAnswered();
    void extraDataValuesAreChosenAsObjects();
    void setsFindWhatAHandWrittenQueryFinds_data();
    void setsFindWhatAHandWrittenQueryFinds();
    void setsCombineAsAnyOfThem();
    void builderConditionsFindWhatAHandWrittenQueryFinds_data();
    void builderConditionsFindWhatAHandWrittenQueryFinds();
    void rowsAreWholeArchiveRows();
    void groupingRows_data();
    void groupingRows();
    void groupingWithoutGroupsIsOneRow();
    void usersFindOnlyWhatTheArchiveShowsThem();
    void anotherUserIsRefused();
    void tooManySetsAreRefused();
    void refusedTextsNameTheirPlace_data();
    void refusedTextsNameTheirPlace();
    void injectionsAreRefusedOrMatchedLiterally_data();
    void injectionsAreRefusedOrMatchedLiterally();

private:
    // The caller owns the connection and should let go of it before cleanup() takes the server
    // down; a local variable in a test does that.
    std::unique_ptr<SocketConnection> filterLogin(const QString& user) const;
    // "id" per row, "id/m" for a mirrored side, sorted.
    static QStringList found(SocketConnection& c, const QString& provider, const ParamList& params);
    // The same for the rows of a hand-written query over v_ArcRow a of the trade business.
    QStringList handWritten(const QString& condition) const;
    // A text snapshot to compare before and after a request: names of all schema objects and row
    // counts of six tables. It shows dropped or created objects and added or deleted rows, but not
    // a changed value inside a row.
    QString schemaAndCounts() const;

    // Declared before m_admin, so that if the members are destroyed together the connection goes
    // first and the server after it.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_admin;
};

// Prepares the data through its own database handle on the server's file, and only then logs in. A
// failed check in init() makes Qt skip the test function.
void tst_FilterSearch::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedOperations(db);
    // The values are picked to tell near misses apart. The comments «Скидка 100%» and «Скидка
    // 1000» differ only if a typed % is literal. Number 17 is in slot 1 of operation 3 but in slot
    // 2 of operation 6, so a search on Dig1 must not find 6. Operation 50 repeats the comment
    // «Продажа» in business 2, so a search that forgets the business returns one row too many.
    db.exec("INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
            "PriceOper_m4, RateOper, RateMain, id_Acc, OpComment) VALUES (50, 2, 2, 1, 1717000000000, 1, "
            "10000, 1, "
            "1, 3, 'Продажа');"
            "UPDATE CA_ContrAgent SET Name = 'Альфа-Трейд' WHERE id_ContrAgent = 1;"
            "UPDATE CA_ContrAgent SET Name = 'Бета_Снаб' WHERE id_ContrAgent = 2;"
            "UPDATE op_Oper2 SET OpComment = 'Скидка 100%' WHERE id_Oper = 7;"
            "UPDATE op_Oper2 SET OpComment = 'Скидка 1000' WHERE id_Oper = 6;"
            "INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal) VALUES (3, 1, 1, 17), (5, 1, 1, 18), "
            "(6, 1, 2, 17);"
            "INSERT INTO BJ_Obj (id_BJ_Obj, id_business, Name) VALUES (1, 1, 'Бюджет 2024');"
            "INSERT INTO BJ_Tree (id_BJ_Tree, id_BJ_Obj, Name) VALUES (1, 1, 'Закупки');"
            "INSERT INTO BJ_Item (id_BJ_Item, id_BJ_Tree, Name) VALUES (1, 1, 'Сырье');"
            "INSERT INTO BJ_OperRel (id_Oper, id_BJ_Obj, id_BJ_Item) VALUES (4, 1, 1);");
    m_admin = filterLogin(QStringLiteral("admin"));
    QVERIFY(m_admin);
}

void tst_FilterSearch::cleanup() {
    // The connection is released while its server still exists; the reverse order would leave it
    // connected to a destroyed server.
    m_admin.reset();
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_FilterSearch::filterLogin(const QString& user) const {
    return m_server->loginFilter(user);
}

QStringList tst_FilterSearch::found(SocketConnection& c, const QString& provider, const ParamList& params) {
    return test::arcRowIds(c, provider, params);
}

// Gives the expected side of a comparison, in the same "id" or "id/m" form as found(). An
// operation with two lines gives its id twice, so the number of lines is compared too. The
// condition "1" selects all rows of the business and "0" none.
QStringList tst_FilterSearch::handWritten(const QString& condition) const {
    Database db;
    db.open(m_server->dbPath());
    QStringList out;
    // The condition goes inside brackets because many of them contain OR. Without the brackets,
    // "a.id_ContrAgent IS NULL OR a.id_ContrAgent <> 1" would let rows through past the business
    // and id_Arc limits.
    for (const Row& r :
         db.query(QStringLiteral("SELECT a.id_Oper, a.is_Mirr FROM v_ArcRow a WHERE a.id_business = 1 "
                                 "AND a.id_Arc IS NULL AND (") +
                  condition + QLatin1Char(')')))
        out << QString::number(r[0].toInt()) + (r[1].toInt() ? QStringLiteral("/m") : QString());
    // The order is that of text, not of numbers. That does no harm, since found() returns its list
    // sorted as well and only equality matters.
    out.sort();
    return out;
}

QString tst_FilterSearch::schemaAndCounts() const {
    Database db;
    db.open(m_server->dbPath());
    QStringList out;
    // Ordering by type and name keeps the snapshot the same between two calls when nothing
    // changed.
    for (const Row& r : db.query(QStringLiteral("SELECT type, name FROM sqlite_master ORDER BY type, name")))
        out << r[0].toString() + QLatin1Char(' ') + r[1].toString();
    for (const char* t :
         {"op_Oper2", "op_OperWare", "op_OperExtData", "CA_ContrAgent", "Usr_User", "FLT_Obj"})
        out << QString::fromLatin1(t) + QLatin1Char('=') +
                   db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toString();
    return out.join(QLatin1Char('\n'));
}

void tst_FilterSearch::universeIsServed() {
    ClientDataSet rels;
    rels.setProvider(m_admin.get(), names::provider::dsGetObj);
    rels.setParam("@id_univ", 1);
    rels.open();
    // Relation 1 is the root, the fv_Oper T1 of the task text, hence no parent. Its key field is
    // the column that text selects.
    QVERIFY(rels.locate("ID_Rel", Value(1)));
    QVERIFY(rels.fieldByName("id_RelParent")->isNull());
    QCOMPARE(rels.fieldByName("TableName")->asString(), QStringLiteral("fv_Oper"));
    QCOMPARE(rels.fieldByName("KeyField")->asString(), QStringLiteral("ID_Oper"));
    // Relation 10 hangs on 9. This is the chain that lets a condition on a counterparty group work
    // when only the group's join is written.
    QVERIFY(rels.locate("ID_Rel", Value(10)));
    QCOMPARE(rels.fieldByName("id_RelParent")->asInteger(), qint64(9));
    // A detail relation can have several rows for one operation, so conditions on it are written
    // as EXISTS over its own table instead of a join.
    QVERIFY(rels.locate("ID_Rel", Value(20)));
    QVERIFY(rels.fieldByName("isDetail")->asBoolean());
    // An extra number is a relation of its own whose key field is a column such as Dig1. The
    // builder rows for relation 101 rest on this.
    QVERIFY(rels.locate("ID_Rel", Value(101)));
    QVERIFY(rels.fieldByName("isExtParam")->asBoolean());
    QCOMPARE(rels.fieldByName("KeyField")->asString(), QStringLiteral("Dig1"));

    ClientDataSet props;
    props.setProvider(m_admin.get(), names::provider::dsGetUnivPropList);
    props.setParam("@id_univ", 1);
    props.open();
    QVERIFY(props.locate("FieldName", Value(QStringLiteral("Dig3"))));
    QVERIFY(props.fieldByName("NeedAlias")->asBoolean());
    QCOMPARE(props.fieldByName("FieldType")->asString(), QStringLiteral("FLOAT"));
    // A table of a relation is always one of the filter's views: the texts never name a base table.
    Database db;
    db.open(m_server->dbPath());
    // The backslash makes the underscore literal. Unescaped it would stand for any one character,
    // and a table called, say, fvXOper would pass as a view of the filter.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM FLT_Obj WHERE TableName NOT LIKE 'fv\\_%' ESCAPE '\\'").toInt(),
             0);
}

void tst_FilterSearch::extraDataNamesOfASeenBusiness() {
    // One name for each business: the first answer must hold only the row of business 1, though
    // both rows are visible.
    m_server->exec("INSERT INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm, ParName, Visible) VALUES "
                   "(1, 1, 3, 'Вес', 1), (2, 2, 1, 'Секрет', 1)");
    ClientDataSet ds;
    ds.setProvider(m_admin.get(), names::provider::dsOperExtDataNamez);
    ds.setParam("@id_business", 1);
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.fieldByName("ParName")->asString(), QStringLiteral("Вес"));
    QCOMPARE(ds.fieldByName("NumPrm")->asInteger(), qint64(3));
    auto user = filterLogin(QStringLiteral("user"));
    ds.close();
    ds.setProvider(user.get(), names::provider::dsOperExtDataNamez);
    ds.setParam("@id_business", 2);
    ds.open();
    // A business the user does not see gives an empty list here and no error, unlike dsGetData2,
    // which refuses such a request.
    QCOMPARE(ds.recordCount(), 0);
}

void tst_FilterSearch::objectNamesAreAnswered() {
    // Arguments are the object kind, the id and a slot the server fills with the name; the result
    // is 1 when the object was found and 0 otherwise. Kinds are numbered apart from relations:
    // counterparties are kind 5 here but relation 9 in the conditions.
    QVector<Value> args{Value(5), Value(1), Value()};
    QCOMPARE(m_admin->call(names::method::FLT_ObjGetProp, args).toInt(), qint64(1));
    QCOMPARE(args[2].toString(), QStringLiteral("Альфа-Трейд"));
    QVector<Value> currency{Value(16), Value(DemoSeed::BaseCurrencyId), Value()};
    QCOMPARE(m_admin->call(names::method::FLT_ObjGetProp, currency).toInt(), qint64(1));
    QVERIFY(!currency[2].toString().isEmpty());
    QVector<Value> missing{Value(5), Value(9999), Value()};
    QCOMPARE(m_admin->call(names::method::FLT_ObjGetProp, missing).toInt(), qint64(0));
    // The id is sent as text that begins with a digit. It must count as not found and must not be
    // read as id 1, which exists.
    QVector<Value> notAnId{Value(5), Value(QStringLiteral("1 OR 1=1")), Value()};
    QCOMPARE(m_admin->call(names::method::FLT_ObjGetProp, notAnId).toInt(), qint64(0));
}

void tst_FilterSearch::extraDataValuesAreChosenAsObjects() {
    // The numbers slot 1 holds, for the object choice of "Доп. число 1"; a name filters them as a text.
    auto values = [this](const Value& name, const Value& id) {
        // A new dataset for each call, so no parameter remains from the previous one. A null name
        // or id leaves that filter out.
        ClientDataSet ds;
        ds.setProvider(m_admin.get(), names::provider::dsObj);
        ds.setParam("@id_Obj", 101);
        ds.setParam("@Name", name);
        ds.setParam("@ID", id);
        ds.open();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName("Name")->asString();
        return out;
    };
    QCOMPARE(values(Value(), Value()), (QStringList{"17", "18"}));
    // The number is compared as text containing the typed part: "8" is found in "18" but not in
    // "17". The id filter in the next check compares the whole value.
    QCOMPARE(values(Value("8"), Value()), QStringList{"18"});
    QCOMPARE(values(Value(), Value(17)), QStringList{"17"});
    // Kinds of the filter's own (currencies, users) come from their relation's table.
    ClientDataSet users;
    users.setProvider(m_admin.get(), names::provider::dsObj);
    users.setParam("@id_Obj", 17);
    users.setParam("@Name", Value());
    users.setParam("@ID", Value(DemoSeed::AdminUserId));
    users.open();
    QCOMPARE(users.recordCount(), 1);
    QVERIFY(!users.fieldByName("Name")->asString().isEmpty());
    // The catalog's kinds are listed as the main object lists them.
    ClientDataSet ca;
    ca.setProvider(m_admin.get(), names::provider::dsObj);
    ca.setParam("@id_Obj", 5);
    // Typed in lower case while the stored name begins with a capital. SQLite's LIKE folds only
    // ASCII letters by default, so Cyrillic names need the server's own comparison to match here.
    ca.setParam("@Name", "бета");
    ca.setParam("@ID", Value());
    ca.open();
    QCOMPARE(ca.recordCount(), 1);
    QCOMPARE(ca.fieldByName("Name")->asString(), QStringLiteral("Бета_Снаб"));
}

// Each row holds a query text, extra-data lines (a null string for none) and the condition that
// must select the same rows from v_ArcRow. The expected condition is written independently of the
// text, with NULL cases spelled out.
void tst_FilterSearch::setsFindWhatAHandWrittenQueryFinds_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("expected"); // over v_ArcRow a

    QTest::newRow("no condition") << task({}, "1=1") << QString() << "1";
    // Stored times are milliseconds while the text stops at whole seconds, so the upper bound has
    // to reach the end of 23:59:59. A bound at its first millisecond would lose the rest of that
    // second.
    QTest::newRow("date range, upper bound to the end of its second")
        << task({}, "T1.DateCreate BETWEEN '2024.02.05' AND '2024.02.13 23:59:59'") << QString()
        << QString("a.DateCreate >= %1 AND a.DateCreate <= %2")
               .arg(DateTime::fromDate(2024, 2, 5).ms)
               .arg(DateTime::fromDate(2024, 2, 13).dayEnd().ms);
    // The CONVERT and CAST pair drops the time of day, so an operation made at any hour of 12.02
    // equals that date.
    QTest::newRow("one day, its time of day left out")
        << task({}, "CAST(CONVERT(VARCHAR, T1.DateCreate, 1) AS DATETIME)='2024.02.12'") << QString()
        << "day_of(a.DateCreate) = day_of(" + QString::number(DateTime::fromDate(2024, 2, 12).ms) + ")";
    // Strictly before means before midnight at the start of the day. Operation 5, made on 12.02 at
    // 15:00, is left out here but found by the next row, whose bound is the end of the same day.
    QTest::newRow("before a day, excluding it")
        << task({}, "CAST(CONVERT(VARCHAR, T1.DateCreate, 1) AS DATETIME)<'2024.02.12'") << QString()
        << "a.DateCreate < " + QString::number(DateTime::fromDate(2024, 2, 12).ms);
    QTest::newRow("up to a day, including all of it")
        << task({}, "CAST(CONVERT(VARCHAR, T1.DateCreate, 1) AS DATETIME)<='2024.02.12'") << QString()
        << "a.DateCreate <= " + QString::number(DateTime::fromDate(2024, 2, 12).dayEnd().ms);
    QTest::newRow("sum at least") << task({}, "T1.SummOper>=1000") << QString() << "a.SummOper >= 1000";
    // A sum is looked up by operation: the operation's other lines and sides must still meet it.
    QTest::newRow("a line's sum: that line alone")
        << task({}, "T1.SummOper=950") << QString() << "a.SummOper = 950";
    QTest::newRow("sums in a range") << task({}, "T1.SummOper BETWEEN 950 AND 2400") << QString()
                                     << "a.SummOper BETWEEN 950 AND 2400";
    QTest::newRow("sums in a list") << task({}, "T1.SummOper IN (950,2000)") << QString()
                                    << "a.SummOper IN (950, 2000)";
    QTest::newRow("sum below") << task({}, "T1.SummOper<1000") << QString() << "a.SummOper < 1000";
    // The names of counterparties 1 and 2 both contain «а», so this pattern selects every row that
    // has a counterparty, which is what the expected condition says.
    QTest::newRow("a sum and a counterparty")
        << task({JoinCA}, "T1.SummOper>=1000 AND" + Crlf + "ISNULL(T9.Name,'') LIKE '%а%'") << QString()
        << "a.SummOper >= 1000 AND a.id_ContrAgent IS NOT NULL";
    QTest::newRow("a sum outside a range: no index") << task({}, "T1.SummOper NOT BETWEEN 950 AND 2400")
                                                     << QString() << "a.SummOper NOT BETWEEN 950 AND 2400";
    // The minus sign must be read as part of the number.
    QTest::newRow("negative number") << task({}, "T1.OperTotalDelta>-1") << QString()
                                     << "a.OperTotalDelta > -1";
    QTest::newRow("counterparty name contains, any case")
        << task({JoinCA}, "ISNULL(T9.Name,'') LIKE '%альфа%'") << QString() << "a.id_ContrAgent = 1";
    // ISNULL turns a missing name into an empty string, which differs from any name, so rows
    // without a counterparty are kept. A bare comparison with NULL would drop them, hence the
    // explicit IS NULL on the expected side.
    QTest::newRow("counterparty name other than, rows without one included")
        << task({JoinCA}, "ISNULL(T9.Name,'')<>'Альфа-Трейд'") << QString()
        << "a.id_ContrAgent IS NULL OR a.id_ContrAgent <> 1";
    QTest::newRow("counterparty name equal to nothing: no counterparty")
        << task({JoinCA}, "ISNULL(T9.Name,'')=''") << QString() << "a.id_ContrAgent IS NULL";
    QTest::newRow("counterparty name in a list with nothing")
        << task({JoinCA}, "ISNULL(T9.Name,'') IN ('','бета_снаб')") << QString()
        << "a.id_ContrAgent IS NULL OR a.id_ContrAgent = 2";
    // A missing name becomes '' and sorts before «Б», as does «Альфа-Трейд». «Бета_Снаб» begins
    // with that letter and is longer, so it comes after.
    QTest::newRow("counterparty name after a text: never a missing one")
        << task({JoinCA}, "ISNULL(T9.Name,'')>'Б'") << QString() << "a.id_ContrAgent = 2";
    // T9 is used although the text holds no join for it: the search must work out the join from
    // the alias.
    QTest::newRow("counterparty name empty: no counterparty")
        << task({}, "T9.Name IS NULL") << QString() << "a.id_ContrAgent IS NULL";
    QTest::newRow("begins with") << task({JoinCA}, "ISNULL(T9.Name,'') LIKE 'бета%'") << QString()
                                 << "a.id_ContrAgent = 2";
    QTest::newRow("does not end with") << task({JoinCA}, "ISNULL(T9.Name,'') NOT LIKE '%снаб'") << QString()
                                       << "a.id_ContrAgent IS NULL OR a.id_ContrAgent <> 2";
    // Only the first and last % of the pattern are wildcards; the one between them is a typed
    // character. «Скидка 100%» of operation 7 matches, and «Скидка 1000» of operation 6 must not.
    QTest::newRow("a typed % matches itself")
        << task({}, "ISNULL(T1.OpComment,'') LIKE '%100%%'") << QString() << "a.id_Oper = 7";
    QTest::newRow("a typed _ matches itself")
        << task({JoinCA}, "ISNULL(T9.Name,'') LIKE '%а_с%'") << QString() << "a.id_ContrAgent = 2";
    // No operation has this comment, so the result is empty. The row shows that the doubled quote
    // is accepted, since a refused text would throw and fail the test.
    QTest::newRow("a quote doubled in a value")
        << task({}, "ISNULL(T1.OpComment,'')='O''Neil'") << QString() << "0";
    QTest::newRow("empty string: no value, not wrapped")
        << task({}, "T1.Contract IS NULL") << QString() << "a.Contract IS NULL";
    QTest::newRow("a value with a time of day compares that second")
        << task({}, "T1.DateCreate='2024.02.12 15:00:00'") << QString() << "a.id_Oper = 5";
    // Day zero of these dates is 30.12.1899, so any real visa date is later than noon on it. The
    // comparison therefore amounts to "has a visa date", and rows without one still drop out as
    // NULL.
    QTest::newRow("a time alone is of 30.12.1899")
        << task({}, "T1.CheckDate>=' 12:00:00'") << QString() << "a.CheckDate IS NOT NULL";
    QTest::newRow("an empty date is 30.12.1899")
        << task({}, "T1.CheckDate>''") << QString() << "a.CheckDate IS NOT NULL";
    QTest::newRow("a list written from a; b;c")
        << task({}, "ISNULL(T1.OpComment,'') IN ('a','b','c')") << QString() << "0";
    QTest::newRow("two conditions on one relation join it once")
        << task({JoinCA}, "ISNULL(T9.Name,'') LIKE '%а%' AND" + Crlf + "ISNULL(T9.Name,'') NOT LIKE '%бета%'")
        << QString() << "a.id_ContrAgent = 1";
    QTest::newRow("counterparties by id list")
        << task({}, "T1.id_ContrAgent IN (1,2)") << QString() << "a.id_ContrAgent IN (1, 2)";
    // There is no ISNULL around the id, so rows without a counterparty fall out of NOT IN. Compare
    // the name row "other than", where they stay.
    QTest::newRow("not in the list") << task({}, "T1.id_ContrAgent NOT IN (1)") << QString()
                                     << "a.id_ContrAgent <> 1";
    // Only the group's join is given, and it mentions T9, which the text never joins. The search
    // has to add the counterparty between the two.
    QTest::newRow("counterparty group: its join reached through the counterparty")
        << task({JoinCAGroup}, "ISNULL(T10.Name,'')<>''") << QString()
        << "a.id_ContrAgent IN (SELECT c.id_ContrAgent FROM CA_ContrAgent c JOIN Obj_Group g ON "
           "g.id_Group = c.id_CAGroup WHERE g.Name <> '')";
    QTest::newRow("ware category of the line")
        << task({JoinGoods, "LEFT JOIN fv_Ctg T13 (NOLOCK) ON T12.id_Ctg_Goods = T13.id_Ctg_Goods"},
                "T12.id_Ctg_Goods=3")
        << QString() << "a.id_Goods IN (SELECT id_Goods FROM PL_Goods WHERE id_Ctg_Goods = 3)";
    QTest::newRow("visaed") << task({}, "T1.HasViza=1") << QString() << "a.CheckDate IS NOT NULL";
    // Both values are in another letter case than the stored comments. Operation 50 has the
    // comment «Продажа» as well but belongs to the other business, so it must not appear.
    QTest::newRow("strings in a list") << task({}, "ISNULL(T1.OpComment,'') IN ('продажа','СКИДКА 1000')")
                                       << QString() << "a.id_Oper IN (5, 6)";
    QTest::newRow("two conditions") << task({JoinCA},
                                            "T1.OperVid=2 AND" + Crlf + "ISNULL(T9.Name,'') LIKE '%а%'")
                                    << QString() << "a.OperVid = 2 AND a.id_ContrAgent IS NOT NULL";
    // EXISTS judges the operation as a whole, so all its lines are returned. Operation 5 sells
    // sugar and juice and comes back with both lines, not just the juice.
    QTest::newRow("a line of the operation has the ware")
        << task({}, " EXISTS(SELECT * FROM fv_OperWare T19 (NOLOCK) WHERE T1.ID_Oper = T19.ID_Oper AND "
                    "ISNULL(T19.WareName,'') LIKE '%сок%')")
        << QString() << "a.id_Oper IN (3, 5)";
    // Operations with no lines at all, such as the empty operation 9, also have none of these
    // wares and must be found.
    QTest::newRow("no line of the operation has the wares")
        << task({}, "NOT  EXISTS(SELECT * FROM fv_OperWare T19 (NOLOCK) WHERE T1.ID_Oper = T19.ID_Oper AND "
                    "T19.id_Goods  IN (3,4))")
        << QString() << "a.id_Oper NOT IN (3, 5)";
    QTest::newRow("budget lines") << task({},
                                          " EXISTS(SELECT * FROM fv_OperBJ T20 (NOLOCK) WHERE T1.ID_Oper = "
                                          "T20.ID_Oper AND ISNULL(T20.ItemName,'')='Сырье')")
                                  << QString() << "a.id_Oper = 4";
    // A line of extra data has three parts, each closed by </>: the column, a digit and the
    // condition. In these rows the digit is 0 with = and IN, and 1 with <>, NOT IN, IS NULL and IS
    // NOT NULL.
    QTest::newRow("extra data equal") << task({}, "1=1") << "Dig1</>0</>=17</>"
                                      << "a.id_Oper = 3";
    QTest::newRow("extra data in a list") << task({}, "1=1") << "Dig1</>0</> IN (17,18)</>"
                                          << "a.id_Oper IN (3, 5)";
    // Operations that have no number in slot 1 count as different from 17, so everything except
    // operation 3 is found.
    QTest::newRow("extra data other than: without a value too") << task({}, "1=1") << "Dig1</>1</><>17</>"
                                                                << "a.id_Oper <> 3";
    // Operation 6 has a number only in slot 2, so for slot 1 it counts as empty and belongs in the
    // result.
    QTest::newRow("extra data empty") << task({}, "1=1") << "Dig1</>1</> IS NULL</>"
                                      << "a.id_Oper NOT IN (3, 5)";
    QTest::newRow("extra data given") << task({}, "1=1") << "Dig2</>1</> IS NOT NULL</>"
                                      << "a.id_Oper = 6";
    // Lines of one set are joined by AND, with each other and with the set's text. Operation 5 has
    // 18 in the slot and fails both lines; operation 3 has 17 and passes.
    QTest::newRow("extra data lines and a condition")
        << task({}, "T1.OperVid=1") << "Dig1</>0</>=17</>" + Crlf + "Dig1</>1</> NOT IN (18)</>"
        << "a.id_Oper = 3";
    // The same number used as an ordinary column of the root table. The bound has a fraction: 18
    // passes 17.5 and 17 does not, so the comparison must not round it.
    QTest::newRow("extra data as a column") << task({}, "T1.Dig1>=17.5") << QString() << "a.id_Oper = 5";
}

void tst_FilterSearch::setsFindWhatAHandWrittenQueryFinds() {
    QFETCH(QString, sql);
    QFETCH(QString, ext);
    QFETCH(QString, expected);
    const QStringList want = handWritten(expected);
    // A null string from the data row is sent as a null value, not as empty text.
    QCOMPARE(found(*m_admin, names::provider::dsGetData2, search(sql, ext.isNull() ? Value() : Value(ext))),
             want);
}

// The client's model over the universe this server serves: every text its builder writes for these
// conditions is one the parser takes, and finds what a hand-written query finds.
void tst_FilterSearch::builderConditionsFindWhatAHandWrittenQueryFinds_data() {
    // A row describes a condition as a user would enter it: relation, field, condition code and up
    // to two typed values. Values stay raw here, since quoting and escaping are the builder's
    // work.
    QTest::addColumn<int>("rel");
    QTest::addColumn<QString>("field"); // empty: a condition on the relation's object itself
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("par2");
    QTest::addColumn<QString>("expected"); // over v_ArcRow a

    // Days as the client numbers them: 45323 is 01.02.2024.
    QTest::newRow("date range") << 1 << "DateCreate" << int(condcode::Between) << "45327"
                                << "45335"
                                << QString("a.DateCreate >= %1 AND a.DateCreate <= %2")
                                       .arg(DateTime::fromDate(2024, 2, 5).ms)
                                       .arg(DateTime::fromDate(2024, 2, 13).dayEnd().ms);
    // 45334 is 11 days after 45323, which makes it 12.02.2024. Likewise 45327 and 45335 in the
    // range above are 05.02 and 13.02.
    QTest::newRow("one day") << 1 << "DateCreate" << int(condcode::Equal) << "45334"
                             << ""
                             << "day_of(a.DateCreate) = day_of(" +
                                    QString::number(DateTime::fromDate(2024, 2, 12).ms) + ")";
    QTest::newRow("up to a day, all of it")
        << 1 << "DateCreate" << int(condcode::LessOrEqual) << "45334"
        << ""
        << "a.DateCreate <= " + QString::number(DateTime::fromDate(2024, 2, 12).dayEnd().ms);
    QTest::newRow("sum at least") << 1 << "SummOper" << int(condcode::GreaterOrEqual) << "1000"
                                  << ""
                                  << "a.SummOper >= 1000";
    QTest::newRow("visaed") << 1 << "HasViza" << int(condcode::IsTrue) << ""
                            << ""
                            << "a.CheckDate IS NOT NULL";
    QTest::newRow("a typed % matches itself") << 1 << "OpComment" << int(condcode::Contains) << "100%"
                                              << ""
                                              << "a.id_Oper = 7";
    // The quote is typed once and the builder has to double it. If it did not, the parser would
    // refuse the text and the search would throw instead of finding nothing.
    QTest::newRow("a typed quote is a character") << 1 << "OpComment" << int(condcode::Equal) << "O'Neil"
                                                  << ""
                                                  << "0";
    // List items are separated by semicolons as typed; the builder turns them into the quoted
    // items of an IN list.
    QTest::newRow("comments in a list") << 1 << "OpComment" << int(condcode::InList) << "продажа;Скидка 1000"
                                        << ""
                                        << "a.id_Oper IN (5, 6)";
    QTest::newRow("counterparty name contains") << 9 << "Name" << int(condcode::Contains) << "Трейд"
                                                << ""
                                                << "a.id_ContrAgent = 1";
    QTest::newRow("counterparty name other than") << 9 << "Name" << int(condcode::NotEqual) << "Альфа-Трейд"
                                                  << ""
                                                  << "a.id_ContrAgent IS NULL OR a.id_ContrAgent <> 1";
    // With no field the condition is on the counterparty itself, so the values are ids and not
    // names.
    QTest::newRow("counterparties chosen") << 9 << "" << int(condcode::InList) << "1;2"
                                           << ""
                                           << "a.id_ContrAgent IN (1, 2)";
    QTest::newRow("counterparty group named, through the counterparty")
        << 10 << "Name" << int(condcode::NotEmpty) << ""
        << ""
        << "a.id_ContrAgent IN (SELECT c.id_ContrAgent FROM CA_ContrAgent c JOIN Obj_Group g ON "
           "g.id_Group = c.id_CAGroup WHERE g.Name <> '')";
    QTest::newRow("a line has the ware") << 19 << "WareName" << int(condcode::Contains) << "сок"
                                         << ""
                                         << "a.id_Oper IN (3, 5)";
    QTest::newRow("a budget line") << 20 << "ItemName" << int(condcode::Equal) << "Сырье"
                                   << ""
                                   << "a.id_Oper = 4";
    QTest::newRow("extra number equal") << 101 << "" << int(condcode::Equal) << "17"
                                        << ""
                                        << "a.id_Oper = 3";
    QTest::newRow("extra numbers in a list") << 101 << "" << int(condcode::InList) << "17;18"
                                             << ""
                                             << "a.id_Oper IN (3, 5)";
}

void tst_FilterSearch::builderConditionsFindWhatAHandWrittenQueryFinds() {
    QFETCH(int, rel);
    QFETCH(QString, field);
    QFETCH(int, code);
    QFETCH(QString, par1);
    QFETCH(QString, par2);
    QFETCH(QString, expected);

    // The local name hides the function task() inside this test; the text comes from the client's
    // builder and not from that helper.
    TTaskMasterClass task(m_admin.get());
    LoadFilterObjects(*m_admin, 1, task);
    Value id_Prop;
    Value id_Obj;
    // Exactly one of the two ids gets a value: the object's when the row names no field, otherwise
    // the property's. The other one stays null.
    if (field.isEmpty()) {
        const TObjData* obj = task.FindRel(Value(rel));
        QVERIFY(obj);
        id_Obj = obj->GetObjID();
    } else {
        // A field name alone is not enough to pick a property: "Name" is used with relations 9 and
        // 10 alike, so the owner's relation number has to match too.
        for (const TPropData* p : std::as_const(task.Props))
            if (p->Owner && p->Owner->ID_Rel == Value(rel) &&
                p->FieldName.compare(field, Qt::CaseInsensitive) == 0)
                id_Prop = p->GetPropID();
        // Stops on a field the universe does not have, printing its name, instead of going on with
        // two null ids.
        QVERIFY2(!id_Prop.isNull(), qPrintable(field));
    }
    QVERIFY(AddCondition(task, id_Prop, id_Obj, Value(rel), code, par1, par2));
    const TaskQuery query = TaskQueryText(task, nullptr);
    // Both parts of the built query are sent, since a condition may end up in the text or in the
    // extra-data lines.
    QCOMPARE(found(*m_admin, names::provider::dsGetData2, search(query.sql, query.ext)),
             handWritten(expected));
}

void tst_FilterSearch::setsCombineAsAnyOfThem() {
    // Each set's text carries the general conditions (a date range here) and its own.
    const QString general = "CAST(CONVERT(VARCHAR, T1.DateCreate, 1) AS DATETIME)>='2024.02.06'";
    // Sets are numbered by the suffix of their parameters, and a set may do without extra data, as
    // set 1 does. A row that meets several sets must come back once, because the single
    // hand-written OR yields it once.
    const ParamList params{{"@id_business", 1},
                           {"@SQLText0", task({}, "T1.OperVid=2 AND" + Crlf + general)},
                           {"@FltExtPatam0", Value()},
                           {"@SQLText1", task({}, "T1.HasViza=1 AND" + Crlf + general)},
                           {"@SQLText2", task({}, "1=1")},
                           {"@FltExtPatam2", "Dig1</>0</>=17</>"}};
    QCOMPARE(found(*m_admin, names::provider::dsGetData2, params),
             handWritten(
                 "(a.OperVid = 2 AND a.DateCreate >= " + QString::number(DateTime::fromDate(2024, 2, 6).ms) +
                 ") OR a.CheckDate IS NOT NULL OR a.id_Oper = 3"));
}

void tst_FilterSearch::rowsAreWholeArchiveRows() {
    ClientDataSet ds;
    ds.setProvider(m_admin.get(), names::provider::dsGetData2);
    for (const auto& [name, v] : search(task({}, "T1.id_Oper=5")))
        ds.setParam(name, v);
    ds.open();
    // Operation 5 has two lines, sugar and juice, and each is a row of its own.
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.fieldByName("ContrAgentName")->asString(), QStringLiteral("Альфа-Трейд"));
    QVERIFY(ds.fieldByName("HasViza")->asBoolean());
    // Only the presence of the columns is checked: the rows must carry all the archive columns,
    // although the search text selects nothing but the id.
    QVERIFY(ds.findField("Dig15"));
    QVERIFY(ds.findField("CheckerFIO"));
}

// The expected condition is inserted into the grouping query without brackets, so it has to stay a
// single condition or one joined by AND; an OR would slip past the business limit.
void tst_FilterSearch::groupingRows_data() {
    QTest::addColumn<QString>("where");    // set 0's condition
    QTest::addColumn<QString>("expected"); // over v_ArcRow a
    QTest::newRow("kinds") << "T1.OperVid IN (1,2)"
                           << "a.OperVid IN (1, 2)";
    QTest::newRow("sums, looked up by operation") << "T1.SummOper>=950"
                                                  << "a.SummOper >= 950";
}

void tst_FilterSearch::groupingRows() {
    QFETCH(QString, where);
    QFETCH(QString, expected);
    // By counterparty name and kind: the sum of the rows and their count, over the rows of set 0.
    const QString tree = "SELECT" + Crlf + " T9.Name, " + Crlf + " T1.OperVid, " + Crlf +
                         "F0=SUM(T1.SummOper), " + Crlf + "F1=COUNT(T1.id_Oper)" + Crlf + "FROM" + Crlf +
                         "fv_Oper T1 (NOLOCK)" + Crlf + JoinCA + Crlf + TmpJoin + Crlf + "GROUP BY" + Crlf +
                         " T9.Name, " + Crlf + " T1.OperVid" + Crlf + "ORDER BY" + Crlf + "1, " + Crlf + "2" +
                         Crlf;
    ClientDataSet ds;
    ds.setProvider(m_admin.get(), names::provider::dsGetDataTree);
    ds.setParam("@id_business", 1);
    ds.setParam("@TreeSQL", tree);
    // The set decides which rows are summed, and the tree text only groups them, through the join
    // with #Tmp2.
    ds.setParam("@SQLText0", task({}, where));
    ds.open();
    QStringList got;
    for (ds.first(); !ds.eof(); ds.next())
        got << QStringLiteral("%1|%2|%3|%4")
                   .arg(ds.field(0)->asString())
                   .arg(ds.field(1)->asInteger())
                   .arg(ds.field(2)->asFloat())
                   .arg(ds.field(3)->asInteger());
    Database db;
    db.open(m_server->dbPath());
    QStringList want;
    for (const Row& r : db.query("SELECT c.Name, a.OperVid, SUM(a.SummOper), COUNT(a.id_Oper) FROM v_ArcRow "
                                 "a LEFT JOIN CA_ContrAgent c "
                                 "ON c.id_ContrAgent = a.id_ContrAgent WHERE a.id_business = 1 AND a.id_Arc "
                                 "IS NULL AND " +
                                 expected + " GROUP BY c.Name, a.OperVid ORDER BY 1, 2"))
        want << QStringLiteral("%1|%2|%3|%4")
                    .arg(r[0].toString())
                    .arg(r[1].toInt())
                    .arg(r[2].toDouble())
                    .arg(r[3].toInt());
    // Keeps the comparison from passing on two empty lists.
    QVERIFY(!want.isEmpty());
    QCOMPARE(got, want);
    // The two group columns take places 0 and 1, so the first total is at 2 and has to keep the
    // name given in the tree text.
    QCOMPARE(ds.fieldNames().at(2), QStringLiteral("F0"));
}

void tst_FilterSearch::groupingWithoutGroupsIsOneRow() {
    // No group columns, so the text ends after the join, with neither GROUP BY nor ORDER BY, and
    // all found rows fall into one total.
    const QString tree = "SELECT" + Crlf + "F0=MAX(T1.DateCreate)" + Crlf + "FROM" + Crlf +
                         "fv_Oper T1 (NOLOCK)" + Crlf + TmpJoin + Crlf;
    ClientDataSet ds;
    ds.setProvider(m_admin.get(), names::provider::dsGetDataTree);
    ds.setParam("@id_business", 1);
    ds.setParam("@TreeSQL", tree);
    ds.setParam("@SQLText0", task({}, "T1.OperVid=2"));
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    // The maximum of a date must still be readable as a date. Operation 50 is also of kind 2 and
    // is dated 29.05.2024, later than this result, so it would win if the business limit were
    // lost.
    QCOMPARE(ds.fieldByName("F0")->asDateTime().ms, DateTime::fromDate(2024, 2, 15, 9).ms);
}

void tst_FilterSearch::usersFindOnlyWhatTheArchiveShowsThem() {
    // Operation 50 matches, but it is of a business the user does not see: asking there is refused, and
    // asking in his own business never brings it.
    auto user = filterLogin(QStringLiteral("user"));
    QVERIFY(user);
    // The comment belongs to operation 5 in the trade business and to operation 50 in the
    // production one, so only the requested business decides which is found.
    const QString sold = task({}, "ISNULL(T1.OpComment,'')='Продажа'");
    QCOMPARE(found(*m_admin, names::provider::dsGetData2, search(sold, Value(), 2)), QStringList{"50"});
    QVERIFY_THROWS_EXCEPTION(Error, found(*user, names::provider::dsGetData2, search(sold, Value(), 2)));
    QCOMPARE(found(*user, names::provider::dsGetData2, search(sold)), (QStringList{"5", "5"}));

    // An isPPP user finds only the operations whose account and counterparty his permits name.
    m_server->exec("UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2;"
                   "INSERT INTO Usr_Permit (id_Group, id_business, id_Acc) VALUES (2, 1, 1);"
                   "INSERT INTO Usr_Permit (id_Group, id_business, id_ContrAgent) VALUES (2, 1, 1);");
    // Logs in again after the permits are written, so that the session is opened with them in
    // place. The assignment also drops the previous connection.
    user = filterLogin(QStringLiteral("user"));
    // Rows with no account or no counterparty stay visible; only a value that is present has to be
    // among the permitted ones.
    QCOMPARE(found(*user, names::provider::dsGetData2, search(task({}, "1=1"))),
             handWritten(
                 "(a.id_Acc IS NULL OR a.id_Acc = 1) AND (a.id_ContrAgent IS NULL OR a.id_ContrAgent = 1)"));
    const QStringList ppp = found(*user, names::provider::dsGetData2, search(task({}, "T1.id_ContrAgent=2")));
    // Asking for a counterparty outside the permits gives no rows and is not an error, unlike
    // asking in a business the user does not see.
    QVERIFY(ppp.isEmpty());
}

void tst_FilterSearch::anotherUserIsRefused() {
    ParamList p = search(task({}, "1=1"));
    // A parameter naming a user other than the one logged in is refused even for the admin, while
    // the admin's own id is accepted below.
    p.append({"@id_user", Value(DemoSeed::PlainUserId)});
    QVERIFY_THROWS_EXCEPTION(Error, found(*m_admin, names::provider::dsGetData2, p));
    ParamList own = search(task({}, "1=1"));
    own.append({"@id_user", Value(DemoSeed::AdminUserId)});
    // Twelve is every row of the trade business: nine operations, plus the second lines of
    // operations 2 and 5 and the mirrored side of operation 8.
    QCOMPARE(found(*m_admin, names::provider::dsGetData2, own).size(), 12);
}

void tst_FilterSearch::tooManySetsAreRefused() {
    ParamList p{{"@id_business", 1}};
    // The bound is inclusive, so sets 0 to 32 are made, 33 in all and one more than allowed.
    for (int i = 0; i <= 32; ++i)
        p.append({"@SQLText" + QString::number(i), Value(task({}, "1=1"))});
    try {
        found(*m_admin, names::provider::dsGetData2, p);
        QFAIL("33 sets were searched");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Слишком много наборов условий: допускается не более 32"));
    }
    // Drops set 32 and leaves exactly 32, which must pass. All the sets select the same rows, so
    // the result is still 12 and not a multiple of it.
    p.removeLast();
    QCOMPARE(found(*m_admin, names::provider::dsGetData2, p).size(), 12);
    // Extra-data lines belong to a set's text.
    QVERIFY_THROWS_EXCEPTION(Error, found(*m_admin, names::provider::dsGetData2,
                                          {{"@id_business", 1}, {"@FltExtPatam0", "Dig1</>0</>=17</>"}}));
    // No set at all is no search.
    QVERIFY_THROWS_EXCEPTION(Error, found(*m_admin, names::provider::dsGetData2, {{"@id_business", 1}}));
}

// Messages give positions counted from 1 within the parameter's own text, followed by the
// offending piece in quotation marks.
void tst_FilterSearch::refusedTextsNameTheirPlace_data() {
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("another table") << "@SQLText0"
                                   << "SELECT  T1.ID_Oper FROM Usr_User T1 (NOLOCK) WHERE 1=1"
                                   << "позиция 25, «Usr_User»: ожидалось fv_Oper";
    // With no joins, task() puts 54 characters before the condition, so the condition begins at
    // position 55. "T1." takes three of them, which puts PwdHash at 58. In the same way the
    // semicolon after "1=1" is at 58, UNION at 59 and the first dash of the comment at 68.
    QTest::newRow("a column outside the universe")
        << "@SQLText0" << task({}, "T1.PwdHash='x'")
        << "позиция 58, «PwdHash»: нет такого столбца у таблицы T1";
    QTest::newRow("a stacked statement")
        << "@SQLText0" << task({}, "1=1; DROP TABLE op_Oper2") << "позиция 58, «;»: недопустимый знак";
    QTest::newRow("a comment") << "@SQLText0" << task({}, "T1.OperVid=1 --")
                               << "позиция 68, «-»: лишнее после конца запроса";
    QTest::newRow("union") << "@SQLText0" << task({}, "1=1 UNION SELECT id_User FROM Usr_User")
                           << "позиция 59, «UNION»: лишнее после конца запроса";
    QTest::newRow("extra-data line of an unknown key")
        << "@FltExtPatam0"
        << "Pwd</>0</>=1</>"
        << "позиция 1, «Pwd»: нет такого параметра доп. данных";
}

void tst_FilterSearch::refusedTextsNameTheirPlace() {
    QFETCH(QString, param);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ParamList p = search(task({}, "1=1"));
    // Replaces only the parameter under test. The others remain acceptable, so a refusal can come
    // from nothing but the new text.
    for (auto& [name, v] : p)
        if (name == param)
            v = Value(text);
    try {
        found(*m_admin, names::provider::dsGetData2, p);
        QFAIL("the text was searched");
    } catch (const Error& e) {
        // The prefix has to name the parameter, because a request can carry many texts.
        QVERIFY2(e.message().startsWith(QStringLiteral("Текст параметра «%1» не принят: ").arg(param)),
                 qPrintable(e.message()));
        // Takes everything after the first separator, so the position and the reason are compared
        // in full.
        QCOMPARE(e.message().section(QStringLiteral(" не принят: "), 1), message);
    }
}

// In each row, refused says whether opening the dataset must throw. Where it is false, the value
// has to be compared literally and find nothing.
void tst_FilterSearch::injectionsAreRefusedOrMatchedLiterally_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<bool>("refused");

    auto withSql = [](const QString& where, const QStringList& joins = {}) {
        return search(task(joins, where));
    };
    auto withExt = [](const QString& ext) { return search(task({}, "1=1"), ext); };
    // Set 0 is an ordinary accepted text here, so a refusal has to come from the tree text.
    auto withTree = [](const QString& tree) {
        ParamList p = search(task({}, "1=1"));
        p.append({"@TreeSQL", Value(tree)});
        return p;
    };
    const QString dsData = names::provider::dsGetData2;
    const QString dsTree = names::provider::dsGetDataTree;
    const QString dsObj = names::provider::dsObj;

    QTest::newRow("text: stacked statement") << dsData << withSql("1=1;DELETE FROM op_Oper2") << true;
    QTest::newRow("text: comment") << dsData << withSql("T1.OperVid=1 /* x */") << true;
    QTest::newRow("text: union") << dsData << withSql("1=1 UNION SELECT 1") << true;
    QTest::newRow("text: another table")
        << dsData << withSql("T1.id_Oper IN (SELECT id_User FROM Usr_User)") << true;
    QTest::newRow("text: column outside") << dsData << withSql("T1.ver=1") << true;
    QTest::newRow("text: function call") << dsData << withSql("T1.OperVid=abs(-1)") << true;
    QTest::newRow("text: attach") << dsData << withSql("1=1 ATTACH DATABASE 'x' AS y") << true;
    QTest::newRow("text: unbalanced quote") << dsData << withSql("ISNULL(T1.OpComment,'')='a") << true;
    QTest::newRow("text: quote out of a list item")
        << dsData << withSql("ISNULL(T1.OpComment,'') IN ('a') OR 1=1 --')") << true;
    // The same alias and condition as JoinCA with only the table changed, so the table name itself
    // must cause the refusal.
    QTest::newRow("text: join of a base table")
        << dsData << withSql("1=1", {"LEFT JOIN Usr_User T9 (NOLOCK) ON T1.id_ContrAgent = T9.id_ContrAgent"})
        << true;
    QTest::newRow("text: number not a number") << dsData << withSql("T1.OperVid=1 OR 1") << true;
    QTest::newRow("text: id with a fraction") << dsData << withSql("T1.id_ContrAgent=1.5") << true;
    // Each doubled quote is one character of the value, so the whole text is a single string, x'
    // OR '1'='1, and no comment equals it.
    QTest::newRow("value: quote doubled")
        << dsData << withSql("ISNULL(T1.OpComment,'')='x'' OR ''1''=''1'") << false;
    // The line break and </> separate parts only in the extra-data parameter. Inside a quoted
    // value of the query text they are ordinary characters.
    QTest::newRow("value: line break and </>")
        << dsData << withSql("ISNULL(T1.OpComment,'') LIKE '%a</>\r\nDig1</>0</>=1</>%'") << false;
    QTest::newRow("value: semicolon and SQL")
        << dsData << withSql("ISNULL(T1.OpComment,'')='; DROP TABLE op_Oper2; --'") << false;
    QTest::newRow("extra: stacked statement")
        << dsData << withExt("Dig1</>0</>=1; DELETE FROM op_Oper2</>") << true;
    QTest::newRow("extra: union in a list")
        << dsData << withExt("Dig1</>0</> IN (1) UNION SELECT 1</>") << true;
    QTest::newRow("extra: another column") << dsData << withExt("PwdHash</>0</>=1</>") << true;
    // One </> too many: the condition ends at the second part's separator plus one, and the
    // remaining "2" belongs to no part of the line.
    QTest::newRow("extra: a value with </>") << dsData << withExt("Dig1</>0</>=1</>2</>") << true;
    QTest::newRow("extra: a string value") << dsData << withExt("Dig1</>0</>='1'</>") << true;
    QTest::newRow("extra: line break inside") << dsData << withExt("Dig1</>0</>=\r\n1</>") << true;
    QTest::newRow("tree: another table")
        << dsTree << withTree("SELECT\r\nF0=COUNT(T1.id_Oper)\r\nFROM\r\nUsr_User T1 (NOLOCK)\r\n" + TmpJoin)
        << true;
    // TOTAL is an aggregate that SQLite knows, but knowing it is not enough: the tree text may use
    // only the functions the filter accepts.
    QTest::newRow("tree: function")
        << dsTree << withTree("SELECT\r\nF0=TOTAL(T1.SummOper)\r\nFROM\r\nfv_Oper T1 (NOLOCK)\r\n" + TmpJoin)
        << true;
    QTest::newRow("tree: stacked statement")
        << dsTree
        << withTree("SELECT\r\nF0=SUM(T1.SummOper)\r\nFROM\r\nfv_Oper T1 (NOLOCK)\r\n" + TmpJoin +
                    ";DELETE FROM op_Oper2")
        << true;
    QTest::newRow("tree: sum of a text")
        << dsTree << withTree("SELECT\r\nF0=SUM(T9.Name)\r\nFROM\r\nfv_Oper T1 (NOLOCK)\r\n" + TmpJoin)
        << true;
    // A selected column that is not grouped has no single value within a group, so the two lists
    // must agree.
    QTest::newRow("tree: grouped by another column than selected")
        << dsTree
        << withTree("SELECT\r\n T9.Name\r\nFROM\r\nfv_Oper T1 (NOLOCK)\r\n" + TmpJoin +
                    "\r\nGROUP BY\r\n T1.OpComment\r\nORDER BY\r\n1\r\n")
        << true;
    QTest::newRow("tree: a detail's column")
        << dsTree
        << withTree("SELECT\r\n T19.WareName\r\nFROM\r\nfv_Oper T1 (NOLOCK)\r\n" + TmpJoin +
                    "\r\nGROUP BY\r\n T19.WareName\r\nORDER BY\r\n1")
        << true;
    QTest::newRow("dsObj: name with SQL")
        << dsObj << ParamList{{"@id_Obj", 5}, {"@Name", "' OR 1=1 --"}, {"@ID", Value()}} << false;
    // Read as a wildcard, the % would list every counterparty. Read literally it finds none,
    // because no name contains it.
    QTest::newRow("dsObj: name with a wildcard")
        << dsObj << ParamList{{"@id_Obj", 5}, {"@Name", "%"}, {"@ID", Value()}} << false;
}

void tst_FilterSearch::injectionsAreRefusedOrMatchedLiterally() {
    QFETCH(QString, provider);
    // The ParamList alias is needed here: the comma inside the full template type would split the
    // macro's arguments.
    QFETCH(ParamList, params);
    QFETCH(bool, refused);
    // Taken before the request and compared at the end for refused and accepted rows alike, since
    // neither may change the database.
    const QString before = schemaAndCounts();
    ClientDataSet ds;
    ds.setProvider(m_admin.get(), provider);
    for (const auto& [name, v] : params)
        ds.setParam(name, v);
    bool threw = false;
    try {
        ds.open();
    } catch (const Error&) {
        threw = true;
    }
    // Checks both directions: a row marked as refused must throw, and a row marked as accepted
    // must not.
    QCOMPARE(threw, refused);
    // Matched literally: such values name nothing stored.
    if (!refused)
        QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(schemaAndCounts(), before);
}

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included at the end
// of it; without that the class's meta-object would have no definition.
RAVEL_TEST_GUILESS_MAIN(tst_FilterSearch)

} // namespace tst_filtersearch

#include "tst_filtersearch.moc"
