#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_doc_org {

using namespace ravel;
using namespace ravel::server;

// Organisations of the demo documents seed: the defaults of businesses 1 and 2, and a second firm of 2.
constexpr qint64 TradeOrg = 1;
constexpr qint64 ProductionOrg = 2;
constexpr qint64 ServiceOrg = 3;
constexpr int VatRates = 1;
constexpr int Cashiers = 2;

const Value Untouched(QStringLiteral("не тронуто"));

class tst_DocOrg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void defaultOrgAnswersEveryStoredField();
    void defaultOrgAnswer_data();
    void defaultOrgAnswer();
    void detailsAreReadByKind_data();
    void detailsAreReadByKind();
    void packetInsertsUpdatesAndDeletes();
    void markingADefaultClearsTheOthersOfItsList_data();
    void markingADefaultClearsTheOthersOfItsList();
    void refusedPacketWritesNothing_data();
    void refusedPacketWritesNothing();

private:
    SocketConnection& login(const QString& name);
    void openDetails(ClientDataSet& ds, SocketConnection& c, const Value& org, const Value& kind);
    Database& db() { return m_db; }
    QStringList storedDetails();

    std::unique_ptr<test::TestServer> m_server;
    Database m_db;
    std::vector<std::unique_ptr<SocketConnection>> m_conns;
};

void tst_DocOrg::init() {
    m_server = std::make_unique<test::TestServer>();
    m_db.open(m_server->dbPath());
    DemoSeed::seedDocuments(m_db);
}

void tst_DocOrg::cleanup() {
    m_conns.clear();
    m_db.close();
    m_server.reset();
}

SocketConnection& tst_DocOrg::login(const QString& name) {
    auto c = std::make_unique<SocketConnection>(names::MainObject);
    m_server->configure(*c);
    c->open();
    if (c->call(names::method::DoLogin, {name, name}).toInt() != 1)
        qFatal("login %s failed", qPrintable(name));
    m_conns.push_back(std::move(c));
    return *m_conns.back();
}

void tst_DocOrg::openDetails(ClientDataSet& ds, SocketConnection& c, const Value& org, const Value& kind) {
    ds.close();
    ds.setProvider(&c, names::provider::dsOrgDet);
    ds.setParam("@id_Doc_Org", org);
    ds.setParam("@DT", kind);
    ds.open();
}

// The whole table, so that a refused packet can be shown to have changed nothing.
QStringList tst_DocOrg::storedDetails() {
    QStringList out;
    for (const Row& r : db().query("SELECT id_OrgDet, id_Doc_Org, DT, Val, DefDet FROM Doc_OrgDet "
                                   "ORDER BY id_OrgDet")) {
        QStringList cells;
        for (const Value& v : r)
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        out << cells.join('|');
    }
    return out;
}

// Rows of a list as "Val" with a "*" on the default.
static QStringList listed(ClientDataSet& ds) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName("Val")->asString() + (ds.fieldByName("DefDet")->asBoolean() ? "*" : "");
    return out;
}

static void appendDetail(ClientDataSet& ds, qint64 org, int kind, const QString& val, bool isDefault) {
    ds.append();
    ds.fieldByName("id_Doc_Org")->setValue(Value(org));
    ds.fieldByName("DT")->setValue(Value(kind));
    ds.fieldByName("Val")->setValue(Value(val));
    ds.fieldByName("DefDet")->setValue(Value(isDefault));
    ds.post();
}

// Edits one field of the row whose "Val" is val; false when there is no such row.
static bool editDetail(ClientDataSet& ds, const QString& val, const char* field, const Value& v) {
    if (!ds.locate("Val", Value(val)))
        return false;
    ds.edit();
    ds.fieldByName(field)->setValue(v);
    ds.post();
    return true;
}

static QVector<Value> defOrgArgs(qint64 business) {
    QVector<Value> args{Value(business)};
    args.resize(10);
    for (int i = 1; i < 10; ++i)
        args[i] = Untouched;
    return args;
}

void tst_DocOrg::defaultOrgAnswersEveryStoredField() {
    SocketConnection& c = login("user");
    QVector<Value> args = defOrgArgs(DemoSeed::TradeBusinessId);
    QCOMPARE(c.call(names::method::GetDefOrg, args).toInt(), 1);
    const Row stored = db().query("SELECT id_Doc_Org, OrgName, INN, KPP, Chif, Buh, OKPO, OKPD, Address "
                                  "FROM Doc_Org WHERE id_Doc_Org = ?",
                                  {TradeOrg})
                           .first();
    QCOMPARE(args.mid(1), stored);
    // INN is a number in the table, KPP a text: each comes back as stored.
    QCOMPARE(args[3].kind(), Value::Kind::Integer);
    QCOMPARE(args[4].kind(), Value::Kind::String);
}

void tst_DocOrg::defaultOrgAnswer_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<qint64>("business");
    QTest::addColumn<QString>("change");    // SQL run on the seeded rows first
    QTest::addColumn<Value>("expectedOrg"); // Null: answer 0

    QTest::newRow("default of the business") << "admin" << DemoSeed::TradeBusinessId << "" << Value(TradeOrg);
    QTest::newRow("the non-default firm is passed over")
        << "admin" << DemoSeed::ProductionBusinessId << "" << Value(ProductionOrg);
    QTest::newRow("the other firm made default")
        << "admin" << DemoSeed::ProductionBusinessId
        << "UPDATE Doc_Org SET DefOrg = (id_Doc_Org = 3) WHERE id_business = 2" << Value(ServiceOrg);
    QTest::newRow("business without organisations")
        << "admin" << DemoSeed::CostingBusinessId << "" << Value();
    QTest::newRow("no default") << "admin" << DemoSeed::TradeBusinessId << "UPDATE Doc_Org SET DefOrg = 0"
                                << Value();
    QTest::newRow("default disabled") << "admin" << DemoSeed::TradeBusinessId
                                      << "UPDATE Doc_Org SET DisabledOrg = 1 WHERE id_Doc_Org = 1" << Value();
    QTest::newRow("business the user does not see")
        << "user" << DemoSeed::ProductionBusinessId << "" << Value();
    QTest::newRow("business the user sees") << "user" << DemoSeed::TradeBusinessId << "" << Value(TradeOrg);
}

void tst_DocOrg::defaultOrgAnswer() {
    QFETCH(QString, user);
    QFETCH(qint64, business);
    QFETCH(QString, change);
    QFETCH(Value, expectedOrg);
    if (!change.isEmpty())
        db().exec(change);
    SocketConnection& c = login(user);
    QVector<Value> args = defOrgArgs(business);
    const int answer = static_cast<int>(c.call(names::method::GetDefOrg, args).toInt());
    if (expectedOrg.isNull()) {
        QCOMPARE(answer, 0);
        QCOMPARE(args, defOrgArgs(business)); // the client's outputs stay as they were
    } else {
        QCOMPARE(answer, 1);
        QCOMPARE(args[1], expectedOrg);
    }
}

void tst_DocOrg::detailsAreReadByKind_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<Value>("org");
    QTest::addColumn<Value>("kind");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("VAT rates") << "user" << Value(TradeOrg) << Value(VatRates)
                               << QStringList{"18*", "10", "0"};
    QTest::newRow("cashiers") << "user" << Value(TradeOrg) << Value(Cashiers)
                              << QStringList{"Кузьмина Ольга Сергеевна*"};
    QTest::newRow("every kind") << "admin" << Value(ProductionOrg) << Value()
                                << QStringList{"18*", "10", "0", "Лебедева Анна Игоревна*"};
    QTest::newRow("organisation without details")
        << "admin" << Value(ServiceOrg) << Value(VatRates) << QStringList{};
    QTest::newRow("new organisation") << "admin" << Value(-1) << Value(VatRates) << QStringList{};
    QTest::newRow("business the user does not see")
        << "user" << Value(ProductionOrg) << Value(VatRates) << QStringList{};
}

void tst_DocOrg::detailsAreReadByKind() {
    QFETCH(QString, user);
    QFETCH(Value, org);
    QFETCH(Value, kind);
    QFETCH(QStringList, expected);
    ClientDataSet ds;
    openDetails(ds, login(user), org, kind);
    QCOMPARE(ds.fieldNames(), (QStringList{"id_OrgDet", "id_Doc_Org", "Val", "DT", "DefDet"}));
    QCOMPARE(ds.fieldByName("id_OrgDet")->dataType(), FieldType::AutoInc);
    QCOMPARE(listed(ds), expected);
}

void tst_DocOrg::packetInsertsUpdatesAndDeletes() {
    SocketConnection& c = login("user");
    ClientDataSet ds;
    openDetails(ds, c, TradeOrg, Cashiers);
    appendDetail(ds, TradeOrg, Cashiers, QString(300, QChar(u'я')), false);
    appendDetail(ds, TradeOrg, Cashiers, QStringLiteral("Новиков Павел"), false);
    QCOMPARE(ds.applyUpdates(0), 0);
    QVERIFY(ds.fieldByName("id_OrgDet")->asInteger() > 0); // the server's key came back

    QVERIFY(editDetail(ds, QStringLiteral("Кузьмина Ольга Сергеевна"), "Val",
                       Value(QStringLiteral("Кузьмина Ольга Сергеевна (ст. кассир)"))));
    QVERIFY(ds.locate("Val", Value(QStringLiteral("Новиков Павел"))));
    ds.deleteRecord();
    QCOMPARE(ds.applyUpdates(0), 0);

    // The long name is stored cut to its column.
    ClientDataSet again;
    openDetails(again, c, TradeOrg, Cashiers);
    QCOMPARE(listed(again),
             (QStringList{"Кузьмина Ольга Сергеевна (ст. кассир)*", QString(255, QChar(u'я'))}));
}

void tst_DocOrg::markingADefaultClearsTheOthersOfItsList_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("expected");
    // Only the new mark is sent: the server unmarks the old default.
    QTest::newRow("mark another row") << "mark" << QStringList{"18", "10*", "0"};
    // The editor unmarks the old default itself and marks the new row in the same packet.
    QTest::newRow("unmark and mark in one packet") << "both" << QStringList{"18", "10*", "0"};
    QTest::newRow("insert a new default") << "insert" << QStringList{"18", "10", "0", "20*"};
    QTest::newRow("two marks: the last wins") << "two" << QStringList{"18", "10", "0*"};
    // A default whose text alone is edited is no new mark, wherever it stands in the packet.
    QTest::newRow("old default edited, not unmarked") << "edit" << QStringList{"18", "10*", "0.0"};
}

void tst_DocOrg::markingADefaultClearsTheOthersOfItsList() {
    QFETCH(QString, how);
    QFETCH(QStringList, expected);
    if (how == "edit")
        db().execute("UPDATE Doc_OrgDet SET DefDet = (Val = '0') WHERE id_Doc_Org = ? AND DT = 1",
                     {TradeOrg});
    SocketConnection& c = login("user");
    ClientDataSet ds;
    openDetails(ds, c, TradeOrg, VatRates);
    auto mark = [&ds](const char* val, bool on) {
        QVERIFY(editDetail(ds, QString::fromUtf8(val), "DefDet", Value(on)));
    };
    if (how == "insert") {
        appendDetail(ds, TradeOrg, VatRates, QStringLiteral("20"), true);
    } else if (how == "both") {
        mark("10", true);
        mark("18", false);
    } else if (how == "edit") {
        mark("10", true);
        QVERIFY(editDetail(ds, QStringLiteral("0"), "Val", Value(QStringLiteral("0.0"))));
    } else if (how == "two") {
        mark("10", true);
        mark("0", true);
    } else {
        mark("10", true);
    }
    QCOMPARE(ds.applyUpdates(0), 0);

    ClientDataSet again;
    openDetails(again, c, TradeOrg, VatRates);
    QCOMPARE(listed(again), expected);
    // The cashiers of the organisation and the rates of another one keep their defaults.
    openDetails(again, c, TradeOrg, Cashiers);
    QCOMPARE(listed(again), QStringList{"Кузьмина Ольга Сергеевна*"});
    QCOMPARE(
        db().scalar("SELECT COUNT(*) FROM Doc_OrgDet WHERE id_Doc_Org = ? AND DefDet <> 0", {ProductionOrg})
            .toInt(),
        2);
}

void tst_DocOrg::refusedPacketWritesNothing_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("user without the documents function") << "noright";
    QTest::newRow("organisation of a business the user does not see") << "unseen";
    QTest::newRow("row moved to another organisation") << "restamp";
    QTest::newRow("row claimed for another organisation") << "claim";
    QTest::newRow("unknown kind of detail") << "kind";
}

void tst_DocOrg::refusedPacketWritesNothing() {
    QFETCH(QString, what);
    if (what == "noright")
        db().execute("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Func = 26",
                     {DemoSeed::UserGroupId});
    SocketConnection& c = login(what == "restamp" || what == "claim" ? "admin" : "user");
    ClientDataSet ds;
    openDetails(ds, c, TradeOrg, VatRates);
    // A good change first, marking a new default: neither it nor the unmarking it causes may survive.
    appendDetail(ds, TradeOrg, VatRates, QStringLiteral("20"), true);
    if (what == "unseen" || what == "kind") {
        appendDetail(ds, what == "unseen" ? ProductionOrg : TradeOrg, what == "unseen" ? VatRates : 3,
                     QStringLiteral("7"), false);
    } else if (what == "restamp") {
        QVERIFY(editDetail(ds, QStringLiteral("10"), "id_Doc_Org", Value(ProductionOrg)));
    } else if (what == "claim") {
        // Moved meanwhile: the packet still names the trade firm, the row is the production firm's.
        QVERIFY(ds.locate("Val", Value(QStringLiteral("10"))));
        db().execute("UPDATE Doc_OrgDet SET id_Doc_Org = ? WHERE id_OrgDet = ?",
                     {ProductionOrg, ds.fieldByName("id_OrgDet")->value()});
        QVERIFY(editDetail(ds, QStringLiteral("10"), "Val", Value(QStringLiteral("11"))));
    } else {
        QVERIFY(editDetail(ds, QStringLiteral("10"), "Val", Value(QStringLiteral("11"))));
    }
    const QStringList before = storedDetails();
    QCOMPARE(ds.applyUpdates(0), 1);
    QVERIFY(!ds.lastApplyResult().errors.first().message.isEmpty());
    QCOMPARE(storedDetails(), before);
}

RAVEL_TEST_GUILESS_MAIN(tst_DocOrg)

} // namespace tst_doc_org

#include "tst_doc_org.moc"
