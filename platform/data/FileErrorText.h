#pragma once

#include <QString>

class QFileDevice;

namespace ravel {

/// Why a file could not be opened, read or written, in Russian (the system's own text is English);
/// writing tells a file that cannot be made from one that is not there.
QString fileErrorText(const QFileDevice& file, bool writing);

} // namespace ravel
