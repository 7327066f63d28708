#include "app/client/ClientMain.h"
#include "core/Openers.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <functional>
#include <map>

namespace tst_clientopeners {

// The client's start-up registration: every subsystem it links is marked linked, so an opener one of them
// forgets is named by the start-up check instead of silently disabling its command.
class tst_ClientOpeners : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Openers::get().clear(); }

    void theClientLeavesNoLinkedOpenerUnset();
    void aForgottenCostingOpenerIsNamed();
    void aForgottenOpenerOfEveryAreaIsNamed_data();
    void aForgottenOpenerOfEveryAreaIsNamed();
};

void tst_ClientOpeners::theClientLeavesNoLinkedOpenerUnset() {
    RegisterClientOpeners();
    for (Subsystem s : {Subsystem::Core, Subsystem::Catalogs, Subsystem::Operations, Subsystem::Archive,
                        Subsystem::Filter, Subsystem::Accounts, Subsystem::Balances, Subsystem::Autoposting,
                        Subsystem::Documents, Subsystem::Costing})
        QVERIFY2(Openers::get().isLinked(s), qPrintable(QString::number(int(s))));
    QCOMPARE(Openers::get().missing(), QStringList());
}

void tst_ClientOpeners::aForgottenCostingOpenerIsNamed() {
    RegisterClientOpeners();
    Openers::get().command(MainCommand::aInvRep).reset();
    Openers::get().ShowMovWH.reset();
    Openers::get().ShowInvMain.reset();
    QCOMPARE(Openers::get().missing(), (QStringList{"aInvRep", "ShowMovWH", "ShowInvMain"}));
}

// Catches a subsystem whose openers are set but never marked linked: the start-up check would pass over
// its forgotten opener and leave the command silently disabled. Openers of the balances (with the budgets')
// and of the auto-posting.
void tst_ClientOpeners::aForgottenOpenerOfEveryAreaIsNamed_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("balance command") << "aBalanceArc";
    QTest::newRow("balance detail") << "ShowBlnDetail";
    QTest::newRow("budget list") << "aBJList";
    QTest::newRow("budget node picker") << "SelectBJTreeNode";
    QTest::newRow("generation constants") << "aCnstItem";
    QTest::newRow("auto-posting run") << "GenerateAPOperations";
    QTest::newRow("interest accrual") << "ShowAPNOper";
    QTest::newRow("archive's constants panel") << "ShowCnstPanel";
}

void tst_ClientOpeners::aForgottenOpenerOfEveryAreaIsNamed() {
    QFETCH(QString, name);
    RegisterClientOpeners();
    Openers& o = Openers::get();
    const std::map<QString, std::function<void()>> forget = {
        {"aBalanceArc", [&] { o.command(MainCommand::aBalanceArc).reset(); }},
        {"ShowBlnDetail", [&] { o.ShowBlnDetail.reset(); }},
        {"aBJList", [&] { o.command(MainCommand::aBJList).reset(); }},
        {"SelectBJTreeNode", [&] { o.SelectBJTreeNode.reset(); }},
        {"aCnstItem", [&] { o.command(MainCommand::aCnstItem).reset(); }},
        {"GenerateAPOperations", [&] { o.GenerateAPOperations.reset(); }},
        {"ShowAPNOper", [&] { o.ShowAPNOper.reset(); }},
        {"ShowCnstPanel", [&] { o.ShowCnstPanel.reset(); }},
    };
    forget.at(name)();
    QCOMPARE(o.missing(), QStringList{name});
}

RAVEL_TEST_MAIN(tst_ClientOpeners)

} // namespace tst_clientopeners

#include "tst_clientopeners.moc"
