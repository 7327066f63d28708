#pragma once

#include <QString>

namespace ravel::server {

class ServiceRegistry;

/// Counterparties, their groups, representatives, comments and contacts.
struct CounterpartyFamily {
    static void registerIn(ServiceRegistry& reg);

    /// The name a duplicate check compares for a natural person: first, middle and last name, each
    /// followed by a blank once the text so far is not empty, trimmed.
    static QString personCheckName(const QString& first, const QString& middle, const QString& last);
    /// The name stored for a natural person: last, first and middle name joined by single blanks.
    static QString personStoredName(const QString& first, const QString& middle, const QString& last);
};

} // namespace ravel::server
