#pragma once

#include <QStringView>

namespace ravel {

/// The one order of texts on the client: dataset indexes, grid sorts, filter comparisons, string grids and
/// sorted lists. Code-point order, except that "Ё"/"ё" sort as "Е"/"е" (as the server's Russian collation
/// does); of two texts equal but for that, the one with "Е" comes first. Case-insensitive comparison also
/// folds case first, and then texts that differ in case alone compare equal.
class TextOrder {
public:
    /// Negative, zero or positive as a sorts before, with or after b.
    static int compare(QStringView a, QStringView b, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    static bool less(QStringView a, QStringView b, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
        return compare(a, b, cs) < 0;
    }
    /// The order of texts that hold numbers, such as a document's number "01-9": each run of digits
    /// compares as the number it writes ("01-9" before "01-10"), the rest as compare() does; texts equal so
    /// ("01-9" and "01-09") fall back to compare().
    static int compareNumbered(QStringView a, QStringView b, Qt::CaseSensitivity cs = Qt::CaseSensitive);
};

} // namespace ravel
