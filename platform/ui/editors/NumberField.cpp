/*
 * Decides which characters a number may hold and what is said when a text is no number, and asks a
 * window's fields before their values are used. `attach` turns a kind into plain functions and
 * hands them to a `TypingGuard`, which calls them on each edit and on leaving the field. `problem`
 * finds that guard again, or asks a `NumberSpinBox` itself; `check` shows the answer, and
 * `checkAll` runs it over a window once open entries are settled.
 */
#include "platform/ui/editors/NumberField.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/editors/FieldNote.h"
#include "platform/ui/editors/NumberSpinBox.h"
#include "platform/ui/editors/TypingGuard.h"

#include <QLineEdit>
#include <QSet>

namespace ravel {

namespace {

bool isOperator(QChar c) {
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

// Counts characters and ignores their order: "1,5x" has one flaw as a fraction, two as a whole
// number, while "1,2,3" has none as a fraction. The guard compares counts, so a stored text with
// flaws can still be edited down to fewer.
int foreign(const QString& text, NumberField::Kind kind) {
    int count = 0;
    for (const QChar c : text) {
        const bool own = (c >= u'0' && c <= u'9') || NumberParser::isBlank(c) || c == u'+' || c == u'-' ||
                         (kind != NumberField::Kind::Whole && (c == u',' || c == u'.')) ||
                         (kind == NumberField::Kind::Expression && isOperator(c));
        if (!own)
            ++count;
    }
    return count;
}

// The guard takes a function of the text alone, so each kind has its own; `problem` also tells
// number guards from others by these addresses.
int fractionFlaws(const QString& text) {
    return NumberField::flaws(text, NumberField::Kind::Fraction);
}

int wholeFlaws(const QString& text) {
    return NumberField::flaws(text, NumberField::Kind::Whole);
}

int expressionFlaws(const QString& text) {
    return NumberField::flaws(text, NumberField::Kind::Expression);
}

QString fractionRefusal(const QString& fieldName) {
    return NumberField::refusal(fieldName, NumberField::Kind::Fraction);
}

QString wholeRefusal(const QString& fieldName) {
    return NumberField::refusal(fieldName, NumberField::Kind::Whole);
}

// A blank field sends no number; the calculator reads its expression itself.
QString fractionProblem(const QString& text, const QString& fieldName) {
    // Only the status is needed, hence no place for the value.
    const NumberParser::Status status = NumberParser().readDouble(text, nullptr);
    return status == NumberParser::Status::Empty ? QString() : NumberParser::message(status, text, fieldName);
}

QString wholeProblem(const QString& text, const QString& fieldName) {
    const NumberParser::Status status = NumberParser().readInteger(text, nullptr);
    return status == NumberParser::Status::Empty ? QString() : NumberParser::message(status, text, fieldName);
}

TypingGuard::Flaws flawsOf(NumberField::Kind kind) {
    switch (kind) {
    case NumberField::Kind::Whole:
        return wholeFlaws;
    case NumberField::Kind::Expression:
        return expressionFlaws;
    case NumberField::Kind::Fraction:
        break;
    }
    return fractionFlaws;
}

} // namespace

int NumberField::flaws(const QString& text, Kind kind) {
    return foreign(text, kind);
}

void NumberField::attach(QLineEdit* edit, const QString& fieldName, Kind kind) {
    // An expression shares the fraction's refusal but gets no problem function, so leaving such a
    // field raises no note.
    new TypingGuard(edit, flawsOf(kind), fieldName, kind == Kind::Whole ? wholeRefusal : fractionRefusal,
                    kind == Kind::Whole      ? wholeProblem
                    : kind == Kind::Fraction ? fractionProblem
                                             : nullptr);
}

QString NumberField::refusal(const QString& fieldName, Kind kind) {
    const QString what = kind == Kind::Whole ? QStringLiteral("целое число") : QStringLiteral("число");
    // One `arg` call fills both places, so a "%2" within the field name is left as it is.
    return fieldName.isEmpty() ? QStringLiteral("Допускается только %1").arg(what)
                               : QStringLiteral("В поле «%1» допускается только %2").arg(fieldName, what);
}

QString NumberField::problem(const QWidget* field) {
    if (const auto* box = qobject_cast<const NumberSpinBox*>(field))
        return box->problem();
    const auto* edit = qobject_cast<const QLineEdit*>(field);
    // `edit` is null for any other widget; `of` then gives null too.
    const TypingGuard* guard = TypingGuard::of(edit);
    // Only a number's guard: the digits of a code are whole as they are typed.
    if (!guard || (guard->rule() != fractionFlaws && guard->rule() != wholeFlaws))
        return {};
    return guard->problem();
}

bool NumberField::check(QWidget* field) {
    const QString said = problem(field);
    if (said.isEmpty())
        return true;
    // Focus moves before the box opens, so closing the box returns the user to this field.
    field->setFocus();
    DialogService::warning(said, {}, field->window());
    return false;
}

bool NumberField::checkAll(QWidget* within) {
    // A refused entry has already said why, so no box follows here.
    for (OpenEntry* entry : within->findChildren<OpenEntry*>())
        if (!entry->settle())
            return false;
    const auto reachable = [within](const QWidget* w) {
        if (!w->isVisibleTo(within) || !w->isEnabled())
            return false;
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            return !edit->isReadOnly();
        const auto* box = qobject_cast<const QAbstractSpinBox*>(w);
        return box && !box->isReadOnly();
    };
    // Ends the walk if the chain loops without meeting `within`, and keeps the second pass from
    // asking a field twice.
    QSet<const QWidget*> seen;
    for (QWidget* w = within->nextInFocusChain(); w && w != within && !seen.contains(w);
         w = w->nextInFocusChain()) {
        seen.insert(w);
        // The focus chain spans the whole window, so widgets outside `within` are passed over.
        if (within->isAncestorOf(w) && reachable(w) && !check(w))
            return false;
    }
    // A field out of the chain (no focus of its own) is asked all the same.
    for (QWidget* w : within->findChildren<QWidget*>())
        if (!seen.contains(w) && reachable(w) && !check(w))
            return false;
    return true;
}

QLabel* NumberField::note(const QLineEdit* edit) {
    return FieldNote::of(edit);
}

} // namespace ravel
