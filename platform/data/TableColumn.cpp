#include "platform/data/TableColumn.h"

#include "platform/data/AsciiRun.h"
#include "platform/data/DataPacket.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace ravel {

namespace {

// Elements past which a column's vectors grow by a quarter instead of doubling.
constexpr size_t SteadyGrowthFrom = 16384;

// Appends one element. A load does not know its row count, and every column of a table grows at the same
// rows: doubled, they would all stand up to twice their size at once; by quarters a million-row table holds
// at most a quarter more than its values while it arrives.
template <typename T, typename U> void pushGrowing(std::vector<T>& v, U x) {
    const size_t n = v.size();
    if (n == v.capacity() && n >= SteadyGrowthFrom)
        v.reserve(n + n / 4);
    v.push_back(static_cast<T>(x));
}

} // namespace

TableColumn::Kind TableColumn::kindOf(Value::Kind k) {
    switch (k) {
    case Value::Kind::Boolean:
        return Kind::Boolean;
    case Value::Kind::Integer:
        return Kind::Integer;
    case Value::Kind::Float:
        return Kind::Float;
    case Value::Kind::Currency:
        return Kind::Currency;
    case Value::Kind::DateTime:
        return Kind::DateTime;
    case Value::Kind::String:
        return Kind::String;
    case Value::Kind::Bytes:
        return Kind::Bytes;
    default:
        return Kind::Unset;
    }
}

TableColumn::Kind TableColumn::kindOf(FieldType t) {
    return kindOf(valueKindOf(t));
}

void TableColumn::setKind(Kind k) {
    if (m_kind == k)
        return;
    if (m_count > 0)
        throw DataSetError(QStringLiteral("A column with values keeps its kind"));
    adopt(k);
}

void TableColumn::adopt(Kind k) {
    if (m_dense) { // no packed value is left: back to packing
        std::vector<qint64>().swap(m_words);
        std::vector<quint32>().swap(m_ids);
        m_dense = false;
    }
    m_kind = k;
    if (k == Kind::Boolean)
        m_bools.assign(m_bits.size(), 0);
    else
        std::vector<quint64>().swap(m_bools);
}

void TableColumn::reserve(qsizetype rows) {
    const size_t words = static_cast<size_t>((rows + 63) / 64);
    m_bits.reserve(words);
    m_rank.reserve(words);
    if (m_kind == Kind::Boolean)
        m_bools.reserve(words);
}

void TableColumn::squeeze() {
    const bool words = m_kind == Kind::Integer || m_kind == Kind::Float || m_kind == Kind::Currency ||
                       m_kind == Kind::DateTime;
    if (!m_dense && (words || m_kind == Kind::String || m_kind == Kind::Bytes) && m_count * 2 >= m_size &&
        m_size > 0)
        makeDense();
    m_bits.shrink_to_fit();
    m_rank.shrink_to_fit();
    m_bools.shrink_to_fit();
    m_words.shrink_to_fit();
    m_ids.shrink_to_fit();
    m_texts.squeeze();
    m_bytes.squeeze();
}

qsizetype TableColumn::heapBytes() const {
    return static_cast<qsizetype>(m_bits.capacity() * 8 + m_rank.capacity() * 4 + m_words.capacity() * 8 +
                                  m_bools.capacity() * 8 + m_ids.capacity() * 4) +
           m_texts.heapBytes() + m_bytes.heapBytes() + m_odd.capacity() * 48;
}

void TableColumn::makeDense() {
    const bool ids = m_kind == Kind::String || m_kind == Kind::Bytes;
    std::vector<qint64> words(ids ? 0 : static_cast<size_t>(m_size), 0);
    std::vector<quint32> idsAt(ids ? static_cast<size_t>(m_size) : 0, 0);
    size_t next = 0;
    for (size_t w = 0; w < m_bits.size(); ++w)
        for (quint64 bits = m_bits[w]; bits != 0; bits &= bits - 1) {
            const size_t row = w * 64 + static_cast<size_t>(std::countr_zero(bits));
            if (ids)
                idsAt[row] = m_ids[next++];
            else
                words[row] = m_words[next++];
        }
    m_words.swap(words);
    m_ids.swap(idsAt);
    m_dense = true;
}

// --- appending ----------------------------------------------------------------------------------------

void TableColumn::pushBit(bool packed) {
    if (!packed && m_dense) { // the row's slot, zero
        if (m_kind == Kind::String || m_kind == Kind::Bytes)
            pushGrowing(m_ids, 0);
        else if (m_kind != Kind::Boolean)
            pushGrowing(m_words, 0);
    }
    const qsizetype row = m_size++;
    if ((row & 63) == 0) {
        pushGrowing(m_bits, 0);
        if (m_ranked == m_rank.size())
            ++m_ranked;
        pushGrowing(m_rank, static_cast<quint32>(m_count));
        if (m_kind == Kind::Boolean)
            pushGrowing(m_bools, 0);
    }
    if (packed) {
        m_bits.back() |= quint64(1) << (row & 63);
        ++m_count;
    }
}

bool TableColumn::accepts(const Value& v) const {
    const Kind k = kindOf(v.kind());
    return k != Kind::Unset && (k == m_kind || m_kind == Kind::Unset);
}

void TableColumn::append(const Value& v) {
    if (v.kind() == Value::Kind::Null) {
        appendNull();
        return;
    }
    if (!accepts(v)) {
        m_odd.insert(m_size, v);
        pushBit(false);
        return;
    }
    if (m_kind == Kind::Unset)
        adopt(kindOf(v.kind()));
    switch (m_kind) {
    case Kind::Boolean:
        appendBool(v.asBool());
        break;
    case Kind::Integer:
        appendWord(m_kind, v.asInt());
        break;
    case Kind::Float:
        appendWord(m_kind, std::bit_cast<qint64>(v.asFloat()));
        break;
    case Kind::Currency:
        appendWord(m_kind, v.asCurrency().units);
        break;
    case Kind::DateTime:
        appendWord(m_kind, v.asDateTime().ms);
        break;
    case Kind::String:
        appendText(v.asString());
        break;
    case Kind::Bytes:
        appendBytes(v.asBytes().constData(), v.asBytes().size());
        break;
    case Kind::Unset:
        break;
    }
}

void TableColumn::appendWord(Kind k, qint64 word) {
    if (m_kind == Kind::Unset)
        adopt(k);
    if (k != m_kind) {
        Value v;
        if (k == Kind::Integer)
            v = Value(word);
        else if (k == Kind::Float)
            v = Value(std::bit_cast<double>(word));
        else if (k == Kind::Currency)
            v = Value(Currency{word});
        else if (k == Kind::DateTime)
            v = Value(DateTime{word});
        append(v);
        return;
    }
    pushGrowing(m_words, word);
    pushBit(true);
}

void TableColumn::appendBool(bool b) {
    if (m_kind == Kind::Unset)
        adopt(Kind::Boolean);
    if (m_kind != Kind::Boolean) {
        append(Value(b));
        return;
    }
    const qsizetype row = m_size;
    pushBit(true);
    // The word may hold a bit of a row removed before.
    quint64& word = m_bools[static_cast<size_t>(row >> 6)];
    const quint64 bit = quint64(1) << (row & 63);
    word = b ? (word | bit) : (word & ~bit);
}

void TableColumn::appendText(QStringView s) {
    if (m_kind == Kind::Unset)
        adopt(Kind::String);
    if (m_kind != Kind::String) {
        append(Value(s.toString()));
        return;
    }
    pushGrowing(m_ids, m_texts.add(reinterpret_cast<const char16_t*>(s.utf16()), s.size()));
    pushBit(true);
}

namespace {

// UTF-8 of one, two and three bytes into UTF-16 at dst, judged as QStringDecoder judges it; -1 when the
// text holds anything else (a malformed sequence, a four-byte character, a lead byte EF, which begins the
// BOM and the noncharacters), for the decoder to take whole. dst has room for n units.
qsizetype decodeCommonUtf8(const uchar* p, qsizetype n, char16_t* dst) {
    const uchar* const end = p + n;
    char16_t* out = dst;
    while (p < end) {
        const qsizetype ascii = asciiRun(p, end);
        for (qsizetype i = 0; i < ascii; ++i)
            out[i] = p[i];
        p += ascii;
        out += ascii;
        // Cyrillic words and the blanks between them, a character a step: most of a name.
        for (;;) {
            if (p < end && *p < 0x80) {
                *out++ = *p++;
            } else if (end - p >= 2 && p[0] >= 0xC2 && p[0] <= 0xDF && (p[1] & 0xC0) == 0x80) {
                *out++ = char16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
                p += 2;
            } else {
                break;
            }
        }
        if (p == end)
            break;
        const uchar c = *p;
        if (c < 0x80) {
            *out++ = c;
            ++p;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || (p[1] & 0xC0) != 0x80)
                return -1;
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEE) {
            if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (c == 0xE0 && p[1] < 0xA0) ||
                (c == 0xED && p[1] > 0x9F))
                return -1;
            *out++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            return -1;
        }
    }
    return out - dst;
}

} // namespace

bool TableColumn::appendUtf8(const char* data, qsizetype n) {
    if (m_kind != Kind::String && m_kind != Kind::Unset) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        append(Value(QString(decoder(QByteArrayView(data, n)))));
        return !decoder.hasError();
    }
    if (m_kind == Kind::Unset)
        adopt(Kind::String);
    qsizetype units = decodeCommonUtf8(reinterpret_cast<const uchar*>(data), n, m_texts.reserveTail(n));
    bool ok = true;
    if (units < 0) {
        // The same decoding as QString::fromUtf8: a leading BOM dropped, bad bytes as U+FFFD.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        char16_t* dst = m_texts.reserveTail(decoder.requiredSpace(n));
        QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(dst), QByteArrayView(data, n));
        units = reinterpret_cast<char16_t*>(end) - dst;
        ok = !decoder.hasError();
    }
    pushGrowing(m_ids, m_texts.commitTail(units));
    pushBit(true);
    return ok;
}

void TableColumn::appendBytes(const char* data, qsizetype n) {
    if (m_kind == Kind::Unset)
        adopt(Kind::Bytes);
    if (m_kind != Kind::Bytes) {
        append(Value(QByteArray(data, n)));
        return;
    }
    pushGrowing(m_ids, m_bytes.add(data, n));
    pushBit(true);
}

void TableColumn::appendFrom(const TableColumn& src, qsizetype row) {
    if (!src.packed(row) || (src.m_kind != m_kind && m_kind != Kind::Unset)) {
        append(src.value(row));
        return;
    }
    const qsizetype r = src.m_kind == Kind::Boolean ? 0 : src.rank(row);
    switch (src.m_kind) {
    case Kind::Boolean:
        appendBool(src.boolAt(row));
        break;
    case Kind::Integer:
    case Kind::Float:
    case Kind::Currency:
    case Kind::DateTime:
        appendWord(src.m_kind, src.wordAt(r));
        break;
    case Kind::String:
        appendText(src.textAt(r));
        break;
    case Kind::Bytes: {
        const QByteArrayView b = src.bytesAt(r);
        appendBytes(b.data(), b.size());
        break;
    }
    case Kind::Unset:
        appendNull();
        break;
    }
}

// --- reading ----------------------------------------------------------------------------------------------

Value TableColumn::value(qsizetype row) const {
    if (!packed(row)) {
        const Value* o = odd(row);
        return o ? *o : Value();
    }
    switch (m_kind) {
    case Kind::Boolean:
        return Value(boolAt(row));
    case Kind::Integer:
        return Value(wordAt(rank(row)));
    case Kind::Float:
        return Value(floatAt(rank(row)));
    case Kind::Currency:
        return Value(Currency{wordAt(rank(row))});
    case Kind::DateTime:
        return Value(DateTime{wordAt(rank(row))});
    case Kind::String:
        return Value(textAt(rank(row)).toString());
    case Kind::Bytes:
        return Value(bytesAt(rank(row)).toByteArray());
    case Kind::Unset:
        break;
    }
    return Value();
}

bool TableColumn::holds(qsizetype row, const Value& v) const {
    if (!packed(row)) {
        const Value* o = odd(row);
        if (!o)
            return v.kind() == Value::Kind::Null;
        if (o->kind() != v.kind())
            return false;
        return v.kind() == Value::Kind::Float
                   ? std::bit_cast<quint64>(o->asFloat()) == std::bit_cast<quint64>(v.asFloat())
                   : *o == v;
    }
    if (m_kind == Kind::Unset || kindOf(v.kind()) != m_kind)
        return false;
    switch (m_kind) {
    case Kind::Boolean:
        return boolAt(row) == v.asBool();
    case Kind::Integer:
        return wordAt(rank(row)) == v.asInt();
    case Kind::Float:
        return m_words[static_cast<size_t>(rank(row))] == std::bit_cast<qint64>(v.asFloat());
    case Kind::Currency:
        return wordAt(rank(row)) == v.asCurrency().units;
    case Kind::DateTime:
        return wordAt(rank(row)) == v.asDateTime().ms;
    case Kind::String:
        return textAt(rank(row)) == QStringView(v.asString());
    case Kind::Bytes:
        return bytesAt(rank(row)) == QByteArrayView(v.asBytes());
    case Kind::Unset:
        break;
    }
    return false;
}

bool TableColumn::isNull(qsizetype row) const {
    if (packed(row))
        return false;
    const Value* o = odd(row);
    return !o || o->isNull();
}

const Value* TableColumn::odd(qsizetype row) const {
    if (m_odd.isEmpty())
        return nullptr;
    const auto it = m_odd.constFind(row);
    return it == m_odd.constEnd() ? nullptr : &it.value();
}

namespace {

// One loop per storage and sum kind, the sums in registers (footer sums run over every visible row).
template <bool Dense, bool Real>
void addUp(TableColumn::Total& t, const TableColumn& col, const quint64* bits, const qint64* words,
           const int* rows, qsizetype n) {
    qint64 count = t.count;
    qint64 whole = t.whole;
    double real = t.real;
    for (qsizetype i = 0; i < n; ++i) {
        const int r = rows[i];
        if (!((bits[r >> 6] >> (r & 63)) & 1))
            continue;
        ++count;
        const qint64 w = words[Dense ? r : col.rank(r)];
        if constexpr (Real) {
            real += std::bit_cast<double>(w);
        } else if (qint64 sum = 0; __builtin_add_overflow(whole, w, &sum)) {
            t.overflow = true;
            t.next = w; // the sum stays the one w did not fit
            break;
        } else {
            whole = sum;
        }
    }
    t.count = count;
    t.whole = whole;
    t.real = real;
}

// The rows are first, first + 1, ... in that order: the view of a table neither filtered nor sorted.
bool consecutive(const int* rows, qsizetype n) {
    const int first = rows[0];
    // Four rows a step, so that the compares do not wait on one another.
    int a = 0, b = 0, c = 0, d = 0;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const int at = first + static_cast<int>(i);
        a |= rows[i] ^ at;
        b |= rows[i + 1] ^ (at + 1);
        c |= rows[i + 2] ^ (at + 2);
        d |= rows[i + 3] ^ (at + 3);
    }
    for (; i < n; ++i)
        a |= rows[i] ^ (first + static_cast<int>(i));
    return (a | b | c | d) == 0;
}

// The flags set among rows [from, from + n).
qint64 setFlags(const quint64* bits, qsizetype from, qsizetype n) {
    qint64 count = 0;
    for (qsizetype r = from; r < from + n;) {
        const qsizetype w = r >> 6;
        const int lo = static_cast<int>(r & 63);
        const int hi = static_cast<int>(std::min<qsizetype>(64, lo + (from + n - r)));
        quint64 word = bits[w] >> lo;
        if (hi - lo < 64)
            word &= (quint64(1) << (hi - lo)) - 1;
        count += std::popcount(word);
        r += hi - lo;
    }
    return count;
}

// The n values from `at` summed straight along the column into t, in their order, as addUp would add
// them: a dense column holds 0 at a Null's row, which changes no sum (a float sum never is -0 on its own).
// Whole numbers are added wrapping while their spread is watched: when every value lies within
// [-2^k, 2^k) and n * 2^k, with the sum so far, stays under 2^62, no prefix leaves 64 bits and the
// wrapped sum is the sum; otherwise addUp adds them again one by one to find the one that does not fit.
// count is how many of them are set.
template <bool Real>
bool addWords(TableColumn::Total& t, const qint64* words, qsizetype at, qsizetype n, qint64 count) {
    if constexpr (Real) {
        double real = t.real;
        for (qsizetype i = 0; i < n; ++i)
            real += std::bit_cast<double>(words[at + i]);
        t.real = real;
    } else {
        const int k = 62 - static_cast<int>(std::bit_width(static_cast<quint64>(n)));
        if (k < 1 || t.whole >= (qint64(1) << 61) || t.whole <= -(qint64(1) << 61))
            return false;
        const quint64 bias = quint64(1) << k;
        // Four sums and spreads side by side, added up at the end (wrapping sums in any order agree).
        const auto* from = reinterpret_cast<const quint64*>(words + at);
        quint64 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        quint64 o0 = 0, o1 = 0, o2 = 0, o3 = 0;
        qsizetype i = 0;
        for (; i + 4 <= n; i += 4) {
            s0 += from[i];
            s1 += from[i + 1];
            s2 += from[i + 2];
            s3 += from[i + 3];
            o0 |= from[i] + bias;
            o1 |= from[i + 1] + bias;
            o2 |= from[i + 2] + bias;
            o3 |= from[i + 3] + bias;
        }
        for (; i < n; ++i) {
            s0 += from[i];
            o0 |= from[i] + bias;
        }
        const quint64 wrapped = s0 + s1 + s2 + s3;
        const quint64 spread = o0 | o1 | o2 | o3;
        if (spread >> (k + 1) != 0)
            return false;
        t.whole = static_cast<qint64>(static_cast<quint64>(t.whole) + wrapped);
    }
    t.count += count;
    return true;
}

} // namespace

void TableColumn::addTo(Total& t, const int* rows, qsizetype n) const {
    if (t.overflow || m_count == 0 || n <= 0 || !summable())
        return;
    // A run of consecutive rows (a footer over a whole table) reads the column straight along: no row
    // index, no branch on a flag.
    if (consecutive(rows, n) && addRunOnce(t, rows[0], n))
        return;
    addRows(t, rows, n);
}

void TableColumn::addRun(Total& t, qsizetype first, qsizetype n) const {
    if (t.overflow || m_count == 0 || n <= 0 || !summable() || addRunOnce(t, first, n))
        return;
    // The spread was too wide for a wrapping sum: one by one, to find the value that does not fit.
    std::vector<int> rows(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        rows[static_cast<size_t>(i)] = static_cast<int>(first + i);
    addRows(t, rows.data(), n);
}

bool TableColumn::summable() const {
    return m_kind == Kind::Integer || m_kind == Kind::Currency || m_kind == Kind::Float;
}

// A packed column holds a run's values at consecutive ranks, all set.
bool TableColumn::addRunOnce(Total& t, qsizetype first, qsizetype n) const {
    const qsizetype last = first + n - 1;
    const qsizetype at = m_dense ? first : rank(first);
    const qsizetype values = m_dense ? n : rank(last) + (packed(last) ? 1 : 0) - at;
    const qint64 count = m_dense ? setFlags(m_bits.data(), first, n) : values;
    return m_kind == Kind::Float ? addWords<true>(t, m_words.data(), at, values, count)
                                 : addWords<false>(t, m_words.data(), at, values, count);
}

void TableColumn::addRows(Total& t, const int* rows, qsizetype n) const {
    const quint64* bits = m_bits.data();
    const qint64* words = m_words.data();
    const bool real = m_kind == Kind::Float;
    if (m_dense)
        real ? addUp<true, true>(t, *this, bits, words, rows, n)
             : addUp<true, false>(t, *this, bits, words, rows, n);
    else
        real ? addUp<false, true>(t, *this, bits, words, rows, n)
             : addUp<false, false>(t, *this, bits, words, rows, n);
}

qint64 TableColumn::packedAmong(const int* rows, qsizetype n) const {
    const quint64* bits = m_bits.data();
    qint64 count = 0;
    for (qsizetype i = 0; i < n; ++i)
        count += static_cast<qint64>((bits[rows[i] >> 6] >> (rows[i] & 63)) & 1);
    return count;
}

qint64 TableColumn::packedInRun(qsizetype first, qsizetype n) const {
    return n <= 0 ? 0 : setFlags(m_bits.data(), first, n);
}

// --- changing ---------------------------------------------------------------------------------------------

namespace {

// Packed values an edit may move in a column kept packed; one that would move more makes the column dense
// first, once, so that a pass of edits through a long column is not quadratic.
constexpr qsizetype SparseShiftLimit = 4096;

} // namespace

void TableColumn::setPacked(qsizetype row, bool on) {
    const size_t w = static_cast<size_t>(row >> 6);
    const quint64 bit = quint64(1) << (row & 63);
    if (on) {
        m_bits[w] |= bit;
        ++m_count;
    } else {
        m_bits[w] &= ~bit;
        --m_count;
    }
    m_ranked = std::min(m_ranked, w + 1);
}

void TableColumn::settleRanks() const {
    size_t w = m_ranked;
    quint32 before = w == 0 ? 0 : m_rank[w - 1] + static_cast<quint32>(std::popcount(m_bits[w - 1]));
    for (; w < m_rank.size(); ++w) {
        m_rank[w] = before;
        before += static_cast<quint32>(std::popcount(m_bits[w]));
    }
    m_ranked = m_rank.size();
}

// Writes a value of the column's kind at a packed position, making room first when insert is set.
void TableColumn::storeAt(qsizetype rank, const Value& v, bool insert) {
    const auto at = static_cast<size_t>(rank);
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Float:
    case Kind::Currency:
    case Kind::DateTime: {
        qint64 word = 0;
        if (m_kind == Kind::Integer)
            word = v.asInt();
        else if (m_kind == Kind::Float)
            word = std::bit_cast<qint64>(v.asFloat());
        else if (m_kind == Kind::Currency)
            word = v.asCurrency().units;
        else
            word = v.asDateTime().ms;
        if (insert && !m_dense)
            m_words.insert(m_words.begin() + static_cast<qsizetype>(at), word);
        else
            m_words[at] = word;
        break;
    }
    case Kind::String:
    case Kind::Bytes: {
        const quint32 id =
            m_kind == Kind::String
                ? m_texts.add(reinterpret_cast<const char16_t*>(v.asString().utf16()), v.asString().size())
                : m_bytes.add(v.asBytes().constData(), v.asBytes().size());
        if (insert && !m_dense)
            m_ids.insert(m_ids.begin() + static_cast<qsizetype>(at), id);
        else
            m_ids[at] = id;
        break;
    }
    case Kind::Boolean:
    case Kind::Unset:
        break;
    }
}

void TableColumn::set(qsizetype row, const Value& v) {
    m_odd.remove(row);
    const bool was = packed(row);
    const bool keep = v.kind() != Value::Kind::Null && accepts(v);
    if (keep && m_kind == Kind::Unset)
        adopt(kindOf(v.kind()));
    const bool arrays = m_kind != Kind::Boolean && m_kind != Kind::Unset;
    if (arrays && !m_dense && was != keep && m_count - rank(row) > SparseShiftLimit)
        makeDense();
    if (!keep) {
        if (was) {
            if (arrays) {
                const auto at = static_cast<qsizetype>(rank(row));
                const bool ids = m_kind == Kind::String || m_kind == Kind::Bytes;
                if (m_dense && ids)
                    m_ids[static_cast<size_t>(at)] = 0;
                else if (m_dense)
                    m_words[static_cast<size_t>(at)] = 0;
                else if (ids)
                    m_ids.erase(m_ids.begin() + at);
                else
                    m_words.erase(m_words.begin() + at);
            }
            setPacked(row, false);
        }
        if (v.kind() != Value::Kind::Null)
            m_odd.insert(row, v);
        return;
    }
    if (m_kind == Kind::Boolean) {
        quint64& word = m_bools[static_cast<size_t>(row >> 6)];
        const quint64 bit = quint64(1) << (row & 63);
        word = v.asBool() ? (word | bit) : (word & ~bit);
        if (!was)
            setPacked(row, true);
        return;
    }
    storeAt(rank(row), v, !was);
    if (!was)
        setPacked(row, true);
}

void TableColumn::removeLast() {
    if (m_size == 0)
        return;
    set(m_size - 1, Value());
    if (m_dense && (m_kind == Kind::String || m_kind == Kind::Bytes))
        m_ids.pop_back();
    else if (m_dense && m_kind != Kind::Boolean)
        m_words.pop_back();
    --m_size;
    if ((m_size & 63) == 0) {
        m_bits.pop_back();
        m_rank.pop_back();
        m_ranked = std::min(m_ranked, m_rank.size());
        if (m_kind == Kind::Boolean)
            m_bools.pop_back();
    }
}

bool TableColumn::sameCells(const TableColumn& o) const {
    if (m_size != o.m_size)
        return false;
    for (qsizetype r = 0; r < m_size; ++r)
        if (value(r) != o.value(r))
            return false;
    return true;
}

} // namespace ravel
