#include "platform/ui/editors/DateEdit.h"

#include "platform/ui/editors/FieldNote.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace ravel {

namespace {

bool isDateSeparator(QChar c) {
    return QStringLiteral("./,-").contains(c);
}

// The part of the date a position of its text lies in: the separators before it count the parts.
int partAt(const QString& text, int position) {
    int part = 0;
    for (int i = 0; i < position && i < text.size(); ++i)
        if (!text.at(i).isDigit() && (i + 1 >= text.size() || text.at(i + 1).isDigit()))
            ++part;
    return part;
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : DateEdit(QDate::currentDate(), parent) {}

DateEdit::DateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
}

QString DateEdit::fieldName() const {
    return m_fieldName.isEmpty() ? FieldNote::captionOf(this) : m_fieldName;
}

QString DateEdit::problem(const QString& fieldName, const QString& text) {
    const QString sentence = QStringLiteral("\"%1\" не является датой").arg(text.trimmed());
    return fieldName.isEmpty() ? sentence : QStringLiteral("Поле «%1»: %2").arg(fieldName, sentence);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (isReadOnly() || !plain || typed.size() != 1)
        return QDateEdit::keyPressEvent(event);
    const QChar key = typed.at(0);
    QLineEdit* line = lineEdit();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && holdsNoDate()) {
        // Taken by the dialog's default button, the date before the typing would be read as the one typed.
        FieldNote::show(this, problem(fieldName(), line->text()));
        event->accept();
        return;
    }

    // A part filled by its digits already moved the edit to the next one: the separator a person types
    // after them must not move it on again, or "31.12.2023" would put 12 into the year.
    if (isDateSeparator(key)) {
        const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        if (at > 0 && isDateSeparator(line->text().at(at - 1))) {
            event->accept();
            return;
        }
        // Over a date that is none the toolkit would first make the day the month's last: it only moves on.
        if (holdsNoDate()) {
            selectPart(partAt(line->text(), at) + 1);
            event->accept();
            return;
        }
        return QDateEdit::keyPressEvent(event);
    }
    if (!key.isDigit())
        return QDateEdit::keyPressEvent(event);

    startTyping();
    const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    const int part = partAt(line->text(), at);
    const QString wasText = line->text();
    typeDigit(event);
    if (part == 0) {
        // The day as typed, before a month or year typed after it may cut it to their length.
        const QString day = line->text().section(QLatin1Char('.'), 0, 0);
        if (day.size() == 2 && day.at(0).isDigit() && day.at(1).isDigit())
            m_typedDay = day.toInt();
    } else {
        keepTypedDay();
    }
    if (!holdsNoDate()) {
        // A date typed whole again takes the note away; a key refused at the caret leaves it.
        if (line->text() != wasText && line->text() == textFromDateTime(dateTime()))
            FieldNote::dismiss(this);
        return;
    }
    FieldNote::show(this, problem(fieldName(), line->text()));
    // A whole part moves on to the next, as it does where the text is a date: the year may still make one.
    if (line->text().section(QLatin1Char('.'), part, part).size() == 2)
        selectPart(part + 1);
}

// Through the line itself: the edit's own selecting of a section would first make the text a date.
void DateEdit::selectPart(int part) {
    QLineEdit* line = lineEdit();
    const QString text = line->text();
    if (part >= text.count(QLatin1Char('.')) + 1)
        return;
    int from = 0;
    for (int i = 0; i < part; ++i)
        from = static_cast<int>(text.indexOf(QLatin1Char('.'), from)) + 1;
    const qsizetype end = text.indexOf(QLatin1Char('.'), from);
    line->setSelection(from, static_cast<int>((end < 0 ? text.size() : end) - from));
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    m_typedDay = 0;
    m_entered = date();
    QDateEdit::focusInEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    const QString refused = holdsNoDate() ? lineEdit()->text() : QString();
    QDateEdit::focusOutEvent(event);
    if (refused.isEmpty())
        return;
    setDate(m_entered);
    // Shown once the focus left, the note stands its time under the field the user left.
    FieldNote::show(this, problem(fieldName(), refused));
}

bool DateEdit::holdsNoDate() const {
    const QString text = lineEdit()->text();
    return text.size() == displayFormat().size() && text != textFromDateTime(dateTime()) &&
           !QDate::fromString(text, displayFormat()).isValid();
}

QValidator::State DateEdit::validate(QString& input, int& pos) const {
    const QString typed = input;
    const QValidator::State state = QDateEdit::validate(input, pos);
    // The toolkit makes a day its month or year lacks their last one: the text stays as typed, no date.
    if (input != typed && typed.size() == displayFormat().size() &&
        !QDate::fromString(typed, displayFormat()).isValid() &&
        QDate::fromString(input, displayFormat()).isValid() && typed.mid(2) == input.mid(2)) {
        input = typed;
        return QValidator::Intermediate;
    }
    return state;
}

// A day the month or year then in the field cut (29 in February of 2026) comes back once the month and
// year typed after it hold it.
void DateEdit::keepTypedDay() {
    const QDate shown = date();
    if (m_typedDay <= 0 || !shown.isValid() || shown.day() == m_typedDay)
        return;
    const QDate wanted(shown.year(), shown.month(), m_typedDay);
    if (!wanted.isValid() || wanted < minimumDate() || wanted > maximumDate())
        return;
    QLineEdit* line = lineEdit();
    const int caret = line->cursorPosition();
    setDate(wanted);
    line->deselect();
    line->setCursorPosition(caret);
}

void DateEdit::typeDigit(QKeyEvent* event) {
    QLineEdit* line = lineEdit();
    const QString typed = event->text();
    if (line->hasSelectedText()) {
        // Over a selection of several parts the date is typed afresh from the first of them.
        const QString shown = line->text();
        const int from = line->selectionStart();
        const int to = from + static_cast<int>(line->selectedText().size());
        if (partAt(shown, from) != partAt(shown, qMax(from, to - 1)))
            setSelectedSection(sectionAt(qMin(partAt(shown, from), sectionCount() - 1)));
        return QDateEdit::keyPressEvent(event);
    }
    if (overwriteAtCaret(typed)) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

// The digit at the caret (or the next one) replaced, when that still makes a date; the caret then moves on.
// A digit that begins a part and makes no date with the rest begins the part afresh, as when the part is
// selected ("3" over "17.02" waits for the "1" of "31"); elsewhere it is refused. False leaves the key to
// the edit's own typing.
bool DateEdit::overwriteAtCaret(const QString& digit) {
    QLineEdit* line = lineEdit();
    const QString shown = line->text();
    // Mid-way through a part typed afresh the text is shorter than a date's: the edit's own typing goes on.
    if (shown != textFromDateTime(dateTime()))
        return false;
    int at = line->cursorPosition();
    while (at < shown.size() && !shown.at(at).isDigit())
        ++at;
    if (at >= shown.size()) {
        QApplication::beep();
        return true;
    }
    QString next = shown;
    next[at] = digit.at(0);
    const QDate typed = QDate::fromString(next, displayFormat());
    if (!typed.isValid() || typed < minimumDate() || typed > maximumDate()) {
        if (at > 0 && shown.at(at - 1).isDigit()) {
            FieldNote::show(this, problem(fieldName(), next));
            return true;
        }
        setSelectedSection(sectionAt(qMin(partAt(shown, at), sectionCount() - 1)));
        return false;
    }
    int caret = at + 1;
    while (caret < next.size() && !next.at(caret).isDigit())
        ++caret;
    setDate(typed);
    line->deselect();
    line->setCursorPosition(caret);
    return true;
}

} // namespace ravel

#include "moc_DateEdit.cpp"
