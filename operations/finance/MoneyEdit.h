#pragma once

#include "platform/data/Value.h"

#include <QLineEdit>

/// The sum edit of the money editors: shows a number as every window does ("1 800,00") and reads what
/// people type (either decimal separator, blanks between thousands), refusing any other key in place
/// (`NumberField`). Blank text is no sum (Null).
class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    /// fieldName: the caption the refusals name.
    MoneyEdit(const QString& fieldName, QWidget* parent);

    const QString& fieldName() const { return m_fieldName; }
    void setValue(const ravel::Value& v);
    /// False when the text is not a number; value then keeps what it was.
    bool readValue(ravel::Value& value) const;
    /// The required-field colour, or the normal one.
    void setRequired(bool missing);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_fieldName;
};

/// The required-field colour of any control.
void paintRequired(QWidget* control, bool missing);
