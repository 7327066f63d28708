#pragma once

#include "platform/data/DataPacket.h"

#include <QString>

namespace ravel {

/// Where a dataset reads its rows from and sends its changes to: a named provider of a server object.
/// Implementations throw a ravel::Error subclass when the call itself fails.
class DataProvider {
public:
    virtual ~DataProvider() = default;
    /// Reads the provider's rows; "@" parameters go in and output parameters come back in params.
    virtual DataPacket openProvider(const QString& provider, Params& params) = 0;
    /// Applies a change packet in one server transaction; nothing is stored when any row fails.
    virtual ApplyResult applyUpdates(const QString& provider, const Params& params,
                                     const ChangePacket& changes) = 0;
    /// Takes a packet's new rows as one block (ChangePacket::inserts); else only as changes.
    virtual bool packsInserts() const { return false; }
    /// Sends a read without waiting for its answer, so that the server works on it meanwhile; answers a
    /// ticket for takeOpen, or 0 where the provider reads only on demand.
    virtual quint64 sendOpen(const QString& provider, const Params& params)
    {
        Q_UNUSED(provider);
        Q_UNUSED(params);
        return 0;
    }
    /// The answer of a sent read; false when there is none any more (the caller reads the usual way).
    virtual bool takeOpen(quint64 ticket, DataPacket& packet, Params& params)
    {
        Q_UNUSED(ticket);
        Q_UNUSED(packet);
        Q_UNUSED(params);
        return false;
    }
    /// A sent read whose answer nobody will take.
    virtual void dropOpen(quint64 ticket) { Q_UNUSED(ticket); }
    /// Reads sent from here on leave together, at the matching endSends() or as soon as an answer is waited
    /// for: the server takes them in at once and runs them one after another. Pairs nest.
    virtual void beginSends() {}
    virtual void endSends() {}
};

/// The reads sent in its scope leave together (DataProvider::beginSends).
class SendsTogether {
public:
    explicit SendsTogether(DataProvider* provider) : m_provider(provider)
    {
        if (m_provider)
            m_provider->beginSends();
    }
    ~SendsTogether()
    {
        if (m_provider)
            m_provider->endSends();
    }
    SendsTogether(const SendsTogether&) = delete;
    SendsTogether& operator=(const SendsTogether&) = delete;

private:
    DataProvider* m_provider;
};

} // namespace ravel
