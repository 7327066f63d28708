/*
 * Opens the archive window and wires the archive's functions into the shared Openers registry.
 * Both ways of opening first try to bring an open TArc to front, and only without one do they hand
 * a TParamBlnc to openWith. RegisterArchiveOpeners must run before a command or another subsystem
 * can reach these functions through Openers.
 */
#include "archive/uFormApi_Arc.h"

#include "archive/TArc.h"
#include "archive/TArc201.h"
#include "archive/TBsnImp.h"
#include "archive/TOperBuff.h"
#include "archive/exchange/uFormApi_Exchange.h"
#include "archive/frame/RelatedArc.h"
#include "archive/frame/TfArc.h"
#include "archive/model/ArcTexts.h"
#include "archive/reports/TRepRez.h"
#include "archive/reports/TRptForm.h"
#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/input/TBsnSelector.h"
#include "platform/ui/SilentAbort.h"

#include <QApplication>

namespace {

// The lambda holds params by reference, so it is good only while this call runs and must not be
// kept for later.
void openWith(const TParamBlnc& params) {
    showSingleChild<TArc>([&params](TArc& arc) { arc.Open(params); });
}

} // namespace

void ShowArc(const ravel::Value& unused, const ravel::Value& visaState) {
    Q_UNUSED(unused);
    // Checked with no business, as none is chosen yet; ShowArcWithParams knows its business and
    // checks the right there.
    DM->CheckRight(ravel::func::ArchiveView, ravel::Value());
    if (bringSingleChildToFront<TArc>())
        return;
    // The archive starts where the user left it: the chooser on his last business, his last period.
    const TArc::KeptChoice kept = TArc::keptChoice();
    ravel::Value bsn = kept.business;
    QString name;
    if (!SelectBusiness(bsn, name, ravel::Value(ravel::func::ArchiveView), QApplication::activeWindow(),
                        false, true))
        throw ravel::SilentAbort();
    // The defaults come first, so that the fields set below are not overwritten by InitParamBlnc.
    TParamBlnc params;
    InitParamBlnc(params);
    params.id_business = bsn;
    params.HasViza = visaState;
    // The start date decides for both ends: without a valid one the period stays as InitParamBlnc
    // left it, and the kept end date is not used either.
    if (kept.from.isValid()) {
        params.DateFrom = ravel::Value(ravel::DateTime::fromQDate(kept.from));
        params.DateTo = ravel::Value(ravel::DateTime::fromQDate(kept.to));
    }
    openWith(params);
}

void ShowArcWithParams(const TParamBlnc& params) {
    if (bringSingleChildToFront<TArc>())
        return;
    // The archive shows a business's operations to those who hold the archive right there.
    DM->CheckRight(ravel::func::ArchiveView, params.id_business);
    openWith(params);
}

void RefreshArc(qint64 id_Oper, bool is_Mirr) {
    if (TArc* arc = TArc::instance())
        arc->Reopen(id_Oper, is_Mirr);
}

void RegisterArchiveOpeners() {
    Openers::get().command(MainCommand::aArc).set([](QWidget*) { ShowArc(ravel::Value(), ravel::Value()); });
    Openers::get().command(MainCommand::aOperBuff).set([](QWidget* main) { ShowOperBuff(main); });
    const std::pair<MainCommand, OperList> lists[] = {
        {MainCommand::aOperListDel, OperList::Del},
        {MainCommand::aOperListCorr, OperList::Corr},
        {MainCommand::aOperListEmpty, OperList::Empty},
        {MainCommand::aOperListHasViza, OperList::HasViza},
        {MainCommand::aOperListNotHasViza, OperList::NotHasViza},
        {MainCommand::aOperListZatrata, OperList::Zatrata},
        {MainCommand::aOperListRate, OperList::Rate},
        {MainCommand::aOperListMinus, OperList::Minus},
        {MainCommand::aOperListFoget, OperList::Foget},
        {MainCommand::aOperListSelf, OperList::Self},
    };
    // Each handler keeps its own copy of the list kind, because it runs long after the loop and
    // its table are gone.
    for (const auto& [command, list] : lists)
        Openers::get().command(command).set([kind = list](QWidget*) { ShowOperList(kind); });
    Openers::get().command(MainCommand::aArc201).set([](QWidget*) { ShowArc201(); });
    Openers::get().ShowRepRez.set(ShowRepRez);
    Openers::get().command(MainCommand::aBsnImp).set([](QWidget*) {
        ShowBsnImp(ravel::Value(), ravel::Value());
    });
    // The opener passes a number where RefreshArc takes a flag: mode 1 means is_Mirr, and any
    // other number gives false.
    Openers::get().RefreshArc.set([](qint64 id, int mode) { RefreshArc(id, mode == 1); });
    Openers::get().ShowRelatedOpers.set(ShowRelatedArc);
    RegisterExchangeOpeners();
    Openers::get().markLinked(Subsystem::Archive);
}
