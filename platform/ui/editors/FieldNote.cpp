#include "platform/ui/editors/FieldNote.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace ravel {

namespace {

// Long enough to read the note, short enough not to stand over the next field for good.
constexpr int NoteShownMs = 4000;

const QString NoteGuardName = QStringLiteral("FieldNote");

} // namespace

FieldNote::FieldNote(QWidget* field) : QObject(field), m_field(field) {
    setObjectName(NoteGuardName);
    // A tool-tip window beside the field: it is never clipped by the dialog and never activated; a click
    // goes through it to what lies under it, so that it never keeps the focus in the refused field.
    m_label = new QLabel(field, Qt::ToolTip | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    m_label->setObjectName(QStringLiteral("fieldNote"));
    m_label->setAttribute(Qt::WA_ShowWithoutActivating);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setFocusPolicy(Qt::NoFocus);
    m_label->setForegroundRole(QPalette::ToolTipText);
    m_label->setBackgroundRole(QPalette::ToolTipBase);
    m_label->setAutoFillBackground(true);
    m_label->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_label->setMargin(3);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &FieldNote::hide);
    field->installEventFilter(this);
}

void FieldNote::show(QWidget* field, const QString& text) {
    auto* note = field->findChild<FieldNote*>(NoteGuardName, Qt::FindDirectChildrenOnly);
    if (!note)
        note = new FieldNote(field);
    note->m_label->setText(text);
    note->m_label->adjustSize();
    note->m_label->move(placeFor(field, note->m_label->size()));
    note->m_label->show();
    note->m_label->raise();
    note->m_timer->start(NoteShownMs);
}

void FieldNote::dismiss(QWidget* field) {
    if (auto* note = field->findChild<FieldNote*>(NoteGuardName, Qt::FindDirectChildrenOnly))
        note->hide();
}

QLabel* FieldNote::of(const QWidget* field) {
    const auto* note = field->findChild<FieldNote*>(NoteGuardName, Qt::FindDirectChildrenOnly);
    return note ? note->m_label : nullptr;
}

namespace {

QString bareCaption(const QLabel* label) {
    QString text = label->text();
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The layout that holds w among its own items, searched from top.
QLayout* holderOf(QLayout* top, const QWidget* w) {
    if (!top)
        return nullptr;
    for (int i = 0; i < top->count(); ++i) {
        QLayoutItem* item = top->itemAt(i);
        if (item->widget() == w)
            return top;
        if (QLayout* found = holderOf(item->layout(), w))
            return found;
    }
    return nullptr;
}

} // namespace

QString FieldNote::captionOf(const QWidget* field) {
    if (!field)
        return {};
    if (!field->accessibleName().isEmpty())
        return field->accessibleName();
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field)
            return bareCaption(label);
    QWidget* parent = field->parentWidget();
    QLayout* layout = parent ? holderOf(parent->layout(), field) : nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(layout))
        if (const auto* label = qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(field))))
            return bareCaption(label);
    if (!layout)
        return {};
    const int at = layout->indexOf(field);
    for (int i = at - 1; i >= 0; --i) {
        QWidget* before = layout->itemAt(i)->widget();
        if (const auto* label = qobject_cast<const QLabel*>(before))
            return bareCaption(label);
        if (before)
            break;
    }
    return {};
}

namespace {

// The fields of the window a user can reach, but field and what holds it, in global coordinates.
QList<QRect> reachableAround(const QWidget* field) {
    QList<QRect> rects;
    const QWidget* window = field->window();
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w == field || w->isWindow() || !w->isVisible() || !w->isEnabled() ||
            w->focusPolicy() == Qt::NoFocus || field->isAncestorOf(w) || w->isAncestorOf(field))
            continue;
        // A child the window shows only in part (a field scrolled half away) counts by what is shown.
        const QRect shown = w->visibleRegion().boundingRect();
        if (!shown.isEmpty())
            rects << QRect(w->mapToGlobal(shown.topLeft()), shown.size());
    }
    return rects;
}

// The push buttons in the window's lowest row of them ("OK", "Отмена"), left to right.
QRect buttonRowOf(const QWidget* window) {
    QRect row;
    int bottom = -1;
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->inherits("QPushButton"))
            continue;
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (r.bottom() > bottom + r.height() / 2) {
            row = r;
            bottom = r.bottom();
        } else if (qAbs(r.bottom() - bottom) <= r.height() / 2) {
            row = row.united(r);
        }
    }
    return row;
}

} // namespace

QPoint FieldNote::placeFor(const QWidget* field, const QSize& size) {
    const QRect f(field->mapToGlobal(QPoint(0, 0)), field->size());
    const QWidget* window = field->window();
    const QRect frame = window->frameGeometry();
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    constexpr int Gap = 1;
    QList<QPoint> places = {
        {f.left(), f.bottom() + 1 + Gap},
        {f.right() + 1 + Gap, f.top()},
        {f.left(), f.top() - Gap - size.height()},
        {f.left() - Gap - size.width(), f.top()},
    };
    if (const QRect row = buttonRowOf(window); !row.isEmpty())
        places << QPoint(row.left() - 2 * Gap - size.width(), row.top() + (row.height() - size.height()) / 2);
    const QList<QRect> fields = reachableAround(field);
    for (const QPoint& at : places) {
        const QRect note(at, size);
        if (!inside.contains(note))
            continue;
        if (std::none_of(fields.cbegin(), fields.cend(),
                         [&note](const QRect& r) { return r.intersects(note); }))
            return at;
    }
    // Nowhere inside: below the window, or above it where the screen ends first.
    const QScreen* screen = window->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    QPoint at(qMax(frame.left(), f.left()), frame.bottom() + 1 + Gap);
    if (!room.isEmpty() && at.y() + size.height() > room.bottom())
        at.setY(frame.top() - Gap - size.height());
    if (!room.isEmpty())
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - size.width())));
    return at;
}

void FieldNote::hide() {
    m_label->hide();
}

bool FieldNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            hide();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ravel

#include "moc_FieldNote.cpp"
