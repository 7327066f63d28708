#pragma once

#include <QAction>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace ravel::test {

/// The child widget (or action) `name` of `root` as a user reaches it: windows keep their widgets private, so a
/// test finds them by object name. A missing or mistyped child ends the test at once with both names, instead of
/// a null pointer crashing it later.
template <typename T = QWidget>
T* child(const QObject* root, const char* name) {
    T* found = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found) {
        std::fprintf(stderr, "FAIL: %s has no child %s of the requested type\n",
                     root ? root->metaObject()->className() : "(null)", name);
        std::abort();
    }
    return found;
}

template <typename T = QWidget>
T* child(const QObject& root, const char* name) {
    return child<T>(&root, name);
}

inline QAction* actionOf(const QObject& root, const char* name) {
    return child<QAction>(root, name);
}

} // namespace ravel::test
