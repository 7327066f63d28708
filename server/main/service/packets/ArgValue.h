#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel::server {

/// The server's field helpers: how a value a client sent (a method argument, a packet cell) becomes the
/// value of a column, the same in every family. Numbers sent as text are read by SentNumber; stored cells
/// go back to the client through wireValue (SqlProvider.h).
namespace arg {

/// The text cut to size characters, never between the halves of a surrogate pair; size <= 0 keeps it whole.
QString cut(const QString& text, int size);
/// A text trimmed and cut to its column's size; Null gives "".
QString text(const Value& v, int size);
/// text(), but Null for a blank text, so that optional columns stay Null.
Value textOrNull(const Value& v, int size);
/// A Boolean, or a number other than 0 ("1"/0 alike); Null is false.
bool flag(const Value& v);
/// A positive whole id, or Null for anything else.
Value idOrNull(const Value& v);
/// A sent date (a date, an OLE date, milliseconds, a date text) as stored milliseconds; Null or unassigned
/// give Null. A date outside DateTime's range is a ServerFault naming what (fault::argument() ...).
Value date(const Value& v, const QString& what);

} // namespace arg
} // namespace ravel::server
