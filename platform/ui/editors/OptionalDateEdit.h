#pragma once

#include "platform/ui/editors/DateEdit.h"

namespace ravel {

/// A date edit that can hold no date, and then shows nothing. Delete empties it; a digit typed into an
/// empty edit, or its calendar, starts from the start date (today unless given).
class OptionalDateEdit : public DateEdit {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);

    /// The date an empty edit starts from when typed into, and whose month its calendar opens at; an
    /// invalid date stands for today.
    void setStartDate(const QDate& date) { m_start = date; }
    QDate startDate() const;

    bool isEmpty() const;
    /// The date, or an invalid QDate when the edit is empty.
    QDate optionalDate() const;
    /// An invalid date empties the edit.
    void setOptionalDate(const QDate& date);
    void clear() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void startTyping() override;

private:
    void watchCalendar();

    QDate m_start;
    bool m_calendarWatched = false;
};

} // namespace ravel
