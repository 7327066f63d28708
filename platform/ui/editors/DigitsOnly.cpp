#include "platform/ui/editors/DigitsOnly.h"

#include "platform/ui/DialogService.h"

#include <QLineEdit>

namespace ravel {

namespace {

int notDigits(const QString& text) {
    int count = 0;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            ++count;
    return count;
}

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
}

void DigitsOnly::attach(QLineEdit* edit, const QString& fieldName) {
    new DigitsOnly(edit, fieldName);
}

QString DigitsOnly::refusal(const QString& fieldName) {
    return QStringLiteral("В поле «%1» допускаются только цифры").arg(fieldName);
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
    // Put back what the field held before the refusal is shown: the message box takes the focus.
    const qsizetype added = text.size() - m_kept.size();
    const qsizetype caret = qBound<qsizetype>(0, m_edit->cursorPosition() - added, m_kept.size());
    m_edit->setText(m_kept);
    m_edit->setCursorPosition(static_cast<int>(caret));
    DialogService::warning(refusal(m_fieldName), {}, m_edit->window());
}

} // namespace ravel

#include "moc_DigitsOnly.cpp"
