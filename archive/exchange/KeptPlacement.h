#pragma once

#include <QObject>
#include <QString>

class QWidget;

/// A window's placement under a key of its own: read when the window is first shown, written when this
/// member goes with its window (a member, so the window still stands then). A window never shown leaves
/// the stored placement alone.
class KeptPlacement : public QObject {
public:
    KeptPlacement(QWidget* window, QString keyPath);
    ~KeptPlacement() override;
    KeptPlacement(const KeptPlacement&) = delete;
    KeptPlacement& operator=(const KeptPlacement&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_key;
    bool m_shown = false;
};
