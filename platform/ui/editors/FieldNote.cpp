#include "platform/ui/editors/FieldNote.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QTimer>

namespace ravel {

namespace {

// Long enough to read the note, short enough not to stand over the next field for good.
constexpr int NoteShownMs = 4000;

const QString NoteGuardName = QStringLiteral("FieldNote");

} // namespace

FieldNote::FieldNote(QWidget* field) : QObject(field), m_field(field) {
    setObjectName(NoteGuardName);
    // A tool-tip window under the field: it is never clipped by the dialog and never activated.
    m_label = new QLabel(field, Qt::ToolTip);
    m_label->setObjectName(QStringLiteral("fieldNote"));
    m_label->setAttribute(Qt::WA_ShowWithoutActivating);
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
    note->m_label->move(field->mapToGlobal(QPoint(0, field->height() + 1)));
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
