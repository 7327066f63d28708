/*
 * Loads one ini section into an AppSettings value and writes the server's address back. The read()
 * without arguments finds the file through iniFilePath() and passes it to the overload that fills
 * every member. Reading changes only the object; applyToProcess() is the separate step that hands
 * the suffix and title to the process. The path override is a static shared by all instances.
 */
#include "core/settings/AppSettings.h"

#include "core/model/RegKeyPath.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString Section = QStringLiteral("AppServer");

QString& iniPathOverride() {
    static QString path;
    return path;
}

} // namespace

QString AppSettings::iniFilePath() {
    if (!iniPathOverride().isEmpty())
        return iniPathOverride();
    // Only the extension's length is tested: app.exe becomes app.ini, while app.bin64 becomes
    // app.bin64.ini.
    const QString exe = QCoreApplication::applicationFilePath();
    // name.exe gives name.ini; a bare executable name gets the extension added.
    if (QFileInfo(exe).suffix().size() == 3)
        return exe.left(exe.size() - 3) + QStringLiteral("ini");
    return exe + QStringLiteral(".ini");
}

void AppSettings::setIniFilePath(const QString& path) {
    iniPathOverride() = path;
}

bool AppSettings::iniFileExists() {
    return QFileInfo::exists(iniFilePath());
}

bool AppSettings::read() {
    const ravel::IniFile ini(iniFilePath());
    if (!ini.exists()) {
        *this = AppSettings{};
        return false;
    }
    read(ini);
    return true;
}

void AppSettings::read(const ravel::IniFile& ini) {
    Capt = ini.readString(Section, QStringLiteral("Capt"));
    Suff = ini.readString(Section, QStringLiteral("Suff"));
    // These two fallbacks serve a file that lacks the key; a missing file leaves both members
    // empty.
    HostName = ini.readString(Section, QStringLiteral("HostName"), QString::fromLatin1(DefaultHostName));
    Port = ini.readString(Section, QStringLiteral("Port"), QString::fromLatin1(DefaultPort));
    DBName = ini.readString(Section, QStringLiteral("DBName"));
    SVCName = ini.readString(Section, QStringLiteral("SVCName"));
    // The fallbacks from here on repeat the member initialisers, which apply when the file is
    // missing, so change both together.
    SAName = ini.readString(Section, QStringLiteral("SAName"), QStringLiteral("SA"));
    SAP = ini.readString(Section, QStringLiteral("SAP"));
    PIN = ini.readBool(Section, QStringLiteral("PIN"), false);
    ShowComm = ini.readBool(Section, QStringLiteral("ShowComm"), false);
    FFF201 = ini.readBool(Section, QStringLiteral("FFF201"), true);
    DefB = static_cast<int>(ini.readInteger(Section, QStringLiteral("DefB"), -1));
    DefB_APN = static_cast<int>(ini.readInteger(Section, QStringLiteral("DefB_APN"), -1));
    CAFile = ini.readString(Section, QStringLiteral("CAFile"));
    PlainTCP = ini.readBool(Section, QStringLiteral("PlainTCP"), false);
}

void AppSettings::applyToProcess() const {
    // Passed on even when empty, unlike Capt, which leaves the title alone.
    SetRegKeySuff(Suff);
    if (!Capt.isEmpty())
        ravel::setApplicationTitle(Capt);
}

bool AppSettings::writeServer() const {
    ravel::IniFile ini(iniFilePath());
    writeServer(ini);
    return ini.save();
}

// Only changes the IniFile it is given; saving is left to the caller.
void AppSettings::writeServer(ravel::IniFile& ini) const {
    ini.writeString(Section, QStringLiteral("HostName"), HostName);
    ini.writeString(Section, QStringLiteral("Port"), Port);
}

// Blanks around the number are ignored and 0 is accepted. On failure, such as empty text or 70000,
// which exceeds 65535, *port keeps its old value.
bool AppSettings::portNumber(quint16* port) const {
    bool ok = false;
    const uint value = Port.trimmed().toUInt(&ok);
    if (!ok || value > 0xFFFF)
        return false;
    *port = static_cast<quint16>(value);
    return true;
}
