#pragma once

#include "core/AppSettings.h"
#include "core/TDBObj.h"
#include "platform/data/Value.h"

#include <QList>
#include <QObject>
#include <memory>

namespace ravel {
class SocketConnection;
}

/// The data module: the two server connections, the settings of the installation, the logged-in user and
/// the businesses open to him. One per process, created before the main window.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    /// Reads the settings and logs the user in. False when the program must end quietly (settings missing
    /// after their message, login cancelled); throws when the connection failed, with the composed text.
    bool DataModuleCreate();
    /// The login loop; true when the user is logged in, false when he cancelled.
    bool Connect();
    void LoadBusinesses(QList<TBsnObj*>& list, const ravel::Value& userId, const ravel::Value& uid);
    void ReloadBusinesses();

    ravel::SocketConnection* rsCA = nullptr;
    ravel::SocketConnection* rsFlt = nullptr;

    AppSettings settings;
    bool NotConnected = true;

    QString UserID;
    QString Password;
    QString FIO;
    ravel::Value id_User;
    bool isPPP = false;
    QList<TBsnObj*> BsnList; // owned

private:
    void attemptLogin(class TLogInForm& form, bool* refused);
};

/// The process's data module; set while one exists.
extern TDM* DM;

/// Texts of the start-up and the login.
inline const QString TxtNoServerParams =
    QStringLiteral("Не введены параметры сервера. Программа будет закрыта");
inline const QString CapNoServerParams = QStringLiteral("Необходимо ввести параметры сервера");
inline const QString TxtBadLogin = QStringLiteral("Неверное имя или пароль");
QString ComposeConnectionError(const QString& message, const QString& host, const QString& dbName);
