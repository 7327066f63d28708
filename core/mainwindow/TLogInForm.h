#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpacerItem;

/// The login dialog: user name and password; ">>" asks for the connection settings without closing.
class TLogInForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogInForm(QWidget* parent = nullptr);

    QString userName() const;
    void setUserName(const QString& name);
    QString password() const;

    /// Name of the user logged on to this computer, at most 256 characters.
    static QString loggedOnUserName();

Q_SIGNALS:
    /// ">>" was pressed; the owner shows ShowSettings(true, ...) and drops its connections.
    void settingsRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpacerItem* m_titleRoom = nullptr; // keeps the dialog as wide as its caption needs
    QLineEdit* edName = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSettings = nullptr;
};
