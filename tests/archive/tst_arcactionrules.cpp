/*
 * Checks ArcActionRules::enabled() as a table of action, row facts and expected answer. row()
 * builds an existing row of a given kind, with() returns a copy with one fact changed, and the
 * small lambdas name those changes so that they can be combined. enabledStates() then asks the
 * rules about one table line at a time, with no frame, data set or server involved.
 */
#include "archive/model/ArcActionRules.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_arcactionrules {

// When the archive's actions on operations are enabled, row by row. A row is described by the facts the
// rules read; each case names the action and the one fact that decides it.

ArcRowFacts row(int kind) {
    // Everything but exists and kind keeps its default, so a case shows just the facts it sets
    // itself.
    ArcRowFacts r;
    r.exists = true;
    r.kind = kind;
    return r;
}

// Takes the facts by value, so the shared ware row is never altered and calls can be nested:
// with(with(ware, visaed), blocked) gives a visaed row in a closed day.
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

// Qt Test pairs this with enabledStates() by the _data suffix and runs that test once for each row
// added here.
void tst_ArcActionRules::enabledStates_data() {
    QTest::addColumn<ArcAction>("action");
    QTest::addColumn<ArcRowFacts>("facts");
    QTest::addColumn<bool>("enabled");

    // Left at its defaults, this stands for an archive with no current row.
    const ArcRowFacts none;
    const ArcRowFacts ware = row(1);
    const auto visaed = [](ArcRowFacts& r) { r.visaed = true; };
    const auto blocked = [](ArcRowFacts& r) { r.blocked = true; };
    const auto checked = [](ArcRowFacts& r) { r.hasChecker = true; };
    // The mark is operState -1, and the mark and unmark cases below turn on it.
    const auto marked = [](ArcRowFacts& r) { r.operState = -1; };
    // The selection is a count in the facts, separate from the row itself, so it can be set even
    // on none.
    const auto twoSelected = [](ArcRowFacts& r) { r.selected = 2; };
    const auto oneSelected = [](ArcRowFacts& r) { r.selected = 1; };

    QTest::newRow("open: a row") << ArcAction::aProperty << ware << true;
    QTest::newRow("open: no rows") << ArcAction::aProperty << none << false;
    // Refreshing needs no row, unlike opening in the case above.
    QTest::newRow("refresh: no rows") << ArcAction::aRefreshe << none << true;
    QTest::newRow("delete: unvisaed") << ArcAction::aDelete << ware << true;
    QTest::newRow("delete: visaed") << ArcAction::aDelete << with(ware, visaed) << false;
    // Copying and correcting differ on kind 0: an empty operation can be copied but not corrected.
    // Kind -1 cannot be copied, while 201 can.
    QTest::newRow("copy: empty operation") << ArcAction::aNewCopyOper2 << row(0) << true;
    QTest::newRow("copy: rate difference") << ArcAction::aNewCopyOper2 << row(-1) << false;
    QTest::newRow("copy: reservation") << ArcAction::aNewCopyOper2 << row(201) << true;
    QTest::newRow("correction: empty operation") << ArcAction::aNewCor << row(0) << false;
    QTest::newRow("correction: service opening") << ArcAction::aNewCor << row(103) << true;
    // Reserving and shipping are decided by kind: 101 can be reserved by and 2 cannot, while
    // shipping accepts the reservation 201 and refuses the ware row 1.
    QTest::newRow("reserve by: ware opening") << ArcAction::aMakeRez << row(101) << true;
    QTest::newRow("reserve by: finance") << ArcAction::aMakeRez << row(2) << false;
    QTest::newRow("ship: reservation") << ArcAction::aOperByRez << row(201) << true;
    QTest::newRow("ship: ware") << ArcAction::aOperByRez << ware << false;
    // The open ware row is the baseline; the next three cases change one fact each, and every
    // change alone is enough to refuse the visa.
    QTest::newRow("visa: open row") << ArcAction::aSetViza << ware << true;
    QTest::newRow("visa: closed day") << ArcAction::aSetViza << with(ware, blocked) << false;
    QTest::newRow("visa: visaed") << ArcAction::aSetViza << with(ware, visaed) << false;
    QTest::newRow("visa: reservation") << ArcAction::aSetViza << row(201) << false;
    // A current row is not enough for a batch action. ware exists, but its selected count is still
    // the default, which means nothing is selected.
    QTest::newRow("visa selected: nothing selected") << ArcAction::aVizaSelected << ware << false;
    QTest::newRow("visa selected: rows selected")
        << ArcAction::aVizaSelected << with(ware, twoSelected) << true;
    QTest::newRow("unvisa: visaed") << ArcAction::aUnViza << with(ware, visaed) << true;
    QTest::newRow("unvisa: unvisaed") << ArcAction::aUnViza << ware << false;
    // Having a visa is not sufficient: the closed day overrides it, so both facts are needed to
    // show the refusal.
    QTest::newRow("unvisa: visaed in a closed day")
        << ArcAction::aUnViza << with(with(ware, visaed), blocked) << false;
    // Built on none, so the selection alone enables the batch, even without facts of a current
    // row.
    QTest::newRow("unvisa selected: rows selected")
        << ArcAction::aUnVizaSel << with(none, twoSelected) << true;
    QTest::newRow("delete selected: nothing selected") << ArcAction::ADelSel << ware << false;
    QTest::newRow("mark: unmarked") << ArcAction::aSetError << ware << true;
    QTest::newRow("mark: marked") << ArcAction::aSetError << with(ware, marked) << false;
    // The row is unmarked, so it is the visa that refuses the mark here.
    QTest::newRow("mark: visaed") << ArcAction::aSetError << with(ware, visaed) << false;
    QTest::newRow("unmark: marked") << ArcAction::aUnSetError << with(ware, marked) << true;
    QTest::newRow("unmark: unmarked") << ArcAction::aUnSetError << ware << false;
    // Taking requires a row nobody handles; the three cases after it show that a checker, kind 0
    // or a visa each rules it out.
    QTest::newRow("take: free") << ArcAction::aGetMi << ware << true;
    QTest::newRow("take: handled") << ArcAction::aGetMi << with(ware, checked) << false;
    QTest::newRow("take: empty operation") << ArcAction::aGetMi << row(0) << false;
    QTest::newRow("take: visaed") << ArcAction::aGetMi << with(ware, visaed) << false;
    // Giving up needs a checker and no more than a single selected row: a count of 1 passes, 2
    // fails, and a free row fails whatever the selection.
    QTest::newRow("give up: handled, one selected")
        << ArcAction::aCancelSeted << with(with(ware, checked), oneSelected) << true;
    QTest::newRow("give up: two selected")
        << ArcAction::aCancelSeted << with(with(ware, checked), twoSelected) << false;
    QTest::newRow("give up: free") << ArcAction::aCancelSeted << ware << false;
    // Naming a checker works on a free row, withdrawing one on a handled row, and a selection of
    // two turns both off.
    QTest::newRow("name: free") << ArcAction::aSetUser << ware << true;
    QTest::newRow("name: two selected") << ArcAction::aSetUser << with(ware, twoSelected) << false;
    QTest::newRow("withdraw: handled") << ArcAction::aUnSetUser << with(ware, checked) << true;
    QTest::newRow("withdraw: two selected")
        << ArcAction::aUnSetUser << with(with(ware, checked), twoSelected) << false;
    // The two nature cases use different actions, aKoeff1 and aKoeffn1, one with a row and one
    // without.
    QTest::newRow("nature: a row") << ArcAction::aKoeff1 << ware << true;
    QTest::newRow("nature: no rows") << ArcAction::aKoeffn1 << none << false;
    QTest::newRow("move: a row") << ArcAction::aShowOperRepl << ware << true;
    QTest::newRow("move: no rows") << ArcAction::aShowOperRepl << none << false;
    QTest::newRow("generation: a row") << ArcAction::aGen << ware << true;
    // Neither the visa nor the money kind matters here; a row is enough.
    QTest::newRow("generation: a visaed money row") << ArcAction::aGen << with(row(2), visaed) << true;
    QTest::newRow("generation: no rows") << ArcAction::aGen << none << false;
    QTest::newRow("account card: no account") << ArcAction::aA2 << ware << false;
    QTest::newRow("account card: account")
        << ArcAction::aA2 << with(ware, [](ArcRowFacts& r) { r.hasAcc = true; }) << true;
    // Each report depends on its own participant: hasAcc for aA2 and hasContrAgent for aB2. The
    // plain ware row has no warehouse, so aWHRep stays off below.
    QTest::newRow("settlements: counterparty")
        << ArcAction::aB2 << with(ware, [](ArcRowFacts& r) { r.hasContrAgent = true; }) << true;
    QTest::newRow("warehouse movement: none") << ArcAction::aWHRep << ware << false;
    QTest::newRow("transfer wizard: a ware row") << ArcAction::aReplaceWare << ware << true;
    QTest::newRow("transfer wizard: a money row") << ArcAction::aReplaceWare << row(2) << false;
    // Direction is a single flag, false by default, so ware and row(2) count as outgoing until
    // this is applied.
    const auto incoming = [](ArcRowFacts& r) { r.incoming = true; };
    QTest::newRow("invoice: outgoing ware") << ArcAction::aDoc_ShowInv << ware << true;
    QTest::newRow("invoice: incoming ware") << ArcAction::aDoc_ShowInv << with(ware, incoming) << false;
    QTest::newRow("invoice: outgoing reservation") << ArcAction::aDoc_ShowInv << row(201) << true;
    QTest::newRow("invoice: finance") << ArcAction::aDoc_ShowInv << row(2) << false;
    QTest::newRow("power of attorney: ware opening") << ArcAction::aDoc_ShowWarrant << row(101) << false;
    // The direction needed depends on the kind: for kind 2 the row must be incoming, whereas the
    // outgoing ware row of kind 1 also gets a cash receipt.
    QTest::newRow("cash receipt: incoming payment")
        << ArcAction::aDoc_ShowPayIn << with(row(2), incoming) << true;
    QTest::newRow("cash receipt: outgoing payment") << ArcAction::aDoc_ShowPayIn << row(2) << false;
    QTest::newRow("cash receipt: outgoing ware") << ArcAction::aDoc_ShowPayIn << ware << true;
    QTest::newRow("offset act: offset") << ArcAction::aDoc_ShowActCL << row(4) << true;
    QTest::newRow("offset act: ware") << ArcAction::aDoc_ShowActCL << ware << false;
    // Ware qualifies here when incoming, the opposite of the invoice cases above, and kind 3 does
    // not qualify.
    QTest::newRow("act of completion: incoming ware")
        << ArcAction::aDoc_ShowFinalAct << with(ware, incoming) << true;
    QTest::newRow("act of completion: service") << ArcAction::aDoc_ShowFinalAct << row(3) << false;
    QTest::newRow("bill: no rows") << ArcAction::aDoc_ShowDAcc << none << false;
}

// Catches an action offered on a row it must not touch (a visaed, closed or handled operation, a kind it
// cannot act on) and one withheld where it applies.
void tst_ArcActionRules::enabledStates() {
    QFETCH(ArcAction, action);
    QFETCH(ArcRowFacts, facts);
    QFETCH(bool, enabled);
    // The rule is called statically with the facts alone, so a failure points to the rule and not
    // to how a frame collects its facts.
    QCOMPARE(ArcActionRules::enabled(action, facts), enabled);
}

RAVEL_TEST_GUILESS_MAIN(tst_ArcActionRules)

} // namespace tst_arcactionrules

#include "tst_arcactionrules.moc"
