#include "common/Names.h"
#include "filter/model/UFConditionEdit.h"
#include "filter/model/UniverseFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "tests/filter/model/FilterUniverse.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_ufconditionedit {

using namespace ravel;
using namespace filtertest;
using ravel::test::ScriptedConnection;

// Choosing another kind of condition in the conditions frame: what happens to the values typed for the
// kind before.
class tst_UFConditionEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesStayWhileTheNewKindTakesThem_data();
    void valuesStayWhileTheNewKindTakesThem();
};

void tst_UFConditionEdit::valuesStayWhileTheNewKindTakesThem_data() {
    QTest::addColumn<int>("prop");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("par2");

    QTest::newRow("equal to contains keeps the text") << PComment << 3 << 13 << "сок" << "";
    QTest::newRow("contains to begins with") << PComment << 13 << 15 << "сок" << "";
    QTest::newRow("to empty drops it") << PComment << 3 << 11 << "" << "";
    QTest::newRow("to not empty drops it") << PComment << 13 << 12 << "" << "";
    QTest::newRow("between to greater keeps the first") << PSumm << 9 << 5 << "10" << "";
    QTest::newRow("greater to between") << PSumm << 5 << 9 << "10" << "20";
    QTest::newRow("to true drops it") << PVisa << 3 << 1 << "" << "";
    QTest::newRow("to no operator drops it") << PSumm << 9 << 0 << "" << "";
    QTest::newRow("an unknown code is no operator") << PSumm << 9 << 77 << "" << "";
}

void tst_UFConditionEdit::valuesStayWhileTheNewKindTakesThem() {
    QFETCH(int, prop);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, par1);
    QFETCH(QString, par2);
    ScriptedConnection server;
    server.rows(names::provider::dsGetObj, relations());
    server.rows(names::provider::dsGetUnivPropList, properties());
    TTaskMasterClass task(&server);
    LoadFilterObjects(server, Univ, task);
    QVERIFY(AddCondition(task, Value(prop), Value(), Value(RelOper), from, prop == PSumm ? "10" : "сок", "20"));
    TFilterData& f = *task.GetFilter(0);
    QVERIFY(!f.GetCaption().isEmpty());

    SetConditionCode(f, to, &server);
    QCOMPARE(f.Par1, par1);
    QCOMPARE(f.GetPar2(), par2);
    // The description follows the new kind and values, never the old ones cached.
    QCOMPARE(f.GetCaption(), ConditionDescription(f, &server));
}

RAVEL_TEST_GUILESS_MAIN(tst_UFConditionEdit)

} // namespace tst_ufconditionedit

#include "tst_ufconditionedit.moc"
