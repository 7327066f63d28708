#pragma once

#include "platform/data/Value.h"

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

/// The business of a window: its name and a "..." button that opens the business selection dialog.
/// Windows of one class share whether the frame follows the business of the open archive window.
class TfBsnSelector : public QWidget {
    Q_OBJECT
public:
    /// parent must already sit in the window that embeds the frame: its class names the registry key.
    explicit TfBsnSelector(QWidget* parent);
    ~TfBsnSelector() override;

    /// The chosen business; -1 when none.
    ravel::Value GetID_Bsn() const;
    /// Shows the business's name; a business the server does not know leaves none chosen.
    void SetID_Bsn(const ravel::Value& bsn);
    QString GetBsnName() const;
    /// The function whose businesses the dialog offers; Null: all of the user's.
    void SetUID(const ravel::Value& uid) { FUID = uid; }
    void SetShowDetach(bool show) { FShowDetach = show; }
    bool GetID_BsnFromArc() const { return FGetID_BsnFromArc; }
    /// The "..." button: lets the user choose.
    void Button1Click();
    /// Hides the "..." button where the business is fixed by the window.
    void setChoiceVisible(bool visible);
    /// Puts the focus on the business's name, where a window asks the user for the business.
    void focusName();
    /// The registry key of the window class's setting.
    QString registryKey() const;

Q_SIGNALS:
    void businessChanged();

private:
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* Button1 = nullptr;
    QAction* miGetFromArc = nullptr;
    ravel::Value FBsn;
    ravel::Value FUID;
    bool FShowDetach = true;
    bool FGetID_BsnFromArc = false;
    QString m_ownerClass;
};

inline const QString RegGetID_BsnFromArc = QStringLiteral("FGetID_BsnFromArc");
