/*
 * Runs a test server with a seeded database and calls it over socket connections, checking what is
 * refused for a missing right, a reference into another business or an id that names no row. For
 * each data row a new server is built and filled; the test logs in, makes its call through ask()
 * and compares a state query read before and after. For method calls a missing right comes back as
 * an ordinary value, -1 or 0, while a bad reference raises an error, so answers and messages are
 * compared separately. The packet test goes through a provider instead and reads its refusal from
 * the apply result.
 */
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_family_rights_a {

using namespace ravel;

using Args = QVector<Value>;

// The SQL below writes the two businesses as bare 1 and 2, and a call made with Trade expects the
// message "в бизнесе с кодом 1", so these constants and the SQL have to change together.
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
constexpr qint64 Production = server::DemoSeed::ProductionBusinessId;

// Rows the fixture adds to the demo catalogs, with fixed ids.
constexpr qint64 ProductionCurrency = 50;
// Its number is repeated as plain digits in FixtureRows and in the expected message "Группа
// контрагентов с кодом 60"; other ids here recur the same way in state queries and messages, so
// renumbering one means editing those too.
constexpr qint64 ProductionCAGroup = 60;
// PL_MeasureBsn gets (70, 1) and (70, 2) for it, so a change of this one row touches both
// businesses.
constexpr qint64 SharedMeasure = 70;     // used by both businesses, by no ware
constexpr qint64 ProductionMeasure = 71; // used by the production business only
// The one ware FixtureRows adds goes into category 2, so among the added rows nothing depends on
// this one; in the deletion test tst_Later names it.
constexpr qint64 EmptyCategory = 90;
constexpr qint64 LoneCounterparty = 91;
constexpr qint64 LoneRepr = 92;
constexpr qint64 NewWare = 93;           // awaiting approval
constexpr qint64 NewTradeWarehouse = 94; // awaiting approval
constexpr qint64 NewProductionWarehouse = 95;
constexpr qint64 TradeExtField = 96;
constexpr qint64 ProductionExtField = 97;
constexpr qint64 Missing = 9999;

// What a stand-in handler answers: the declaration let the call through.
constexpr qint64 HandlerRan = 4242;

// Must run after the seeds: ware 93 names category 2 and measure 1, which are not inserted here.
// Rows 70, 71, 90, 91 and 92 carry their own id in ID_Main, while 93, 94 and 95 leave it out; the
// approval case counts the wares whose ID_Main is NULL. A plain INSERT bypasses the handlers, so
// each NameKey is written out as the name in upper case.
const char* const FixtureRows = R"(
INSERT INTO Crn_Currency (Id_Currency, id_Bsn, Name, ShortName, Value, Rate)
    VALUES (50, 2, 'Тенге производства', 'ТНП', 1, 0.2);
INSERT INTO Obj_Group (id_Group, GrpKind, id_business, Name, NameKey)
    VALUES (60, 5, 2, 'Заказчики', 'ЗАКАЗЧИКИ');
INSERT INTO PL_Measure (id_Measure, Name, NameKey, ShortName, Koef, ID_Main)
    VALUES (70, 'ящик', 'ЯЩИК', 'ящ', 1, 70), (71, 'рулон', 'РУЛОН', 'рул', 1, 71);
INSERT INTO PL_MeasureBsn (id_Measure, id_business) VALUES (70, 1), (70, 2), (71, 2);
INSERT INTO PL_ctg_Goods (id_Ctg_Goods, id_business, Name, NameKey, ID_Main)
    VALUES (90, 1, 'Пустая', 'ПУСТАЯ', 90);
INSERT INTO CA_ContrAgent (id_ContrAgent, id_business, Name, NameKey, ID_Main)
    VALUES (91, 1, 'ООО «Одиночка»', 'ООО «ОДИНОЧКА»', 91);
INSERT INTO CA_Comment (id_ContrAgent, Comment, CommentType) VALUES (91, 'звонить утром', 0);
INSERT INTO CA_Repr (id_Repr, id_business, isJur, Name, NameKey, ID_Main)
    VALUES (92, 1, 1, 'ИП Один', 'ИП ОДИН', 92);
INSERT INTO PL_Goods (id_Goods, id_business, id_Ctg_Goods, Name, NameKey, id_Measure)
    VALUES (93, 1, 2, 'Крупа', 'КРУПА', 1);
INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey)
    VALUES (94, 1, 'Склад у реки', 'СКЛАД У РЕКИ'), (95, 2, 'Склад у леса', 'СКЛАД У ЛЕСА');
INSERT INTO OP_Oper_ExtDataNames (id_Oper_ExtDataNames, id_business, Type, NumPrm, ParName)
    VALUES (96, 1, 1, 1, ''), (97, 2, 1, 1, '');
-- The plain user sees the production business but may write there nothing.
INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (2, 2, 7);
)";

// A table a later migration adds, naming the catalog rows through foreign keys nobody listed.
const char* const LaterTable = R"(
CREATE TABLE tst_Later (id INTEGER PRIMARY KEY, id_Goods INTEGER REFERENCES PL_Goods,
    id_Ctg INTEGER REFERENCES PL_ctg_Goods, id_ContrAgent INTEGER REFERENCES CA_ContrAgent,
    id_Repr INTEGER REFERENCES CA_Repr, id_Measure INTEGER REFERENCES PL_Measure,
    id_FormalDistrib INTEGER REFERENCES OP_FormalDistrib);
INSERT INTO tst_Later VALUES (1, 2, 90, 91, 92, 70, 1), (2, 93, NULL, NULL, NULL, NULL, NULL);
)";

// The answer of a call, or the message of the error it raised.
struct Answer {
    // Holds a refusal such as -1 just as it holds a good result, so a test has to compare the
    // number itself.
    Value value;
    // Empty when the call returned normally, whatever the value was; a refusal by value leaves it
    // empty too.
    QString error;
};

// Turns both outcomes of a call into data, so that a test can compare a refusal without a try
// block of its own. Only Error is caught; an exception of another type goes on to the caller. The
// arguments are taken by value, which keeps the fetched test data apart from the call.
Answer ask(SocketConnection& c, const QString& method, Args args) {
    try {
        return {c.call(method, args), QString()};
    } catch (const Error& e) {
        // The value is left empty here, so a test that looks at the value alone does not learn why
        // the call failed.
        return {Value(), e.message()};
    }
}

// "WareAdd": (0, category, name, short name, code, disabled, measure, six document texts).
Args wareAdd(const Value& category, const QString& name, const Value& measure) {
    // Arguments are read by position: thirteen values, with the category second and the measure
    // seventh. Those two are the references the cases vary; the rest is filler that has to keep
    // its place.
    return {0,       category, name,    Value(), Value(), false,  measure,
            Value(), Value(),  Value(), Value(), Value(), Value()};
}

// "WareEdit": (0, ware, then the values of "WareAdd" after its first).
Args wareEdit(const Value& ware, const Value& category, const QString& name, const Value& measure) {
    // mid(1) drops the leading 0 so that it is not sent twice: wareEdit(1, 4, "Сахар", 1) gives 0,
    // 1, 4, "Сахар", two empty values, false, 1 and six empty values, fourteen in all.
    return Args{0, ware} + wareAdd(category, name, measure).mid(1);
}

// "ReprAdd": (counterparty, legal, name, first, middle, last, currency, blocked, address, description,
// business, send, seven requisites).
Args reprAdd(const Value& counterparty, const QString& name, const Value& currency, const Value& business) {
    // The cases fill either the counterparty or the business and leave the other empty: reprAdd(1,
    // ..., Value()) takes its business from counterparty 1, reprAdd(Value(), ..., Production) from
    // the argument.
    return {counterparty, true,  name, Value(), Value(), Value(), currency, false, Value(), Value(),
            business,     false, "",   "",      "",      "",      "",       "",    ""};
}

// "ReprEdit": (id, counterparty, legal, name, first, middle, last, currency, blocked, address, description,
// send, seven requisites).
Args reprEdit(const Value& id, const Value& counterparty, const QString& name, const Value& currency) {
    // Nineteen values, as many as in reprAdd, but shifted: the id goes in front and the business
    // is gone, so the currency is eighth here and seventh there. Swapping the two lists would not
    // show in their length.
    return {id,      counterparty, true, name, Value(), Value(), Value(), currency, false, Value(),
            Value(), false,        "",   "",   "",      "",      "",      "",       ""};
}

// Rights, business and references of the counterparty, ware, measure, approval, dictionary and document
// families, as the session enforces them from each method's declaration before the handler runs.
class tst_FamilyRightsA : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row, so a row finds none of the writes of the row before
    // it. A test that needs altered methods calls start() again itself, which replaces this
    // server.
    void init() { start({}); }
    void cleanup();

    void sharedMeasureNeedsTheRightInEveryBusiness_data();
    void sharedMeasureNeedsTheRightInEveryBusiness();
    void crossBusinessReferencesAreRefused_data();
    void crossBusinessReferencesAreRefused();
    void sharedCurrencySuitsEveryBusiness();
    void missingIdsAreNamed_data();
    void missingIdsAreNamed();
    void referencedRowsAreKeptWithoutForeignKeyText_data();
    void referencedRowsAreKeptWithoutForeignKeyText();
    void rightsComeFromTheDeclaration_data();
    void rightsComeFromTheDeclaration();
    void packetRefusals_data();
    void packetRefusals();

private:
    // The function is handed to TestServer and receives the service registry, where it can replace
    // methods; an empty one leaves them as registered.
    void start(std::function<void(server::ServiceRegistry&)> extraMain);
    // The reference holds until the next start() or cleanup(). A further login does not break it:
    // the vector may move its pointers, but the connections themselves stay where they are.
    SocketConnection& login(const char* name);
    Value scalar(const QString& sql) { return m_server->scalar(sql); }

    std::unique_ptr<test::TestServer> m_server;
    // Declared after m_server and therefore destroyed before it, the same order that start() and
    // cleanup() keep explicitly.
    std::vector<std::unique_ptr<SocketConnection>> m_conns;
};

// Replaces the server and its data as a whole. The server has to exist first because it supplies
// the database path; the seeds follow, and FixtureRows comes last because it refers to seeded
// rows.
void tst_FamilyRightsA::start(std::function<void(server::ServiceRegistry&)> extraMain) {
    m_conns.clear();
    // Without this reset the new server would be constructed while the old one was still alive,
    // since the assignment below destroys the old one only afterwards.
    m_server.reset();
    m_server = std::make_unique<test::TestServer>(std::move(extraMain));
    // A connection of the test's own to the server's database file, local to this function, so it
    // is gone before the test logs in.
    server::Database db;
    db.open(m_server->dbPath());
    server::DemoSeed::seedCatalogs(db);
    server::DemoSeed::seedCounterparties(db);
    server::DemoSeed::seedDocuments(db);
    db.exec(QString::fromUtf8(FixtureRows));
}

// Qt Test runs this after a failed row as well, so connections left open by an early return are
// dropped before their server.
void tst_FamilyRightsA::cleanup() {
    m_conns.clear();
    m_server.reset();
}

// Opens a new connection at each call, so two logins in one test are two separate sessions. The
// name serves as both login arguments, which works for the demo users "user" and "admin".
SocketConnection& tst_FamilyRightsA::login(const char* name) {
    auto c = std::make_unique<SocketConnection>(names::MainObject);
    // Has to come before open(), as it sets the connection up for this particular test server.
    m_server->configure(*c);
    c->open();
    // QVERIFY cannot be used here, because on failure it returns without a value and this function
    // returns a reference; qFatal ends the whole run instead.
    if (c->call(names::method::DoLogin, {name, name}).toInt() != 1)
        qFatal("login %s failed", name);
    // The connection is stored only once logged in. After the move c is empty, so the result is
    // taken from the vector.
    m_conns.push_back(std::move(c));
    return *m_conns.back();
}

// Each check query yields 1 once the change has taken effect; the delete case therefore selects
// COUNT(*) = 0, which is 1 when the row is gone.
void tst_FamilyRightsA::sharedMeasureNeedsTheRightInEveryBusiness_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Args>("args");
    QTest::addColumn<qint64>("granted");
    QTest::addColumn<QString>("check");
    // The first argument of this method picks the action: 1 changes the measure, 2 deletes it, and
    // 0 with id -1 adds one in a later test. A granted change or deletion answers with the
    // measure's id, here 70.
    QTest::newRow("rename") << QString(names::method::SetMeasureDetail)
                            << Args{1, SharedMeasure, "коробка", "кор", Value(), Trade, 1.0, false, ""}
                            << SharedMeasure << "SELECT COUNT(*) FROM PL_Measure WHERE Name = 'коробка'";
    QTest::newRow("delete") << QString(names::method::SetMeasureDetail)
                            << Args{2,       SharedMeasure, Value(), Value(), Value(),
                                    Value(), Value(),       Value(), Value()}
                            << SharedMeasure << "SELECT COUNT(*) = 0 FROM PL_Measure WHERE id_Measure = 70";
    // The business being added is the user's own, yet measure 71 is in use by production, so the
    // right is needed there too. This method answers 1, not the id.
    QTest::newRow("link into the own business")
        << QString(names::method::SetMeasureBusiness) << Args{ProductionMeasure, "1,"} << qint64(1)
        << "SELECT COUNT(*) FROM PL_MeasureBsn WHERE id_Measure = 71 AND id_business = 1";
}

// A user with the measures right in the trading business alone changed a measure the production business
// uses too; a user with the right in both may.
void tst_FamilyRightsA::sharedMeasureNeedsTheRightInEveryBusiness() {
    QFETCH(QString, method);
    QFETCH(Args, args);
    QFETCH(qint64, granted);
    QFETCH(QString, check);
    // Puts names and business links into one text, so either kind of change shows: measure 70 adds
    // "70ящик1" and "70ящик2". The ifnull matters for a measure without a business: joining NULL
    // with || gives NULL, and group_concat would skip that measure.
    const QString state = "SELECT group_concat(m.id_Measure || m.Name || ifnull(b.id_business, '-'), ',') "
                          "FROM PL_Measure m LEFT JOIN PL_MeasureBsn b ON b.id_Measure = m.id_Measure";
    const Value before = scalar(state);
    SocketConnection& user = login("user");
    QCOMPARE(ask(user, method, args).value.toInt(), qint64(-1));
    QCOMPARE(scalar(state), before);

    // Gives the user's group right 10 in business 2 while the connection stays open, so the
    // session has to notice a right granted after login. The same arguments are then sent again,
    // which leaves this row as the only difference between refusal and success.
    m_server->execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (2, 2, 10)");
    const Answer a = ask(user, method, args);
    QCOMPARE(a.error, QString());
    QCOMPARE(a.value.toInt(), granted);
    QCOMPARE(scalar(check).toInt(), qint64(1));
}

// Each state query looks at what the call would have changed: a row count for an added row, the
// reference column for an edited one.
void tst_FamilyRightsA::crossBusinessReferencesAreRefused_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Args>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("state");
    const QString otherCurrency = "Валюта с кодом 50 принадлежит другому бизнесу";
    QTest::newRow("counterparty added with a currency of another business")
        << QString(names::method::ContrAgentAdd)
        << Args{"ООО «Новое»", Trade, Value(), false, ProductionCurrency, Value(), Value(), false}
        << otherCurrency << "SELECT COUNT(*) FROM CA_ContrAgent";
    // Positions differ between the two methods: the currency is the seventh argument here and the
    // fifth in ContrAgentAdd, the group the fourth here and the third there.
    QTest::newRow("counterparty given a currency of another business")
        << QString(names::method::ContrAgentEdit)
        << Args{1, "ООО «Ромашка»", Trade, 4, false, false, ProductionCurrency, Value(), Value(), false}
        << otherCurrency << "SELECT Id_Currency FROM CA_ContrAgent WHERE id_ContrAgent = 1";
    QTest::newRow("counterparty added to a group of another business")
        << QString(names::method::ContrAgentAdd)
        << Args{"ООО «Новое»", Trade, ProductionCAGroup, false, Value(), Value(), Value(), false}
        << "Группа контрагентов с кодом 60 принадлежит другому бизнесу"
        << "SELECT COUNT(*) FROM CA_ContrAgent";
    QTest::newRow("counterparty moved to a group of another business")
        << QString(names::method::ContrAgentSetGrp) << Args{1, ProductionCAGroup}
        << "Группа контрагентов с кодом 60 принадлежит другому бизнесу"
        << "SELECT id_CAGroup FROM CA_ContrAgent WHERE id_ContrAgent = 1";
    QTest::newRow("representative added with a currency of another business")
        << QString(names::method::ReprAdd) << reprAdd(1, "ООО «Ромашка-2»", ProductionCurrency, Value())
        << otherCurrency << "SELECT COUNT(*) FROM CA_Repr";
    // Representative 1 is a trading one and counterparty 4 belongs to production, so the edit
    // would carry the row across businesses.
    QTest::newRow("representative moved to a counterparty of another business")
        << QString(names::method::ReprEdit) << reprEdit(1, 4, "ООО «Ромашка»", 1)
        << "Контрагент с кодом 4 принадлежит другому бизнесу"
        << "SELECT id_ContrAgent FROM CA_Repr WHERE id_Repr = 1";
    QTest::newRow("ware moved to a category of another business")
        << QString(names::method::WareEdit) << wareEdit(1, 4, "Сахар", 1)
        << "Категория товаров с кодом 4 принадлежит другому бизнесу"
        << "SELECT id_Ctg_Goods FROM PL_Goods WHERE id_Goods = 1";
    // A measure has no owner column, only links in PL_MeasureBsn, and 71 is linked to business 2
    // alone. That is why the message speaks of use in the ware's business and not of belonging to
    // another.
    QTest::newRow("ware given a measure only another business uses")
        << QString(names::method::WareAdd) << wareAdd(2, "Рис", ProductionMeasure)
        << "Единица измерения с кодом 71 не используется в бизнесе товара"
        << "SELECT COUNT(*) FROM PL_Goods";
    QTest::newRow("category under a parent of another business")
        << QString(names::method::Ctg_GoodsAdd) << Args{Trade, 4, "Крупы", Value(), false}
        << "Категория товаров с кодом 4 принадлежит другому бизнесу"
        << "SELECT COUNT(*) FROM PL_ctg_Goods";
    QTest::newRow("category moved under a parent of another business")
        << QString(names::method::Ctg_GoodsEdit) << Args{2, Trade, 4, "Бакалея", "Бак", false}
        << "Категория товаров с кодом 4 принадлежит другому бизнесу"
        << "SELECT id_BaseCtg_Goods FROM PL_ctg_Goods WHERE id_Ctg_Goods = 2";
    // The new measure is asked for in business 1 through the sixth argument, while its base, the
    // fifth, is measure 71, which only business 2 uses.
    QTest::newRow("derived measure on a base only another business uses")
        << QString(names::method::SetMeasureDetail)
        << Args{0, -1, "полрулона", "пр", ProductionMeasure, Trade, 0.5, false, ""}
        << "Базовая единица измерения с кодом 71 не используется в бизнесе с кодом 1"
        << "SELECT COUNT(*) FROM PL_Measure";
    QTest::newRow("new object relinked onto one of another business")
        << QString(names::method::LNK_Warehouse) << Args{NewTradeWarehouse, 152}
        << "Склад с кодом 152 принадлежит другому бизнесу"
        << "SELECT COUNT(*) FROM WH_WareHouse";
    // Here the edited row is itself the foreign one: field 97 is of business 2, while the call
    // names Trade. The query joins every ParName, so a changed name on any field would show.
    QTest::newRow("extra-data field of another business")
        << QString(names::method::OP_Oper_ExtDataNamesEdit)
        << Args{ProductionExtField, Trade, 1, 1, "Договор", true, false, Value()}
        << "Поле дополнительных данных с кодом 97 принадлежит другому бизнесу"
        << "SELECT group_concat(ParName, '|') FROM OP_Oper_ExtDataNames";
}

// The administrator holds every right, so only the reference can refuse: one business's row must never
// name another business's currency, group, category, counterparty or measure, and nothing is written.
void tst_FamilyRightsA::crossBusinessReferencesAreRefused() {
    QFETCH(QString, method);
    QFETCH(Args, args);
    QFETCH(QString, message);
    QFETCH(QString, state);
    // Read before the call, so that a write made ahead of the refusal and not undone shows up as a
    // difference.
    const Value before = scalar(state);
    const Answer a = ask(login("admin"), method, args);
    QCOMPARE(a.error, message);
    QCOMPARE(scalar(state), before);
}

// A currency of no business (the shared ones) suits a counterparty or representative of any business.
void tst_FamilyRightsA::sharedCurrencySuitsEveryBusiness() {
    // Unlike currency 50, which FixtureRows gives to business 2, this one comes from the seeds.
    constexpr qint64 Usd = 2;
    SocketConnection& user = login("user");
    const qint64 id = ask(user, names::method::ContrAgentAdd,
                          {"ООО «Новое»", Trade, Value(), false, Usd, Value(), Value(), false})
                          .value.toInt();
    // A refusal would be -1 and an error an empty value, so a positive number means that a row was
    // added; the count below needs its id.
    QVERIFY(id > 0);
    QCOMPARE(ask(user, names::method::ContrAgentEdit,
                 {1, "ООО «Ромашка»", Trade, 4, false, false, Usd, Value(), Value(), false})
                 .value.toInt(),
             qint64(1));
    QCOMPARE(ask(user, names::method::ReprEdit, reprEdit(1, 1, "ООО «Ромашка»", Usd)).value.toInt(),
             qint64(1));
    // Expects 2: one row is counterparty 1 after its edit, the other the one just added, and both
    // must now hold currency 2.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CA_ContrAgent WHERE Id_Currency = 2 AND "
                                   "id_ContrAgent IN (1, %1)")
                        .arg(id))
                 .toInt(),
             qint64(2));
    QCOMPARE(scalar("SELECT Id_Currency FROM CA_Repr WHERE id_Repr = 1").toInt(), Usd);
}

// The wording depends on the part the id plays: the edited counterparty, the edited distribution
// and the category of a new ware get the general "Запись", while a currency, group, measure or
// ware is named by its kind.
void tst_FamilyRightsA::missingIdsAreNamed_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Args>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("state");
    QTest::newRow("counterparty") << QString(names::method::ContrAgentEdit)
                                  << Args{Missing, "Х",     Trade,   Value(), false,
                                          false,   Value(), Value(), Value(), false}
                                  << "Запись с кодом 9999 не существует"
                                  << "SELECT COUNT(*) FROM CA_ContrAgent";
    QTest::newRow("currency of a counterparty")
        << QString(names::method::ContrAgentAdd)
        << Args{"ООО «Новое»", Trade, Value(), false, Missing, Value(), Value(), false}
        << "Валюта с кодом 9999 не существует"
        << "SELECT COUNT(*) FROM CA_ContrAgent";
    QTest::newRow("group of a counterparty")
        << QString(names::method::ContrAgentSetGrp) << Args{1, Missing}
        << "Группа контрагентов с кодом 9999 не существует"
        << "SELECT id_CAGroup FROM CA_ContrAgent WHERE id_ContrAgent = 1";
    QTest::newRow("counterparty of a representative")
        << QString(names::method::ReprEdit) << reprEdit(1, Missing, "ООО «Ромашка»", 1)
        << "Контрагент с кодом 9999 не существует"
        << "SELECT id_ContrAgent FROM CA_Repr WHERE id_Repr = 1";
    QTest::newRow("category of a ware") << QString(names::method::WareAdd) << wareAdd(Missing, "Рис", 1)
                                        << "Запись с кодом 9999 не существует"
                                        << "SELECT COUNT(*) FROM PL_Goods";
    QTest::newRow("measure of a ware") << QString(names::method::WareAdd) << wareAdd(2, "Рис", Missing)
                                       << "Единица измерения с кодом 9999 не существует"
                                       << "SELECT COUNT(*) FROM PL_Goods";
    QTest::newRow("measure") << QString(names::method::SetMeasureDetail)
                             << Args{1, Missing, "м", "м", Value(), Trade, 1.0, false, ""}
                             << "Единица измерения с кодом 9999 не существует"
                             << "SELECT COUNT(*) FROM PL_Measure";
    // In these approval calls 8 goes with wares and 4 with warehouses. The query counts the wares
    // still awaiting approval, so approving any of them by mistake would lower it.
    QTest::newRow("ware to approve") << QString(names::method::CH_Checked) << Args{Missing, 8}
                                     << "Товар с кодом 9999 не существует"
                                     << "SELECT COUNT(*) FROM PL_Goods WHERE ID_Main IS NULL";
    QTest::newRow("relink target") << QString(names::method::LNK_Goods) << Args{NewWare, Missing}
                                   << "Товар с кодом 9999 не существует"
                                   << "SELECT COUNT(*) FROM PL_Goods";
    QTest::newRow("distribution") << QString(names::method::OP_FormalDistribEdit) << Args{Missing, "Х"}
                                  << "Запись с кодом 9999 не существует"
                                  << "SELECT group_concat(Name) FROM OP_FormalDistrib";
}

// An id that names no row is refused by name before anything is written, not answered like a refusal
// of the right nor with a database error.
void tst_FamilyRightsA::missingIdsAreNamed() {
    QFETCH(QString, method);
    QFETCH(Args, args);
    QFETCH(QString, message);
    QFETCH(QString, state);
    const Value before = scalar(state);
    // A refusal by value would leave the error empty and fail this comparison, so -1 cannot pass
    // for a message.
    QCOMPARE(ask(login("admin"), method, args).error, message);
    QCOMPARE(scalar(state), before);
}

// Three answers are expected: -1 where the row stays as it was, 1 where it is kept but marked as
// disabled or deleted, and 0 from the approval window. Each kept query yields 1 when the row is in
// the state its answer promises.
void tst_FamilyRightsA::referencedRowsAreKeptWithoutForeignKeyText_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Args>("args");
    QTest::addColumn<qint64>("answer");
    QTest::addColumn<QString>("kept");
    QTest::newRow("ware") << QString(names::method::PL_GoodsDel) << Args{2} << qint64(-1)
                          << "SELECT COUNT(*) FROM PL_Goods WHERE id_Goods = 2";
    QTest::newRow("category") << QString(names::method::PL_Ctg_GoodsDel) << Args{EmptyCategory} << qint64(-1)
                              << "SELECT COUNT(*) FROM PL_ctg_Goods WHERE id_Ctg_Goods = 90";
    // Blocked with its comments, as with operations.
    QTest::newRow("counterparty")
        << QString(names::method::CA_ContrAgentDel) << Args{LoneCounterparty} << qint64(1)
        << "SELECT COUNT(*) FROM CA_ContrAgent c JOIN CA_Comment m ON "
           "m.id_ContrAgent = c.id_ContrAgent WHERE c.id_ContrAgent = 91 AND c.Disabled = 1";
    QTest::newRow("representative") << QString(names::method::CA_ReprDel) << Args{LoneRepr} << qint64(1)
                                    << "SELECT COUNT(*) FROM CA_Repr WHERE id_Repr = 92 AND Disabled = 1";
    // Both links must remain along with the measure: a deletion that removed them first and then
    // failed on the measure would leave fewer than 2.
    QTest::newRow("measure, with its businesses")
        << QString(names::method::SetMeasureDetail)
        << Args{2, SharedMeasure, Value(), Value(), Value(), Value(), Value(), Value(), Value()} << qint64(-1)
        << "SELECT COUNT(*) = 2 FROM PL_MeasureBsn WHERE id_Measure = 70";
    QTest::newRow("distribution") << QString(names::method::OP_FormalDistribDel) << Args{1} << qint64(1)
                                  << "SELECT Deleted FROM OP_FormalDistrib WHERE id_FormalDistrib = 1";
    // Held by the second row of tst_Later, which names ware 93 and nothing else.
    QTest::newRow("new ware in the approval window")
        << QString(names::method::CH_Deleted) << Args{NewWare, 8} << qint64(0)
        << "SELECT COUNT(*) FROM PL_Goods WHERE id_Goods = 93";
}

// A row that a table of a later migration still names keeps its documented answer; the foreign key's own
// text never reaches the client and the referring row still finds what it names.
void tst_FamilyRightsA::referencedRowsAreKeptWithoutForeignKeyText() {
    QFETCH(QString, method);
    QFETCH(Args, args);
    QFETCH(qint64, answer);
    QFETCH(QString, kept);
    // Added here and not with FixtureRows, so the other tests run without these foreign keys. Each
    // data row has a new database, so the CREATE does not meet a table left from the row before.
    m_server->exec(QString::fromUtf8(LaterTable));
    const Answer a = ask(login("admin"), method, args);
    QCOMPARE(a.error, QString());
    QCOMPARE(a.value.toInt(), answer);
    QCOMPARE(scalar(kept).toInt(), qint64(1));
    // Both referring rows must survive as well; a deletion that got its way by removing them would
    // fail here.
    QCOMPARE(scalar("SELECT COUNT(*) FROM tst_Later").toInt(), qint64(2));
}

// Each case pairs a call on a production row, to be refused, with a like call on a trading row, to
// be let through. Approval and relinking refuse with 0, the others with -1.
void tst_FamilyRightsA::rightsComeFromTheDeclaration_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Args>("production");
    QTest::addColumn<Args>("trade");
    QTest::addColumn<qint64>("refusal");
    QTest::newRow("counterparty") << QString(names::method::ContrAgentEdit)
                                  << Args{4, "ООО «Снаб»", Production, Value(), false, false,
                                          1, Value(),      Value(),    false}
                                  << Args{1, "ООО «Ромашка»", Trade,   4,    false, false,
                                          1, Value(),         Value(), false}
                                  << qint64(-1);
    QTest::newRow("counterparty group")
        << QString(names::method::CAGroup_Edit) << Args{ProductionCAGroup, "Х", false} << Args{4, "Х", false}
        << qint64(-1);
    QTest::newRow("representative without counterparty")
        << QString(names::method::ReprAdd) << reprAdd(Value(), "ИП Новый", 1, Production)
        << reprAdd(Value(), "ИП Новый", 1, Trade) << qint64(-1);
    QTest::newRow("ware") << QString(names::method::WareEdit) << wareEdit(6, 5, "Коробка", 99)
                          << wareEdit(3, 3, "Сок", 99) << qint64(-1);
    QTest::newRow("ware category") << QString(names::method::PL_Ctg_GoodsDel) << Args{4} << Args{2}
                                   << qint64(-1);
    QTest::newRow("measure") << QString(names::method::SetMeasureDetail)
                             << Args{1, ProductionMeasure, "рулон", "рул", Value(), Production, 1.0, false,
                                     ""}
                             << Args{1, 3, "л", "л", Value(), Trade, 1.0, false, ""} << qint64(-1);
    QTest::newRow("approval") << QString(names::method::CH_Checked) << Args{NewProductionWarehouse, 4}
                              << Args{NewTradeWarehouse, 4} << qint64(0);
    QTest::newRow("relink") << QString(names::method::LNK_Warehouse) << Args{NewProductionWarehouse, 153}
                            << Args{NewTradeWarehouse, 151} << qint64(0);
    // The arguments name no business at all, only distribution 2 or 1, so the business has to be
    // found from the row.
    QTest::newRow("distribution") << QString(names::method::OP_FormalDistribEdit) << Args{2, "Х"}
                                  << Args{1, "Х"} << qint64(-1);
    QTest::newRow("extra-data field")
        << QString(names::method::OP_Oper_ExtDataNamesEdit)
        << Args{ProductionExtField, Production, 1, 1, "Х", true, false, Value()}
        << Args{TradeExtField, Trade, 1, 1, "Х", true, false, Value()} << qint64(-1);
}

// Handlers that check nothing stand in for the real ones: a user who holds the right in the trading
// business only, and sees the production business, is still refused there by the declaration alone.
void tst_FamilyRightsA::rightsComeFromTheDeclaration() {
    QFETCH(QString, method);
    QFETCH(Args, production);
    QFETCH(Args, trade);
    QFETCH(qint64, refusal);
    // Replaces the server init() built, so the login has to come after this. The method name is
    // captured by value, which keeps the function independent of this test's locals.
    start([method](server::ServiceRegistry& reg) {
        // A copy of the registered definition in which only the handler is changed, so the rights
        // and references checked are still those the server declares.
        server::MethodDef def = *reg.method(method);
        def.handler = [](server::Session&, QVector<Value>&) { return Value(HandlerRan); };
        reg.replaceMethod(def);
    });
    SocketConnection& user = login("user");
    const Answer refused = ask(user, method, production);
    QCOMPARE(refused.error, QString());
    QCOMPARE(refused.value.toInt(), refusal);
    const Answer allowed = ask(user, method, trade);
    QCOMPARE(allowed.error, QString());
    // Reaching the handler takes more than the right: the references in the trading arguments must
    // pass too, or an error would come back instead of 4242.
    QCOMPARE(allowed.value.toInt(), HandlerRan);
}

// The stamp is the column that names the owner row; it serves both as the read parameter and as
// the field the inserted row fills with the owner id.
void tst_FamilyRightsA::packetRefusals_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<qint64>("owner");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("state");
    // The message lists four rights joined by "или", and the text is compared whole, so their
    // order and wording count.
    const QString caRights =
        "«Складские операции» или «Финансовые операции» или «Работа с контрагентами» или "
        "«Резервирование»";
    QTest::newRow("comment of a counterparty of another business")
        << QString(names::provider::dsCAComment) << "id_ContrAgent" << qint64(4) << "user"
        << "Недостаточно прав для \"dsCAComment\": нужно право " + caRights
        << "SELECT COUNT(*) FROM CA_Comment";
    QTest::newRow("contact of a representative of another business")
        << QString(names::provider::dsReprContact) << "id_Repr" << qint64(4) << "user"
        << "Недостаточно прав для \"dsReprContact\": нужно право " + caRights
        << "SELECT COUNT(*) FROM CA_Contact";
    QTest::newRow("detail of an organisation of another business")
        << QString(names::provider::dsOrgDet) << "id_Doc_Org" << qint64(2) << "user"
        << "Недостаточно прав для \"dsOrgDet\": нужно право «Документы»"
        << "SELECT COUNT(*) FROM Doc_OrgDet";
    // Sent as the administrator, so that the missing owner is the only ground for refusal.
    QTest::newRow("comment of a counterparty that does not exist")
        << QString(names::provider::dsCAComment) << "id_ContrAgent" << Missing << "admin"
        << "Владелец записи с кодом 9999 не существует"
        << "SELECT COUNT(*) FROM CA_Comment";
}

// A packet naming an owner row the user may not write is refused with the declaration's reason (the
// handler's own check words it otherwise) and stores nothing.
void tst_FamilyRightsA::packetRefusals() {
    QFETCH(QString, provider);
    QFETCH(QString, stamp);
    QFETCH(qint64, owner);
    QFETCH(QString, login);
    QFETCH(QString, message);
    QFETCH(QString, state);
    // The fetched column named login hides the method of the same name, hence this->.
    SocketConnection& c = this->login(qPrintable(login));
    // The read asks for owner 1, not the owner under test: it only supplies the field list, and
    // the refusal must come from the packet.
    Params params{{"@" + stamp, Value(1)}, {"@DT", Value()}};
    const DataPacket read = c.openProvider(provider, params);
    // Covers the columns of all three providers at once; a field not listed here gets a default
    // Value from the lookup below.
    const QHash<QString, Value> values{
        {stamp, Value(owner)}, {"Comment", "Текст"}, {"CommentType", 0}, {"FIO", "Иванов"},
        {"Phone", "1"},        {"Val", "20%"},       {"DT", 1},          {"DefDet", false}};
    ChangePacket packet;
    packet.fields = read.fields;
    RowChange insert;
    insert.kind = RowChange::Kind::Insert;
    // Values are matched to fields by position, so they are appended in the order of
    // packet.fields.
    for (const FieldDef& f : read.fields)
        insert.newValues.append(values.value(f.name));
    packet.changes.append(insert);
    const Value before = scalar(state);
    const ApplyResult result = c.applyUpdates(provider, params, packet);
    // On a mismatch QCOMPARE leaves the test, so first() below is not reached with an empty list.
    QCOMPARE(result.errors.size(), 1);
    QCOMPARE(result.errors.first().message, message);
    QCOMPARE(scalar(state), before);
}

RAVEL_TEST_GUILESS_MAIN(tst_FamilyRightsA)

} // namespace tst_family_rights_a

#include "tst_family_rights_a.moc"
