#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel {

/// One payment of a bank statement as read from the file, before any naming rule.
struct StatementRow {
    DateTime date;
    bool incoming = false; // money received
    double amount = 0;
    QString docNo;
    QString corrAccount; // HTML statements only
    QString bankCode;    // HTML statements only
    QString comment;
    QString inn;  // taxpayer number as written, leading zeros kept
    QString name; // counterparty's name (XML statements only)

    QString typeName() const;
};

} // namespace ravel
