#include "platform/data/TableColumn.h"

#include "platform/data/DataPacket.h"

#include <QStringDecoder>

namespace ravel {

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

// --- appending ----------------------------------------------------------------------------------------

void TableColumn::pushBit(bool packed) {
    const qsizetype row = m_size++;
    if ((row & 63) == 0) {
        m_bits.push_back(0);
        m_rank.push_back(static_cast<quint32>(m_count));
        if (m_kind == Kind::Boolean)
            m_bools.push_back(0);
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
    m_words.push_back(word);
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
    if (b)
        m_bools[static_cast<size_t>(row >> 6)] |= quint64(1) << (row & 63);
}

void TableColumn::appendText(QStringView s) {
    if (m_kind == Kind::Unset)
        adopt(Kind::String);
    if (m_kind != Kind::String) {
        append(Value(s.toString()));
        return;
    }
    m_ids.push_back(m_texts.add(reinterpret_cast<const char16_t*>(s.utf16()), s.size()));
    pushBit(true);
}

bool TableColumn::appendUtf8(const char* data, qsizetype n) {
    if (m_kind != Kind::String && m_kind != Kind::Unset) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        append(Value(QString(decoder(QByteArrayView(data, n)))));
        return !decoder.hasError();
    }
    if (m_kind == Kind::Unset)
        adopt(Kind::String);
    // The same decoding as QString::fromUtf8: a leading BOM dropped, bad bytes as U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    char16_t* dst = m_texts.reserveTail(decoder.requiredSpace(n));
    QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(dst), QByteArrayView(data, n));
    m_ids.push_back(m_texts.commitTail(reinterpret_cast<char16_t*>(end) - dst));
    pushBit(true);
    return !decoder.hasError();
}

void TableColumn::appendBytes(const char* data, qsizetype n) {
    if (m_kind == Kind::Unset)
        adopt(Kind::Bytes);
    if (m_kind != Kind::Bytes) {
        append(Value(QByteArray(data, n)));
        return;
    }
    m_ids.push_back(m_bytes.add(data, n));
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

// --- changing -----------------------------------------------------------------------------------------------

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
    for (size_t i = w + 1; i < m_rank.size(); ++i)
        m_rank[i] += on ? 1 : -1;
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
        if (insert)
            m_words.insert(m_words.begin() + static_cast<qsizetype>(at), word);
        else
            m_words[at] = word;
        break;
    }
    case Kind::String:
    case Kind::Bytes: {
        const quint32 id = m_kind == Kind::String
                               ? m_texts.add(reinterpret_cast<const char16_t*>(v.asString().utf16()),
                                             v.asString().size())
                               : m_bytes.add(v.asBytes().constData(), v.asBytes().size());
        if (insert)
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
    const bool dense = m_kind != Kind::Boolean && m_kind != Kind::Unset;
    if (v.kind() == Value::Kind::Null || !accepts(v)) {
        if (was) {
            if (dense) {
                const auto at = static_cast<qsizetype>(rank(row));
                if (m_kind == Kind::String || m_kind == Kind::Bytes)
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
    if (m_kind == Kind::Unset)
        adopt(kindOf(v.kind()));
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
    --m_size;
    if ((m_size & 63) == 0) {
        m_bits.pop_back();
        m_rank.pop_back();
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
