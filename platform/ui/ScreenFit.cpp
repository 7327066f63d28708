#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace ravel {

namespace {

QRect screenAreaFor(const QRect& bounds) {
    const QScreen* best = nullptr;
    qint64 bestArea = -1;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(bounds);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    if (bestArea <= 0)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

// What the window system draws around a shown top-level window; nothing while it is not known.
QMargins measuredMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

const char* const PlacedProperty = "ravelScreenFitPlaced";

} // namespace

QWidget* ScreenFit::mainWindowBeside(const QWidget* window) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && !w->isMinimized() && qobject_cast<const QMainWindow*>(w))
            return w;
    return nullptr;
}

QRect ScreenFit::areaFor(const QWidget* window, const QRect& bounds) {
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(window)) {
        if (const QMdiArea* mdi = sub->mdiArea())
            return mdi->viewport()->rect();
    }
    return screenAreaFor(bounds);
}

bool ScreenFit::fits(const QRect& bounds, const QRect& area) {
    if (area.isEmpty() || bounds.width() < MinWidth || bounds.height() < MinHeight)
        return false;
    return bounds.width() <= area.width() && bounds.height() <= area.height() && bounds.intersects(area);
}

QRect ScreenFit::clamped(const QRect& bounds, const QRect& area) {
    if (area.isEmpty())
        return bounds;
    QRect r(bounds.topLeft(), bounds.size().boundedTo(area.size()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

void ScreenFit::clampWindow(QWidget* window) {
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen() ||
        window->isMinimized())
        return;
    const QRect frame = window->frameGeometry();
    const QRect area = screenAreaFor(frame);
    const QRect inside = clamped(frame, area);
    if (inside == frame)
        return;
    // The frame is what must fit; the client area follows it.
    const QMargins margins = measuredMargins(window);
    if (inside.size() != frame.size())
        window->resize(inside.size().shrunkBy(margins));
    window->move(inside.topLeft());
}

QMargins ScreenFit::frameMargins(const QWidget* window) {
    if (!window || !window->isWindow())
        return {};
    if (window->frameGeometry() != window->geometry())
        return measuredMargins(window);
    return QMargins(0, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

QRect ScreenFit::centred(const QRect& bounds, const QRect& anchor, const QRect& area) {
    QRect r(bounds);
    r.moveCenter((anchor.isEmpty() ? area : anchor).center());
    return clamped(r, area);
}

void ScreenFit::centreWindow(QWidget* window) {
    if (!window || !window->isWindow() || window->testAttribute(Qt::WA_Moved) || window->isMaximized() ||
        window->isFullScreen() || window->isMinimized())
        return;
    const QWidget* main = window->parentWidget() && window->parentWidget()->window()->isVisible()
                              ? window->parentWidget()->window()
                              : mainWindowBeside(window);
    const QRect anchor = main ? main->frameGeometry() : QRect();
    const QRect area = screenAreaFor(main ? anchor : window->frameGeometry());
    const QRect frame = window->frameGeometry();
    const QRect placed = centred(frame, anchor, area);
    window->move(placed.topLeft()); // a window's position is its frame's
}

int ScreenFit::titleRoom(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    // The icon and three buttons of a title bar, and a tenth more text for a window system's larger font.
    constexpr int buttons = 140;
    return QFontMetrics(font).horizontalAdvance(title) * 11 / 10 + buttons;
}

int ScreenFit::widenForTitle(QWidget* window) {
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen())
        return 0;
    const int room = qMin(titleRoom(window->windowTitle()), screenAreaFor(window->frameGeometry()).width());
    if (window->width() >= room || window->maximumWidth() < room)
        return 0;
    const int wider = room - window->width();
    window->resize(room, window->height());
    return wider;
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
            // Only the first showing: a window the user moved and hid stays where he left it. A dialog is
            // centred on its parent by the toolkit, but only after this filter and only if nobody moved it:
            // one widened here is centred here, or the move would leave it in the screen's corner.
            if (!w->property(PlacedProperty).toBool()) {
                w->setProperty(PlacedProperty, true);
                const int wider = widenForTitle(w);
                if (type == Qt::Window || (wider > 0 && !w->testAttribute(Qt::WA_Moved)))
                    centreWindow(w);
                else if (wider > 0) // placed by its code: it keeps its middle
                    w->move(w->x() - wider / 2, w->y());
            }
            clampWindow(w);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ravel

#include "moc_ScreenFit.cpp"
