#include "catalogs/CatalogOpeners.h"
#include "core/Openers.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_openers {

// The catalogs set every opener they own: one left out would disable its command or chooser silently.
class tst_Openers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Openers::get().clear(); }

    void catalogsLeaveNothingOfTheirsMissing();
    void aForgottenCatalogOpenerIsNamed();
};

void tst_Openers::catalogsLeaveNothingOfTheirsMissing() {
    QVERIFY(Openers::get().missing().isEmpty()); // nothing linked yet
    RegisterCatalogOpeners();
    QVERIFY(Openers::get().isLinked(Subsystem::Catalogs));
    QCOMPARE(Openers::get().missing(), QStringList());
    // The openers of subsystems not linked into this test are pending, the catalogs' are not.
    const QStringList pending = Openers::get().pending();
    QVERIFY(pending.contains("aArc"));
    QVERIFY(pending.contains("ShowBalance_v2")); // the counterparty list's "Взаиморасчеты"
    QVERIFY(pending.contains("ShowAccCard_v2")); // the account list's "Карточка счета"
    QVERIFY(!pending.contains("aCatalogs"));
    QVERIFY(!pending.contains("SelectObjectHook: SelectWareCtg"));
}

void tst_Openers::aForgottenCatalogOpenerIsNamed() {
    RegisterCatalogOpeners();
    Openers::get().picker(MainPicker::SelectMesValue).reset();
    Openers::get().SelectCA.reset();
    QCOMPARE(Openers::get().missing(), (QStringList{"SelectObjectHook: SelectMesValue", "SelectCA"}));
}

RAVEL_TEST_MAIN(tst_Openers)

} // namespace tst_openers

#include "tst_openers.moc"
