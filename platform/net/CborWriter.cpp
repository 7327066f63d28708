#include "platform/net/CborWriter.h"

#include <algorithm>

namespace ravel::net {

CborWriter::CborWriter(qsizetype prefix, qsizetype reserve) : m_prefix(prefix), m_taken(prefix + reserve)
{
    restart();
}

void CborWriter::grow(qsizetype n)
{
    const qsizetype used = m_p - m_bytes.data();
    m_bytes.resize(std::max(used + n, m_bytes.size() * 2));
    m_p = m_bytes.data() + used;
    m_end = m_bytes.data() + m_bytes.size();
}

QByteArray CborWriter::take()
{
    m_taken = m_p - m_bytes.data();
    m_bytes.truncate(m_taken);
    QByteArray out = std::move(m_bytes);
    m_bytes = QByteArray();
    m_p = m_end = nullptr;
    m_open.clear();
    return out;
}

void CborWriter::restart()
{
    m_bytes = QByteArray();
    m_bytes.resize(std::max<qsizetype>(m_taken + m_taken / 8, 64));
    m_p = m_bytes.data() + m_prefix;
    m_end = m_bytes.data() + m_bytes.size();
    m_open.clear();
}

} // namespace ravel::net
