/*
 * Checks FltPropAllowed, which decides whether a node may be chosen, against the sixteen
 * combinations of four allowed kinds. A row names a node by relation and property; the test loads
 * the universe into a task, looks the node up there and compares the answer with the one kind the
 * row says it needs. Nodes that need no kind must be refused in all combinations.
 */
#include "common/Names.h"
#include "filter/model/UFPropChoice.h"
#include "filter/model/UniverseFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "tests/filter/model/FilterUniverse.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_ufpropchoice {

using namespace ravel;
using namespace filtertest;
using ravel::test::ScriptedConnection;

// The property selector's "OK": each node of the small universe against every set of allowed kinds. A node
// is named by the one kind that lets it be chosen, or by none.
class tst_UFPropChoice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nodeKindAgainstAllowedKinds_data();
    void nodeKindAgainstAllowedKinds();
};

void tst_UFPropChoice::nodeKindAgainstAllowedKinds_data() {
    QTest::addColumn<int>("rel");
    QTest::addColumn<int>("prop"); // 0: the relation's object; -1: a property group (no database item)
    QTest::addColumn<QString>("needs");

    struct Node {
        const char* name;
        int rel, prop;
        // One of "numbers", "dates", "strings" or "objects"; empty for a node that no combination
        // admits.
        const char* needs;
    };
    const Node nodes[] = {
        {"real property", RelOper, PSumm, "numbers"},
        {"whole property", RelOper, PNum, "numbers"},
        {"date property", RelOper, PDate, "dates"},
        {"text property", RelOper, PComment, "strings"},
        {"text property of an object", RelCA, PCity, "strings"},
        {"Boolean property", RelOper, PVisa, ""},
        {"property of a detail", RelLine, PLineSumm, ""},
        {"whole property of a detail", RelLine, PLineItem, ""},
        {"property of the extra data", RelExt, PExtText, "strings"},
        {"root object", RelOper, 0, "objects"},
        {"object", RelCA, 0, "objects"},
        {"object below an object", RelGroup, 0, "objects"},
        {"detail object", RelLine, 0, ""},
        {"extra-data object", RelExt, 0, ""},
        {"property group", RelCA, -1, ""},
    };
    for (const Node& n : nodes)
        QTest::newRow(n.name) << n.rel << n.prop << QString::fromLatin1(n.needs);
}

void tst_UFPropChoice::nodeKindAgainstAllowedKinds() {
    QFETCH(int, rel);
    QFETCH(int, prop);
    QFETCH(QString, needs);
    ScriptedConnection server;
    server.rows(names::provider::dsGetObj, relations());
    server.rows(names::provider::dsGetUnivPropList, properties());
    TTaskMasterClass task(&server);
    LoadFilterObjects(server, Univ, task);
    // Stays null for a property group, which FltPropAllowed must refuse under every combination.
    const TUFDBObj* node = nullptr;
    if (prop > 0)
        node = task.FindProp(prop, rel);
    else if (prop == 0)
        node = task.FindRel(Value(rel));
    // Without this check a node missing from the universe would reach FltPropAllowed as null and
    // could pass unnoticed in the rows with an empty needs.
    QVERIFY(prop < 0 || node);

    for (int bits = 0; bits < 16; ++bits) {
        // Each bit switches one kind: 0 allows none, 15 all four. The expected value reads the
        // kinds back by field name, so it holds in whatever order the structure declares them.
        const UFPropKinds kinds{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
        const bool expected = (needs == "numbers" && kinds.numbers) || (needs == "dates" && kinds.dates) ||
                              (needs == "strings" && kinds.strings) || (needs == "objects" && kinds.objects);
        QVERIFY2(FltPropAllowed(node, kinds) == expected, qPrintable(QStringLiteral("allowed kinds %1").arg(bits)));
    }
}

RAVEL_TEST_GUILESS_MAIN(tst_UFPropChoice)

} // namespace tst_ufpropchoice

#include "tst_ufpropchoice.moc"
