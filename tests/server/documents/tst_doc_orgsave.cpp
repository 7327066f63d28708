#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_doc_orgsave {

using namespace ravel;
using namespace ravel::server;

// Organisations of the demo documents seed: the defaults of businesses 1 and 2, and a second firm of 2.
constexpr qint64 TradeOrg = 1;
constexpr qint64 ProductionOrg = 2;
constexpr qint64 ServiceOrg = 3;
constexpr qint64 Trade = DemoSeed::TradeBusinessId;
constexpr qint64 Production = DemoSeed::ProductionBusinessId;

const Value Untouched(QStringLiteral("не тронуто"));

// The thirteen arguments of "Doc_OrgEdit" in their order.
struct OrgArgs {
    Value id{-1};
    QString name = QStringLiteral("ООО «Новая»");
    qint64 business = Trade;
    bool isDefault = false;
    Value inn{qint64{7701000001}};

    QVector<Value> args() const {
        return {id,
                Value(QStringLiteral("г. Москва")),
                Value(QStringLiteral("Бухгалтер")),
                Value(QStringLiteral("Директор")),
                Value(isDefault),
                Value(false),
                Value(business),
                inn,
                Value(QStringLiteral("770101001")),
                Value(),
                Value(QStringLiteral("11223344")),
                Value(name),
                Value(Currency::fromDouble(20))};
    }
};

// The server side of the document organisations: the editor's save, the list and record it reads, the
// bank list with its one default, the default bank, deletion, and what each refuses. One server for the
// class; each case makes the rows it changes.
class tst_DocOrgSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void newOrganisationIsListedAndReadBack();
    void aDefaultLeavesOneDefaultPerList_data();
    void aDefaultLeavesOneDefaultPerList();
    void defaultBankAnswer_data();
    void defaultBankAnswer();
    void refusedSaveWritesNothing_data();
    void refusedSaveWritesNothing();
    void refusedBankPacketWritesNothing_data();
    void refusedBankPacketWritesNothing();
    void deletionTakesBanksAndDetailsAlong();
    void deletionRefusals_data();
    void deletionRefusals();

private:
    SocketConnection& login(const QString& name);
    void open(ClientDataSet& ds, SocketConnection& c, const QLatin1StringView& provider, const char* param,
              const Value& v);
    qint64 newOrg(SocketConnection& c, OrgArgs a);
    QStringList stored(const QString& sql);
    QString defaults(qint64 business);

    std::unique_ptr<test::TestServer> m_server;
    std::vector<std::unique_ptr<SocketConnection>> m_conns;
};

void tst_DocOrgSave::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedDocuments(db);
}

void tst_DocOrgSave::cleanupTestCase() {
    m_conns.clear();
    m_server.reset();
}

SocketConnection& tst_DocOrgSave::login(const QString& name) {
    m_conns.push_back(m_server->login(name));
    if (!m_conns.back())
        qFatal("login %s failed", qPrintable(name));
    return *m_conns.back();
}

void tst_DocOrgSave::open(ClientDataSet& ds, SocketConnection& c, const QLatin1StringView& provider,
                          const char* param, const Value& v) {
    ds.close();
    ds.setProvider(&c, provider);
    ds.setParam(param, v);
    ds.open();
}

qint64 tst_DocOrgSave::newOrg(SocketConnection& c, OrgArgs a) {
    QVector<Value> args = a.args();
    const qint64 id = c.call(names::method::Doc_OrgEdit, args).toInt();
    if (id <= 0 || args[0].toInt() != id)
        qFatal("Doc_OrgEdit answered %lld", id);
    return id;
}

QStringList tst_DocOrgSave::stored(const QString& sql) {
    QStringList out;
    Database db;
    db.open(m_server->dbPath());
    for (const Row& r : db.query(sql)) {
        QStringList cells;
        for (const Value& v : r)
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        out << cells.join('|');
    }
    return out;
}

// The organisations of a business marked as its default.
QString tst_DocOrgSave::defaults(qint64 business) {
    return stored(QStringLiteral("SELECT group_concat(OrgName, ';') FROM Doc_Org WHERE DefOrg <> 0 "
                                 "AND id_business = %1")
                      .arg(business))
        .join(';');
}

void tst_DocOrgSave::newOrganisationIsListedAndReadBack() {
    SocketConnection& c = login("user");
    OrgArgs a;
    a.name = QStringLiteral("=СУММ(A1:A2)"); // kept as typed: a text, never a formula
    const qint64 id = newOrg(c, a);

    ClientDataSet list;
    open(list, c, names::provider::dsDocOrg, "@id_business", Value(Trade));
    QVERIFY(list.locate("id_Doc_Org", Value(id)));
    QCOMPARE(list.fieldByName("OrgName")->asString(), a.name);
    QCOMPARE(list.fieldByName("DefOrg")->asBoolean(), false);
    QCOMPARE(list.recordCount(), 2);

    ClientDataSet rec;
    open(rec, c, names::provider::dsOrgGetProp, "@id_Doc_Org", Value(id));
    QCOMPARE(rec.recordCount(), 1);
    QCOMPARE(rec.fieldByName("INN")->value().toInt(), qint64{7701000001});
    QCOMPARE(rec.fieldByName("KPP")->asString(), QStringLiteral("770101001"));
    QVERIFY(rec.fieldByName("OKPD")->isNull());
    QCOMPARE(rec.fieldByName("VAT")->asFloat(), 20.0);
    QCOMPARE(rec.fieldByName("id_business")->value().toInt(), Trade);

    // A new organisation opens with the field list alone; one of a business the user does not see is empty.
    open(rec, c, names::provider::dsOrgGetProp, "@id_Doc_Org", Value(-1));
    QCOMPARE(rec.recordCount(), 0);
    QVERIFY(rec.fieldByName("DisabledOrg"));
    open(rec, c, names::provider::dsOrgGetProp, "@id_Doc_Org", Value(ProductionOrg));
    QCOMPARE(rec.recordCount(), 0);
    open(list, c, names::provider::dsDocOrg, "@id_business", Value(Production));
    QCOMPARE(list.recordCount(), 0);

    // Editing keeps the business and the id.
    a.id = Value(id);
    a.name = QStringLiteral("ООО «Переименованная»");
    QVector<Value> args = a.args();
    QCOMPARE(c.call(names::method::Doc_OrgEdit, args).toInt(), id);
    QCOMPARE(stored(QStringLiteral("SELECT OrgName, id_business FROM Doc_Org WHERE id_Doc_Org = %1").arg(id)),
             QStringList{QStringLiteral("ООО «Переименованная»|1")});
}

void tst_DocOrgSave::aDefaultLeavesOneDefaultPerList_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected"); // the list's default rows after the change
    QTest::newRow("new organisation marked default") << "org new"
                                                     << "ООО «Основная»";
    QTest::newRow("existing organisation marked default") << "org edit"
                                                          << "ООО «Восход-Сервис»";
    QTest::newRow("organisation saved unmarked keeps the old default") << "org plain"
                                                                       << "ООО «Восход»";
    QTest::newRow("another bank marked") << "bank mark"
                                         << "Второй банк";
    QTest::newRow("new bank inserted as default") << "bank insert"
                                                  << "Новый банк";
    QTest::newRow("the default bank unmarked: none") << "bank unmark"
                                                     << "";
}

void tst_DocOrgSave::aDefaultLeavesOneDefaultPerList() {
    QFETCH(QString, how);
    QFETCH(QString, expected);
    SocketConnection& c = login("admin");
    if (how.startsWith("org")) {
        m_server->execute("UPDATE Doc_Org SET DefOrg = (id_Doc_Org = ?) WHERE id_business = ?",
                          {ProductionOrg, Production});
        OrgArgs a;
        a.business = Production;
        a.isDefault = how != "org plain";
        a.name = QStringLiteral("ООО «Основная»");
        if (how == "org edit") {
            a.id = Value(ServiceOrg);
            a.name = QStringLiteral("ООО «Восход-Сервис»");
        }
        newOrg(c, a);
        QCOMPARE(defaults(Production), expected);
        QCOMPARE(defaults(Trade), QStringLiteral("ООО «Торговый дом «Северный»")); // another business
        return;
    }
    // An organisation of its own with two banks, the first the default; the trade firm's bank is untouched.
    OrgArgs a;
    a.name = QStringLiteral("Банковская ") + how;
    const qint64 org = newOrg(c, a);
    ClientDataSet banks;
    open(banks, c, names::provider::dsOrgBank, "@id_Doc_Org", Value(org));
    for (const char* bank : {"Первый банк", "Второй банк"}) {
        banks.append();
        banks.fieldByName("id_Doc_Org")->setValue(Value(org));
        banks.fieldByName("Bank")->setValue(Value(QString::fromUtf8(bank)));
        banks.fieldByName("BIK")->setValue(Value(qint64{44525225}));
        banks.fieldByName("DefBank")->setValue(Value(banks.recordCount() == 0));
        banks.post();
    }
    QCOMPARE(banks.applyUpdates(0), 0);
    if (how == "bank insert") {
        banks.append();
        banks.fieldByName("id_Doc_Org")->setValue(Value(org));
        banks.fieldByName("Bank")->setValue(Value(QStringLiteral("Новый банк")));
        banks.fieldByName("DefBank")->setValue(Value(true));
        banks.post();
    } else {
        const char* bank = how == "bank mark" ? "Второй банк" : "Первый банк";
        QVERIFY(banks.locate("Bank", Value(QString::fromUtf8(bank))));
        banks.edit();
        banks.fieldByName("DefBank")->setValue(Value(how == "bank mark"));
        banks.post();
    }
    QCOMPARE(banks.applyUpdates(0), 0);
    QCOMPARE(
        stored(QStringLiteral("SELECT Bank FROM Doc_OrgBank WHERE DefBank <> 0 AND id_Doc_Org = %1").arg(org))
            .join(';'),
        expected);
    QCOMPARE(stored(QStringLiteral("SELECT DefBank FROM Doc_OrgBank WHERE id_Doc_Org = %1").arg(TradeOrg)),
             QStringList{"1"});
}

void tst_DocOrgSave::defaultBankAnswer_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<Value>("org");
    QTest::addColumn<QString>("expectedBank"); // empty: answer 0, outputs untouched
    QTest::newRow("default bank") << "user" << Value(TradeOrg) << "ПАО «Банк Сбережений», г. Москва";
    QTest::newRow("organisation without banks") << "admin" << Value(ServiceOrg) << "";
    QTest::newRow("organisation the user does not see") << "user" << Value(ProductionOrg) << "";
    QTest::newRow("no organisation") << "user" << Value(-1) << "";
    QTest::newRow("null") << "user" << Value() << "";
}

void tst_DocOrgSave::defaultBankAnswer() {
    QFETCH(QString, user);
    QFETCH(Value, org);
    QFETCH(QString, expectedBank);
    SocketConnection& c = login(user);
    QVector<Value> args{org, Untouched, Untouched, Untouched, Untouched};
    const QVector<Value> sent = args;
    const qint64 answer = c.call(names::method::Doc_OrgBankGetDef, args).toInt();
    if (expectedBank.isEmpty()) {
        QCOMPARE(answer, 0);
        QCOMPARE(args, sent);
        return;
    }
    QCOMPARE(answer, 1);
    QCOMPARE(args[1].toString(), expectedBank);
    QCOMPARE(args[2].toInt(), qint64{44525225});
    QCOMPARE(args[3].toString(), QStringLiteral("40702810938000012345"));
    QCOMPARE(args[4].toString(), QStringLiteral("30101810400000000225"));
}

void tst_DocOrgSave::refusedSaveWritesNothing_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("error"); // empty: the answer -1
    QTest::newRow("without the documents function") << "noright"
                                                    << "new"
                                                    << "";
    QTest::newRow("into a business the user does not see") << "user"
                                                           << "other business"
                                                           << "";
    QTest::newRow("an organisation of such a business") << "user"
                                                        << "other org"
                                                        << "";
    QTest::newRow("moved to another business") << "admin"
                                               << "move"
                                               << "";
    QTest::newRow("without a name") << "admin"
                                    << "blank"
                                    << "";
    QTest::newRow("an id that is no organisation") << "admin"
                                                   << "unknown"
                                                   << "Запись с кодом 9999";
    QTest::newRow("an INN that is no number") << "admin"
                                              << "inn"
                                              << "ИНН";
}

void tst_DocOrgSave::refusedSaveWritesNothing() {
    QFETCH(QString, user);
    QFETCH(QString, what);
    QFETCH(QString, error);
    if (user == "noright")
        m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Func = 26",
                          {DemoSeed::UserGroupId});
    SocketConnection& c = login(user == "noright" ? QStringLiteral("user") : user);
    OrgArgs a;
    a.isDefault = true;
    if (what == "other business")
        a.business = Production;
    else if (what == "other org")
        a.id = Value(ProductionOrg);
    else if (what == "move")
        a.id = Value(TradeOrg), a.business = Production;
    else if (what == "blank")
        a.name = QStringLiteral("   ");
    else if (what == "unknown")
        a.id = Value(9999);
    else if (what == "inn")
        a.inn = Value(QStringLiteral("77-01"));
    const QString table = QStringLiteral("SELECT * FROM Doc_Org ORDER BY id_Doc_Org");
    const QStringList before = stored(table);
    QVector<Value> args = a.args();
    if (error.isEmpty()) {
        QCOMPARE(c.call(names::method::Doc_OrgEdit, args).toInt(), qint64{-1});
    } else {
        bool failed = false;
        try {
            c.call(names::method::Doc_OrgEdit, args);
        } catch (const std::exception& e) {
            failed = QString::fromUtf8(e.what()).contains(error);
        }
        QVERIFY(failed);
    }
    QCOMPARE(stored(table), before);
    if (user == "noright")
        m_server->execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, 26)",
                          {DemoSeed::UserGroupId, Trade});
}

void tst_DocOrgSave::refusedBankPacketWritesNothing_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("without the documents function") << "noright";
    QTest::newRow("a bank of another organisation") << "claim";
    QTest::newRow("a new bank for an organisation the user does not see") << "unseen";
}

void tst_DocOrgSave::refusedBankPacketWritesNothing() {
    QFETCH(QString, what);
    if (what == "noright")
        m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Func = 26",
                          {DemoSeed::UserGroupId});
    SocketConnection& c = login("user");
    const qint64 own = what == "noright" ? TradeOrg : newOrg(c, OrgArgs{});
    ClientDataSet banks;
    open(banks, c, names::provider::dsOrgBank, "@id_Doc_Org", Value(own));
    // A good row first: it must not survive the refusal.
    banks.append();
    banks.fieldByName("id_Doc_Org")->setValue(Value(own));
    banks.fieldByName("Bank")->setValue(Value(QStringLiteral("Хороший")));
    banks.fieldByName("DefBank")->setValue(Value(true));
    banks.post();
    if (what == "unseen") {
        banks.append();
        banks.fieldByName("id_Doc_Org")->setValue(Value(ProductionOrg));
        banks.fieldByName("Bank")->setValue(Value(QStringLiteral("Чужой")));
        banks.post();
    } else if (what == "claim") {
        // The trade firm's bank, sent as a change of this organisation's row.
        ClientDataSet trade;
        open(trade, c, names::provider::dsOrgBank, "@id_Doc_Org", Value(TradeOrg));
        const Value tradeBank = trade.fieldByName("id_Doc_OrgBank")->value();
        m_server->execute("UPDATE Doc_OrgBank SET id_Doc_Org = ? WHERE id_Doc_OrgBank = ?", {own, tradeBank});
        open(banks, c, names::provider::dsOrgBank, "@id_Doc_Org", Value(own));
        m_server->execute("UPDATE Doc_OrgBank SET id_Doc_Org = ? WHERE id_Doc_OrgBank = ?",
                          {TradeOrg, tradeBank});
        QVERIFY(banks.locate("id_Doc_OrgBank", tradeBank));
        banks.edit();
        banks.fieldByName("Bank")->setValue(Value(QStringLiteral("Присвоенный")));
        banks.post();
    }
    const QString table = QStringLiteral("SELECT * FROM Doc_OrgBank ORDER BY id_Doc_OrgBank");
    const QStringList before = stored(table);
    QCOMPARE(banks.applyUpdates(0), 1);
    QCOMPARE(stored(table), before);
    if (what == "noright")
        m_server->execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, 26)",
                          {DemoSeed::UserGroupId, Trade});
}

void tst_DocOrgSave::deletionTakesBanksAndDetailsAlong() {
    SocketConnection& c = login("user");
    const qint64 id = newOrg(c, OrgArgs{});
    m_server->execute("INSERT INTO Doc_OrgBank (id_Doc_Org, Bank, DefBank) VALUES (?, 'Банк', 1)", {id});
    m_server->execute("INSERT INTO Doc_OrgDet (id_Doc_Org, DT, Val, DefDet) VALUES (?, 1, '20', 1)", {id});
    QVector<Value> args{Value(id)};
    QCOMPARE(c.call(names::method::Doc_OrgDel, args).toInt(), qint64{1});
    QCOMPARE(stored(QStringLiteral("SELECT (SELECT COUNT(*) FROM Doc_Org WHERE id_Doc_Org = %1) + "
                                   "(SELECT COUNT(*) FROM Doc_OrgBank WHERE id_Doc_Org = %1) + "
                                   "(SELECT COUNT(*) FROM Doc_OrgDet WHERE id_Doc_Org = %1)")
                        .arg(id)),
             QStringList{"0"});
}

void tst_DocOrgSave::deletionRefusals_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<qint64>("org");
    QTest::addColumn<QString>("error");
    QTest::newRow("organisation of a business the user does not see")
        << "user" << ProductionOrg << "Недостаточно прав";
    QTest::newRow("organisation a document prints") << "admin" << TradeOrg << "используется в документах";
    QTest::newRow("no such organisation") << "admin" << qint64{9999} << "Запись с кодом 9999";
}

void tst_DocOrgSave::deletionRefusals() {
    QFETCH(QString, user);
    QFETCH(qint64, org);
    QFETCH(QString, error);
    if (org == TradeOrg)
        m_server->execute("INSERT INTO Doc_Doc (DocType, id_business, id_Doc_Org) VALUES (9, ?, ?)",
                          {Trade, TradeOrg});
    SocketConnection& c = login(user);
    const QString table = QStringLiteral("SELECT * FROM Doc_Org ORDER BY id_Doc_Org");
    const QStringList before = stored(table);
    QString message;
    try {
        QVector<Value> args{Value(org)};
        c.call(names::method::Doc_OrgDel, args);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    QVERIFY2(message.contains(error), qPrintable(message));
    QCOMPARE(stored(table), before);
    if (org == TradeOrg)
        m_server->execute("DELETE FROM Doc_Doc");
}

RAVEL_TEST_GUILESS_MAIN(tst_DocOrgSave)

} // namespace tst_doc_orgsave

#include "tst_doc_orgsave.moc"
