/*
 * Sorts a list of row numbers by turning each key column into a vector of 64-bit integers, one per
 * listed row, and then comparing those integers. Up to three keys travel inside the sorted items;
 * more keys are looked up through an index. If one key column has no integer form, the whole sort
 * falls back to comparing Value objects. Both paths keep equal rows in their given order, and the
 * row comparison at the end uses the same value comparison as the fallback.
 */
#include "platform/data/TableSort.h"

#include "platform/data/TextOrder.h"

#include <algorithm>
#include <array>
#include <limits>

namespace ravel {

namespace {

using Kind = TableColumn::Kind;
// The two ends of the range are kept for Null; orderedKeys clamps real values so that none reaches
// them.
constexpr qint64 kLo = std::numeric_limits<qint64>::min();
constexpr qint64 kHi = std::numeric_limits<qint64>::max();

// The rank of every pool entry the rows use, under the key's case rule; equal texts share a rank. Only
// the entries in use are ranked, so a filtered view of a big table sorts no more texts than it shows.
std::vector<quint32> textRanks(const TableColumn& col, const QVector<int>& rows, bool ci, bool numbered) {
    const TextPool& pool = col.texts();
    // Entries no listed row uses keep rank 0; that is never read, since orderedKeys looks up ranks
    // for the same rows only.
    std::vector<quint32> rank(pool.count(), 0);
    std::vector<quint32> used;
    std::vector<bool> seen(pool.count(), false);
    for (int r : rows)
        if (col.packed(r)) {
            const quint32 id = col.idAt(col.rank(r));
            if (!seen[id]) {
                seen[id] = true;
                used.push_back(id);
            }
        }
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto view = [&pool](quint32 id) {
        const auto v = pool.at(id);
        return QStringView(v.data(), static_cast<qsizetype>(v.size()));
    };
    const auto order = numbered ? &TextOrder::compareNumbered : &TextOrder::compare;
    std::sort(used.begin(), used.end(),
              [&](quint32 a, quint32 b) { return order(view(a), view(b), cs) < 0; });
    // Neighbours that compare equal get the same number, so a later key can still decide between
    // them: "A", "a", "b" without case get 0, 0, 1.
    quint32 next = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        if (i > 0 && order(view(used[i - 1]), view(used[i]), cs) != 0)
            ++next;
        rank[used[i]] = next;
    }
    return rank;
}

// One ordered integer per row for the key; false when the column holds what has no such integer (bytes,
// or values of another kind than the column's).
bool orderedKeys(const RowTable& table, const QVector<int>& rows, const TableSort::Key& key,
                 std::vector<qint64>* out) {
    const TableColumn& col = table.column(key.column);
    // Odd values and byte strings have no integer here, and one such column sends the whole sort
    // to sortByValues. An Unset column passes, as its rows are then just Null.
    if (col.hasOdd() || col.kind() == Kind::Bytes)
        return false;
    std::vector<quint32> ranks;
    if (col.kind() == Kind::String)
        ranks = textRanks(col, rows, key.ci, key.numbered);
    out->resize(static_cast<size_t>(rows.size()));
    // Set outside the negation below, so that Null comes first when ascending and last when
    // descending.
    const qint64 nullKey = key.desc ? kHi : kLo;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int r = rows[i];
        if (!col.packed(r)) {
            (*out)[static_cast<size_t>(i)] = nullKey;
            continue;
        }
        qint64 k = 0;
        switch (col.kind()) {
        case Kind::Boolean:
            k = col.boolAt(r) ? 1 : 0;
            break;
        case Kind::Float: {
            const qint64 bits = col.wordAt(col.rank(r));
            // Non-negative doubles already order as their bits do. Negative ones order backwards,
            // so their bits below the sign are flipped: -2.0 (0xC000000000000000) becomes
            // 0xBFFFFFFFFFFFFFFF, below -1.0, which becomes 0xC00FFFFFFFFFFFFF.
            k = bits >= 0 ? bits : bits ^ kHi;
            break;
        }
        case Kind::String:
            k = ranks[col.idAt(col.rank(r))];
            break;
        default:
            k = col.wordAt(col.rank(r));
        }
        // The range is symmetric, since -(kLo + 2) is kHi - 1. Negating for a descending key
        // therefore cannot overflow or land on either Null key.
        k = std::clamp(k, kLo + 2, kHi - 1);
        (*out)[static_cast<size_t>(i)] = key.desc ? -k : k;
    }
    return true;
}

// The keys are copied next to each row's position, so a comparison stays within two items. N must
// not exceed the number of key vectors.
template <size_t N> void sortFixed(QVector<int>& rows, const std::vector<std::vector<qint64>>& keys) {
    struct Item {
        std::array<qint64, N> k;
        int seq;
        // Key by key: std::array's own operators go through memcmp, a call per comparison.
        bool operator<(const Item& o) const {
            for (size_t i = 0; i < N; ++i)
                if (k[i] != o.k[i])
                    return k[i] < o.k[i];
            // The position breaks ties, which gives std::sort the result of a stable sort.
            return seq < o.seq;
        }
    };
    std::vector<Item> items(static_cast<size_t>(rows.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t k = 0; k < N; ++k)
            items[i].k[k] = keys[k][i];
        items[i].seq = static_cast<int>(i);
    }
    std::sort(items.begin(), items.end());
    // The positions refer to the order before sorting, so it must be kept while rows is
    // overwritten.
    const QVector<int> old = rows;
    for (size_t i = 0; i < items.size(); ++i)
        rows[static_cast<qsizetype>(i)] = old[items[i].seq];
}

// For any number of keys: only positions are moved, and the key vectors are read through them,
// with the position again as the last tie-break.
void sortMany(QVector<int>& rows, const std::vector<std::vector<qint64>>& keys) {
    std::vector<int> seq(static_cast<size_t>(rows.size()));
    for (size_t i = 0; i < seq.size(); ++i)
        seq[i] = static_cast<int>(i);
    std::sort(seq.begin(), seq.end(), [&keys](int a, int b) {
        for (const auto& k : keys)
            if (k[static_cast<size_t>(a)] != k[static_cast<size_t>(b)])
                return k[static_cast<size_t>(a)] < k[static_cast<size_t>(b)];
        return a < b;
    });
    const QVector<int> old = rows;
    for (size_t i = 0; i < seq.size(); ++i)
        rows[static_cast<qsizetype>(i)] = old[seq[i]];
}

// Negating the result reverses the order for a descending key, Null included, which matches the
// Null key chosen in orderedKeys.
int compareValues(const Value& a, const Value& b, const TableSort::Key& k) {
    const int r = k.numbered && a.kind() == Value::Kind::String && b.kind() == Value::Kind::String
                      ? TextOrder::compareNumbered(a.asString(), b.asString(),
                                                   k.ci ? Qt::CaseInsensitive : Qt::CaseSensitive)
                      : Value::compare(a, b, k.ci);
    return k.desc ? -r : r;
}

// Keys with no integer form: the values themselves, read once per row.
void sortByValues(QVector<int>& rows, const RowTable& table, const std::vector<TableSort::Key>& keys) {
    // One flat array, row after row: with 2 keys, the second key of the fourth row is at 3 * 2 + 1
    // = 7.
    std::vector<Value> cells(static_cast<size_t>(rows.size()) * keys.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        for (size_t k = 0; k < keys.size(); ++k)
            cells[static_cast<size_t>(i) * keys.size() + k] = table.value(rows[i], keys[k].column);
    std::vector<int> seq(static_cast<size_t>(rows.size()));
    for (size_t i = 0; i < seq.size(); ++i)
        seq[i] = static_cast<int>(i);
    const size_t n = keys.size();
    // The comparison has no tie-break by position, so the sort itself must be stable to keep equal
    // rows in order.
    std::stable_sort(seq.begin(), seq.end(), [&](int a, int b) {
        for (size_t k = 0; k < n; ++k) {
            const int r = compareValues(cells[static_cast<size_t>(a) * n + k],
                                        cells[static_cast<size_t>(b) * n + k], keys[k]);
            if (r != 0)
                return r < 0;
        }
        return false;
    });
    const QVector<int> old = rows;
    for (size_t i = 0; i < seq.size(); ++i)
        rows[static_cast<qsizetype>(i)] = old[seq[i]];
}

} // namespace

void TableSort::sort(QVector<int>& rows, const RowTable& table, const std::vector<Key>& keys) {
    if (keys.empty() || rows.size() < 2)
        return;
    std::vector<std::vector<qint64>> ordered(keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
        if (!orderedKeys(table, rows, keys[k], &ordered[k])) {
            // rows is still untouched here, so the integer keys built so far can simply be
            // dropped.
            sortByValues(rows, table, keys);
            return;
        }
    switch (keys.size()) {
    case 1:
        sortFixed<1>(rows, ordered);
        break;
    case 2:
        sortFixed<2>(rows, ordered);
        break;
    case 3:
        sortFixed<3>(rows, ordered);
        break;
    default:
        sortMany(rows, ordered);
    }
}

// The first key that differs decides, and its direction is already applied to the result. Zero
// means equal under the keys given, not equal rows.
int TableSort::compare(const Row& a, const RowTable& table, int b, const std::vector<Key>& keys) {
    for (const Key& k : keys) {
        const int r = compareValues(a.value(k.column), table.value(b, k.column), k);
        if (r != 0)
            return r;
    }
    return 0;
}

} // namespace ravel
