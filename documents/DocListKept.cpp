/*
 * Keeps the period and the business of a document list under a settings key and reads them back,
 * the days as text in one fixed format for both directions.
 */
#include "documents/DocListKept.h"

#include "platform/settings/UserStore.h"

namespace {

const QString kFrom = QStringLiteral("DateFrom");
const QString kTo = QStringLiteral("DateTo");
const QString kBusiness = QStringLiteral("id_Business");
// Dates are kept in a fixed shape, whatever shape the screen shows them in.
const QString kDateText = QStringLiteral("yyyy-MM-dd");

} // namespace

DocListKept DocListKept::read(const QString& keyPath) {
    DocListKept kept;
    ravel::RegistryKey key;
    if (!key.openKey(keyPath, false))
        return kept;
    // Text that does not match the format gives an invalid date, and an invalid date is written as
    // an empty string, so an unset day comes back unset.
    kept.from = QDate::fromString(key.readString(kFrom), kDateText);
    kept.to = QDate::fromString(key.readString(kTo), kDateText);
    kept.business = key.readInteger(kBusiness, 0);
    return kept;
}

void DocListKept::write(const QString& keyPath) const {
    ravel::RegistryKey key(keyPath, true);
    key.writeString(kFrom, from.toString(kDateText));
    key.writeString(kTo, to.toString(kDateText));
    key.writeInteger(kBusiness, business);
}
