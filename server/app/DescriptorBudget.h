#pragma once

#include <QtGlobal>

namespace ravel::server {

/// How many sessions the process's open-descriptor limit can carry. Running out is fatal in places the
/// server cannot catch (a new thread's event loop), so the connection limit stays under it.
class DescriptorBudget {
public:
    /// A session's socket, its thread's wake-up descriptor, its database file, write-ahead log and
    /// temporary files.
    static constexpr int PerSession = 6;
    /// The listening socket, the shared memory index, connections being refused, the logs.
    static constexpr int Reserve = 64;

    /// Raises the soft limit to the hard one; answers the soft limit in force afterwards (-1: unknown).
    static qint64 raiseLimit();
    /// wanted, lowered to what fits under the descriptor limit (at least 1; a limit < 0 lowers nothing).
    static int sessionCap(int wanted, qint64 descriptorLimit);
    /// Connections not yet logged in hold their socket only; they may take a quarter of what the reserve
    /// leaves (at least 1; a limit < 0 lowers nothing). The sessions fit in what they leave.
    static int preLoginCap(int wanted, qint64 descriptorLimit);
};

} // namespace ravel::server
