#pragma once

#include <QDate>
#include <QString>

/// What the user last set on the document list of a period, kept from one run to the next under its
/// key: the days and the business. A missing value reads as none (an invalid date, business 0).
struct DocListKept {
    QDate from;
    QDate to;
    qint64 business = 0;

    static DocListKept read(const QString& keyPath);
    /// Errors of the store are the caller's.
    void write(const QString& keyPath) const;
};
