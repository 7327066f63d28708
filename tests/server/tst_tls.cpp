#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/app/ServerCertificate.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/PasswordHash.h"
#include "tests/support/AnswerLosingProxy.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

namespace tst_tls {

using namespace ravel;
using namespace ravel::server;

const QString OnlyTls =
    QStringLiteral("Сервер приложений принимает только зашифрованные соединения (TLS): соединение без "
                   "шифрования отклонено");

std::shared_ptr<ServerTrust> plainTrust() {
    auto t = std::make_shared<ServerTrust>();
    t->plain = true;
    return t;
}

// A client that trusts on first use, answering the question as told and counting how often it was asked.
struct FirstUseClient {
    std::shared_ptr<ServerTrust> trust = std::make_shared<ServerTrust>();
    QStringList asked; // "host port fingerprint"
    bool answer = true;
    int thinkingMs = 0; // how long the user reads the question

    FirstUseClient() {
        trust->firstUse = [this](const QString& host, int port, const QString& fingerprint) {
            asked << QStringLiteral("%1 %2 %3").arg(host).arg(port).arg(fingerprint);
            QThread::msleep(static_cast<unsigned long>(thinkingMs));
            return answer;
        };
    }
    void point(SocketConnection& c, const test::TestServer& server) const {
        server.configure(c);
        c.setTrust(trust);
    }
};

class tst_Tls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void loginAndProviderOpenOverTls();
    void wireHoldsNeitherPasswordNorAnswer_data();
    void wireHoldsNeitherPasswordNorAnswer();
    void firstUseIsAskedOnceAndKept();
    void firstUseQuestionMayOutlastTheServersWait();
    void declinedFirstUseConnectsNothing();
    void changedCertificateOfAKnownServerIsRefused();
    void authorityChecksTheCertificateInsteadOfFingerprints();
    void mismatchedPlainAndTlsAreRefusedWithTheirReason();
    void madeCertificateIsKeptBesideTheDatabase();
    void oldHashIsAcceptedAndRenewedAtLogin_data();
    void oldHashIsAcceptedAndRenewedAtLogin();

private:
    std::unique_ptr<test::TestServer> m_server;
};

void tst_Tls::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
}

void tst_Tls::cleanupTestCase() {
    m_server.reset();
}

void tst_Tls::loginAndProviderOpenOverTls() {
    std::unique_ptr<SocketConnection> c = m_server->login("admin");
    QVERIFY(c);
    QCOMPARE(c->serverFingerprint(), m_server->fingerprint());
    QCOMPARE(m_server->fingerprint().size(), 32 * 3 - 1);
    QCOMPARE(c->call(names::method::FIO).toString(), QStringLiteral("Иванов Иван Иванович"));
    Params all{{"@id_User", Value(DemoSeed::AdminUserId)}, {"@UID", Value()}};
    const DataPacket businesses = c->openProvider(names::provider::dsBsnByFunc, all);
    QVERIFY(businesses.rows.size() >= 2);
}

void tst_Tls::wireHoldsNeitherPasswordNorAnswer_data() {
    QTest::addColumn<bool>("plain");
    // The plain run shows that the search would find them if they crossed in clear.
    QTest::newRow("tls") << false;
    QTest::newRow("plain, both told so") << true;
}

// Anyone on the office network sees what the relay sees: over TLS neither the password of "DoLogin" nor the
// text of an answer.
void tst_Tls::wireHoldsNeitherPasswordNorAnswer() {
    QFETCH(bool, plain);
    AppServer::Options o = test::TestServer::defaultOptions();
    o.plain = plain;
    test::TestServer server(o);
    test::AnswerLosingProxy proxy(server.port());
    const QString password = QStringLiteral("Пароль-на-проводе-42");
    const PasswordHash h = PasswordHash::make(password, 1000);
    server.execute(
        QStringLiteral("UPDATE Usr_User SET PwdHash = ?, PwdSalt = ?, PwdIter = ? WHERE id_User = ?"),
        {h.hash, h.salt, h.iterations, DemoSeed::AdminUserId});

    SocketConnection c(names::MainObject);
    proxy.configure(c);
    if (plain)
        c.setTrust(plainTrust());
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {"admin", password}).toInt(), 1);
    const QString fio = c.call(names::method::FIO).toString();
    QCOMPARE(fio, QStringLiteral("Иванов Иван Иванович"));
    Params all{{"@id_User", Value(DemoSeed::AdminUserId)}, {"@UID", Value()}};
    QVERIFY(c.openProvider(names::provider::dsBsnByFunc, all).rows.size() >= 2);
    c.close();

    const QByteArray wire = proxy.wire();
    QVERIFY(wire.size() > 100);
    QCOMPARE(wire.contains(password.toUtf8()), plain);
    QCOMPARE(wire.contains(fio.toUtf8()), plain);
    QCOMPARE(wire.contains(QStringLiteral("Торговый дом").toUtf8()), plain);
}

// The first connection asks once with the host, port and fingerprint; the connections after it, the
// client's other one among them, know the server.
void tst_Tls::firstUseIsAskedOnceAndKept() {
    FirstUseClient client;
    SocketConnection main(names::MainObject);
    client.point(main, *m_server);
    main.open();
    QCOMPARE(
        client.asked,
        QStringList{QStringLiteral("127.0.0.1 %1 %2").arg(m_server->port()).arg(m_server->fingerprint())});
    QCOMPARE(client.trust->knownFingerprint("127.0.0.1", m_server->port()), m_server->fingerprint());

    SocketConnection filter(names::FilterObject);
    client.point(filter, *m_server);
    filter.open();
    main.close();
    main.open();
    QCOMPARE(main.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
    QCOMPARE(client.asked.size(), 1);
}

// The server closes a connection that sends no request soon after its handshake; the user reading the
// question for longer than that still logs in, asked once.
void tst_Tls::firstUseQuestionMayOutlastTheServersWait() {
    AppServer::Options o = test::TestServer::defaultOptions();
    o.limits.handshakeTimeoutMs = 300;
    test::TestServer server(o);
    FirstUseClient client;
    client.thinkingMs = 800;
    SocketConnection c(names::MainObject);
    client.point(c, server);
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
    QCOMPARE(client.asked.size(), 1);
}

void tst_Tls::declinedFirstUseConnectsNothing() {
    FirstUseClient client;
    client.answer = false;
    SocketConnection c(names::MainObject);
    client.point(c, *m_server);
    try {
        c.open();
        QFAIL("connected to a server the user did not trust");
    } catch (const ConnectionError& e) {
        QVERIFY2(e.message().contains(m_server->fingerprint()), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("не принят")), qPrintable(e.message()));
    }
    QVERIFY(!c.connected());
    QVERIFY(client.trust->known.isEmpty());
}

// Another certificate where a known one was (a server replaced, or someone posing as it): refused before
// anything is sent, naming both fingerprints, and the kept one stays.
void tst_Tls::changedCertificateOfAKnownServerIsRefused() {
    QTemporaryDir dir;
    const ServerCertificate other =
        ServerCertificate::make(dir.filePath("other-cert.pem"), dir.filePath("other-key.pem"));
    AppServer::Options o = test::TestServer::defaultOptions();
    o.certificateFile = dir.filePath("other-cert.pem");
    o.keyFile = dir.filePath("other-key.pem");
    test::TestServer impostor(o);
    const QString otherPrint = ServerTrust::fingerprint(other.certificate);
    QCOMPARE(impostor.fingerprint(), otherPrint);
    QVERIFY(otherPrint != m_server->fingerprint());

    FirstUseClient client;
    client.trust->known.insert(ServerTrust::knownKey("127.0.0.1", impostor.port()), m_server->fingerprint());
    SocketConnection c(names::MainObject);
    client.point(c, impostor);
    try {
        c.open();
        QFAIL("a changed certificate was accepted");
    } catch (const ConnectionError& e) {
        const QString expected =
            QStringLiteral(
                "Сертификат сервера приложений 127.0.0.1:%1 изменился: известный отпечаток SHA-256 "
                "%2, полученный %3. Соединение отклонено: возможно, это чужой сервер. Если "
                "сертификат сервера заменен намеренно, удалите его прежний отпечаток из настроек "
                "клиента.")
                .arg(impostor.port())
                .arg(m_server->fingerprint(), otherPrint);
        QCOMPARE(e.message(), expected);
    }
    QVERIFY(client.asked.isEmpty());
    QVERIFY(!c.connected());
    QCOMPARE(client.trust->knownFingerprint("127.0.0.1", impostor.port()), m_server->fingerprint());
    QCOMPARE(impostor.counters().connectionsRefused.load(), 0);
}

void tst_Tls::authorityChecksTheCertificateInsteadOfFingerprints() {
    QTemporaryDir dir;
    const ServerCertificate other =
        ServerCertificate::make(dir.filePath("other-cert.pem"), dir.filePath("other-key.pem"));
    // The test certificate is the authority: its server is accepted on any port with nothing asked; a
    // server with a certificate it did not issue is refused.
    auto byAuthority = std::make_shared<ServerTrust>();
    byAuthority->authorities = {
        ServerCertificate::load(test::TestServer::certificateFile(), test::TestServer::keyFile())
            .certificate};
    bool asked = false;
    byAuthority->firstUse = [&asked](const QString&, int, const QString&) { return asked = true; };
    SocketConnection good(names::MainObject);
    m_server->configure(good);
    good.setTrust(byAuthority);
    good.open();
    QCOMPARE(good.call(names::method::DoLogin, {"user", "user"}).toInt(), 1);

    AppServer::Options o = test::TestServer::defaultOptions();
    o.certificateFile = dir.filePath("other-cert.pem");
    o.keyFile = dir.filePath("other-key.pem");
    test::TestServer stranger(o);
    SocketConnection bad(names::MainObject);
    stranger.configure(bad);
    bad.setTrust(byAuthority);
    try {
        bad.open();
        QFAIL("a certificate of no trusted authority was accepted");
    } catch (const ConnectionError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Сертификат сервера приложений 127.0.0.1:%1 не "
                                                       "подтвержден: ")
                                            .arg(stranger.port())),
                 qPrintable(e.message()));
    }
    QVERIFY(!asked);
    QVERIFY(byAuthority->known.isEmpty());
}

// Plain TCP only when both sides are told so: a plain client of a TLS server hears why in plain words (as an
// old client would), a TLS client of a plain server says what to do; the server goes on serving.
void tst_Tls::mismatchedPlainAndTlsAreRefusedWithTheirReason() {
    SocketConnection oldClient(names::MainObject);
    m_server->configure(oldClient);
    oldClient.setTrust(plainTrust());
    oldClient.open();
    try {
        oldClient.call(names::method::DoLogin, {"admin", "admin"});
        QFAIL("a plain client was served by a TLS server");
    } catch (const ConnectionError& e) {
        QCOMPARE(e.message(), OnlyTls);
    }
    QVERIFY(!oldClient.connected());

    AppServer::Options o = test::TestServer::defaultOptions();
    o.plain = true;
    test::TestServer plainServer(o);
    QVERIFY(plainServer.fingerprint().isEmpty());
    SocketConnection tlsClient(names::MainObject);
    plainServer.configure(tlsClient);
    tlsClient.setTrust(test::TestServer::testTrust());
    try {
        tlsClient.open();
        QFAIL("a TLS client took a plain server");
    } catch (const ConnectionError& e) {
        const QString why = e.message();
        QVERIFY2(why.startsWith(QStringLiteral("Сервер приложений 127.0.0.1:%1 не установил защищенное "
                                               "соединение (")
                                    .arg(plainServer.port())),
                 qPrintable(why));
        const QString advice = QStringLiteral("Если сервер работает без шифрования, соединение без "
                                              "шифрования нужно явно разрешить в настройках клиента.");
        QVERIFY2(why.endsWith(advice), qPrintable(why));
    }
    QVERIFY(!tlsClient.connected());

    std::unique_ptr<SocketConnection> told = plainServer.login("user");
    QVERIFY(told);
    QVERIFY(told->serverFingerprint().isEmpty());
    QVERIFY(m_server->login("admin"));
}

// Without a certificate given the server makes one beside its database on the first start and shows the
// same one after a restart, so that clients that trusted it still do.
void tst_Tls::madeCertificateIsKeptBesideTheDatabase() {
    QTemporaryDir dir;
    AppServer::Options o = test::TestServer::defaultOptions();
    o.dbPath = dir.filePath("office.db");
    o.demo = false;
    QString first;
    {
        AppServer server(o);
        server.start(QHostAddress::LocalHost, 0);
        first = server.fingerprint();
    }
    QVERIFY(QFile::exists(dir.filePath("office-cert.pem")));
    QCOMPARE(QFile::permissions(dir.filePath("office-key.pem")) & 0x0077, QFileDevice::Permissions());
    AppServer again(o);
    again.start(QHostAddress::LocalHost, 0);
    QCOMPARE(again.fingerprint(), first);

    QFile::remove(dir.filePath("office-cert.pem"));
    AppServer halfGone(o);
    QVERIFY_THROWS_EXCEPTION(ServerFault, halfGone.start(QHostAddress::LocalHost, 0));
}

void tst_Tls::oldHashIsAcceptedAndRenewedAtLogin_data() {
    QTest::addColumn<int>("storedIterations");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("lower cost, right password") << 500 << "admin" << true;
    QTest::newRow("higher cost, right password") << 3000 << "admin" << true;
    QTest::newRow("lower cost, wrong password") << 500 << "wrong" << false;
    QTest::newRow("the server's cost") << 1000 << "admin" << false;
}

// A hash stored at another cost still lets its user in; the right password then stores it anew at the
// server's cost (a wrong one changes nothing).
void tst_Tls::oldHashIsAcceptedAndRenewedAtLogin() {
    QFETCH(int, storedIterations);
    QFETCH(QString, typed);
    QFETCH(bool, renewed);
    const PasswordHash old = PasswordHash::make("admin", storedIterations);
    m_server->execute(
        QStringLiteral("UPDATE Usr_User SET PwdHash = ?, PwdSalt = ?, PwdIter = ? WHERE id_User = ?"),
        {old.hash, old.salt, old.iterations, DemoSeed::AdminUserId});

    SocketConnection c(names::MainObject);
    m_server->configure(c);
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {"admin", typed}).toInt(), typed == "admin" ? 1 : 0);
    const auto stored = [this](const char* column) {
        return m_server->scalar(QStringLiteral("SELECT %1 FROM Usr_User WHERE id_User = ?").arg(column),
                                {DemoSeed::AdminUserId});
    };
    QCOMPARE(stored("PwdIter").toInt(), renewed ? 1000 : storedIterations);
    QCOMPARE(stored("PwdHash").toBytes() != old.hash, renewed);
    QVERIFY(PasswordHash::verify("admin", stored("PwdHash").toBytes(), stored("PwdSalt").toBytes(),
                                 static_cast<int>(stored("PwdIter").toInt())));

    SocketConnection again(names::MainObject);
    m_server->configure(again);
    again.open();
    QCOMPARE(again.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
}

RAVEL_TEST_GUILESS_MAIN(tst_Tls)

} // namespace tst_tls

#include "tst_tls.moc"
