#include "app/client/ClientMain.h"
#include "core/Openers.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_clientopeners {

// The client's start-up registration: every subsystem it links is marked linked, so an opener one of them
// forgets is named by the start-up check instead of silently disabling its command.
class tst_ClientOpeners : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Openers::get().clear(); }

    void theClientLeavesNoLinkedOpenerUnset();
    void aForgottenCostingOpenerIsNamed();
};

void tst_ClientOpeners::theClientLeavesNoLinkedOpenerUnset() {
    RegisterClientOpeners();
    for (Subsystem s : {Subsystem::Core, Subsystem::Catalogs, Subsystem::Operations, Subsystem::Archive,
                        Subsystem::Filter, Subsystem::Accounts, Subsystem::Documents, Subsystem::Costing})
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

RAVEL_TEST_MAIN(tst_ClientOpeners)

} // namespace tst_clientopeners

#include "tst_clientopeners.moc"
