#pragma once

#include <QColor>
#include <QLineEdit>
#include <QString>

// Small pieces the operation editors build alike.

// The pale yellow of an empty required field.
inline const QColor RequiredFieldColor(0xFF, 0xFF, 0x9F);

inline QLineEdit* readOnlyEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

inline QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}
