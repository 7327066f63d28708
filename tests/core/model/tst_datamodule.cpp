#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_datamodule {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace method = ravel::names::method;

// The session's rules that need no database, run over a scripted connection.
class tst_DataModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_scripted = std::make_unique<ScriptedSession>(7);
    }

    void hasRight_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("held");
        QTest::newRow("granted") << false << 1 << true;
        QTest::newRow("granted above one") << false << 3 << true;
        QTest::newRow("denied") << false << 0 << false;
        // A menu asks before anything shows: a server that cannot answer grants nothing, and says nothing.
        QTest::newRow("server error") << true << 1 << false;
    }
    void hasRight() {
        QFETCH(bool, refused);
        QFETCH(int, answer);
        QFETCH(bool, held);
        if (refused)
            m_scripted->server.refuse(method::Rights_GetUserRights, QStringLiteral("сбой"));
        else
            m_scripted->server.answer(method::Rights_GetUserRights, answer);
        QCOMPARE(m_scripted->session.HasRight(2008, 5), held);
        // The user asked about is always the session's own.
        QCOMPARE(m_scripted->server.calls().size(), 1);
        QCOMPARE(m_scripted->server.calls()[0].args, (QVector<Value>{2008, 5, 7}));
    }

    void singleObjectTakesTheOutArguments() {
        m_scripted->server.answer(method::SnglObj_Acc, 1, {Value::unassigned(), QStringLiteral("Касса"), 12,
                                                  QStringLiteral("Торговля"), 3});
        Value name, id, bsnName, bsn;
        QVERIFY(m_scripted->session.SingleAcc(name, id, bsnName, bsn));
        QCOMPARE(name.toString(), QStringLiteral("Касса"));
        QCOMPARE(id.toInt(), 12);
        QCOMPARE(bsn.toInt(), 3);

        m_scripted->server.answer(method::SnglObj_Acc, 0);
        Value untouched = 99;
        QVERIFY(!m_scripted->session.SingleAcc(name, untouched, bsnName, bsn));
        QCOMPARE(untouched.toInt(), 99);
    }

    void defaultPriceWithoutWarehouseAsksNothing() {
        Value price = 5, extra = 6;
        double amount = 2;
        QCOMPARE(m_scripted->session.GetDefPrice(10, Value(), price, extra, amount), 0);
        QVERIFY(price.isNull());
        QVERIFY(extra.isNull());
        QVERIFY(m_scripted->server.calls().isEmpty());
    }

    // A commit the server refuses must not leave the level open: the guard still rolls it back.
    void refusedCommitIsRolledBack() {
        m_scripted->server.refuse(method::CommitTrans, QStringLiteral("запись отклонена"));
        // The scripted refusal takes the commit's place; the rollback that follows is answered by itself.
        try {
            ServerTransGuard trans(&m_scripted->server);
            trans.Commit();
            QFAIL("the refused commit did not raise");
        } catch (const ServerError& e) {
            QCOMPARE(e.message(), QStringLiteral("запись отклонена"));
        }
        QCOMPARE(m_scripted->server.methods(),
                 (QStringList{method::BeginTruns, method::CommitTrans, method::RollbackTrans}));
    }

    void transactionWithoutConnectionIsRefused() {
        QVERIFY_THROWS_EXCEPTION(Error, ServerTransGuard(nullptr));
    }

private:
    std::unique_ptr<ScriptedSession> m_scripted;
};

RAVEL_TEST_GUILESS_MAIN(tst_DataModule)

} // namespace tst_datamodule

#include "tst_datamodule.moc"
