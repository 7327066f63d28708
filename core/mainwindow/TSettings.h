#pragma once

#include <QDialog>
#include <QHash>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;
struct AppSettings;
struct OptionFlags;
namespace ravel {
struct ServerTrust;
}

/// The settings dialog "Настройки": server and port, and in full mode the option flags.
class TSettings : public QDialog {
    Q_OBJECT
public:
    TSettings(bool connectionOnly, QWidget* parent = nullptr);

    /// Fills the fields: "localhost" for an empty host, "211" for an empty port.
    void setValues(const AppSettings& settings, const OptionFlags& flags);
    /// Takes the fields back into settings (HostName, Port) and flags (every box, hidden or not).
    void values(AppSettings& settings, OptionFlags& flags) const;
    /// What the client knows of the server the fields name: the fingerprint of its certificate trusted on
    /// first use, shown under the fields and following them.
    void setTrust(const ravel::ServerTrust& trust);

private:
    void showFingerprint();

    QLabel* lbFingerprint = nullptr;
    bool m_plain = false;
    bool m_byAuthority = false;
    QHash<QString, QString> m_known;
    QLineEdit* edServer = nullptr;
    QLineEdit* edPort = nullptr;
    QWidget* pnlFlags = nullptr;
    std::vector<QCheckBox*> checkBoxes; // in the order of OptionFlags::items()
};

/// Runs the settings dialog. On OK the flags and settings take the dialog's values, SaveSettings runs and
/// true comes back (in connection-only mode the caller then closes both server connections); on cancel
/// nothing changes. Flags are those of Options().
bool ShowSettings(bool connectionOnly, AppSettings& settings, QWidget* parent = nullptr);

/// Writes the flags to the registry (a store failure raises) and HostName and Port to the ini file (a
/// failure is ignored).
void SaveSettings(const AppSettings& settings);
