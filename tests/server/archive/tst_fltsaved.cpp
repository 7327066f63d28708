#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_fltsaved {

using namespace ravel;
using namespace ravel::server;

// Saved universal filters on the filter object, over a real socket: written in the held transaction as the
// filter window writes them, read back by their providers, refused to every other user, and left as they
// were by a save that fails at any of its calls. The demo "user" sees the trade business (1), not the
// production business (2).

const QStringList FilterProviders{names::provider::dsFltProp, names::provider::dsCondList,
                                  names::provider::dsCond, names::provider::dsGrp, names::provider::dsAggs};

// One condition as "FLT_CondAdd2" takes it after the filter id.
struct Cond {
    Value obj, prop, rel;
    int code;
    QString par1, par2;
    int set;
};

// A filter's content as the window sends it.
struct Content {
    QString name;
    Value business;
    QVector<QVector<Value>> groups; // id_Rel, id_Obj, id_Prop
    QVector<QVector<Value>> aggs;   // id_Rel, id_Prop, AggCode
    QVector<Cond> conds;
};

Content firstContent() {
    return {QStringLiteral("Продажи сока"),
            Value(DemoSeed::TradeBusinessId),
            {{Value(9), Value(5), Value(901)}, {Value(1), Value(), Value(1)}},
            {{Value(1), Value(8), Value(0)}, {Value(1), Value(1), Value(3)}},
            {{Value(5), Value(901), Value(9), 0, QStringLiteral("1"), QString(), -1},
             {Value(), Value(8), Value(1), 9, QStringLiteral("100"), QStringLiteral("200"), -1},
             {Value(), Value(20), Value(1), 2, QStringLiteral("сок' OR 1=1 --"), QString(), 0},
             {Value(), Value(20), Value(1), 2, QStringLiteral("</> \"кавычки\" [FLT-1]\nid_Obj0=7"), QString(), 1}}};
}

Content secondContent() {
    return {QStringLiteral("Переименован"),
            Value(),
            {{Value(12), Value(8), Value(1201)}},
            {},
            {{Value(), Value(3), Value(1), 5, QStringLiteral("2024-01-01"), QString(), -1}}};
}

class tst_FltSaved : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void savedFilterReadsBackAsWritten();
    void resavingReplacesTheContent();
    void newFilterReadsNoRows();
    void failureAtAnyCallLeavesTheFilterAsItWas_data();
    void failureAtAnyCallLeavesTheFilterAsItWas();
    void droppedConnectionKeepsNoHalfSave();
    void anotherUsersFilterIsRefused();
    void businessMustBeSeen();
    void refusedArgumentsStoreNothing_data();
    void refusedArgumentsStoreNothing();
    void deleteRemovesTheFilterWithItsRows();

private:
    std::unique_ptr<SocketConnection> filterLogin(const QString& user) const;
    // Writes the content as the window saves: BeginTrans, add (id -1) or clear and edit, the rows, commit.
    static qint64 save(SocketConnection& c, qint64 id, const Content& content);
    // Every provider's rows of the filter, one line per row, as its fields read.
    static QStringList snapshot(SocketConnection& c, qint64 id);
    static QStringList rows(SocketConnection& c, const QString& provider, const QString& param, const Value& v);
    QStringList listed(SocketConnection& c) const;

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_admin;
};

void tst_FltSaved::init() {
    m_server = std::make_unique<test::TestServer>();
    m_admin = filterLogin(QStringLiteral("admin"));
    QVERIFY(m_admin);
}

void tst_FltSaved::cleanup() {
    m_admin.reset();
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_FltSaved::filterLogin(const QString& user) const {
    return m_server->loginFilter(user);
}

qint64 tst_FltSaved::save(SocketConnection& c, qint64 id, const Content& content) {
    auto must = [](const Value& answer, const char* what) {
        if (answer.toInt() == -1)
            throw Error(QStringLiteral("%1 answered -1").arg(QLatin1String(what)));
    };
    c.call(names::method::BeginTrans);
    try {
        if (id == -1) {
            id = c.call(names::method::FLT_FilterAdd, {content.name, Value(1), content.business}).toInt();
            must(Value(id), "FLT_FilterAdd");
        } else {
            must(c.call(names::method::FilterClear, {Value(id)}), "FilterClear");
            must(c.call(names::method::FLT_FilterEdit, {Value(id), content.name, content.business}),
                 "FLT_FilterEdit");
        }
        for (const QVector<Value>& g : content.groups)
            must(c.call(names::method::FLT_GroupAdd, {Value(id), g[0], g[1], g[2]}), "FLT_GroupAdd");
        for (const QVector<Value>& a : content.aggs)
            must(c.call(names::method::FLT_AggAdd, {Value(id), a[0], a[1], a[2]}), "FLT_AggAdd");
        for (const Cond& k : content.conds)
            must(c.call(names::method::FLT_CondAdd2, {Value(id), k.obj, k.prop, k.rel, Value(k.code), k.par1,
                                                      k.par2, Value(k.set)}),
                 "FLT_CondAdd2");
        c.call(names::method::CommitTrans);
    } catch (const std::exception&) {
        c.call(names::method::RollbackTrans);
        throw;
    }
    return id;
}

QStringList tst_FltSaved::rows(SocketConnection& c, const QString& provider, const QString& param,
                               const Value& v) {
    ClientDataSet ds;
    ds.setProvider(&c, provider);
    ds.setParam(param, v);
    ds.open();
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList cells;
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const Field* f = ds.field(i);
            // Row ids and the moment of the save differ between two writes of the same content.
            if (f->fieldName() == QLatin1String("id_Cond") || f->fieldName() == QLatin1String("id_Aggs") ||
                f->fieldName() == QLatin1String("id_Filter") || f->fieldName() == QLatin1String("LastModified"))
                continue;
            cells << f->fieldName() + "=" + (f->isNull() ? QStringLiteral("<null>") : f->asString());
        }
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

QStringList tst_FltSaved::snapshot(SocketConnection& c, qint64 id) {
    QStringList out;
    for (const QString& p : FilterProviders)
        out << p + ":" << rows(c, p, QStringLiteral("@id_Filter"), Value(id));
    return out;
}

QStringList tst_FltSaved::listed(SocketConnection& c) const {
    return rows(c, names::provider::dsFltList, QStringLiteral("@id_User"), Value());
}

void tst_FltSaved::savedFilterReadsBackAsWritten() {
    const Content content = firstContent();
    const qint64 id = save(*m_admin, -1, content);
    QVERIFY(id > 0);

    QCOMPARE(rows(*m_admin, names::provider::dsFltProp, "@id_Filter", id),
             QStringList{"Name=Продажи сока id_business=1 id_univ=1"});
    QCOMPARE(rows(*m_admin, names::provider::dsCondList, "@id_Filter", id),
             (QStringList{"CondNum=-1", "CondNum=0", "CondNum=1"}));
    // The values come back as typed: quotes, markup, line breaks and SQL stay text.
    QCOMPARE(rows(*m_admin, names::provider::dsCond, "@id_Filter", id),
             (QStringList{"id_Prop=901 id_Rel=9 CondCode=0 id_Obj=5 CondNum=-1 Par1=1 Par2=",
                          "id_Prop=8 id_Rel=1 CondCode=9 id_Obj=<null> CondNum=-1 Par1=100 Par2=200",
                          "id_Prop=20 id_Rel=1 CondCode=2 id_Obj=<null> CondNum=0 Par1=сок' OR 1=1 -- Par2=",
                          "id_Prop=20 id_Rel=1 CondCode=2 id_Obj=<null> CondNum=1 Par1=</> \"кавычки\" "
                          "[FLT-1]\nid_Obj0=7 Par2="}));
    QCOMPARE(rows(*m_admin, names::provider::dsGrp, "@id_Filter", id),
             (QStringList{"id_Prop=901 id_Obj=5 id_Rel=9", "id_Prop=1 id_Obj=<null> id_Rel=1"}));
    QCOMPARE(rows(*m_admin, names::provider::dsAggs, "@id_Filter", id),
             (QStringList{"id_Prop=8 AggCode=0 id_Rel=1", "id_Prop=1 AggCode=3 id_Rel=1"}));

    ClientDataSet list;
    list.setProvider(m_admin.get(), names::provider::dsFltList);
    list.setParam("@id_User", Value(DemoSeed::AdminUserId));
    list.open();
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.fieldByName("id_Filter")->asInteger(), id);
    QCOMPARE(list.fieldByName("Name")->asString(), content.name);
    QCOMPARE(list.fieldByName("UnivName")->asString(), QStringLiteral("Операции"));
    QCOMPARE(list.fieldByName("id_business")->asInteger(), DemoSeed::TradeBusinessId);
    QVERIFY(!list.fieldByName("BsnName")->asString().isEmpty());
    QVERIFY(qAbs(list.fieldByName("LastModified")->asDateTime().ms - DateTime::now().ms) < 60000);
}

void tst_FltSaved::resavingReplacesTheContent() {
    const qint64 id = save(*m_admin, -1, firstContent());
    const qint64 other = save(*m_admin, -1, secondContent());
    const QStringList otherBefore = snapshot(*m_admin, other);
    QCOMPARE(save(*m_admin, id, secondContent()), id);
    // Nothing of the first content is left, and the filter reads as one saved new with the second.
    QCOMPARE(snapshot(*m_admin, id), otherBefore);
    QCOMPARE(snapshot(*m_admin, other), otherBefore);
    QCOMPARE(listed(*m_admin).size(), 2);
}

void tst_FltSaved::newFilterReadsNoRows() {
    // The window opens a new filter (-1) through the same providers and finds nothing.
    save(*m_admin, -1, firstContent());
    for (const QString& p : FilterProviders)
        QVERIFY2(rows(*m_admin, p, "@id_Filter", Value(-1)).isEmpty(), qPrintable(p));
    QVERIFY_THROWS_EXCEPTION(Error, rows(*m_admin, names::provider::dsCond, "@id_Filter", Value("1 OR 1=1")));
}

void tst_FltSaved::failureAtAnyCallLeavesTheFilterAsItWas_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("trigger");

    // Each trigger makes one call of the save fail inside the server, as a full disk or a broken row would.
    QTest::newRow("FLT_FilterAdd") << false << "BEFORE INSERT ON FLT_Filter";
    QTest::newRow("FLT_GroupAdd of a new filter") << false << "BEFORE INSERT ON FLT_Grp";
    QTest::newRow("FLT_CondAdd2 of a new filter's set 1") << false
                                                         << "BEFORE INSERT ON FLT_Cond WHEN NEW.CondNum = 1";
    QTest::newRow("FilterClear") << true << "BEFORE DELETE ON FLT_Grp";
    QTest::newRow("FLT_FilterEdit") << true << "BEFORE UPDATE ON FLT_Filter";
    QTest::newRow("FLT_GroupAdd") << true << "BEFORE INSERT ON FLT_Grp";
    QTest::newRow("FLT_AggAdd") << true << "BEFORE INSERT ON FLT_Aggs";
    QTest::newRow("FLT_CondAdd2 general") << true << "BEFORE INSERT ON FLT_Cond WHEN NEW.CondNum = -1";
    QTest::newRow("FLT_CondAdd2 set 0") << true << "BEFORE INSERT ON FLT_Cond WHEN NEW.CondNum = 0";
}

void tst_FltSaved::failureAtAnyCallLeavesTheFilterAsItWas() {
    QFETCH(bool, existing);
    QFETCH(QString, trigger);
    const qint64 id = save(*m_admin, -1, existing ? secondContent() : firstContent());
    const QStringList before = snapshot(*m_admin, id);
    const QStringList listBefore = listed(*m_admin);
    m_server->exec("CREATE TRIGGER injected_failure " + trigger + " BEGIN SELECT RAISE(ABORT, 'сбой'); END");

    QVERIFY_THROWS_EXCEPTION(Error, save(*m_admin, existing ? id : -1, firstContent()));
    QCOMPARE(m_admin->heldTransactions(), 0);
    m_server->exec("DROP TRIGGER injected_failure");
    QCOMPARE(snapshot(*m_admin, id), before);
    QCOMPARE(listed(*m_admin), listBefore);
    // The connection goes on saving.
    QCOMPARE(save(*m_admin, id, firstContent()), id);
}

void tst_FltSaved::droppedConnectionKeepsNoHalfSave() {
    m_admin->call(names::method::BeginTrans);
    const qint64 id = m_admin->call(names::method::FLT_FilterAdd, {"Брошенный", Value(1), Value(1)}).toInt();
    QVERIFY(id > 0);
    QCOMPARE(m_admin->call(names::method::FLT_GroupAdd, {Value(id), Value(1), Value(), Value(1)}).toInt(), 1);
    m_admin.reset();
    m_admin = filterLogin(QStringLiteral("admin"));
    QVERIFY(listed(*m_admin).isEmpty());
    QVERIFY(m_server->scalar("SELECT COUNT(*) FROM FLT_Grp").toInt() == 0);
}

void tst_FltSaved::anotherUsersFilterIsRefused() {
    const qint64 id = save(*m_admin, -1, firstContent());
    const QStringList before = snapshot(*m_admin, id);
    auto user = filterLogin(QStringLiteral("user"));
    QVERIFY(user);
    const qint64 own = save(*user, -1, secondContent());

    // He lists his own only, and asking for the admin's list is refused.
    QCOMPARE(listed(*user).size(), 1);
    QVERIFY(listed(*user).first().startsWith("Name=Переименован"));
    QVERIFY_THROWS_EXCEPTION(
        Error, rows(*user, names::provider::dsFltList, "@id_User", Value(DemoSeed::AdminUserId)));
    for (const QString& p : FilterProviders)
        QVERIFY_THROWS_EXCEPTION(Error, rows(*user, p, "@id_Filter", Value(id)));

    // Every write and the delete answer -1 and change nothing, inside a transaction or out of one.
    const QVector<QPair<QString, QVector<Value>>> writes{
        {names::method::FilterClear, {Value(id)}},
        {names::method::FLT_FilterEdit, {Value(id), "Чужой", Value(1)}},
        {names::method::FLT_GroupAdd, {Value(id), Value(1), Value(), Value(1)}},
        {names::method::FLT_AggAdd, {Value(id), Value(1), Value(8), Value(0)}},
        {names::method::FLT_CondAdd2, {Value(id), Value(), Value(8), Value(1), Value(0), "1", "", Value(-1)}},
        {names::method::FilterDel, {Value(id)}}};
    for (const auto& [method, args] : writes) {
        QVector<Value> a = args;
        QCOMPARE(user->call(method, a).toInt(), -1);
        user->call(names::method::BeginTrans);
        a = args;
        QCOMPARE(user->call(method, a).toInt(), -1);
        user->call(names::method::CommitTrans);
    }
    QCOMPARE(snapshot(*m_admin, id), before);
    // And the admin, who sees every business, cannot touch the user's filter either.
    QCOMPARE(m_admin->call(names::method::FilterDel, {Value(own)}).toInt(), -1);
    QCOMPARE(listed(*user).size(), 1);
}

void tst_FltSaved::businessMustBeSeen() {
    auto user = filterLogin(QStringLiteral("user"));
    QCOMPARE(user->call(names::method::FLT_FilterAdd,
                        {"Чужой бизнес", Value(1), Value(DemoSeed::ProductionBusinessId)})
                 .toInt(),
             -1);
    const qint64 id = save(*user, -1, secondContent());
    QCOMPARE(user->call(names::method::FLT_FilterEdit, {Value(id), "Перенос", Value(DemoSeed::ProductionBusinessId)})
                 .toInt(),
             -1);
    QCOMPARE(user->call(names::method::FLT_FilterEdit, {Value(id), "Перенос", Value(DemoSeed::TradeBusinessId)})
                 .toInt(),
             1);
    QCOMPARE(rows(*user, names::provider::dsFltProp, "@id_Filter", Value(id)),
             QStringList{"Name=Перенос id_business=1 id_univ=1"});
    // A business that does not exist is no business to save for either.
    QCOMPARE(m_admin->call(names::method::FLT_FilterAdd, {"Нет бизнеса", Value(1), Value(987654)}).toInt(), -1);
    QVERIFY(listed(*m_admin).isEmpty());
}

void tst_FltSaved::refusedArgumentsStoreNothing_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("args"); // after the filter id; "#" stands for no value (Null)

    QTest::newRow("blank name") << QString(names::method::FLT_FilterEdit) << QVariantList{"   ", "#"};
    QTest::newRow("id as text") << QString(names::method::FLT_GroupAdd) << QVariantList{"1 OR 1=1", "#", 1};
    QTest::newRow("fractional id") << QString(names::method::FLT_AggAdd) << QVariantList{1, 2.5, 0};
    QTest::newRow("code as text") << QString(names::method::FLT_CondAdd2)
                                  << QVariantList{"#", 8, 1, "0; DROP TABLE FLT_Cond", "1", "", -1};
    QTest::newRow("set below the general") << QString(names::method::FLT_CondAdd2)
                                           << QVariantList{"#", 8, 1, 0, "1", "", -2};
    QTest::newRow("set beyond a search") << QString(names::method::FLT_CondAdd2)
                                         << QVariantList{"#", 8, 1, 0, "1", "", 32};
    QTest::newRow("set as text") << QString(names::method::FLT_CondAdd2)
                                 << QVariantList{"#", 8, 1, 0, "1", "", "-1 x"};
}

void tst_FltSaved::refusedArgumentsStoreNothing() {
    QFETCH(QString, method);
    QFETCH(QVariantList, args);
    const qint64 id = save(*m_admin, -1, secondContent());
    const QStringList before = snapshot(*m_admin, id);
    QVector<Value> a{Value(id)};
    for (const QVariant& v : args) {
        if (v.typeId() == QMetaType::QString && v.toString() == QLatin1String("#"))
            a.append(Value());
        else if (v.typeId() == QMetaType::QString)
            a.append(Value(v.toString()));
        else if (v.typeId() == QMetaType::Double)
            a.append(Value(v.toDouble()));
        else
            a.append(Value(v.toLongLong()));
    }
    QCOMPARE(m_admin->call(method, a).toInt(), -1);
    QCOMPARE(snapshot(*m_admin, id), before);
}

void tst_FltSaved::deleteRemovesTheFilterWithItsRows() {
    const qint64 id = save(*m_admin, -1, firstContent());
    const qint64 kept = save(*m_admin, -1, secondContent());
    const QStringList keptBefore = snapshot(*m_admin, kept);
    QCOMPARE(m_admin->call(names::method::FilterDel, {Value(id)}).toInt(), 1);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM FLT_Cond WHERE id_Filter = ?", {Value(id)}).toInt(), 0);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM FLT_Grp WHERE id_Filter = ?", {Value(id)}).toInt(), 0);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM FLT_Aggs WHERE id_Filter = ?", {Value(id)}).toInt(), 0);
    QVERIFY_THROWS_EXCEPTION(Error, rows(*m_admin, names::provider::dsFltProp, "@id_Filter", Value(id)));
    // Deleting it again is a refusal the list reports, not a success.
    QCOMPARE(m_admin->call(names::method::FilterDel, {Value(id)}).toInt(), -1);
    QCOMPARE(snapshot(*m_admin, kept), keptBefore);
    QCOMPARE(listed(*m_admin).size(), 1);
}

RAVEL_TEST_GUILESS_MAIN(tst_FltSaved)

} // namespace tst_fltsaved

#include "tst_fltsaved.moc"
