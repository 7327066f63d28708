#include "platform/ui/editors/NumberField.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/editors/FieldNote.h"
#include "platform/ui/editors/TypingGuard.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace ravel {

namespace {

bool isOperator(QChar c) {
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

// The order of a number being typed, as NumberParser reads it once it is whole; the grouping of thousands
// is left to that reading, since "1 2" is on its way to "1 234".
bool inOrder(const QString& text, NumberField::Kind kind) {
    // The blanks of NumberParser::isBlank.
    static const QString blanks = QStringLiteral(" \\t\\x{00A0}\\x{202F}\\x{2007}");
    static const QString operand = QStringLiteral("[%1]*[+-]?[0-9%1]*(?:[.,][0-9]*)?[%1]*").arg(blanks);
    static const QRegularExpression fraction(QStringLiteral("^%1$").arg(operand));
    static const QRegularExpression whole(QStringLiteral("^[%1]*[+-]?[0-9%1]*$").arg(blanks));
    static const QRegularExpression expression(QStringLiteral("^%1(?:[-+*/]%1)*$").arg(operand));
    switch (kind) {
    case NumberField::Kind::Fraction:
        return fraction.match(text).hasMatch();
    case NumberField::Kind::Whole:
        return whole.match(text).hasMatch();
    case NumberField::Kind::Expression:
        return expression.match(text).hasMatch();
    }
    return false;
}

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
    return foreign(text, kind) + (inOrder(text, kind) ? 0 : 1);
}

void NumberField::attach(QLineEdit* edit, const QString& fieldName, Kind kind) {
    new TypingGuard(edit, flawsOf(kind), fieldName, kind == Kind::Whole ? wholeRefusal : fractionRefusal);
}

QString NumberField::refusal(const QString& fieldName, Kind kind) {
    const QString what = kind == Kind::Whole ? QStringLiteral("целое число") : QStringLiteral("число");
    return fieldName.isEmpty() ? QStringLiteral("Допускается только %1").arg(what)
                               : QStringLiteral("В поле «%1» допускается только %2").arg(fieldName, what);
}

bool NumberField::check(QLineEdit* edit) {
    const TypingGuard* guard = TypingGuard::of(edit);
    if (!guard || guard->rule() == expressionFlaws)
        return true;
    const NumberParser numbers;
    const NumberParser::Status status = guard->rule() == wholeFlaws
                                            ? numbers.readInteger(edit->text(), nullptr)
                                            : numbers.readDouble(edit->text(), nullptr);
    if (status == NumberParser::Status::Number || status == NumberParser::Status::Empty)
        return true;
    edit->setFocus();
    DialogService::warning(NumberParser::message(status, edit->text(), guard->fieldName()), {},
                           edit->window());
    return false;
}

QLabel* NumberField::note(const QLineEdit* edit) {
    return FieldNote::of(edit);
}

} // namespace ravel
