#pragma once

#include "server/main/service/SqlProvider.h"

namespace ravel::server {

/// How a value a client sent in a change packet becomes a cell of the provider's declared field and how the
/// stored cell goes back. The declared type wins over the kind the client sent.
class PacketValue {
public:
    /// The value in the field's declared type, a text cut to the field's size; a Null Boolean is False
    /// (no packet column is a nullable bool). Null and error set when the value cannot be that type.
    static Value declared(const Value& sent, const SqlField& field, QString* error);
    /// A declared value as its column keeps it: Booleans 0/1, dates in milliseconds, Currency and the
    /// Floats of an m4 column in ten-thousandths.
    static Value stored(const Value& declared, const SqlField& field, bool m4);
    /// A stored cell as the provider answers it.
    static Value wire(const Value& stored, const SqlField& field, bool m4);
    /// Money columns end in "_m4".
    static bool isMoneyColumn(const QString& column);
};

} // namespace ravel::server
