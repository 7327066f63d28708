/*
 * Starts the session: it reads the settings, decides which servers to accept, asks for a name and
 * password, and logs in on two connections, of which the main one is required and the filter one
 * optional. DataModuleCreate runs these steps in order and ends in Connect, which repeats
 * attemptLogin until the login is accepted, cancelled or broken by an exception. Both sockets hold
 * one trust object, so what readTrust stores there needs no second hand-over. UserID and Password
 * stay in the module so that restoreSession can repeat the login on a new connection.
 */
#include "core/TDM.h"

#include "common/Names.h"
#include "core/mainwindow/TLogInForm.h"
#include "core/mainwindow/TSettings.h"
#include "core/mainwindow/TSplashForm.h"
#include "core/model/OptionFlags.h"
#include "core/settings/KnownServers.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QSslCertificate>

using ravel::connectGuarded;

namespace names = ravel::names;

TDM* DM = nullptr;

QString ComposeConnectionError(const QString& message, const QString& host, const QString& dbName) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Произошла ошибка при соединении с сервером. ") + crlf + message + crlf +
           QStringLiteral("host=") + host + QStringLiteral(" dbName=") + dbName + crlf +
           QStringLiteral("Программа будет закрыта.");
}

// Each arg call fills the lowest-numbered marker left, so the calls must stay in the order host,
// port, fingerprint.
QString TxtNewServer(const QString& host, int port, const QString& fingerprint) {
    return QStringLiteral("Первое соединение с сервером приложений %1, порт %2.\r\n"
                          "Отпечаток сертификата сервера (SHA-256):\r\n%3\r\n"
                          "Сверьте его с отпечатком, который сообщил администратор сервера. "
                          "Доверять этому серверу?")
        .arg(host)
        .arg(port)
        .arg(fingerprint);
}

QString TxtNoCAFile(const QString& file) {
    return QStringLiteral("Не удалось прочитать сертификаты из файла %1 (CAFile). Программа будет закрыта")
        .arg(file);
}

TDM::TDM(QObject* parent) : DataModule(parent), trust(std::make_shared<ravel::ServerTrust>()) {
    namespace method = ravel::names::method;
    mainSocket = new ravel::SocketConnection(ravel::names::MainObject, this);
    mainSocket->setTransactionMethods({method::BeginTruns}, {method::CommitTrans, method::RollbackTrans});
    filterSocket = new ravel::SocketConnection(ravel::names::FilterObject, this);
    filterSocket->setTransactionMethods({method::BeginTrans}, {method::CommitTrans, method::RollbackTrans});
    // Second names for the same two objects: opening or closing through one name is seen through
    // the other.
    rsCA = mainSocket;
    rsFlt = filterSocket;
    // The trust is still empty here; readTrust fills this same object before Connect opens either
    // socket, so it must be changed in place and not replaced.
    mainSocket->setTrust(trust);
    filterSocket->setTrust(trust);
    DM = this;
}

TDM::~TDM() {
    // Clears the global only if it still points here, so destroying an older module does not
    // unregister a newer one.
    if (DM == this)
        DM = nullptr;
}

bool TDM::DataModuleCreate() {
    // The list owns its objects. Each pointer leaves the list before its object is deleted, and a
    // repeated call starts with an empty list.
    while (!BsnList.isEmpty())
        delete BsnList.takeLast();
    // The dialog's answer is not looked at; the check of host and port below decides whether the
    // start goes on.
    if (!settings.read())
        ShowSettings(true, settings);
    if (settings.HostName.isEmpty() || settings.Port.isEmpty()) {
        ravel::DialogService::show(ravel::MessageKind::Error, CapNoServerParams, TxtNoServerParams,
                                   ravel::MessageButton::Ok);
        return false;
    }
    settings.applyToProcess();
    if (!readTrust())
        return false;
    Options().read();
    // Set after read so that it overrides whatever value was read.
    Options().ReadOneObj = false;
    UserID = ReadUserID();
    // Connect may throw, and then the assignment below never happens; setting the flag first
    // leaves it true in that case too.
    NotConnected = true;
    NotConnected = !Connect();
    return !NotConnected;
}

bool TDM::readTrust() {
    trust->plain = settings.PlainTCP;
    // Without a CAFile nothing below assigns the list, so authorities from an earlier reading
    // would otherwise remain.
    trust->authorities.clear();
    if (!settings.CAFile.isEmpty()) {
        // The result is empty both for an unreadable file and for one without PEM certificates, so
        // one check covers both.
        trust->authorities = QSslCertificate::fromPath(settings.CAFile, QSsl::Pem);
        if (trust->authorities.isEmpty()) {
            ravel::DialogService::show(ravel::MessageKind::Error, QString(), TxtNoCAFile(settings.CAFile),
                                       ravel::MessageButton::Ok);
            return false;
        }
    }
    KnownServers known;
    known.read();
    trust->known = known.fingerprints;
    // Only stored here, not run. It captures nothing, so it does not depend on this module's
    // lifetime.
    trust->firstUse = [](const QString& host, int port, const QString& fingerprint) {
        // The question must be read: the start-up splash stays on top of every window.
        CloseSplash(0);
        // Anything but Yes refuses the server, and the return comes before the fingerprint is
        // stored.
        if (ravel::DialogService::show(ravel::MessageKind::Confirmation, CapNewServer,
                                       TxtNewServer(host, port, fingerprint),
                                       ravel::MessageButton::Yes | ravel::MessageButton::No,
                                       ravel::MessageButton::No) != ravel::MessageButton::Yes)
            return false;
        // Kept for this run even when the shared ini cannot be written.
        KnownServers::add(ravel::ServerTrust::knownKey(host, port), fingerprint);
        return true;
    };
    return true;
}

// One attempt after the dialog was confirmed; throws on a connection error.
void TDM::attemptLogin(TLogInForm& form, bool* refused) {
    // A callback left from an earlier login is removed first, because the calls below do the whole
    // login themselves.
    for (ravel::SocketConnection* c : {mainSocket, filterSocket}) {
        c->setSessionRestore({});
        c->setHost(settings.HostName);
    }
    // Parsed on every attempt, since the settings can be changed from the login form between two
    // attempts. A bad port leaves the loop through the catch in Connect instead of showing the
    // form again.
    quint16 port = 0;
    if (!settings.portNumber(&port))
        throw ravel::Error(QStringLiteral("Неверный номер порта сервера: «%1»").arg(settings.Port));
    for (ravel::SocketConnection* c : {mainSocket, filterSocket})
        c->setPort(port);

    if (Options().ShowSplash && !CurrentSplash())
        ShowSplash(10000);

    // After a refused login the sockets stay open and the next attempt reuses them; changed
    // settings take effect because Connect closes both.
    if (!rsCA->connected())
        rsCA->open();
    if (!rsFlt->connected()) {
        try {
            rsFlt->open();
        } catch (const std::exception&) {
            // The filter server is needed only by the universal filter.
        }
    }

    UserID = form.userName();
    Password = form.password();

    // The base is chosen before DoLogin, and restoreSession keeps the same order. A failure on the
    // main connection is not caught here and ends the login.
    if (!settings.DBName.isEmpty()) {
        rsCA->call(names::method::LC_SetBaseName, {settings.DBName});
        // A filter connection that did not open has no base to choose; one that cannot choose it is closed,
        // so that the universal filter reports the lost connection instead of reading another base.
        if (rsFlt->connected()) {
            try {
                rsFlt->call(names::method::LC_SetBaseName, {settings.DBName});
            } catch (const std::exception&) {
                rsFlt->close();
            }
        }
    }
    if (!settings.SVCName.isEmpty()) {
        for (ravel::SocketConnection* c : {mainSocket, filterSocket}) {
            if (!c->connected())
                continue;
            // Caught separately for each connection, so a failure on one neither skips the other
            // nor stops the login.
            try {
                c->call(names::method::SetBaseName, {settings.SVCName, settings.SAName, settings.SAP});
            } catch (const std::exception&) {
            }
        }
    }

    // An error of the main server's own login is a connection error: without the main server nothing
    // after the login could work.
    const bool mainRefused = rsCA->call(names::method::DoLogin, {UserID, Password}).toInt() != 1;
    // Only an answer other than 1 counts as a refusal. If the main server answers 1 and the filter
    // server 0, the login is refused; if the filter server throws instead, the login succeeds.
    bool filterRefused = false;
    if (!mainRefused && rsFlt->connected()) {
        try {
            filterRefused = rsFlt->call(names::method::DoLogin, {UserID, Password}).toInt() != 1;
        } catch (const std::exception&) {
        }
    }
    *refused = mainRefused || filterRefused;
    // Leaving here keeps a refused name from being written by WriteUserID and leaves both sockets
    // without a restore callback.
    if (*refused)
        return;

    FIO = rsCA->call(names::method::FIO).toString();
    id_User = rsCA->call(names::method::id_User);
    // On an error isPPP keeps the value it had before.
    try {
        isPPP = rsCA->call(names::method::isPPP).toBool();
    } catch (const std::exception&) {
    }
    WriteUserID(UserID);
    // Set on the filter socket even when it is not open now.
    for (ravel::SocketConnection* c : {mainSocket, filterSocket})
        c->setSessionRestore([this](ravel::SocketConnection& conn) { restoreSession(conn); });
}

// Works on the connection it is given, so it serves both sockets. A failed base choice or login
// escapes as an exception, while a failed SetBaseName is ignored, as in attemptLogin.
void TDM::restoreSession(ravel::SocketConnection& c) const {
    if (!settings.DBName.isEmpty())
        c.call(names::method::LC_SetBaseName, {settings.DBName});
    if (!settings.SVCName.isEmpty()) {
        try {
            c.call(names::method::SetBaseName, {settings.SVCName, settings.SAName, settings.SAP});
        } catch (const std::exception&) {
        }
    }
    if (c.call(names::method::DoLogin, {UserID, Password}).toInt() != 1)
        throw ravel::ConnectionError(QStringLiteral("Сервер приложений не принял повторный вход"));
}

bool TDM::Connect() {
    TLogInForm form;
    form.setUserName(UserID);
    // attemptLogin opens only sockets that are not connected, so both must be closed here for a
    // new host or port to be used.
    connectGuarded(&form, &TLogInForm::settingsRequested, this, [this, &form] {
        if (ShowSettings(true, settings, &form)) {
            rsCA->close();
            rsFlt->close();
        }
    });
    ravel::WaitCursor wait;
    try {
        for (;;) {
            form.setWindowTitle(ravel::applicationTitle());
            // A refused attempt may have left the sockets open, so cancelling closes them.
            if (ravel::runModal(form) != QDialog::Accepted) {
                rsCA->close();
                rsFlt->close();
                return false;
            }
            bool refused = false;
            attemptLogin(form, &refused);
            if (!refused)
                break;
            ravel::DialogService::show(ravel::MessageKind::Warning, QString(), TxtBadLogin,
                                       ravel::MessageButton::Ok);
        }
        // Inside the try, so a failure to load the businesses is reported as a connection error
        // too.
        LoadBusinesses(BsnList, id_User, ravel::Value());
    } catch (const std::exception& e) {
        CloseSplash(1000);
        // The program's own errors carry a QString message; other exceptions offer only the bytes
        // of what(), which are read as UTF-8.
        const auto* own = dynamic_cast<const ravel::Error*>(&e);
        const QString message = own ? own->message() : QString::fromUtf8(e.what());
        throw ravel::Error(ComposeConnectionError(message, settings.HostName, settings.DBName));
    }
    CloseSplash(1000);
    return true;
}

#include "moc_TDM.cpp"
