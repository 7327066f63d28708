/*
 * Maps servers to certificate fingerprints, read from and written to one ini section.
 */
#include "core/settings/KnownServers.h"

#include "core/settings/AppSettings.h"
#include "platform/settings/IniFile.h"

namespace {
const QString KnownServersSection = QStringLiteral("KnownServers");
} // namespace

void KnownServers::read() {
    read(ravel::IniFile(AppSettings::iniFilePath()));
}

void KnownServers::read(const ravel::IniFile& ini) {
    fingerprints.clear();
    // Case is evened out here, so look servers up in lower case: "Host:1" is found as "host:1".
    for (const QString& key : ini.keys(KnownServersSection))
        fingerprints.insert(key.toLower(), ini.readString(KnownServersSection, key).toUpper());
}

// Writes the file only; fingerprints already read stay unchanged.
bool KnownServers::add(const QString& key, const QString& fingerprint) {
    ravel::IniFile ini(AppSettings::iniFilePath());
    ini.writeString(KnownServersSection, key, fingerprint);
    return ini.save();
}
