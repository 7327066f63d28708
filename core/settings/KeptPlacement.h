#pragma once

#include <QObject>
#include <QString>

class QWidget;

/// A window's placement in the per-user store ("Top", "Left", "Height", "Width", "WindowState" under its
/// key): read when the window is first shown, written when this member goes with its window (a member, so
/// the window still stands then). A window never shown, such as an editor of the automatic visa, leaves the
/// stored placement alone.
class KeptPlacement : public QObject {
public:
    /// The key RegKeyPath() + "\" + prefix + the window's class name, made when the window is first shown:
    /// the class name is the window's own only once it is fully made.
    struct UnderClassName {
        QString prefix;
    };

    KeptPlacement(QWidget* window, QString keyPath);
    KeptPlacement(QWidget* window, UnderClassName key);
    ~KeptPlacement() override;
    KeptPlacement(const KeptPlacement&) = delete;
    KeptPlacement& operator=(const KeptPlacement&) = delete;

    /// The key; one under the class name is empty until the window was shown.
    const QString& keyPath() const { return m_key; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_key;
    QString m_prefix;
    bool m_underClassName = false;
    bool m_shown = false;
};
