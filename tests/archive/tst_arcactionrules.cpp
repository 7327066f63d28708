#include "archive/model/ArcActionRules.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_arcactionrules {

// When the archive's actions on operations are enabled, row by row. A row is described by the facts the
// rules read; each case names the action and the one fact that decides it.

ArcRowFacts row(int kind) {
    ArcRowFacts r;
    r.exists = true;
    r.kind = kind;
    return r;
}

ArcRowFacts with(ArcRowFacts r, const std::function<void(ArcRowFacts&)>& change) {
    change(r);
    return r;
}

class tst_ArcActionRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enabledStates_data();
    void enabledStates();
};

void tst_ArcActionRules::enabledStates_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<ArcRowFacts>("facts");
    QTest::addColumn<bool>("enabled");

    const ArcRowFacts none;
    const ArcRowFacts ware = row(1);
    const auto visaed = [](ArcRowFacts& r) { r.visaed = true; };
    const auto blocked = [](ArcRowFacts& r) { r.blocked = true; };
    const auto checked = [](ArcRowFacts& r) { r.hasChecker = true; };
    const auto marked = [](ArcRowFacts& r) { r.operState = -1; };
    const auto twoSelected = [](ArcRowFacts& r) { r.selected = 2; };
    const auto oneSelected = [](ArcRowFacts& r) { r.selected = 1; };

    QTest::newRow("open: a row") << "aProperty" << ware << true;
    QTest::newRow("open: no rows") << "aProperty" << none << false;
    QTest::newRow("refresh: no rows") << "aRefreshe" << none << true;
    QTest::newRow("delete: unvisaed") << "aDelete" << ware << true;
    QTest::newRow("delete: visaed") << "aDelete" << with(ware, visaed) << false;
    QTest::newRow("copy: empty operation") << "aNewCopyOper2" << row(0) << true;
    QTest::newRow("copy: rate difference") << "aNewCopyOper2" << row(-1) << false;
    QTest::newRow("copy: reservation") << "aNewCopyOper2" << row(201) << true;
    QTest::newRow("correction: empty operation") << "aNewCor" << row(0) << false;
    QTest::newRow("correction: service opening") << "aNewCor" << row(103) << true;
    QTest::newRow("reserve by: ware opening") << "aMakeRez" << row(101) << true;
    QTest::newRow("reserve by: finance") << "aMakeRez" << row(2) << false;
    QTest::newRow("ship: reservation") << "aOperByRez" << row(201) << true;
    QTest::newRow("ship: ware") << "aOperByRez" << ware << false;
    QTest::newRow("visa: open row") << "aSetViza" << ware << true;
    QTest::newRow("visa: closed day") << "aSetViza" << with(ware, blocked) << false;
    QTest::newRow("visa: visaed") << "aSetViza" << with(ware, visaed) << false;
    QTest::newRow("visa: reservation") << "aSetViza" << row(201) << false;
    QTest::newRow("visa selected: nothing selected") << "aVizaSelected" << ware << false;
    QTest::newRow("visa selected: rows selected") << "aVizaSelected" << with(ware, twoSelected) << true;
    QTest::newRow("unvisa: visaed") << "aUnViza" << with(ware, visaed) << true;
    QTest::newRow("unvisa: unvisaed") << "aUnViza" << ware << false;
    QTest::newRow("unvisa: visaed in a closed day")
        << "aUnViza" << with(with(ware, visaed), blocked) << false;
    QTest::newRow("unvisa selected: rows selected") << "aUnVizaSel" << with(none, twoSelected) << true;
    QTest::newRow("delete selected: nothing selected") << "ADelSel" << ware << false;
    QTest::newRow("mark: unmarked") << "aSetError" << ware << true;
    QTest::newRow("mark: marked") << "aSetError" << with(ware, marked) << false;
    QTest::newRow("mark: visaed") << "aSetError" << with(ware, visaed) << false;
    QTest::newRow("unmark: marked") << "aUnSetError" << with(ware, marked) << true;
    QTest::newRow("unmark: unmarked") << "aUnSetError" << ware << false;
    QTest::newRow("take: free") << "aGetMi" << ware << true;
    QTest::newRow("take: handled") << "aGetMi" << with(ware, checked) << false;
    QTest::newRow("take: empty operation") << "aGetMi" << row(0) << false;
    QTest::newRow("take: visaed") << "aGetMi" << with(ware, visaed) << false;
    QTest::newRow("give up: handled, one selected")
        << "aCancelSeted" << with(with(ware, checked), oneSelected) << true;
    QTest::newRow("give up: two selected")
        << "aCancelSeted" << with(with(ware, checked), twoSelected) << false;
    QTest::newRow("give up: free") << "aCancelSeted" << ware << false;
    QTest::newRow("name: free") << "aSetUser" << ware << true;
    QTest::newRow("name: two selected") << "aSetUser" << with(ware, twoSelected) << false;
    QTest::newRow("withdraw: handled") << "aUnSetUser" << with(ware, checked) << true;
    QTest::newRow("withdraw: two selected")
        << "aUnSetUser" << with(with(ware, checked), twoSelected) << false;
    QTest::newRow("nature: a row") << "aKoeff1" << ware << true;
    QTest::newRow("nature: no rows") << "aKoeffn1" << none << false;
    QTest::newRow("move: a row") << "aShowOperRepl" << ware << true;
    QTest::newRow("move: no rows") << "aShowOperRepl" << none << false;
    QTest::newRow("generation: a row") << "aGen" << ware << true;
    QTest::newRow("generation: a visaed money row") << "aGen" << with(row(2), visaed) << true;
    QTest::newRow("generation: no rows") << "aGen" << none << false;
    QTest::newRow("account card: no account") << "aA2" << ware << false;
    QTest::newRow("account card: account")
        << "aA2" << with(ware, [](ArcRowFacts& r) { r.hasAcc = true; }) << true;
    QTest::newRow("settlements: counterparty")
        << "aB2" << with(ware, [](ArcRowFacts& r) { r.hasContrAgent = true; }) << true;
    QTest::newRow("warehouse movement: none") << "aWHRep" << ware << false;
    QTest::newRow("transfer wizard: a ware row") << "aReplaceWare" << ware << true;
    QTest::newRow("transfer wizard: a money row") << "aReplaceWare" << row(2) << false;
    QTest::newRow("an action the rules leave alone") << "aImport" << ware << false;
    const auto incoming = [](ArcRowFacts& r) { r.incoming = true; };
    QTest::newRow("invoice: outgoing ware") << "aDoc_ShowInv" << ware << true;
    QTest::newRow("invoice: incoming ware") << "aDoc_ShowInv" << with(ware, incoming) << false;
    QTest::newRow("invoice: outgoing reservation") << "aDoc_ShowInv" << row(201) << true;
    QTest::newRow("invoice: finance") << "aDoc_ShowInv" << row(2) << false;
    QTest::newRow("power of attorney: ware opening") << "aDoc_ShowWarrant" << row(101) << false;
    QTest::newRow("cash receipt: incoming payment") << "aDoc_ShowPayIn" << with(row(2), incoming) << true;
    QTest::newRow("cash receipt: outgoing payment") << "aDoc_ShowPayIn" << row(2) << false;
    QTest::newRow("cash receipt: outgoing ware") << "aDoc_ShowPayIn" << ware << true;
    QTest::newRow("offset act: offset") << "aDoc_ShowActCL" << row(4) << true;
    QTest::newRow("offset act: ware") << "aDoc_ShowActCL" << ware << false;
    QTest::newRow("act of completion: incoming ware") << "aDoc_ShowFinalAct" << with(ware, incoming) << true;
    QTest::newRow("act of completion: service") << "aDoc_ShowFinalAct" << row(3) << false;
    QTest::newRow("bill: no rows") << "aDoc_ShowDAcc" << none << false;
}

// Catches an action offered on a row it must not touch (a visaed, closed or handled operation, a kind it
// cannot act on) and one withheld where it applies.
void tst_ArcActionRules::enabledStates() {
    QFETCH(QString, action);
    QFETCH(ArcRowFacts, facts);
    QFETCH(bool, enabled);
    QCOMPARE(ArcActionRules::enabled(action, facts), enabled);
}

RAVEL_TEST_GUILESS_MAIN(tst_ArcActionRules)

} // namespace tst_arcactionrules

#include "tst_arcactionrules.moc"
