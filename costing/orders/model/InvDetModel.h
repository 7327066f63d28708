#pragma once

#include "platform/data/ClientDataSet.h"

namespace ravel {
class ServerConnection;
}

/// The operations behind an order's costs without their window: those of a section's manufacture, or of
/// the order's finished and semi-finished products, with what the costing counts of each.
class InvDetModel {
public:
    explicit InvDetModel(ravel::ServerConnection& connection);

    /// A manufacture above 0 lists its section's operations; 0 every section's; below 0 the products. The
    /// order id counts by its absolute value.
    void load(qint64 orderId, qint64 manufact);
    ravel::ClientDataSet& rows() { return m_rows; }

    static constexpr int SectionMode = 126;

private:
    ravel::ClientDataSet m_rows;
};
