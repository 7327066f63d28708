#pragma once

#include <QString>

namespace ravel {

/// A whole number given as decimal digits in Russian words with a capital first letter ("Ноль" for 0).
/// A character that is not a digit counts as 0; groups beyond 27 digits get no group word.
void SummToWords(const QString& digits, QString& words);
QString SummToWords(const QString& digits);

} // namespace ravel
