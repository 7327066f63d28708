#include "platform/ui/editors/DigitsOnly.h"

#include "platform/ui/DialogService.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace ravel {

namespace {

int notDigits(const QString& text) {
    int count = 0;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            ++count;
    return count;
}

// Long enough to read the note, short enough not to stand over the next field for good.
constexpr int NoteShownMs = 4000;

} // namespace

DigitsOnly::DigitsOnly(QLineEdit* edit, const QString& fieldName)
    : QObject(edit), m_edit(edit), m_fieldName(fieldName), m_kept(edit->text()) {
    setObjectName(QStringLiteral("DigitsOnly"));
    // What the program puts there is kept as it is; a stale signal of a text already put back is not.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == m_edit->text() && (!m_edit->isModified() || notDigits(text) <= notDigits(m_kept)))
            m_kept = text;
    });
    connect(edit, &QLineEdit::textEdited, this, &DigitsOnly::edited);
    edit->installEventFilter(this);
}

void DigitsOnly::attach(QLineEdit* edit, const QString& fieldName) {
    new DigitsOnly(edit, fieldName);
}

QString DigitsOnly::refusal(const QString& fieldName) {
    return QStringLiteral("В поле «%1» допускаются только цифры").arg(fieldName);
}

QLabel* DigitsOnly::note(const QLineEdit* edit) {
    const auto* guard =
        edit->findChild<DigitsOnly*>(QStringLiteral("DigitsOnly"), Qt::FindDirectChildrenOnly);
    return guard ? guard->m_note : nullptr;
}

bool DigitsOnly::check(QLineEdit* edit) {
    const auto* guard =
        edit->findChild<DigitsOnly*>(QStringLiteral("DigitsOnly"), Qt::FindDirectChildrenOnly);
    if (!guard || notDigits(edit->text()) == 0)
        return true;
    edit->setFocus();
    DialogService::warning(refusal(guard->m_fieldName), {}, edit->window());
    return false;
}

void DigitsOnly::edited(const QString& text) {
    if (notDigits(text) <= notDigits(m_kept)) {
        m_kept = text;
        return;
    }
    const qsizetype added = text.size() - m_kept.size();
    const qsizetype caret = qBound<qsizetype>(0, m_edit->cursorPosition() - added, m_kept.size());
    m_edit->setText(m_kept);
    m_edit->setCursorPosition(static_cast<int>(caret));
    // A box would take the focus and the keys typed after the letter; the note leaves both to the field.
    showNote();
}

void DigitsOnly::showNote() {
    if (!m_note) {
        // A tool-tip window under the field: it is never clipped by the dialog and never activated.
        m_note = new QLabel(refusal(m_fieldName), m_edit, Qt::ToolTip);
        m_note->setObjectName(QStringLiteral("digitsNote"));
        m_note->setAttribute(Qt::WA_ShowWithoutActivating);
        m_note->setForegroundRole(QPalette::ToolTipText);
        m_note->setBackgroundRole(QPalette::ToolTipBase);
        m_note->setAutoFillBackground(true);
        m_note->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_note->setMargin(3);
        m_noteTimer = new QTimer(this);
        m_noteTimer->setSingleShot(true);
        connect(m_noteTimer, &QTimer::timeout, this, &DigitsOnly::hideNote);
    }
    m_note->adjustSize();
    m_note->move(m_edit->mapToGlobal(QPoint(0, m_edit->height() + 1)));
    m_note->show();
    m_note->raise();
    m_noteTimer->start(NoteShownMs);
}

void DigitsOnly::hideNote() {
    if (m_note)
        m_note->hide();
}

bool DigitsOnly::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            hideNote();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ravel

#include "moc_DigitsOnly.cpp"
