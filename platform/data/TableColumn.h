#pragma once

#include "platform/data/BlobPool.h"
#include "platform/data/Value.h"

#include <QHash>
#include <QStringView>
#include <bit>
#include <vector>

namespace ravel {

enum class FieldType;

/// One column of a RowTable, stored by kind: a bit per row tells whether the row holds a value of the
/// column's kind, and only those values are kept, packed in row order (8 bytes a number or date, a bit a
/// Boolean, a 4-byte id into the column's pool for a text or byte string). Null rows cost their bit.
/// A column that is at least half full is made dense when it is squeezed after a load: its values then
/// stand at their row (a Null row holds a zero), which costs at most twice the packed size and spares
/// every read the count of the rows before it. An edit that would move many packed values (a value put
/// into or taken out of the middle of a long column), or leave the column half full, makes it dense first,
/// so that a pass of edits over the rows never moves the column's values once per row.
/// A value of another kind (an Unassigned, an Integer in a Float column of a packet nobody coerced) is
/// kept whole on the side, so a column gives back exactly what it was given.
class TableColumn {
public:
    /// The kind of the packed values; Unset until the first value arrives or a field type is given.
    enum class Kind : quint8 { Unset, Boolean, Integer, Float, Currency, DateTime, String, Bytes };

    static Kind kindOf(Value::Kind k);
    static Kind kindOf(FieldType t);

    Kind kind() const { return m_kind; }
    /// Only while the column holds no packed value; a column with values keeps its kind.
    void setKind(Kind k);
    qsizetype size() const { return m_size; }
    /// Rows with a packed value.
    qsizetype packedCount() const { return m_count; }
    bool hasOdd() const { return !m_odd.isEmpty(); }

    void reserve(qsizetype rows);
    /// Frees what the load reserved and did not use, and makes a column at least half full dense.
    void squeeze();
    bool dense() const { return m_dense; }
    qsizetype heapBytes() const;

    // --- appending ------------------------------------------------------------------------------------
    void append(const Value& v);
    void appendNull() { pushBit(false); }
    /// The next row's raw 8 bytes for Integer, Currency, DateTime (the count) and Float (the bits), when
    /// the column is of that kind (or Unset, which takes k).
    void appendWord(Kind k, qint64 word);
    void appendBool(bool b);
    void appendText(QStringView s);
    /// Decodes UTF-8 straight into the pool, as QString::fromUtf8 would; false when the bytes were not
    /// valid UTF-8 (the text is kept with U+FFFD in place of the bad bytes).
    bool appendUtf8(const char* data, qsizetype n);
    void appendBytes(const char* data, qsizetype n);
    /// The row `row` of another column, without building a Value when the kinds agree.
    void appendFrom(const TableColumn& src, qsizetype row);

    // --- reading --------------------------------------------------------------------------------------
    Value value(qsizetype row) const;
    /// value(row) would give v exactly: its kind and value, a Float to the bit; no Value is made.
    bool holds(qsizetype row, const Value& v) const;
    /// Holds a packed value of the column's kind.
    bool packed(qsizetype row) const { return (m_bits[static_cast<size_t>(row >> 6)] >> (row & 63)) & 1; }
    /// Null or Unassigned, as Value::isNull.
    bool isNull(qsizetype row) const;
    /// Position of a packed row's value in the value arrays (the row itself once dense).
    qsizetype rank(qsizetype row) const {
        if (m_dense)
            return row;
        const size_t w = static_cast<size_t>(row >> 6);
        if (w >= m_ranked)
            settleRanks();
        const quint64 below = m_bits[w] & ((quint64(1) << (row & 63)) - 1);
        return m_rank[w] + std::popcount(below);
    }
    // Packed reads by rank (see rank()).
    qint64 wordAt(qsizetype rank) const { return m_words[static_cast<size_t>(rank)]; }
    double floatAt(qsizetype rank) const { return std::bit_cast<double>(m_words[static_cast<size_t>(rank)]); }
    bool boolAt(qsizetype row) const { return (m_bools[static_cast<size_t>(row >> 6)] >> (row & 63)) & 1; }
    quint32 idAt(qsizetype rank) const { return m_ids[static_cast<size_t>(rank)]; }
    QStringView textAt(qsizetype rank) const {
        const auto v = m_texts.at(m_ids[static_cast<size_t>(rank)]);
        return QStringView(v.data(), static_cast<qsizetype>(v.size()));
    }
    QByteArrayView bytesAt(qsizetype rank) const {
        const auto v = m_bytes.at(m_ids[static_cast<size_t>(rank)]);
        return QByteArrayView(v.data(), static_cast<qsizetype>(v.size()));
    }
    /// For passes over many rows (see dense()): the packed flags, 64 rows a word, and the pool ids by rank.
    const quint64* packedWords() const { return m_bits.data(); }
    const quint32* idData() const { return m_ids.data(); }
    /// The side value of a row that is neither packed nor Null.
    const Value* odd(qsizetype row) const;
    const TextPool& texts() const { return m_texts; }

    /// What total() found: how many packed values, their sum as integers (Integer, Currency) or as
    /// doubles (Float). On an integer overflow the sum stops: `whole` is the sum so far and `next` the
    /// value that did not fit.
    struct Total {
        qint64 count = 0;
        qint64 whole = 0;
        double real = 0;
        bool overflow = false;
        qint64 next = 0;
    };
    /// Adds the packed numbers of rows[0..n) to t, in that order (nothing once t has overflowed).
    void addTo(Total& t, const int* rows, qsizetype n) const;
    /// The same for the rows first, first + 1, ..., first + n - 1, read straight along the column.
    void addRun(Total& t, qsizetype first, qsizetype n) const;
    /// How many of rows[0..n), or of the n rows from first, hold a packed value (no value is read).
    qint64 packedAmong(const int* rows, qsizetype n) const;
    qint64 packedInRun(qsizetype first, qsizetype n) const;

    // --- changing ---------------------------------------------------------------------------------------
    void set(qsizetype row, const Value& v);
    void removeLast();

    bool sameCells(const TableColumn& o) const;

private:
    void pushBit(bool packed);
    void setPacked(qsizetype row, bool on);
    void adopt(Kind k);
    bool accepts(const Value& v) const;
    void storeAt(qsizetype rank, const Value& v, bool insert);
    bool summable() const;
    /// addRun's straight pass; false, t untouched, when a value might not fit a wrapping sum.
    bool addRunOnce(Total& t, qsizetype first, qsizetype n) const;
    void addRows(Total& t, const int* rows, qsizetype n) const;

    void makeDense();
    /// Counts the packed rows before each word from the first one a change left stale.
    void settleRanks() const;

    Kind m_kind = Kind::Unset;
    bool m_dense = false;
    qsizetype m_size = 0;
    qsizetype m_count = 0;
    std::vector<quint64> m_bits; // packed flag per row
    // Packed rows before each 64-row word, right for the first m_ranked words: a change of a row's packed
    // bit leaves the words after it stale, and the next read past it counts them again, once for a whole
    // pass of changes.
    mutable std::vector<quint32> m_rank;
    mutable size_t m_ranked = 0;
    std::vector<qint64> m_words;  // numbers and dates by rank
    std::vector<quint64> m_bools; // Boolean value per row
    std::vector<quint32> m_ids;   // pool ids by rank
    TextPool m_texts;
    BytesPool m_bytes;
    QHash<qsizetype, Value> m_odd; // rows neither packed nor Null
};

} // namespace ravel
