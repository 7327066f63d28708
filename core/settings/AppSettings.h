#pragma once

#include <QString>

namespace ravel {
class IniFile;
}

/// The "AppServer" section of the ini file beside the executable, shared by every user of the installation.
/// Defaults live in read(); only HostName and Port are ever written.
struct AppSettings {
    QString Capt;
    QString Suff;
    QString HostName;
    QString Port;
    QString DBName;
    QString SVCName;
    QString SAName = QStringLiteral("SA");
    QString SAP;
    bool PIN = false;
    bool ShowComm = false;
    bool FFF201 = true;
    int DefB = -1;
    int DefB_APN = -1;
    /// Certificates of the office's authority (PEM): when set, the server's certificate is checked against
    /// them instead of the fingerprint trusted on first use.
    QString CAFile;
    /// Plain TCP without encryption, for a server started with --plain.
    bool PlainTCP = false;

    /// The executable's folder and name with "ini" in place of its extension (name.ini for a bare name).
    static QString iniFilePath();
    /// Points iniFilePath() elsewhere (tests); empty restores the default.
    static void setIniFilePath(const QString& path);
    static bool iniFileExists();

    /// Reads the ini file; when it is missing HostName and Port stay empty, every other key takes its
    /// default, and the answer is false.
    bool read();
    void read(const ravel::IniFile& ini);
    /// Suff extends RegKeyPath; a non-empty Capt becomes the application title.
    void applyToProcess() const;
    /// Writes HostName and Port, creating the file when missing; false when it could not be written.
    bool writeServer() const;
    void writeServer(ravel::IniFile& ini) const;
    /// The port as a number; false when the text is not one.
    bool portNumber(quint16* port) const;
};

/// Host used when an existing ini file has no "HostName".
inline constexpr char DefaultHostName[] = "localhost";
inline constexpr char DefaultPort[] = "211";
