/*
 * Checks the three ways PageDownloader::download can end: true with the page filled, false when
 * the transfer fails, and a DownloadRefused exception when the address is not allowed. Transfers
 * go to a LocalHttpServer or to a closed local port, and file access is tried in a temporary
 * folder. Several tests pass a page that already holds text, so that old content left behind is
 * noticed.
 */
#include "platform/web/PageDownloader.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestMain.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_pagedownloader {

using namespace ravel;
using ravel::test::LocalHttpServer;

class tst_PageDownloader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsPageInItsCharset();
    void httpErrorAnswersFalse();
    void silentServerTimesOut();
    void unreachableHostAnswersFalse();
    void refusedAddresses_data();
    void refusedAddresses();
    void localFileOnlyInsideTheFolder();
};

void tst_PageDownloader::readsPageInItsCharset() {
    LocalHttpServer server;
    QStringEncoder enc("windows-1251");
    // The word is encoded in windows-1251 and the charset stands without quotes, so a match needs
    // the tag to be read and obeyed.
    const QByteArray body =
        "<meta charset=windows-1251><td>" + QByteArray(enc.encode(QStringLiteral("Фунт"))) + "</td>";
    server.setPage("/rates", body);
    QStringList page{"old"};
    QString reason;
    QVERIFY(PageDownloader::download(server.url("/rates"), page, {}, &reason));
    // Joining with nothing between compares the whole text, however the page was split into list
    // items.
    QCOMPARE(page.join(QString()), QStringLiteral("<meta charset=windows-1251><td>Фунт</td>"));
}

void tst_PageDownloader::httpErrorAnswersFalse() {
    LocalHttpServer server;
    QStringList page{"old"};
    QString reason;
    // No page was set for this path. The failure must clear the old text and give a reason.
    QVERIFY(!PageDownloader::download(server.url("/missing"), page, {}, &reason));
    QVERIFY(page.isEmpty());
    QVERIFY(!reason.isEmpty());
}

void tst_PageDownloader::silentServerTimesOut() {
    LocalHttpServer server;
    LocalHttpServer::Page silent;
    silent.silent = true;
    server.setPage("/slow", silent);
    DownloadOptions o;
    // A short limit keeps the test quick; the server takes the request and never answers.
    o.receiveTimeoutMs = 300;
    QStringList page;
    QString reason;
    QVERIFY(!PageDownloader::download(server.url("/slow"), page, o, &reason));
    QCOMPARE(reason, QStringLiteral("время ожидания ответа истекло"));
    // One request means that a timeout is not followed by a second try.
    QCOMPARE(server.requests(), 1);
}

void tst_PageDownloader::unreachableHostAnswersFalse() {
    quint16 port = 0;
    {
        // The system picks a free port and the probe gives it up at the end of the block, so
        // nothing is listening there when the download connects.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QStringList page;
    // Called without options or a reason pointer: both may be left out.
    QVERIFY(!PageDownloader::download(QStringLiteral("http://127.0.0.1:%1/").arg(port), page));
}

void tst_PageDownloader::refusedAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("ftp") << "ftp://example.org/rates";
    QTest::newRow("no scheme") << "www.example.org/rates";
    // The next three rows name local files in different spellings. With no localFolder set, none
    // may be opened.
    QTest::newRow("file url without folder") << "file:///etc/passwd";
    QTest::newRow("absolute path without folder") << "/etc/passwd";
    QTest::newRow("drive path without folder") << "d:\\rates\\page.htm";
    QTest::newRow("data") << "data:text/html,<table>";
}

void tst_PageDownloader::refusedAddresses() {
    QFETCH(QString, address);
    QStringList page{"old"};
    try {
        PageDownloader::download(address, page);
        // Reached only when nothing was thrown. QFAIL records the failure and leaves the function.
        QFAIL("the address was opened");
    } catch (const DownloadRefused& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Ошибка ")), qPrintable(e.message()));
    }
    // The page is emptied even when the call ends by an exception.
    QVERIFY(page.isEmpty());
}

void tst_PageDownloader::localFileOnlyInsideTheFolder() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("pages"));
    QFile inside(dir.filePath("pages/cb.html"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("<table><tr><td>1</td></tr></table>");
    inside.close();
    QFile outside(dir.filePath("secret.html"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("secret");
    outside.close();

    DownloadOptions o;
    // Only pages/ is opened up; secret.html lies one level above it, in the same temporary
    // directory.
    o.localFolder = dir.filePath("pages");
    QStringList page;
    QVERIFY(PageDownloader::download(inside.fileName(), page, o));
    QCOMPARE(page.join(QString()), QStringLiteral("<table><tr><td>1</td></tr></table>"));
    // The same file must also be found by its file: URL, not just by its plain path.
    QVERIFY(PageDownloader::download(QUrl::fromLocalFile(inside.fileName()).toString(), page, o));

    // A way out of the folder through "..", and a file beside it, are refused.
    for (const QString& address :
         {dir.filePath("pages/../secret.html"), outside.fileName(), dir.filePath("pages/none.html")})
        QVERIFY_THROWS_EXCEPTION(DownloadRefused, PageDownloader::download(address, page, o));
}

RAVEL_TEST_GUILESS_MAIN(tst_PageDownloader)

} // namespace tst_pagedownloader

#include "tst_pagedownloader.moc"
