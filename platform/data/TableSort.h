#pragma once

#include "platform/data/RowTable.h"

#include <QVector>
#include <vector>

namespace ravel {

/// Orders row numbers of a RowTable by some of its columns: Null first (last when descending), numbers,
/// dates and money by value, texts by TextOrder (a numbered key's by compareNumbered), equal rows in the
/// order they were given. Every key is first turned into one integer per row whose order is the key's order
/// (a text into the rank of its pool entry), so that the sort itself compares integers only.
class TableSort {
public:
    struct Key {
        int column = -1;
        bool desc = false;
        bool ci = false;
        bool numbered = false; // texts by TextOrder::compareNumbered
    };

    static void sort(QVector<int>& rows, const RowTable& table, const std::vector<Key>& keys);
    /// Negative, zero or positive as row values `a` sort before, with or after table row b.
    static int compare(const Row& a, const RowTable& table, int b, const std::vector<Key>& keys);
};

} // namespace ravel
