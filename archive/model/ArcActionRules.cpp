#include "archive/model/ArcActionRules.h"

#include "common/OperKinds.h"
#include "operations/model/OperStateService.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QHash>
#include <QStringList>
#include <functional>

using namespace ravel;

namespace {

using Rule = std::function<bool(const ArcRowFacts&)>;

// Kinds the copy and the corrections handle (the first table of kinds includes empty operations).
bool editedKind(int kind, bool withEmpty) {
    using namespace ravel::operkind;
    return (kind >= (withEmpty ? Empty : Ware) && kind <= Offset) ||
           (kind >= WareOpening && kind <= ServiceOpening) || kind == Reservation;
}

// The visa, its removal and the mark follow the operation-state rules.
bool stateAllows(OperStateService::Action action, const ArcRowFacts& r) {
    OperStateService::Facts f;
    f.visaed = r.visaed;
    f.blocked = r.blocked;
    f.marked = r.operState == -1;
    f.reservation = r.kind == ravel::operkind::Reservation;
    return r.exists && OperStateService::judge(action, f).allowed;
}

// A sale's documents belong to an outgoing ware operation or reservation.
bool outgoingWare(const ArcRowFacts& r) {
    return r.exists && !r.incoming &&
           (r.kind == ravel::operkind::Ware || r.kind == ravel::operkind::Reservation);
}

const QHash<QString, Rule>& rules() {
    using A = OperStateService::Action;
    namespace Kind = ravel::operkind;
    static const QHash<QString, Rule> table{
        {"aProperty", [](const ArcRowFacts& r) { return r.exists; }},
        {"aRefreshe", [](const ArcRowFacts&) { return true; }},
        {"aDelete", [](const ArcRowFacts& r) { return r.exists && !r.visaed; }},
        {"aNewCopyOper2", [](const ArcRowFacts& r) { return r.exists && editedKind(r.kind, true); }},
        {"aNewCor", [](const ArcRowFacts& r) { return r.exists && editedKind(r.kind, false); }},
        {"aMakeRez",
         [](const ArcRowFacts& r) {
             return r.exists && (r.kind == Kind::Ware || r.kind == Kind::WareOpening);
         }},
        {"aOperByRez", [](const ArcRowFacts& r) { return r.exists && r.kind == Kind::Reservation; }},
        {"aNewRez", [](const ArcRowFacts&) { return true; }},
        {"aCrOff", [](const ArcRowFacts&) { return true; }},
        {"Action2", [](const ArcRowFacts&) { return true; }},
        {"aDoChangeOper", [](const ArcRowFacts& r) { return r.exists; }},
        // The run reads the current operation; the server answers an empty list for one nothing matches.
        {"aGen", [](const ArcRowFacts& r) { return r.exists; }},
        {"aSetViza", [](const ArcRowFacts& r) { return stateAllows(A::Visa, r); }},
        {"aVizaSelected", [](const ArcRowFacts& r) { return r.selected > 0; }},
        {"aUnViza", [](const ArcRowFacts& r) { return stateAllows(A::Unvisa, r); }},
        {"aUnVizaSel", [](const ArcRowFacts& r) { return r.selected > 0; }},
        {"ADelSel", [](const ArcRowFacts& r) { return r.selected > 0; }},
        {"aSetError", [](const ArcRowFacts& r) { return stateAllows(A::Mark, r); }},
        {"aUnSetError", [](const ArcRowFacts& r) { return stateAllows(A::Unmark, r); }},
        {"aGetMi",
         [](const ArcRowFacts& r) {
             return r.exists && !r.hasChecker && !r.visaed && editedKind(r.kind, false);
         }},
        {"aCancelSeted",
         [](const ArcRowFacts& r) {
             return r.exists && r.hasChecker && !r.visaed && r.selected <= 1 && editedKind(r.kind, false);
         }},
        // Naming another checker is for a free row; the row's own checker is not compared with the user.
        {"aSetUser",
         [](const ArcRowFacts& r) { return r.exists && !r.hasChecker && !r.visaed && r.selected <= 1; }},
        {"aUnSetUser",
         [](const ArcRowFacts& r) { return r.exists && r.hasChecker && !r.visaed && r.selected < 2; }},
        {"aKoeff0", [](const ArcRowFacts& r) { return r.exists; }},
        {"aKoeff1", [](const ArcRowFacts& r) { return r.exists; }},
        {"aKoeffn1", [](const ArcRowFacts& r) { return r.exists; }},
        {"aShowOperRepl", [](const ArcRowFacts& r) { return r.exists || r.selected > 0; }},
        {"aA2", [](const ArcRowFacts& r) { return r.exists && r.hasAcc; }},
        {"aB2", [](const ArcRowFacts& r) { return r.exists && r.hasContrAgent; }},
        {"aWHRep", [](const ArcRowFacts& r) { return r.exists && r.hasWarehouse; }},
        // The wizards see for themselves whether the ware operation is a receipt or a shipment.
        {"aBackToCA", [](const ArcRowFacts& r) { return r.exists && r.kind == Kind::Ware; }},
        {"aBackFromCA", [](const ArcRowFacts& r) { return r.exists && r.kind == Kind::Ware; }},
        {"aReplaceWare", [](const ArcRowFacts& r) { return r.exists && r.kind == Kind::Ware; }},
        {"aDoc_ShowWHOrd", outgoingWare},
        {"aDoc_ShowInv", outgoingWare},
        {"aDoc_ShowDAcc", outgoingWare},
        {"aDoc_ShowWarrant", outgoingWare},
        {"aDoc_ShowAF", outgoingWare},
        {"aDoc_ShowWBill", outgoingWare},
        {"aDoc_ShowPayIn",
         [](const ArcRowFacts& r) {
             return outgoingWare(r) || (r.exists && r.incoming && r.kind == Kind::Finance);
         }},
        {"aDoc_ShowActCL", [](const ArcRowFacts& r) { return r.exists && r.kind == Kind::Offset; }},
        {"aDoc_ShowFinalAct",
         [](const ArcRowFacts& r) {
             return r.exists && (r.kind == Kind::Ware || r.kind == Kind::Reservation);
         }},
    };
    return table;
}

Value valueOf(const ClientDataSet& ds, const char* name) {
    const Field* f = ds.findField(QString::fromLatin1(name));
    return f ? f->value() : Value();
}

} // namespace

ArcRowFacts ArcRowFacts::ofCurrent(const ClientDataSet& ds, int selected) {
    ArcRowFacts r;
    r.selected = selected;
    r.exists = ds.active() && !ds.isEmpty();
    if (!r.exists)
        return r;
    r.kind = static_cast<int>(valueOf(ds, "OperVid").toInt());
    r.incoming = valueOf(ds, "OperTypeIn").toBool();
    r.visaed = !valueOf(ds, "CheckDate").isNull();
    r.blocked = valueOf(ds, "Blocked").toBool();
    r.operState = static_cast<int>(valueOf(ds, "OperState").toInt());
    r.hasChecker = !valueOf(ds, "id_UserChecker").isNull();
    r.hasAcc = !valueOf(ds, "id_Acc").isNull();
    r.hasContrAgent = !valueOf(ds, "id_ContrAgent").isNull();
    r.hasWarehouse = !valueOf(ds, "id_Warehouse").isNull();
    return r;
}

bool ArcActionRules::governs(const QString& action) {
    return rules().contains(action);
}

bool ArcActionRules::enabled(const QString& action, const ArcRowFacts& row) {
    const auto it = rules().constFind(action);
    return it != rules().constEnd() && (*it)(row);
}
