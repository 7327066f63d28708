/*
 * Runs the distribution, extra-data and message models against a scripted server and checks the
 * calls they make and the results they report. Answers are scripted before the model is used and
 * are handed out in order; the recorded calls are compared afterwards. Saving an order of extra
 * data or a message is wrapped in a transaction, which shifts the first real call to index 1.
 * Distribution saves and single extra-data edits go out alone, so theirs is call 0. What counts as
 * success depends on the method: an add answers an id, an edit answers 1.
 */
#include "catalogs/dictionaries/model/DistribDictModel.h"
#include "catalogs/dictionaries/model/ExtDataModel.h"
#include "catalogs/dictionaries/model/MsgModel.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_dictionarymodels {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace method = ravel::names::method;
namespace provider = ravel::names::provider;

// The dictionaries' rules that need no database: what the distribution, extra-data and message models send
// and what a refusal leaves.
class tst_DictionaryModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fresh session for every test and data row. The 7 is the session's user id, which the
    // message tests expect to find in the calls.
    void init() {
        m_scripted = std::make_unique<ScriptedSession>(7);
    }

    // A Null id means an add, whose answer is the new id. The saved column is what save() returns,
    // and Null there means that nothing was stored.
    void distributionSaveAnswersTheSavedId_data() {
        QTest::addColumn<Value>("id");
        QTest::addColumn<Value>("answer");
        QTest::addColumn<Value>("saved");
        QTest::newRow("added") << Value() << Value(31) << Value(31);
        QTest::newRow("add refused") << Value() << Value(-1) << Value();
        QTest::newRow("add unanswered") << Value() << Value() << Value();
        // A rename answers 1 when done, never the id: the edited one keeps its own.
        QTest::newRow("renamed") << Value(12) << Value(1) << Value(12);
        // A refused rename gives Null and not the id 12, so the caller can tell it from a rename
        // that was done.
        QTest::newRow("rename refused") << Value(12) << Value(0) << Value();
        // Only 1 confirms a rename. An answer of 12 counts as a failure even though it equals the
        // id sent.
        QTest::newRow("rename answering an id") << Value(12) << Value(12) << Value();
    }
    void distributionSaveAnswersTheSavedId() {
        QFETCH(Value, id);
        QFETCH(Value, answer);
        QFETCH(Value, saved);
        const DistribKind& kind = DistribKind::functional();
        // The kind supplies the method names, so the same model serves several dictionaries. A
        // Null id picks its add method.
        m_scripted->server.answer(id.isNull() ? kind.addMethod : kind.editMethod, answer);
        DistribDictModel model(m_scripted->session, kind);
        QCOMPARE(model.save(id, QStringLiteral("Аренда"), Value(2)), saved);
        // The last argument of save(), 2 here, is sent only when adding; a rename sends just the
        // id and the name.
        QCOMPARE(m_scripted->server.calls()[0].args,
                 id.isNull() ? (QVector<Value>{QStringLiteral("Аренда"), 2})
                             : (QVector<Value>{id, QStringLiteral("Аренда")}));
    }

    // Every marked row is sent even after a refusal, and one refusal is enough to tell the user.
    void distributionDeleteGoesOnAfterARefusal() {
        const DistribKind& kind = DistribKind::formal();
        m_scripted->server.answer(kind.delMethod, 0);
        m_scripted->server.answer(kind.delMethod, 1);
        DistribDictModel model(m_scripted->session, kind);
        // The result is true when something was refused, not when all went well. Here row 1 is
        // refused, row 2 is still sent and deleted, and the answer is true.
        QVERIFY(model.remove({Value(1), Value(2)}));
        QCOMPARE(m_scripted->server.calls().size(), 2);
        m_scripted->server.answer(kind.delMethod, 1);
        QVERIFY(!model.remove({Value(3)}));
    }

    // The order is stored whole or not at all: a refused place rolls back the ones before it and sends no
    // more.
    void refusedPlaceRollsTheOrderBack() {
        const QVector<TEDP> order{{5, 1, 2, QStringLiteral("Номер договора"), true},
                                  {6, 3, 1, QStringLiteral("Дата оплаты"), false},
                                  {7, 2, 4, QStringLiteral("Склад"), false}};
        // Two answers for three entries: the second is the refusal, so the third entry must never
        // be sent.
        m_scripted->server.answer(method::OP_Oper_ExtDataNamesEdit, 1);
        m_scripted->server.answer(method::OP_Oper_ExtDataNamesEdit, 0);
        ExtDataModel model(m_scripted->session);
        QVERIFY(!model.saveOrder(Value(2), order));
        QCOMPARE(m_scripted->server.methods(),
                 (QStringList{QStringLiteral("BeginTruns"), method::OP_Oper_ExtDataNamesEdit,
                              method::OP_Oper_ExtDataNamesEdit, QStringLiteral("RollbackTrans")}));
        // Each goes visible, with its place in the list as the last argument.
        QCOMPARE(m_scripted->server.calls()[1].args,
                 (QVector<Value>{5, 2, 1, 2, QStringLiteral("Номер договора"), true, true, 0}));
        // Places count from 0 in list order, so the second entry goes with place 1.
        QCOMPARE(m_scripted->server.calls()[2].args[7], Value(1));
    }

    // An edit of one entry passes Null where saveOrder() passes the place, so no place number is
    // sent. It also opens no transaction, which makes the method itself call 0.
    void renameKeepsThePlace() {
        m_scripted->server.answer(method::OP_Oper_ExtDataNamesEdit, 1);
        ExtDataModel model(m_scripted->session);
        QVERIFY(model.edit({9, 2, 11, QStringLiteral("Маршрут"), false}, Value(3), false));
        QCOMPARE(m_scripted->server.calls()[0].args,
                 (QVector<Value>{9, 3, 2, 11, QStringLiteral("Маршрут"), false, false, Value()}));
        m_scripted->server.answer(method::OP_Oper_ExtDataNamesEdit, 0);
        QVERIFY(!model.edit({9, 2, 11, QStringLiteral("Маршрут"), false}, Value(3), true));
    }

    // Id -1 stands for a new message, whose refusal is -1 or no answer at all. An edit is refused
    // with 0.
    void refusedMessageStoresNothing_data() {
        QTest::addColumn<Value>("id");
        QTest::addColumn<Value>("answer");
        QTest::newRow("new, refused") << Value(-1) << Value(-1);
        QTest::newRow("new, unanswered") << Value(-1) << Value();
        QTest::newRow("edit, refused") << Value(40) << Value(0);
    }
    void refusedMessageStoresNothing() {
        QFETCH(Value, id);
        QFETCH(Value, answer);
        const QString sentMethod = id.toInt() == -1 ? QString(method::MSG_Add) : QString(method::MSG_Edit);
        m_scripted->server.answer(sentMethod, answer);
        MsgModel model(m_scripted->session);
        MsgRecord rec;
        rec.id = id;
        rec.body = QStringLiteral("Нет курса евро");
        QVERIFY(!model.save(rec));
        // The record must keep the id it came with: neither a Null nor a 0 from the server may
        // replace it.
        QCOMPARE(rec.id, id);
        QCOMPARE(m_scripted->server.methods(),
                 (QStringList{QStringLiteral("BeginTruns"), sentMethod, QStringLiteral("RollbackTrans")}));
    }

    // A new message is the session user's; an empty answer goes as Null.
    void newMessageIsTheUsersOwn() {
        // The answer to an add is the new message's id, which save() writes into the record.
        m_scripted->server.answer(method::MSG_Add, 55);
        MsgModel model(m_scripted->session);
        MsgRecord rec;
        rec.body = QStringLiteral("Не печатается счет-фактура");
        // Set on purpose to differ from the session user: the call below must carry 7 and not 99.
        rec.author = 99;
        rec.state = 2;
        QVERIFY(model.save(rec));
        QCOMPARE(rec.id, Value(55));
        QCOMPARE(m_scripted->server.calls()[1].args,
                 (QVector<Value>{QStringLiteral("Не печатается счет-фактура"), 7, false, Value(), Value(),
                                 2}));
        QCOMPARE(m_scripted->server.methods().last(), QStringLiteral("CommitTrans"));
    }

    // The last argument of openList() decides whose messages are asked for: true sends the session
    // user's id 7, false sends Null, which sets no user.
    void messageListAsksForTheUsersOwnOnly() {
        DataPacket empty;
        empty.fields.append({QStringLiteral("id_Msg"), FieldType::Integer});
        m_scripted->server.rows(provider::dsMSG, empty);
        // The list is opened twice, so two empty packets are scripted.
        m_scripted->server.rows(provider::dsMSG, empty);
        MsgModel model(m_scripted->session);
        ClientDataSet list;
        model.bindList(list);
        const DateTime day = DateTime::now();
        model.openList(list, day, day, Value(false), Value(), true);
        QCOMPARE(list.param(QStringLiteral("@id_User")), Value(7));
        QCOMPARE(list.param(QStringLiteral("@WasRead")), Value(false));
        list.close();
        // Here the read flag is left out and the closed flag set, the reverse of the first call,
        // which shows that each reaches its own parameter.
        model.openList(list, day, day, Value(), Value(true), false);
        QVERIFY(list.param(QStringLiteral("@id_User")).isNull());
        QCOMPARE(list.param(QStringLiteral("@Closed")), Value(true));
    }

private:
    // Recreated by init(); the models in the tests work on its session and must not outlive it.
    std::unique_ptr<ScriptedSession> m_scripted;
};

RAVEL_TEST_GUILESS_MAIN(tst_DictionaryModels)

} // namespace tst_dictionarymodels

#include "tst_dictionarymodels.moc"
