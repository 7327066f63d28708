#pragma once

#include "platform/ui/WindowMessage.h"

#include <QMainWindow>
#include <exception>

class QLabel;
class QMdiArea;

/// The main window: the frame of the child windows, the status bar with the user, the error handler.
class TMainForm : public ravel::WindowMessageTarget<QMainWindow> {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    /// The application's error handler: logs to "Error.log" and shows the error.
    void AppException(const std::exception& error);
    /// Puts a text into a status bar panel; an index beyond the last panel is ignored.
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    QMdiArea* mdiArea() const { return m_mdi; }
    static QString CaptionFor(const QString& capt);

protected:
    void closeEvent(QCloseEvent* event) override;
    void windowMessage(ravel::WindowMessage& message) override;

private:
    QMdiArea* m_mdi = nullptr;
    QList<QLabel*> m_panels;
};

/// The main window while it exists; the target of status texts and window messages.
extern TMainForm* MainWindowHandle;

inline const QString ProductCaption = QStringLiteral("Ravel Управленческий учет");
inline const QString MainCaption = QStringLiteral("Ravel Управленческий учет. Версия от 2013-10-11");
inline const QString TxtConfirmExit = QStringLiteral("Завершить работу с программой?");
inline const QString TxtStatusUser = QStringLiteral("Пользователь: ");
/// Window messages of the main window. WM_STATUS_TEXT is sent, not posted: its first parameter is the
/// address of a QString that lives only during the call, its second the panel.
constexpr int WM_REFRESH_ARC = ravel::WM_USER + 13;
constexpr int WM_STATUS_TEXT = ravel::WM_USER + 26;
