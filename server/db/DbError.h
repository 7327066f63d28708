#pragma once

#include "platform/data/Error.h"

namespace ravel::server {

/// A storage failure: sqlite's message, class "EDatabaseError" as the client logs it.
class DbError : public ravel::Error {
public:
    explicit DbError(QString message, int code = 0) : Error(std::move(message)), m_code(code) {}
    /// The lock or the turn to write was not had within the busy time-out, as sqlite says it.
    static DbError busy();
    QString className() const override { return QStringLiteral("EDatabaseError"); }
    /// sqlite's primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT ...), 0 when not from sqlite.
    int code() const { return m_code; }

private:
    int m_code = 0;
};

} // namespace ravel::server
