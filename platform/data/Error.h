#pragma once

#include <QString>
#include <exception>

namespace ravel {

/// Base of the system's own exceptions: a class name for "Error.log" and a user-readable message.
class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    virtual QString className() const { return QStringLiteral("Exception"); }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace ravel
