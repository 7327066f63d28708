#pragma once

#include <QObject>
#include <QString>

class QWidget;

/// An operation editor's window placement in the store ("Top", "Left", "Height", "Width", "WindowState" under
/// RegKeyPath() + "\" + prefix + the window's class name): read when the window is first shown, written when
/// this member goes with its window (a member, so the window still stands then). A window never shown, such
/// as one of the automatic visa, leaves the stored placement alone.
class EditorPlacement : public QObject {
public:
    EditorPlacement(QWidget* window, QString prefix);
    ~EditorPlacement() override;
    EditorPlacement(const EditorPlacement&) = delete;
    EditorPlacement& operator=(const EditorPlacement&) = delete;

    /// The key, once the window was shown; empty before.
    const QString& keyPath() const { return m_key; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_prefix;
    QString m_key;
};
