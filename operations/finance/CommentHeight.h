#pragma once

#include <QObject>
#include <QString>

class QSplitter;
class QWidget;

/// The height of a money frame's comment group above its extra data, kept as "GroupBox4Height5" under
/// RegKeyPath() + "\" + the frame's class name + its window's class name: restored when the splitter is
/// first shown, written each time it is hidden (the window closing). A frame without a window keeps none.
class CommentHeight : public QObject {
public:
    /// Made in the frame's constructor, while the frame's and its window's class names are their own.
    CommentHeight(QSplitter* split, const QWidget* frame);

    const QString& keyPath() const { return m_key; }
    static const QString ValueName;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSplitter* m_split;
    QString m_key;
    bool m_shown = false;
};
