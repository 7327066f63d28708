#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;

/// The one progress window of long loops on the user-interface thread: an overall and a current bar, a
/// percentage and a text. Driven by ShowPrgForm and ClosePrgForm; the user cannot close it.
class TPrgForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrgForm(QWidget* parent = nullptr);
    ~TPrgForm() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend void ShowPrgForm(QWidget*, int, int, const QString&, int, int);
    friend void ClosePrgForm();
    QProgressBar* PBGlobal = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    /// The window it was first shown over; brought back to the top when it closes.
    QPointer<QWidget> ownerWindow;
    bool m_cursorSet = false;
    bool m_closing = false;
};

/// The open progress window, nullptr when none is shown.
TPrgForm* PrgForm();

/// Creates the window on the first call, then updates it. A negative position or maximum keeps the value
/// it had; a maximum of 0 or less hides its bar. owner nullptr: the active window. Processes pending
/// events so that the window repaints during the caller's loop.
void ShowPrgForm(QWidget* owner, int position, int maximum, const QString& text, int globalPosition = -1,
                 int globalMaximum = 0);
/// Closes the window when it is shown; harmless otherwise.
void ClosePrgForm();

/// Closes the progress window when the loop's scope ends, however it ends.
class PrgFormCloser {
public:
    PrgFormCloser() = default;
    ~PrgFormCloser() { ClosePrgForm(); }
    PrgFormCloser(const PrgFormCloser&) = delete;
    PrgFormCloser& operator=(const PrgFormCloser&) = delete;
};
