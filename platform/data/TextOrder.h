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
};

} // namespace ravel
