/*
 * Joins the change descriptions into one Yes/No question, one line each, and reports whether the
 * user agreed.
 */
#include "catalogs/base/ConfirmChanges.h"

#include "catalogs/base/model/CaTexts.h"
#include "platform/ui/DialogService.h"

bool ConfirmCatalogChanges(const QStringList& lines) {
    if (lines.isEmpty())
        return true;
    // Any answer other than Yes counts as a refusal.
    return ravel::DialogService::show(
               ravel::MessageKind::Confirmation, CaTexts::CapConfirmChanges,
               CaTexts::TxtChangedData + QLatin1Char('\n') + lines.join(QLatin1Char('\n')),
               ravel::MessageButton::Yes | ravel::MessageButton::No) == ravel::MessageButton::Yes;
}
