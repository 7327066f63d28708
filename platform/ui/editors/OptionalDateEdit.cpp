#include "platform/ui/editors/OptionalDateEdit.h"

#include <QCalendarWidget>
#include <QEvent>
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

QDate OptionalDateEdit::startDate() const {
    return m_start.isValid() ? m_start : QDate::currentDate();
}

void OptionalDateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        clear();
        return;
    }
    // The calendar opens from the keyboard too.
    watchCalendar();
    DateEdit::keyPressEvent(event);
}

void OptionalDateEdit::startTyping() {
    if (isEmpty()) {
        setDate(startDate());
        setSelectedSection(QDateTimeEdit::DaySection);
    }
}

void OptionalDateEdit::mousePressEvent(QMouseEvent* event) {
    watchCalendar();
    DateEdit::mousePressEvent(event);
}

// The calendar is made on its first opening; made at once, every empty field would carry one unused.
void OptionalDateEdit::watchCalendar() {
    if (m_calendarWatched || !calendarPopup() || isReadOnly())
        return;
    if (QCalendarWidget* calendar = calendarWidget()) {
        calendar->installEventFilter(this);
        m_calendarWatched = true;
    }
}

bool OptionalDateEdit::eventFilter(QObject* watched, QEvent* event) {
    // The calendar opens on the month of the value: for an empty edit that would be centuries ago.
    if (event->type() == QEvent::Show && watched == calendarWidget() && isEmpty()) {
        const QDate start = startDate();
        calendarWidget()->setCurrentPage(start.year(), start.month());
    }
    return DateEdit::eventFilter(watched, event);
}

} // namespace ravel

#include "moc_OptionalDateEdit.cpp"
