#include "platform/ui/editors/TypingGuard.h"

#include "platform/ui/editors/FieldNote.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace ravel {

namespace {

const QString GuardName = QStringLiteral("TypingGuard");

} // namespace

TypingGuard::TypingGuard(QLineEdit* edit, Flaws flaws, const QString& fieldName, Refusal refusal,
                         Problem problem)
    : QObject(edit), m_edit(edit), m_flaws(flaws), m_fieldName(fieldName), m_refusal(refusal),
      m_problem(problem), m_kept(edit->text()) {
    setObjectName(GuardName);
    // What the program puts there is kept as it is; a stale signal of a text already put back is not.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == m_edit->text() && (!m_edit->isModified() || m_flaws(text) <= m_flaws(m_kept)))
            m_kept = text;
    });
    connect(edit, &QLineEdit::textEdited, this, &TypingGuard::edited);
    if (m_problem)
        edit->installEventFilter(this);
}

QString TypingGuard::problem() const {
    return m_problem ? m_problem(m_edit->text(), fieldName()) : QString();
}

bool TypingGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::FocusOut && !m_edit->isReadOnly()) {
        // Left for another field, not for a box or another window: the note names what stays here.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            if (const QString said = problem(); !said.isEmpty())
                // After the leaving itself, which takes a note down.
                QTimer::singleShot(0, this, [field = QPointer<QLineEdit>(m_edit), said] {
                    if (field && field->isVisible() && !field->hasFocus())
                        FieldNote::show(field, said);
                });
    }
    return QObject::eventFilter(watched, event);
}

QString TypingGuard::fieldName() const {
    return m_fieldName.isEmpty() ? FieldNote::captionOf(m_edit) : m_fieldName;
}

TypingGuard* TypingGuard::of(const QLineEdit* edit) {
    return edit ? edit->findChild<TypingGuard*>(GuardName, Qt::FindDirectChildrenOnly) : nullptr;
}

void TypingGuard::edited(const QString& text) {
    if (m_flaws(text) <= m_flaws(m_kept)) {
        m_kept = text;
        return;
    }
    const qsizetype added = text.size() - m_kept.size();
    const qsizetype caret = qBound<qsizetype>(0, m_edit->cursorPosition() - added, m_kept.size());
    m_edit->setText(m_kept);
    m_edit->setCursorPosition(static_cast<int>(caret));
    FieldNote::show(m_edit, m_refusal(fieldName()));
}

} // namespace ravel

#include "moc_TypingGuard.cpp"
