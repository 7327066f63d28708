#include "platform/ui/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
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

} // namespace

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
    const QMargins margins(window->geometry().left() - frame.left(), window->geometry().top() - frame.top(),
                           frame.right() - window->geometry().right(),
                           frame.bottom() - window->geometry().bottom());
    if (inside.size() != frame.size())
        window->resize(inside.size().shrunkBy(margins));
    window->move(inside.topLeft());
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog))
            clampWindow(w);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ravel

#include "moc_ScreenFit.cpp"
