#pragma once

#include <QHash>
#include <QString>

namespace ravel {
class IniFile;
}

/// The "KnownServers" section of the ini file: the SHA-256 fingerprint of each server's certificate that a
/// user trusted on first use, by "host:port" (ServerTrust::knownKey).
struct KnownServers {
    QHash<QString, QString> fingerprints;

    void read();
    void read(const ravel::IniFile& ini);
    /// Adds one server to the file; false when the file could not be written (it stays known for this run).
    static bool add(const QString& key, const QString& fingerprint);
};
