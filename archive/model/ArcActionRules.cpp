/*
 * Decides which archive row actions are enabled, from a small set of facts about the current row
 * and the number of selected rows. ArcRowFacts::ofCurrent reads those facts from the dataset once,
 * and ArcActionRules::enabled looks up the action's predicate in a shared table and applies it to
 * them. The predicates see nothing but the facts, so a rule that needs another column needs a new
 * fact filled in ofCurrent first. Visa, unvisa, mark and unmark are passed on to OperStateService,
 * while the other rules are decided here.
 */
#include "archive/model/ArcActionRules.h"

#include "common/OperKinds.h"
#include "operations/model/OperStateService.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QMap>
#include <functional>

using namespace ravel;

namespace {

using Rule = std::function<bool(const ArcRowFacts&)>;

// Kinds the copy and the corrections handle (the first table of kinds includes empty operations).
bool editedKind(int kind, bool withEmpty) {
    using namespace ravel::operkind;
    // The range tests rely on the numeric order of the kind constants, so a kind added or
    // renumbered between the bounds changes the answer without any edit here. The flag moves only
    // the lower bound of the first range, from Ware to Empty.
    return (kind >= (withEmpty ? Empty : Ware) && kind <= Offset) ||
           (kind >= WareOpening && kind <= ServiceOpening) || kind == Reservation;
}

// The visa, its removal and the mark follow the operation-state rules.
bool stateAllows(OperStateService::Action action, const ArcRowFacts& r) {
    OperStateService::Facts f;
    f.visaed = r.visaed;
    f.blocked = r.blocked;
    // Only -1 counts as marked; any other state value leaves the row unmarked.
    f.marked = r.operState == -1;
    f.reservation = r.kind == ravel::operkind::Reservation;
    // The existence test comes first, so the service is not asked to judge when there is no
    // current row.
    return r.exists && OperStateService::judge(action, f).allowed;
}

// A sale's documents belong to an outgoing ware operation or reservation.
bool outgoingWare(const ArcRowFacts& r) {
    // Has the signature of a Rule, so the table can name it directly for the document actions.
    return r.exists && !r.incoming &&
           (r.kind == ravel::operkind::Ware || r.kind == ravel::operkind::Reservation);
}

// The table is built on the first call and the same object is returned afterwards. The rules
// capture nothing, so no row's state lingers between calls.
const QMap<ArcAction, Rule>& rules() {
    using A = OperStateService::Action;
    namespace Kind = ravel::operkind;
    static const QMap<ArcAction, Rule> table{
        {ArcAction::aProperty, [](const ArcRowFacts& r) { return r.exists; }},
        {ArcAction::aRefreshe, [](const ArcRowFacts&) { return true; }},
        {ArcAction::aDelete, [](const ArcRowFacts& r) { return r.exists && !r.visaed; }},
        {ArcAction::aNewCopyOper2, [](const ArcRowFacts& r) { return r.exists && editedKind(r.kind, true); }},
        {ArcAction::aNewCor, [](const ArcRowFacts& r) { return r.exists && editedKind(r.kind, false); }},
        {ArcAction::aMakeRez,
         [](const ArcRowFacts& r) {
             return r.exists && (r.kind == Kind::Ware || r.kind == Kind::WareOpening);
         }},
        {ArcAction::aOperByRez, [](const ArcRowFacts& r) { return r.exists && r.kind == Kind::Reservation; }},
        {ArcAction::aNewRez, [](const ArcRowFacts&) { return true; }},
        {ArcAction::aCrOff, [](const ArcRowFacts&) { return true; }},
        {ArcAction::Action2, [](const ArcRowFacts&) { return true; }},
        {ArcAction::aDoChangeOper, [](const ArcRowFacts& r) { return r.exists; }},
        // The run reads the current operation; the server answers an empty list for one nothing matches.
        {ArcAction::aGen, [](const ArcRowFacts& r) { return r.exists; }},
        {ArcAction::aSetViza, [](const ArcRowFacts& r) { return stateAllows(A::Visa, r); }},
        {ArcAction::aVizaSelected, [](const ArcRowFacts& r) { return r.selected > 0; }},
        {ArcAction::aUnViza, [](const ArcRowFacts& r) { return stateAllows(A::Unvisa, r); }},
        {ArcAction::aUnVizaSel, [](const ArcRowFacts& r) { return r.selected > 0; }},
        {ArcAction::ADelSel, [](const ArcRowFacts& r) { return r.selected > 0; }},
        {ArcAction::aSetError, [](const ArcRowFacts& r) { return stateAllows(A::Mark, r); }},
        {ArcAction::aUnSetError, [](const ArcRowFacts& r) { return stateAllows(A::Unmark, r); }},
        {ArcAction::aGetMi,
         [](const ArcRowFacts& r) {
             // Complements aCancelSeted on hasChecker: for one row at most one of the two is
             // enabled. The selection count is not limited here, while it is there.
             return r.exists && !r.hasChecker && !r.visaed && editedKind(r.kind, false);
         }},
        {ArcAction::aCancelSeted,
         [](const ArcRowFacts& r) {
             // The limit is on several rows: 0 or 1 selected passes, 2 disables the action even if
             // the current row qualifies.
             return r.exists && r.hasChecker && !r.visaed && r.selected <= 1 && editedKind(r.kind, false);
         }},
        // Naming another checker is for a free row; the row's own checker is not compared with the user.
        {ArcAction::aSetUser,
         [](const ArcRowFacts& r) { return r.exists && !r.hasChecker && !r.visaed && r.selected <= 1; }},
        {ArcAction::aUnSetUser,
         [](const ArcRowFacts& r) { return r.exists && r.hasChecker && !r.visaed && r.selected < 2; }},
        {ArcAction::aKoeff0, [](const ArcRowFacts& r) { return r.exists; }},
        {ArcAction::aKoeff1, [](const ArcRowFacts& r) { return r.exists; }},
        {ArcAction::aKoeffn1, [](const ArcRowFacts& r) { return r.exists; }},
        {ArcAction::aShowOperRepl, [](const ArcRowFacts& r) { return r.exists || r.selected > 0; }},
        {ArcAction::aA2, [](const ArcRowFacts& r) { return r.exists && r.hasAcc; }},
        {ArcAction::aB2, [](const ArcRowFacts& r) { return r.exists && r.hasContrAgent; }},
        {ArcAction::aWHRep, [](const ArcRowFacts& r) { return r.exists && r.hasWarehouse; }},
        // The wizards see for themselves whether the ware operation is a receipt or a shipment.
        {ArcAction::aBackToCA, [](const ArcRowFacts& r) { return r.exists && r.kind == Kind::Ware; }},
        {ArcAction::aBackFromCA, [](const ArcRowFacts& r) { return r.exists && r.kind == Kind::Ware; }},
        {ArcAction::aReplaceWare, [](const ArcRowFacts& r) { return r.exists && r.kind == Kind::Ware; }},
        {ArcAction::aDoc_ShowWHOrd, outgoingWare},
        {ArcAction::aDoc_ShowInv, outgoingWare},
        {ArcAction::aDoc_ShowDAcc, outgoingWare},
        {ArcAction::aDoc_ShowWarrant, outgoingWare},
        {ArcAction::aDoc_ShowAF, outgoingWare},
        {ArcAction::aDoc_ShowWBill, outgoingWare},
        {ArcAction::aDoc_ShowPayIn,
         [](const ArcRowFacts& r) {
             // Two directions meet here: an outgoing ware operation passes through the first test
             // and an incoming finance one through the second, while an outgoing finance operation
             // fails both.
             return outgoingWare(r) || (r.exists && r.incoming && r.kind == Kind::Finance);
         }},
        {ArcAction::aDoc_ShowActCL, [](const ArcRowFacts& r) { return r.exists && r.kind == Kind::Offset; }},
        {ArcAction::aDoc_ShowFinalAct,
         [](const ArcRowFacts& r) {
             // Direction is not tested, so incoming ware operations pass too, unlike with
             // outgoingWare.
             return r.exists && (r.kind == Kind::Ware || r.kind == Kind::Reservation);
         }},
    };
    return table;
}

// A dataset lacking the column yields a default Value instead of a null pointer access, so
// datasets with different column sets can be read alike.
Value valueOf(const ClientDataSet& ds, const char* name) {
    const Field* f = ds.findField(QString::fromLatin1(name));
    return f ? f->value() : Value();
}

} // namespace

// The caller counts the selected rows; the count is taken as given and not checked against the
// dataset.
ArcRowFacts ArcRowFacts::ofCurrent(const ClientDataSet& ds, int selected) {
    ArcRowFacts r;
    r.selected = selected;
    r.exists = ds.active() && !ds.isEmpty();
    // Without a current row only the selection count is filled in, so rules that test just that
    // count can still enable their action.
    if (!r.exists)
        return r;
    r.kind = static_cast<int>(valueOf(ds, "OperVid").toInt());
    r.incoming = valueOf(ds, "OperTypeIn").toBool();
    // The visa and the links below are judged by presence alone: any non-null value counts,
    // whatever it holds.
    r.visaed = !valueOf(ds, "CheckDate").isNull();
    r.blocked = valueOf(ds, "Blocked").toBool();
    r.operState = static_cast<int>(valueOf(ds, "OperState").toInt());
    r.hasChecker = !valueOf(ds, "id_UserChecker").isNull();
    r.hasAcc = !valueOf(ds, "id_Acc").isNull();
    r.hasContrAgent = !valueOf(ds, "id_ContrAgent").isNull();
    r.hasWarehouse = !valueOf(ds, "id_Warehouse").isNull();
    return r;
}

// An action with no entry in the table is disabled, so a new one stays off until it gets a rule.
bool ArcActionRules::enabled(ArcAction action, const ArcRowFacts& row) {
    // Both iterators must come from the same map, which holds because rules() returns a reference
    // and not a copy.
    const auto it = rules().constFind(action);
    return it != rules().constEnd() && (*it)(row);
}
