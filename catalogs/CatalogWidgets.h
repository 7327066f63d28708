#pragma once

#include <QAction>
#include <QLatin1String>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QWidget>

// Small widget builders that several catalog windows share.

/// An action with an object name, owned by owner.
inline QAction* action(QObject* owner, const char* name, const QString& caption) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    return a;
}

/// A line edit taking at most maxLength characters.
inline QLineEdit* lineEdit(QWidget* parent, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    return e;
}

/// The same with an object name.
inline QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 255) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}
