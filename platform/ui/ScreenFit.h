#pragma once

#include <QObject>
#include <QRect>

class QWidget;

namespace ravel {

/// Keeps windows on the screen: the area a window may take, whether a stored placement still fits the
/// screens there are now, and, installed on the application, the move of every top-level window into the
/// screen's free area as it is shown.
class ScreenFit : public QObject {
    Q_OBJECT
public:
    explicit ScreenFit(QObject* parent = nullptr) : QObject(parent) {}

    /// The area a window may take: the viewport of the MDI area for a child window, else the available
    /// geometry (the screen less its panels) of the screen holding most of the window.
    static QRect areaFor(const QWidget* window, const QRect& bounds);
    /// A placement that can be restored into the area: not smaller than a usable window, not larger than
    /// the area, and at least partly inside it. A placement stored on a screen that is gone is not.
    static bool fits(const QRect& bounds, const QRect& area);
    /// The bounds moved, and where larger than the area shrunk, so that they lie inside it.
    static QRect clamped(const QRect& bounds, const QRect& area);
    /// Moves a top-level window into its screen's free area; child windows are left alone.
    static void clampWindow(QWidget* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

    /// A window smaller than this is a stored accident, not a choice.
    static constexpr int MinWidth = 120;
    static constexpr int MinHeight = 60;
};

} // namespace ravel
