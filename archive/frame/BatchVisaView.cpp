/*
 * Puts a batch visa's two messages on the screen and keeps no state: one returns the user's
 * decision, the other only informs.
 */
#include "archive/frame/BatchVisaView.h"

#include "archive/model/ArcActionTexts.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/DialogService.h"

using namespace ravel;

namespace batchvisaview {

bool askGoOn(QWidget* parent, const VisaOper& refused, const QString& reason) {
    // Any answer but Yes stops the batch.
    return DialogService::show(MessageKind::Warning, OperTexts::TxtCannotVisa,
                               ArcActionTexts::TxtAskGoOnVisa.arg(refused.title, reason),
                               MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                               parent) == MessageButton::Yes;
}

void showEnd(QWidget* parent, const QString& caption, const QString& count, const VisaRun& run) {
    // One entry in notVisaed is enough to turn the message into a warning; the count is shown
    // either way.
    DialogService::show(run.notVisaed.isEmpty() ? MessageKind::Information : MessageKind::Warning, caption,
                        count + BatchVisa::notVisaedText(run), MessageButton::Ok, MessageButton::Ok, parent);
}

} // namespace batchvisaview
