#pragma once

#include <QAction>
#include <QLatin1String>
#include <QString>

namespace ravel {

/// An action owned by owner under an object name, by which tests and hosts find it.
inline QAction* namedAction(QObject* owner, const char* name, const QString& caption) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace ravel
