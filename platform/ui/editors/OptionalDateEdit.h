#pragma once

#include "platform/ui/editors/DateEdit.h"

namespace ravel {

/// A date edit that can hold no date, and then shows nothing. Delete empties it; a digit typed into an
/// empty edit, or its calendar, starts from today.
class OptionalDateEdit : public DateEdit {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);

    bool isEmpty() const;
    /// The date, or an invalid QDate when the edit is empty.
    QDate optionalDate() const;
    /// An invalid date empties the edit.
    void setOptionalDate(const QDate& date);
    void clear() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startTyping() override;
};

} // namespace ravel
