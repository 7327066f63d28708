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
};

} // namespace ravel
