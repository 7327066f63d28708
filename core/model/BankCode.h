#pragma once

#include <QString>

namespace ravel {

class Value;

/// A bank code is stored as a number and read as its nine digits, leading zeros kept ("044525225").
inline const QString BankCodeFormat = QStringLiteral("000000000");
/// The code's text in that form; empty for Null.
QString BankCodeText(const Value& code);

} // namespace ravel
