#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace ravel {

/// Keeps windows on the screen: the area a window may take, whether a stored placement still fits the
/// screens there are now, and, installed on the application, the move of every top-level window into the
/// screen's free area as it is shown, a window shown the first time without a place of its own centred on
/// the main window (the window system would put it in a corner) and widened to show its whole title.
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
    /// What the window system draws around a top-level window's client area: measured once it is shown,
    /// before that a title bar's height above it. Nothing for a child window.
    static QMargins frameMargins(const QWidget* window);
    /// Moves a top-level window into its screen's free area; child windows are left alone.
    static void clampWindow(QWidget* window);
    /// The bounds centred on the anchor's (the whole area when there is none), then clamped into the area.
    static QRect centred(const QRect& bounds, const QRect& anchor, const QRect& area);
    /// The window nobody placed (never moved, by code or by a stored placement) over the middle of its
    /// parent's window, else of the application's main window, else of its screen's free area.
    static void centreWindow(QWidget* window);
    /// The visible main window other than the window itself (any, for none): what a new window or an
    /// ownerless dialog is placed over.
    static QWidget* mainWindowBeside(const QWidget* window);

    /// The width a top-level window needs for the window system to show its whole title: the title in the
    /// application's font, bold as title bars draw it, with room for the icon and the buttons beside it.
    static int titleRoom(const QString& title);
    /// Widens a resizable window narrower than its titleRoom to it, within its screen's free area; answers
    /// by how much.
    static int widenForTitle(QWidget* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

    /// A window smaller than this is a stored accident, not a choice.
    static constexpr int MinWidth = 120;
    static constexpr int MinHeight = 60;
};

} // namespace ravel
