#include "platform/ui/editors/OptionalDateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace ravel {

namespace {

// The earliest date the edit takes stands for none; no real date of the system lies that far back.
const QDate NoDate(1752, 9, 14);

} // namespace

OptionalDateEdit::OptionalDateEdit(QWidget* parent) : DateEdit(parent) {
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
    DateEdit::keyPressEvent(event);
}

void OptionalDateEdit::startTyping() {
    if (isEmpty()) {
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::DaySection);
    }
}

void OptionalDateEdit::mousePressEvent(QMouseEvent* event) {
    const bool wasEmpty = isEmpty();
    DateEdit::mousePressEvent(event);
    // The calendar opens on the month of the value: for an empty edit that would be centuries ago.
    if (wasEmpty && calendarWidget() && calendarWidget()->isVisible()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

} // namespace ravel

#include "moc_OptionalDateEdit.cpp"
