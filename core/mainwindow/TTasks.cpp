/*
 * Shows the page at a configured address in a read-only text browser. ShowTasks reads the address
 * from the ini file, puts a new TTasks into the main window and calls navigate. Local files and
 * resources are loaded directly, http and https pages asynchronously. Success and failure are both
 * reported through loadFinished, and showFailure also keeps its message for lastError.
 */
#include "core/mainwindow/TTasks.h"

#include "core/mainwindow/TMainForm.h"
#include "core/settings/AppSettings.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/GuardedSlot.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using ravel::connectGuarded;

void TasksSettings::read() {
    ravel::IniFile ini(AppSettings::iniFilePath());
    URL = ini.readString(QStringLiteral("Tasks"), QStringLiteral("URL"), DefaultTasksURL);
}

TTasks::TTasks(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Tasks"));
    setWindowTitle(TasksCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setReadOnly(true);
    WebBrowser1->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
}

void TTasks::showFailure(const QUrl& url, const QString& reason) {
    m_error = TxtTasksUnavailable + url.toDisplayString() + QStringLiteral("\n") + reason;
    WebBrowser1->setPlainText(m_error);
    Q_EMIT loadFinished(false);
}

void TTasks::navigate(const QUrl& url) {
    m_error.clear();
    if (url.isLocalFile() || url.scheme() == u"qrc") {
        // QFile wants resources with a leading colon: "qrc:/a/b.html" is looked up as
        // ":/a/b.html".
        const QString path = url.isLocalFile() ? url.toLocalFile() : u':' + url.path();
        if (!QFile::exists(path))
            return showFailure(url, QStringLiteral("файл не найден"));
        WebBrowser1->setSource(url);
        Q_EMIT loadFinished(true);
        return;
    }
    if (url.scheme() != u"http" && url.scheme() != u"https")
        return showFailure(url, QStringLiteral("адрес не поддерживается"));
    // Created for the first web page and then reused; as a child it is freed with the window.
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkReply* reply = m_net->get(QNetworkRequest(url));
    connectGuarded(reply, &QNetworkReply::finished, this, [this, reply, url] {
        // The reply is still emitting its signal here, so it cannot be deleted directly. Doing
        // this before the error test frees it on both paths.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return showFailure(url, reply->errorString());
        // The bytes are read as UTF-8 whatever character set the server names.
        WebBrowser1->setHtml(QString::fromUtf8(reply->readAll()));
        Q_EMIT loadFinished(true);
    });
}

TTasks* ShowTasks() {
    TTasks* tasks = nullptr;
    try {
        TasksSettings settings;
        settings.read();
        // Has no parent yet. If ShowChildWindow gives it one, the handler below deletes that
        // parent, and the child goes with it.
        tasks = new TTasks;
        TMainForm::ShowChildWindow(tasks);
        tasks->repaint();
        tasks->navigate(QUrl::fromUserInput(settings.URL));
        return tasks;
    } catch (const std::exception&) {
        // The task list is an extra; a window that cannot show it just goes away.
        if (tasks && tasks->parentWidget())
            delete tasks->parentWidget();
        else
            delete tasks;
        return nullptr;
    }
}

#include "moc_TTasks.cpp"
