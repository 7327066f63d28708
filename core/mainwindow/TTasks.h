#pragma once

#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;
class QUrl;

/// Where the tasks window finds the firm's task list: section "Tasks", key "URL" of the ini file.
struct TasksSettings {
    QString URL;
    void read();
};

/// The tasks window: one fixed page of the intranet, read-only.
class TTasks : public QWidget {
    Q_OBJECT
public:
    explicit TTasks(QWidget* parent = nullptr);

    /// Loads the page; a page that cannot be loaded is replaced by a message naming the address.
    void navigate(const QUrl& url);
    /// The address and reason of the last failure; empty after a page was shown.
    const QString& lastError() const { return m_error; }

Q_SIGNALS:
    /// A page or the failure message is showing.
    void loadFinished(bool ok);

private:
    void showFailure(const QUrl& url, const QString& reason);

    QTextBrowser* WebBrowser1 = nullptr;

    QNetworkAccessManager* m_net = nullptr;
    QString m_error;
};

/// Opens another tasks window as a child window of the main window and loads the page; any failure frees
/// the window quietly (nullptr then).
TTasks* ShowTasks();

inline const QString TasksCaption = QStringLiteral("Tasks");
inline const QString DefaultTasksURL = QStringLiteral("http://intranet/tasks/default.aspx");
inline const QString TxtTasksUnavailable = QStringLiteral("Страница задач недоступна: ");
