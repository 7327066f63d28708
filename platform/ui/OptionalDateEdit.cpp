#include "platform/ui/OptionalDateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace ravel {

namespace {

// The earliest date the edit takes stands for none; no real date of the system lies that far back.
const QDate NoDate(1752, 9, 14);

} // namespace

OptionalDateEdit::OptionalDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(NoDate);
    // A blank, not an empty text: an empty special text is no special text at all.
    setSpecialValueText(QStringLiteral(" "));
    setDate(NoDate);
}

bool OptionalDateEdit::isEmpty() const {
    return date() <= NoDate;
}

QDate OptionalDateEdit::optionalDate() const {
    return isEmpty() ? QDate() : date();
}

void OptionalDateEdit::setOptionalDate(const QDate& value) {
    setDate(value.isValid() && value > NoDate ? value : NoDate);
}

void OptionalDateEdit::clear() {
    setDate(NoDate);
}

void OptionalDateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        clear();
        return;
    }
    // A section filled by its digits already moved the edit to the next one: the separator a person types
    // after them must not move it on again, or "31.12.2023" would put 12 into the year.
    const QString typed = event->text();
    if (typed.size() == 1 && QStringLiteral("./,-").contains(typed.at(0))) {
        const QLineEdit* line = lineEdit();
        const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        if (at > 0 && line->text().at(at - 1) == QLatin1Char('.')) {
            event->accept();
            return;
        }
    }
    if (isEmpty() && typed.size() == 1 && typed.at(0).isDigit()) {
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(event);
}

void OptionalDateEdit::mousePressEvent(QMouseEvent* event) {
    const bool wasEmpty = isEmpty();
    QDateEdit::mousePressEvent(event);
    // The calendar opens on the month of the value: for an empty edit that would be centuries ago.
    if (wasEmpty && calendarWidget() && calendarWidget()->isVisible()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

} // namespace ravel

#include "moc_OptionalDateEdit.cpp"
