/*
 * Limits a line edit to digits by giving TypingGuard a counting function and a refusal text;
 * check() applies the same count to the whole text.
 */
#include "platform/ui/editors/DigitsOnly.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/editors/FieldNote.h"
#include "platform/ui/editors/TypingGuard.h"

#include <QLineEdit>

namespace ravel {

namespace {

// Only ASCII digits pass, unlike with QChar::isDigit: "12a-" gives 2, an empty text 0.
int notDigits(const QString& text) {
    int count = 0;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            ++count;
    return count;
}

} // namespace

void DigitsOnly::attach(QLineEdit* edit, const QString& fieldName) {
    new TypingGuard(edit, notDigits, fieldName, refusal);
}

QString DigitsOnly::refusal(const QString& fieldName) {
    return QStringLiteral("В поле «%1» допускаются только цифры").arg(fieldName);
}

QLabel* DigitsOnly::note(const QLineEdit* edit) {
    return FieldNote::of(edit);
}

bool DigitsOnly::check(QLineEdit* edit) {
    const TypingGuard* guard = TypingGuard::of(edit);
    // An edit without a guard passes whatever it holds, and so does an empty one.
    if (!guard || notDigits(edit->text()) == 0)
        return true;
    edit->setFocus();
    DialogService::warning(refusal(guard->fieldName()), {}, edit->window());
    return false;
}

} // namespace ravel
