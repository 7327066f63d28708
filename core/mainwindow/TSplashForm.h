#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

/// The splash window of the login and the about box ("О программе").
class TSplashForm : public QDialog {
    Q_OBJECT
public:
    /// Interval in ms; the timer runs while shown unless it is 0; when it fires the window releases itself.
    TSplashForm(QWidget* owner, bool aboutMode, int interval = 3000);
    ~TSplashForm() override;

    bool aboutMode() const { return m_aboutMode; }
    QTimer* timer() const { return m_timer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lbVersion = nullptr;
    QWidget* pnlAbout = nullptr;
    QPushButton* btnOK = nullptr;
    QWidget* pnlSplash = nullptr;
    QCheckBox* cbDontShow = nullptr;
    bool m_aboutMode;
    QTimer* m_timer;
};

/// Shows the splash window unless one exists.
void ShowSplash(int interval);
/// Stops the splash window's timer; 0 frees it at once, otherwise it releases itself after interval ms.
void CloseSplash(int interval);
/// The splash window that exists, or nullptr.
TSplashForm* CurrentSplash();
/// The about box, modal, owned by owner.
void ShowAbout(QWidget* owner);
