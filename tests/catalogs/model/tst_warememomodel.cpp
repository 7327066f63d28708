/*
 * Tests the creation of many wares from a list of lines against a scripted server. For each
 * non-blank line the model first asks whether the name is free in the category and adds the ware
 * only if the answer is 1. The whole run is one transaction, so a single refused add rolls back
 * the wares before it. The caller gets the id of the first ware created and is told the progress
 * line by line.
 */
#include "catalogs/wares/model/WareMemoModel.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_warememomodel {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace method = ravel::names::method;

// The bulk creation's rules that need no database: what is sent per line, what is left out, and that a
// refused ware leaves none of the run.
class tst_WareMemoModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_scripted = std::make_unique<ScriptedSession>();
    }

    // Blank lines are not sent and a name the category holds already is left out, not refused.
    void createsOneWarePerNewName() {
        // The check answers 1 for the first name, 0 for the second and 1 for the third, so only
        // two adds follow, with ids 41 and 42. The blank line uses up no answer.
        m_scripted->server.answer(method::UN_Check_Ware, 1);
        m_scripted->server.answer(method::WareAdd, 41);
        m_scripted->server.answer(method::UN_Check_Ware, 0);
        m_scripted->server.answer(method::UN_Check_Ware, 1);
        m_scripted->server.answer(method::WareAdd, 42);
        WareMemoModel model(m_scripted->session);
        QVector<int> told;
        qint64 first = 0;
        QVERIFY(model.create(
            7, 99, {QStringLiteral(" Болт М6 "), QString(), QStringLiteral("Гайка"), QStringLiteral("Шайба")},
            [&told](int line, int count) { told.append(line * 10 + count); }, first));
        QCOMPARE(first, qint64(41));
        // Each entry is the line number times ten plus the total of 4 lines. The blank line and
        // the name left out are reported too, so the progress reaches the end.
        QCOMPARE(told, (QVector<int>{14, 24, 34, 44}));
        QCOMPARE(m_scripted->server.methods(),
                 (QStringList{QStringLiteral("BeginTruns"), method::UN_Check_Ware, method::WareAdd,
                              method::UN_Check_Ware, method::UN_Check_Ware, method::WareAdd,
                              QStringLiteral("CommitTrans")}));
        // Call 0 begins the transaction and call 1 checks the name, so the first add is call 2.
        // Its name has lost the blanks around it.
        const QVector<Value>& added = m_scripted->server.calls()[2].args;
        QCOMPARE(added.size(), 13);
        QCOMPARE(added[1], Value(7));
        QCOMPARE(added[2], Value(QStringLiteral("Болт М6")));
        QCOMPARE(added[6], Value(99));
    }

    // The node of unverified wares is no category: its wares go without one.
    void unverifiedNodeSendsNoCategory() {
        m_scripted->server.answer(method::UN_Check_Ware, 1);
        m_scripted->server.answer(method::WareAdd, 5);
        WareMemoModel model(m_scripted->session);
        qint64 first = 0;
        // An empty progress callback is allowed. The Null category must go to the name check as
        // well as to the add.
        QVERIFY(model.create(names::id::UnverifiedWares, 99, {QStringLiteral("Болт")}, {}, first));
        QVERIFY(m_scripted->server.calls()[1].args[1].isNull());
        QVERIFY(m_scripted->server.calls()[2].args[1].isNull());
    }

    void refusedWareLeavesNoneOfTheRun() {
        m_scripted->server.answer(method::UN_Check_Ware, 1);
        m_scripted->server.answer(method::WareAdd, 41);
        m_scripted->server.answer(method::UN_Check_Ware, 1);
        m_scripted->server.answer(method::WareAdd, -1);
        WareMemoModel model(m_scripted->session);
        qint64 first = 0;
        QVERIFY(!model.create(7, 99, {QStringLiteral("Болт"), QStringLiteral("Гайка")}, {}, first));
        // The first ware had received id 41 before the second was refused. After the rollback that
        // id belongs to nothing, so -1 is given back.
        QCOMPARE(first, qint64(-1));
        QCOMPARE(m_scripted->server.methods().last(), QStringLiteral("RollbackTrans"));
    }

private:
    std::unique_ptr<ScriptedSession> m_scripted;
};

RAVEL_TEST_GUILESS_MAIN(tst_WareMemoModel)

} // namespace tst_warememomodel

#include "tst_warememomodel.moc"
