/*
 * Fetches one page, from a local file or over http(s), and appends its decoded text to the
 * caller's list. Failures take two routes: an unacceptable address or local file throws
 * DownloadRefused, while a failed transfer returns false with a reason. The network path runs a
 * nested event loop, so the call blocks until the reply finishes; the silence timer and the size
 * check both end it by aborting the reply.
 */
#include "platform/web/PageDownloader.h"

#include "platform/web/HtmlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace ravel {

namespace {

constexpr qint64 BlockSize = 32768;

[[noreturn]] void refuse(const QString& reason) {
    throw DownloadRefused(TxtDownloadErrorPrefix + reason);
}

QString localPath(const QString& address) {
    if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(address).toLocalFile();
    return QDir::fromNativeSeparators(address);
}

// A rate source address is stored on the server for every user: a local file is read only from the folder
// this user chose, so that a stored address cannot make every client read what it likes.
void readLocal(const QString& address, QStringList& page, const DownloadOptions& options) {
    const QString path = localPath(address);
    if (options.localFolder.isEmpty())
        refuse(QStringLiteral("чтение локальных файлов не разрешено: ") + path);
    // Canonical paths have links and ".." resolved, so the comparison below is between real
    // locations; the result is empty for a path that does not exist.
    const QString folder = QFileInfo(options.localFolder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        refuse(QStringLiteral("файл не найден: ") + path);
    // The added slash keeps sibling folders out: with /data/rates chosen, /data/rates2/a.html does
    // not match.
    if (folder.isEmpty() || !file.startsWith(folder + QLatin1Char('/')))
        refuse(QStringLiteral("файл лежит вне папки страниц курсов: ") + path);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("файл не читается: ") + path + QStringLiteral(" (") + f.errorString() +
               QLatin1Char(')'));
    const QByteArray bytes = f.read(options.maxBytes);
    // A file has no Content-Type, so the charset comes from the page itself.
    page.append(DecodeHtmlBytes(bytes));
}

} // namespace

bool PageDownloader::isLocalAddress(const QString& address) {
    // Checked before URL parsing, where the drive letter of C:/a.html would be read as a scheme.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return address.startsWith(QLatin1Char('/')) ||
           address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ||
           drive.match(address).hasMatch() || address.contains(QLatin1String(":\\"));
}

bool PageDownloader::download(const QString& address, QStringList& page, const DownloadOptions& options,
                              QString* errorText) {
    // Cleared first and filled only on success, so a failed call leaves the list empty.
    page.clear();
    const QString trimmed = address.trimmed();
    if (isLocalAddress(trimmed)) {
        readLocal(trimmed, page, options);
        return true;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        refuse(QStringLiteral("адрес должен начинаться с http:// или https://: ") + trimmed);

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    // Redirects are followed only while they stay on http and https.
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    QByteArray agent = options.userAgent;
    if (agent.isEmpty())
        agent = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);

    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool timedOut = false;
    bool tooBig = false;
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(options.receiveTimeoutMs);
    // The flag is set before abort() because abort() emits finished, which quits the loop.
    QObject::connect(&silence, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // Each arrival restarts the timer, so the limit applies to a pause between chunks and not
        // to the whole transfer.
        silence.start();
        while (reply->bytesAvailable() > 0) {
            body += reply->read(BlockSize);
            if (body.size() > options.maxBytes) {
                tooBig = true;
                reply->abort();
                return;
            }
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    silence.start();
    // A reply that has already finished would not emit finished again, and the loop would never
    // quit.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    silence.stop();
    // Takes what is still buffered; an aborted reply is closed and is skipped.
    if (reply->isOpen())
        body += reply->readAll();

    // Our own flags come first, since an aborted reply also reports an error, just a general
    // cancellation.
    QString reason;
    if (timedOut)
        reason = QStringLiteral("время ожидания ответа истекло");
    else if (tooBig)
        reason = QStringLiteral("страница слишком велика");
    else if (reply->error() != QNetworkReply::NoError)
        reason = reply->errorString();
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    reply->deleteLater();
    if (!reason.isEmpty()) {
        if (errorText)
            *errorText = reason;
        return false;
    }
    page.append(DecodeHtmlBytes(body, contentType));
    return true;
}

} // namespace ravel
