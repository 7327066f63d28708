#pragma once

#include "platform/data/Error.h"

namespace ravel {

/// An error told in a caller's words (its context around the message) that keeps the class of the error it
/// tells: "Error.log" names that class, and the error handler still words it as what it was (a lost
/// connection stays one).
class RewordedError : public Error {
public:
    RewordedError(const std::exception& cause, QString message)
        : Error(std::move(message)), m_class(classOf(cause)) {}
    QString className() const override { return m_class; }

    /// An Error's own message, else the exception's text read as UTF-8.
    static QString messageOf(const std::exception& e) {
        const auto* own = dynamic_cast<const Error*>(&e);
        return own ? own->message() : QString::fromUtf8(e.what());
    }

private:
    static QString classOf(const std::exception& e) {
        const auto* own = dynamic_cast<const Error*>(&e);
        return own ? own->className() : QStringLiteral("Exception");
    }

    QString m_class;
};

} // namespace ravel
