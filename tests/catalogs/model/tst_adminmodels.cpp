#include "catalogs/admin/model/BusinessModel.h"
#include "catalogs/admin/model/GroupRightsModel.h"
#include "catalogs/admin/model/ReplicatorModel.h"
#include "catalogs/admin/model/UserModel.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/NumberParser.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_adminmodels {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace method = ravel::names::method;
namespace provider = ravel::names::provider;

// The administration's rules that need no database: what a save sends, what refuses it before it is sent,
// and that a refused step keeps nothing.
class tst_AdminModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_scripted = std::make_unique<ScriptedSession>();
    }

    void businessCheck_data();
    void businessCheck();
    void newBusinessRefusedStoresNoCurrency_data();
    void newBusinessRefusedStoresNoCurrency();
    void userRefusedGroupsStoreNoUser();
    void replicatorPeriod_data();
    void replicatorPeriod();
    void replicatorRefusedBusinessesStoreNothing();
    void refusedRightsStayAsTheUserLeftThem();

private:
    std::unique_ptr<ScriptedSession> m_scripted;
};

// Catches a business saved without a name, short name or code, or a new one without its currency (the
// fourth choice needs a frame the form does not have), and a refusal that focuses the wrong control.
void tst_AdminModels::businessCheck_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("num");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("complete new") << "Торговля" << "7" << 1 << -1 << "" << "";
    QTest::newRow("blank name") << "  " << "7" << 1 << -1 << "Name" << "Не введено название";
    QTest::newRow("no code") << "Торговля" << " " << 1 << -1 << "Num" << "Не введен код";
    QTest::newRow("no currency") << "Торговля" << "7" << -1 << 3 << "Currency" << "Не выбран валюта";
    QTest::newRow("new, another currency") << "Торговля" << "7" << 3 << -1 << "Currency" << "Не выбран валюта";
    QTest::newRow("stored, another currency") << "Торговля" << "7" << 3 << 3 << "" << "";
}

void tst_AdminModels::businessCheck() {
    QFETCH(QString, name);
    QFETCH(QString, num);
    QFETCH(int, choice);
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QString, text);
    const ModelCheck c = BusinessModel::check({name, QStringLiteral("Торг"), num, choice}, id);
    QCOMPARE(c.text, text);
    QCOMPARE(c.field, field);
    QCOMPARE(c.caption, text.isEmpty() ? QString() : TxtBusinessMissing);
    QVERIFY(m_scripted->server.calls().isEmpty());
}

// Catches a new business whose refusal leaves the dollar and the euro it added behind (the transaction
// must end in a rollback), a currency bound to no business, and the chosen currency not sent.
void tst_AdminModels::newBusinessRefusedStoresNoCurrency_data() {
    QTest::addColumn<int>("euro");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("methods");
    QTest::newRow("business refused, euro chosen")
        << 12 << 2
        << QStringList{"BeginTruns", method::CurrencyAdd_2, method::CurrencyAdd_2, method::SetBusinessDetail,
                       "RollbackTrans"};
    QTest::newRow("currency refused")
        << 0 << 1 << QStringList{"BeginTruns", method::CurrencyAdd_2, method::CurrencyAdd_2, "RollbackTrans"};
}

void tst_AdminModels::newBusinessRefusedStoresNoCurrency() {
    QFETCH(int, euro);
    QFETCH(int, choice);
    QFETCH(QStringList, methods);
    m_scripted->server.answer(method::CurrencyAdd_2, 11);
    m_scripted->server.answer(method::CurrencyAdd_2, euro);
    if (euro > 0)
        m_scripted->server.answer(method::SetBusinessDetail, -1);
    BusinessModel model(m_scripted->session);
    const Value saved = model.save({QStringLiteral("Торговля"), QStringLiteral("Торг"), QStringLiteral("7"), choice},
                                   -1);
    QVERIFY(saved.isNull());
    QCOMPARE(m_scripted->server.methods(), methods);
    QVERIFY(m_scripted->server.exhausted());
    if (euro > 0) {
        const QVector<Value>& args = m_scripted->server.calls()[3].args;
        QCOMPARE(args.value(0).toInt(), 0);
        QCOMPARE(args.value(2).toString(), QStringLiteral("Торговля"));
        QCOMPARE(args.value(4).toInt(), euro);
    }
}

// Catches the password sent in the wrong place (it goes after the login, unless left out of the shown
// values), and a user left stored when the server refuses his groups.
void tst_AdminModels::userRefusedGroupsStoreNoUser() {
    m_scripted->server.answer(method::SetUserDetail_2, 5);
    m_scripted->server.answer(method::SetUserGroups, -1);
    QVector<Value> shown{QStringLiteral("Иван"), QStringLiteral("Иванович"), QStringLiteral("Иванов"),
                         QStringLiteral("ivanov")};
    for (int i = 0; i < 13; ++i)
        shown.append(QString::number(i));
    shown.append(QStringLiteral(",3,"));
    UserModel model(m_scripted->session);
    QVERIFY(model.save(-1, shown, QStringLiteral("секрет")).isNull());
    QCOMPARE(m_scripted->server.methods(),
             (QStringList{"BeginTruns", method::SetUserDetail_2, method::SetUserGroups, "RollbackTrans"}));
    const QVector<Value>& user = m_scripted->server.calls()[1].args;
    QCOMPARE(user.size(), 20);
    QCOMPARE(user[0].toInt(), 0);
    QCOMPARE(user[5].toString(), QStringLiteral("ivanov"));
    QCOMPARE(user[6].toString(), QStringLiteral("секрет"));
    QCOMPARE(user[19].toString(), QStringLiteral("12"));
    QCOMPARE(m_scripted->server.calls()[2].args, (QVector<Value>{5, QStringLiteral(",3,")}));
}

// Catches a cleaning period that is no number reaching the server, and a blank one refused.
void tst_AdminModels::replicatorPeriod_data() {
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("passed");
    QTest::newRow("blank") << "" << true;
    QTest::newRow("days") << "30" << true;
    QTest::newRow("fraction") << "1,5" << true;
    QTest::newRow("text") << "месяц" << false;
}

void tst_AdminModels::replicatorPeriod() {
    QFETCH(QString, period);
    QFETCH(bool, passed);
    ReplicatorRecord r;
    r.delPeriod = period;
    const ModelCheck c = ReplicatorModel::check(r);
    QCOMPARE(c.passed(), passed);
    if (!passed) {
        // Named with the field, as the window's label reads.
        QCOMPARE(c.text, QStringLiteral("Поле «Период очистки базы»: \"%1\" не является числом").arg(period));
        QCOMPARE(c.field, QStringLiteral("DelPeriod"));
    }
}

// Catches a replicator whose businesses go to the server after the replicator itself was refused, and a
// refusal that commits.
void tst_AdminModels::replicatorRefusedBusinessesStoreNothing() {
    m_scripted->server.answer(method::SetReplicatorDetail, -1);
    ReplicatorRecord r;
    r.name = QStringLiteral("Склад");
    r.delPeriod = QStringLiteral("30");
    r.businesses = QStringLiteral(",1,");
    QVERIFY(ReplicatorModel(m_scripted->session).save(-1, r).isNull());
    QCOMPARE(m_scripted->server.methods(),
             (QStringList{"BeginTruns", method::SetReplicatorDetail, "RollbackTrans"}));
    QCOMPARE(m_scripted->server.calls()[1].args.value(6).toDouble(), 30.0);
}

// Catches a refused save of the rights that drops the functions the user moved (the next OK must send
// them again) or believes them stored.
void tst_AdminModels::refusedRightsStayAsTheUserLeftThem() {
    DataPacket functions;
    functions.fields = {{QStringLiteral("id_Func"), FieldType::Integer},
                        {QStringLiteral("FuncName"), FieldType::String, 100},
                        {QStringLiteral("id_Business"), FieldType::Integer},
                        {QStringLiteral("id_Group"), FieldType::Integer}};
    DataPacket available = functions;
    available.rows = {{2001, QStringLiteral("Продажи"), Value(), Value()},
                      {2002, QStringLiteral("Закупки"), Value(), Value()}};
    m_scripted->server.rows(provider::dsGroupRights, available);
    m_scripted->server.rows(provider::dsGroupRights, functions);
    GroupRightsModel model(m_scripted->session);
    QVERIFY(model.load(4, 3, false).isEmpty());
    QVERIFY(model.canGrant());
    QVERIFY(!model.canRevoke());
    model.grant();
    QCOMPARE(model.held().recordCount(), 1);

    ApplyResult refused;
    refused.errors = {{0, QStringLiteral("нет прав")}};
    m_scripted->server.applyAnswer(provider::dsGroupRights, refused);
    QCOMPARE(model.save({}, {}), GroupRightsModel::Saved::FunctionsRefused);
    QCOMPARE(m_scripted->server.methods(), (QStringList{"BeginTruns", "RollbackTrans"}));
    QCOMPARE(model.held().recordCount(), 1);
    QCOMPARE(model.available().recordCount(), 1);

    QCOMPARE(model.save({}, {}), GroupRightsModel::Saved::Yes);
    QCOMPARE(m_scripted->server.applied().size(), 2);
    const RowChange& granted = m_scripted->server.applied()[1].changes.changes.value(0);
    QCOMPARE(granted.kind, RowChange::Kind::Insert);
    QCOMPARE(granted.newValues.value(0).toInt(), 2001);
    QCOMPARE(granted.newValues.value(2).toInt(), 3);
    QCOMPARE(granted.newValues.value(3).toInt(), 4);
}

RAVEL_TEST_GUILESS_MAIN(tst_AdminModels)

} // namespace tst_adminmodels

#include "tst_adminmodels.moc"
