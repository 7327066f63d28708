#pragma once

#include <QString>
#include <vector>

namespace ravel {
class RegistryKey;
}

/// The user's option flags: process-wide, read at start-up from the registry, changed at once by the
/// settings dialog. ReadOneObj starts off at every run whatever the registry holds.
struct OptionFlags {
    bool ShowSplash = true;
    bool ReadOneObj = false;
    bool HideFin = false;
    bool HideWH = false;
    bool HideMnf = false;
    bool HideCA = false;
    bool HideWare = false;
    bool HideAllWares = false;
    bool FVatIn = true;
    bool FOpenDay = true;
    bool FAP = false;
    bool FArcOptim = false;
    bool CrnInArc = false;
    bool FStayHere = false;
    bool FStayHere_Copy = false;

    /// One flag of the settings dialog: its registry value, its check box and its member.
    struct Item {
        const char* valueName;
        const char* caption;
        bool OptionFlags::*flag;
        bool defaultValue;
    };
    /// The flags in the order of the dialog, which is also the order SaveSettings writes them in.
    static const std::vector<Item>& items();

    /// Reads RegKeyPath without creating it; a missing key leaves every flag at its default.
    void read();
    void read(const ravel::RegistryKey& key);
    /// Writes every flag to RegKeyPath, creating it; a store failure raises ravel::RegistryError.
    void write() const;
    void write(ravel::RegistryKey& key) const;
};

/// The process's flags.
OptionFlags& Options();

/// Object kinds of the explorer as a 16-bit set: bit n stands for kind n.
using ObjKinds = quint16;
/// Removes the kinds the settings hide from kinds.
void ApplyHideMask(ObjKinds& kinds);

/// The stored value when it exists, else the default.
bool ReadRegBool(const ravel::RegistryKey& reg, const QString& name, bool defaultValue);

/// Registry value of the last user name.
inline constexpr char RegUserID[] = "UserID";
/// Last successful login name from RegKeyPath; empty when there is none.
QString ReadUserID();
/// Stores the login name under RegKeyPath, creating the key.
void WriteUserID(const QString& userId);
