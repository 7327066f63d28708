/*
 * Drives the counterparty and group models against a scripted session instead of a live server.
 * Each test queues the rows and answers the server will give, calls the model as a window would,
 * then compares the model's result and the recorded calls with what is expected. Answers must be
 * queued before the model call that uses them, and in the order the model asks. An answer of -1
 * plays the server saying that a name is taken.
 */
#include "catalogs/base/model/CaTexts.h"
#include "catalogs/base/model/GroupTreeModel.h"
#include "catalogs/counterparties/model/CounterpartyListModel.h"
#include "catalogs/counterparties/model/ReprPropModel.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_counterpartymodels {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace method = ravel::names::method;
namespace provider = ravel::names::provider;

// The counterparties' and group trees' rules that need no database: what refuses a representative before
// it is saved and what the name check is sent, and which group calls go out for a name the server refuses.
class tst_CounterpartyModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before every data row as well as every test function, so queued answers and
    // recorded calls never carry over and call indexes start at 0 in each row.
    void init() {
        m_scripted = std::make_unique<ScriptedSession>();
    }

    void representativeCheck_data();
    void representativeCheck();
    void takenGroupNameAddsNothing();
    void groupCallsCarryTheParentForAccountsOnly_data();
    void groupCallsCarryTheParentForAccountsOnly();

private:
    std::unique_ptr<ScriptedSession> m_scripted;
};

// Builds a packet with columns but no rows. String columns get size 100 and the others 0, so
// "Name" becomes {Name, String, 100} and "id_Repr" becomes {id_Repr, Integer, 0}.
DataPacket packetOf(std::initializer_list<std::pair<const char*, FieldType>> fields) {
    DataPacket p;
    for (const auto& [name, type] : fields)
        p.fields.append({QString::fromLatin1(name), type, type == FieldType::String ? 100 : 0});
    return p;
}

// Catches a representative sent without a name (a legal person's, or any of a person's three), without the
// counterparty the window asks for, a name check sent the person's names in another order than the
// server stores them, and a taken name focusing the wrong field.
void tst_CounterpartyModels::representativeCheck_data() {
    QTest::addColumn<bool>("legal");
    QTest::addColumn<QString>("caName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("person"); // first, middle, last
    QTest::addColumn<int>("answer");         // of the name check; 0: not asked
    QTest::addColumn<QString>("sentName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    // Three empty strings rather than an empty list, because the test reads person[0] to person[2]
    // in every row.
    const QStringList nobody{"", "", ""};
    QTest::newRow("legal, free") << true << "Альфа"
                                 << "Бухгалтерия" << nobody << 1 << "Бухгалтерия"
                                 << ""
                                 << "";
    // Two spaces must count as no name, and the refusal must come before the server is asked.
    QTest::newRow("legal, no name") << true << "Альфа"
                                    << "  " << nobody << 0 << "" << CaTexts::TxtNoName << "Name";
    // The test chooses id 12 in this row too, so it is the blank counterparty name alone that
    // causes the refusal.
    QTest::newRow("no counterparty") << true << " "
                                     << "Бухгалтерия" << nobody << 0 << "" << TxtCaNoCAName << "CAName";
    QTest::newRow("person, no names") << false << "Альфа"
                                      << "" << nobody << 0 << "" << TxtCaNoPersonName << "LastName";
    // One of the three names is enough, and the missing ones must leave no stray spaces in the
    // name sent.
    QTest::newRow("person, middle name only") << false << "Альфа"
                                              << "" << QStringList{"", "Петрович", ""} << 1 << "Петрович"
                                              << ""
                                              << "";
    QTest::newRow("person, taken")
        << false << "Альфа"
        << "" << QStringList{"Иван", "Петрович", "Сидоров"} << -1 << "Иван Петрович Сидоров"
        << "Представитель с таким названием у контрагента \"Альфа\" уже существует. Измените его"
        << "LastName";
    // Same refusal text as for a person, but the field is Name, since a legal person has no last
    // name to correct.
    QTest::newRow("legal, taken") << true << "Альфа"
                                  << "Склад" << nobody << -1 << "Склад"
                                  << "Представитель с таким названием у контрагента \"Альфа\" уже "
                                     "существует. Измените его"
                                  << "Name";
}

void tst_CounterpartyModels::representativeCheck() {
    QFETCH(bool, legal);
    QFETCH(QString, caName);
    QFETCH(QString, name);
    QFETCH(QStringList, person);
    QFETCH(int, answer);
    QFETCH(QString, sentName);
    QFETCH(QString, text);
    QFETCH(QString, field);
    // These three packets must be queued before load(-1). They carry columns only, as nothing is
    // stored yet for a new representative.
    m_scripted->server.rows(provider::dsReprProp, packetOf({{"id_Repr", FieldType::Integer},
                                                   {"id_ContrAgent", FieldType::Integer},
                                                   {"CAName", FieldType::String},
                                                   {"isJur", FieldType::Boolean},
                                                   {"Name", FieldType::String},
                                                   {"FirstName", FieldType::String},
                                                   {"MiddleName", FieldType::String},
                                                   {"LastName", FieldType::String},
                                                   {"Disabled", FieldType::Boolean},
                                                   {"NeedSend", FieldType::Boolean},
                                                   {"id_Bsn", FieldType::Integer}}));
    m_scripted->server.rows(provider::dsReprComment, packetOf({{"id_Repr", FieldType::Integer}}));
    m_scripted->server.rows(provider::dsReprContact, packetOf({{"id_Repr", FieldType::Integer}}));
    ReprPropModel model(m_scripted->session);
    model.load(-1);
    model.chooseContrAgent(12, caName);
    model.setIsJur(legal);
    ClientDataSet& rec = model.cdsReprProp;
    rec.edit();
    rec.fieldByName("Name")->setValue(name);
    rec.fieldByName("FirstName")->setValue(person[0]);
    rec.fieldByName("MiddleName")->setValue(person[1]);
    rec.fieldByName("LastName")->setValue(person[2]);
    rec.post();
    // Queued only where the name check should be sent; in the other rows an unused answer would
    // make exhausted() fail below.
    if (answer != 0)
        m_scripted->server.answer(method::UN_Check_CA_Repr, answer);

    const ModelCheck c = model.check(true);
    QCOMPARE(c.text, text);
    QCOMPARE(c.field, field);
    QVERIFY(m_scripted->server.exhausted());
    // Reading the datasets in load() does not show up in calls(), so an empty list here means that
    // the name check was never sent.
    if (answer == 0) {
        QVERIFY(m_scripted->server.calls().isEmpty());
        return;
    }
    QCOMPARE(m_scripted->server.calls().size(), 1);
    // 12 is the id given to chooseContrAgent and -1 matches the id given to load().
    QCOMPARE(m_scripted->server.calls()[0].args, (QVector<Value>{12, sentName, -1}));
}

// Catches a group added under a name the server says is taken.
void tst_CounterpartyModels::takenGroupNameAddsNothing() {
    m_scripted->server.answer(method::UN_Check_CAGroup, -1);
    CounterpartyListModel model(m_scripted->session);
    try {
        model.addGroup(3, QStringLiteral("Поставщики"), true);
        // Without this the test would carry on past an addGroup that did not throw.
        QFAIL("a taken name was added");
    } catch (const Error& e) {
        QCOMPARE(e.message(), CaTexts::TxtGroupExists);
    }
    // The check is the only call recorded, so no add followed it.
    QCOMPARE(m_scripted->server.methods(), QStringList{method::UN_Check_CAGroup});
    QCOMPARE(m_scripted->server.calls()[0].args, (QVector<Value>{3, QStringLiteral("Поставщики"), -1}));
}

// Catches the parent group sent for a kind whose server methods take none (the arguments would shift), or
// left out for the accounts, whose groups nest.
void tst_CounterpartyModels::groupCallsCarryTheParentForAccountsOnly_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("argCount");
    QTest::newRow("accounts") << int(GroupTreeModel::Accounts) << 5;
    QTest::newRow("representatives") << int(GroupTreeModel::Representatives) << 4;
    QTest::newRow("warehouses") << int(GroupTreeModel::Warehouses) << 4;
}

void tst_CounterpartyModels::groupCallsCarryTheParentForAccountsOnly() {
    QFETCH(int, kind);
    QFETCH(int, argCount);
    // The first two answers serve addGroup: the name is free, then the new id 44. The third
    // refuses the name in editGroup.
    m_scripted->server.answer(method::xxx_Group_Check_v2, 1);
    m_scripted->server.answer(method::xxx_Group_Add_v2, 44);
    m_scripted->server.answer(method::xxx_Group_Check_v2, -1);
    GroupTreeModel model(m_scripted->session, kind);
    // Parent 7 is passed for every kind; it is the model that must leave it out for
    // representatives and warehouses.
    QCOMPARE(model.addGroup(3, QStringLiteral("Кассы"), true, 7).toInt(), 44);
    QVERIFY_THROWS_EXCEPTION(Error, model.editGroup(3, 44, QStringLiteral("Банки"), false, 7));
    // The list ends with the second check, which shows that the refused edit sent no change.
    QCOMPARE(m_scripted->server.methods(),
             (QStringList{method::xxx_Group_Check_v2, method::xxx_Group_Add_v2, method::xxx_Group_Check_v2}));
    // The parent goes last, so positions 0 to 3 mean the same with four or five arguments, and
    // args[4] may be read only for accounts.
    for (const auto& call : m_scripted->server.calls()) {
        QCOMPARE(call.args.size(), argCount);
        QCOMPARE(call.args[0].toInt(), kind);
        if (argCount == 5)
            QCOMPARE(call.args[4].toInt(), 7);
    }
    // Position 3 differs by method: the add carries the flag true there, while the check made for
    // an edit carries 44, the id of the group being edited.
    QCOMPARE(m_scripted->server.calls()[1].args[3].toBool(), true);
    QCOMPARE(m_scripted->server.calls()[2].args[3].toInt(), 44);
}

RAVEL_TEST_GUILESS_MAIN(tst_CounterpartyModels)

} // namespace tst_counterpartymodels

#include "tst_counterpartymodels.moc"
