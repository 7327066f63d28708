/*
 * Builds the window for one saved rate difference and settles what may still be done in it. The
 * constructor places the frame with its model and adds the closing buttons. InitEditor then turns
 * away what cannot be opened, has the frame load the operation and decides whether OK is
 * available. GetbtnVisaEnabled answers from the header which that load filled.
 */
#include "operations/finance/TOperCrnCh.h"

#include "common/OperRights.h"
#include "core/TDM.h"
#include "operations/finance/TfOperCrnCh.h"
#include "operations/finance/model/CrnChModel.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"

#include <QPushButton>

using namespace ravel;
namespace F = FinTexts;

TOperCrnCh::TOperCrnCh(QWidget* parent) : MoneyEditorWindow(F::CapCrnCh, parent) {
    fOperCrnCh1 = new TfOperCrnCh(this);
    fOperCrnCh1->setObjectName(QStringLiteral("fOperCrnCh1"));
    EditorChrome chrome = placeFrame(fOperCrnCh1, fOperCrnCh1, &fOperCrnCh1->model());
    // "Закрыть" is the row's cancel button.
    addClosingButtons(chrome, false, OperTexts::BtnClose);
}

void TOperCrnCh::InitEditor(const TOperParamz& params) {
    if (!CrnChModel::mayOpen(params)) {
        DialogService::show(MessageKind::Error, F::CapCrnCh, F::TxtNewRateDifference, MessageButton::Ok,
                            MessageButton::None, owner());
        // The user has already seen the message; the throw ends the opening before LoadOper is
        // reached.
        throw SilentAbort();
    }
    // The header must be loaded first, because HasViza is read from it just below.
    fOperCrnCh1->LoadOper(params);
    // Its comment and extra data are all it lets change, and only while the server would take them.
    const bool readOnly = EditorChrome::lacksKindRight(operkind::RateDifference, false) ||
                          fOperCrnCh1->model().value("HasViza").toBool();
    btnOk->setEnabled(!readOnly);
    setWindowTitle(readOnly ? F::CapCrnCh + OperTexts::CapReadOnly : F::CapCrnCh);
}

bool TOperCrnCh::GetbtnVisaEnabled() {
    const ClientDataSet& header = fOperCrnCh1->model().cdsOperFin;
    // Without a header row the answer is false and hasVisaRight is not asked.
    return header.active() && !header.isEmpty() && OperCloseModel::hasVisaRight(*DM, header);
}

#include "moc_TOperCrnCh.cpp"
