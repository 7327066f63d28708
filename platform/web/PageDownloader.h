#pragma once

#include "platform/data/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ravel {

/// An address the downloader will not open at all (a scheme other than http and https, a local file
/// outside the configured folder, a local file that cannot be read). The message starts with "Ошибка ".
class DownloadRefused : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EDownloadError"); }
};

struct DownloadOptions {
    /// Longest silence between two blocks of the answer before the download is given up.
    int receiveTimeoutMs = 10000;
    /// Local pages are read only from inside this folder; empty: no local pages at all.
    QString localFolder;
    /// Sent as User-Agent; empty: the running executable's file name.
    QByteArray userAgent;
    /// Bigger answers are cut off and count as failed; a rate page is a few hundred kilobytes.
    qint64 maxBytes = 32 * 1024 * 1024;
};

/// Downloads one web page synchronously (a local event loop runs meanwhile), direct, without a proxy.
class PageDownloader {
public:
    /// Empties page and fills it with the page's text, decoded as DecodeHtmlBytes does. An address
    /// without a scheme that names a file (an absolute path, "file:", a drive letter) is read from disk
    /// when it lies inside options.localFolder. Answers false when the page cannot be fetched (no
    /// connection, an HTTP error status, the receive time-out), with the reason in errorText; throws
    /// DownloadRefused for an address it does not open.
    static bool download(const QString& address, QStringList& page, const DownloadOptions& options = {},
                         QString* errorText = nullptr);

    /// Whether the address names a local file rather than a web page.
    static bool isLocalAddress(const QString& address);
};

inline const QString TxtDownloadErrorPrefix = QStringLiteral("Ошибка ");

} // namespace ravel
