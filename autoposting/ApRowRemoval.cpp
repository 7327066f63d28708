/*
 * Carries out a row deletion from question to final message, with the wording and the delete
 * itself supplied by the list that uses it.
 */
#include "autoposting/ApRowRemoval.h"

#include "autoposting/model/ApTexts.h"
#include "catalogs/base/TCatalogFrame.h"
#include "platform/ui/DialogService.h"

using namespace ravel;

void ApRowRemoval::run(TCatalogFrame& frame, const Value& current, QVector<Value> marked) const {
    if (current.isNull())
        return;
    const QString question = marked.size() > 1 ? askMany.arg(marked.size()) : askOne;
    // A single mark does not count: with row A marked and row B current, B is deleted.
    if (marked.size() <= 1)
        marked = {current};
    if (DialogService::show(MessageKind::Confirmation, aptext::CapConfirmDelete, question,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            &frame) != MessageButton::Yes)
        return;
    int kept = 0;
    try {
        kept = remove(marked);
    } catch (...) {
        // Some rows may be gone before the error came, so the list is read again before the error
        // goes on to the caller.
        frame.Refresh();
        throw;
    }
    frame.Refresh();
    if (kept > 0)
        DialogService::warning(notDeleted(kept), {}, &frame);
}
