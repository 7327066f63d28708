#pragma once

#include "core/model/DataModule.h"
#include "core/model/OptionFlags.h"
#include "core/settings/AppSettings.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace ravel {
class SocketConnection;
struct ServerTrust;
} // namespace ravel
class QAction;
class QComboBox;
class QMenu;
class QWidget;

/// The program's data module: the session a model reaches (DataModule) with the installation's settings,
/// the login and the services that fill or show widgets. One per process, created before the main window.
class TDM : public DataModule {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    /// Reads the settings and logs the user in. False when the program must end quietly (settings missing
    /// after their message, login cancelled); throws when the connection failed, with the composed text.
    bool DataModuleCreate();
    /// The login loop; true when the user is logged in, false when he cancelled.
    bool Connect();

    /// The sockets behind rsCA and rsFlt.
    ravel::SocketConnection* mainSocket = nullptr;
    ravel::SocketConnection* filterSocket = nullptr;

    AppSettings settings;
    /// What both connections accept as their server, made from the settings at the start.
    std::shared_ptr<ravel::ServerTrust> trust;

    /// Returns when the right is held; otherwise names the missing right in a message box and throws
    /// ravel::SilentAbort. The third argument is kept for the callers and not used.
    void CheckRight(int func, const ravel::Value& bsn, bool = true);

    /// Fills the combo's items with the organisation's details of one type; for a new document (mode -1)
    /// writes the default detail into field of data.
    void FillDocOrgCombo(int mode, QComboBox& combo, ravel::ClientDataSet* data, const QString& field,
                         const ravel::Value& detailType, const ravel::Value& id_Doc_Org);
    /// Replaces the bookmark's text in a .docx file; every error is swallowed.
    void FillWordBookmark(const QString& document, const QString& bookmark, const QString& text);

    /// The archive's "Курсы валют" menu of the business; built once until a rate is changed.
    void FillRateMenu(qint64 bsn, QMenu& menu);
    /// Copies the rate of a copy item to the clipboard, or opens the currency of a set item.
    void RateMenuAction(QAction& item);
    /// The open archive window's business (-1: none) and frame; set by the archive window.
    std::function<int()> CurrentArcBusiness = [] { return -1; };
    std::function<QWidget*()> CurrentArcHandle = [] { return nullptr; };

private:
    void attemptLogin(class TLogInForm& form, bool* refused);
    /// The trust from the settings: plain or TLS, the authorities' file, the servers known; false (after
    /// its message) when the authorities' file cannot be read.
    bool readTrust();
    /// Logs a new connection in as the login did, so that a lost connection resumes (throws when refused).
    void restoreSession(ravel::SocketConnection& c) const;
};

/// Ends the action when the control is empty: focus, the message, a silent abort.
void CheckFilled(QWidget* owner, QWidget* control);

/// The process's data module; set while one exists.
extern TDM* DM;

/// Texts of the start-up and the login.
inline const QString TxtNoServerParams =
    QStringLiteral("Не введены параметры сервера. Программа будет закрыта");
inline const QString CapNoServerParams = QStringLiteral("Необходимо ввести параметры сервера");
inline const QString TxtBadLogin = QStringLiteral("Неверное имя или пароль");
inline const QString CapNewServer = QStringLiteral("Новый сервер приложений");
/// The first connection to a server: its host, port and certificate fingerprint, to be compared with the
/// one its administrator gives.
QString TxtNewServer(const QString& host, int port, const QString& fingerprint);
QString TxtNoCAFile(const QString& file);
QString ComposeConnectionError(const QString& message, const QString& host, const QString& dbName);
