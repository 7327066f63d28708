#include "catalogs/explorer/model/NewObjModel.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_newobjmodel {

using namespace ravel;
using ravel::test::ScriptedConnection;
using ravel::test::ScriptedSession;
namespace method = ravel::names::method;

// The approval's rules that need no database: which relink goes to the server and what counts as done.
class tst_NewObjModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void relink_data();
    void relink();
    void deletionCountsOnlyOne();
};

// Catches an object relinked onto itself, a kind without a relink sent anyway, or the target sent as the
// text the selector gave instead of its id.
void tst_NewObjModel::relink_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<Value>("target");
    QTest::addColumn<QString>("method");
    QTest::newRow("ware onto another") << 8 << Value(QStringLiteral("31")) << QString(method::LNK_Goods);
    QTest::newRow("representative") << 7 << Value(31) << QString(method::LNK_Repr);
    QTest::newRow("onto itself") << 8 << Value(12) << QString();
    QTest::newRow("nothing chosen") << 2 << Value() << QString();
    QTest::newRow("counterparty: no relink") << 5 << Value(31) << QString();
}

void tst_NewObjModel::relink() {
    QFETCH(int, kind);
    QFETCH(Value, target);
    QFETCH(QString, method);
    ScriptedSession scripted;
    ScriptedConnection& server = scripted.server;
    if (!method.isEmpty())
        server.answer(method, true);
    QCOMPARE(NewObjModel(scripted.session).relink(static_cast<quint8>(kind), 12, target), !method.isEmpty());
    if (method.isEmpty()) {
        QVERIFY(server.calls().isEmpty());
        return;
    }
    QCOMPARE(server.methods(), QStringList{method});
    QCOMPARE(server.calls()[0].args, (QVector<Value>{12, 31}));
}

// Catches a row taken off the list when the server answered anything but 1.
void tst_NewObjModel::deletionCountsOnlyOne() {
    ScriptedSession scripted;
    ScriptedConnection& server = scripted.server;
    server.answer(method::CH_Deleted, 1);
    server.answer(method::CH_Deleted, 0);
    server.answer(method::CH_Deleted, Value());
    NewObjModel model(scripted.session);
    QVERIFY(model.remove(5, 8));
    QVERIFY(!model.remove(5, 8));
    QVERIFY(!model.remove(5, 8));
    QCOMPARE(server.calls()[0].args, (QVector<Value>{5, 8}));
}

RAVEL_TEST_GUILESS_MAIN(tst_NewObjModel)

} // namespace tst_newobjmodel

#include "tst_newobjmodel.moc"
