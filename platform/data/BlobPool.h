#pragma once

#include "platform/data/DataSetError.h"

#include <QHashFunctions>
#include <QString>
#include <cstring>
#include <limits>
#include <vector>

namespace ravel {

/// The texts (char16_t) or byte strings (char) of one table column, stored end to end in one arena and
/// named by a 32-bit id. While the dedupe index is kept an equal string gets the id it already has, so a
/// column of repeated names holds each name once; ids never change, and a string's storage is never freed
/// before the pool is.
template <typename Unit> class BlobPool {
public:
    using View = std::basic_string_view<Unit>;

    // No offset is kept before the first string: a table's many columns that hold no text allocate nothing.
    BlobPool() = default;

    quint32 count() const { return m_start.empty() ? 0 : static_cast<quint32>(m_start.size() - 1); }
    View at(quint32 id) const { return View(m_units.data() + m_start[id], m_start[id + 1] - m_start[id]); }

    quint32 add(const Unit* data, qsizetype n) {
        Unit* dst = reserveTail(n);
        if (n > 0)
            std::memcpy(dst, data, static_cast<size_t>(n) * sizeof(Unit));
        return commitTail(n);
    }
    quint32 add(View v) { return add(v.data(), static_cast<qsizetype>(v.size())); }

    /// Room for n more units at the arena's end; commitTail() then names (or drops, as a duplicate) the
    /// units written there. Lets a decoder write a string in place.
    Unit* reserveTail(qsizetype n) {
        const size_t used = usedUnits();
        if (static_cast<quint64>(used) + static_cast<quint64>(n) > std::numeric_limits<quint32>::max())
            throw DataSetError(QStringLiteral("Слишком много текста в одном поле набора данных"));
        if (m_units.size() < used + static_cast<size_t>(n)) {
            const size_t want = used + static_cast<size_t>(n);
            m_units.resize(std::max(want, m_units.size() + m_units.size() / 2));
        }
        return m_units.data() + used;
    }
    quint32 commitTail(qsizetype n) {
        const quint32 from = usedUnits();
        const View v(m_units.data() + from, static_cast<size_t>(n));
        if (m_indexed) {
            ++m_adds;
            const quint32 found = find(v);
            if (found != kNone) {
                ++m_hits;
                return found;
            }
        }
        const quint32 id = count();
        if (m_start.empty())
            m_start.push_back(0);
        m_start.push_back(from + static_cast<quint32>(n));
        if (m_indexed) {
            insert(id);
            // A column of unique texts (numbers of documents) gains nothing from the index and pays for it.
            if (m_adds == kProbeAdds && m_hits * 8 < m_adds)
                dropIndex();
        }
        return id;
    }

    /// Stops deduplicating and frees the index; later adds append.
    void dropIndex() {
        m_indexed = false;
        std::vector<quint32>().swap(m_slots);
    }
    bool indexed() const { return m_indexed; }

    void reserveUnits(size_t n) { m_units.reserve(n); }
    /// Gives back the arena's unused room (and the index, whose job ends with the load).
    void squeeze() {
        m_units.resize(usedUnits());
        m_units.shrink_to_fit();
        m_start.shrink_to_fit();
        dropIndex();
    }
    qsizetype heapBytes() const {
        return static_cast<qsizetype>(m_units.capacity() * sizeof(Unit) + m_start.capacity() * 4 +
                                      m_slots.capacity() * 4);
    }

private:
    static constexpr quint32 kNone = std::numeric_limits<quint32>::max();
    static constexpr quint32 kProbeAdds = 4096;

    quint32 usedUnits() const { return m_start.empty() ? 0 : m_start.back(); }

    static size_t hashOf(View v) { return qHashBits(v.data(), v.size() * sizeof(Unit), 0); }

    quint32 find(View v) const {
        if (m_slots.empty())
            return kNone;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hashOf(v) & mask;; i = (i + 1) & mask) {
            const quint32 s = m_slots[i];
            if (s == 0)
                return kNone;
            if (at(s - 1) == v)
                return s - 1;
        }
    }
    void insert(quint32 id) {
        if (static_cast<size_t>(count()) * 2 > m_slots.size())
            rehash(std::max<size_t>(64, m_slots.size() * 2)); // places id too
        else
            place(id);
    }
    void place(quint32 id) {
        const size_t mask = m_slots.size() - 1;
        size_t i = hashOf(at(id)) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = id + 1;
    }
    void rehash(size_t slots) {
        m_slots.assign(slots, 0);
        for (quint32 id = 0; id < count(); ++id)
            place(id);
    }

    std::vector<Unit> m_units;    // grows past the end of the last string; see reserveTail
    std::vector<quint32> m_start; // count() + 1 offsets into m_units, or none before the first string
    std::vector<quint32> m_slots; // open addressing, id + 1, 0 free
    bool m_indexed = true;
    quint32 m_adds = 0;
    quint32 m_hits = 0;
};

using TextPool = BlobPool<char16_t>;
using BytesPool = BlobPool<char>;

} // namespace ravel
