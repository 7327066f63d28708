/*
 * Keeps the statement import's two per-user settings as values of one registry key under the
 * program's own key. The readers fall back to an empty account or the default rules when nothing
 * is stored.
 */
#include "archive/bank/model/BankImportSettings.h"

#include "archive/bank/readers/PayeeRules.h"
#include "core/model/RegKeyPath.h"
#include "platform/settings/UserStore.h"

using namespace ravel;

namespace {

QString keyPath() {
    return RegKeyPath() + QStringLiteral("\\BankImport");
}

const QString OwnAccount = QStringLiteral("OwnAccount");
const QString PersonRules = QStringLiteral("PersonRules");

} // namespace

QString BankImportSettings::ownAccount() {
    RegistryKey key;
    return key.openKey(keyPath(), false) ? key.readString(OwnAccount).trimmed() : QString();
}

void BankImportSettings::setOwnAccount(const QString& account) {
    RegistryKey key(keyPath(), true);
    key.writeString(OwnAccount, account.trimmed());
}

QStringList BankImportSettings::personRules() {
    RegistryKey key;
    // A stored list is returned even if empty, so a user who removed every rule does not get the
    // defaults back.
    if (!key.openKey(keyPath(), false) || !key.valueExists(PersonRules))
        return PayeeRules::defaultPersonRules();
    return key.readStringList(PersonRules);
}

void BankImportSettings::setPersonRules(const QStringList& rules) {
    RegistryKey key(keyPath(), true);
    key.writeStringList(PersonRules, rules);
}
