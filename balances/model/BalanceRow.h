#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel {
class ClientDataSet;
}

/// One row of "dsBal_v2" as the balance windows read it.
struct BalanceRow {
    qint64 id = 0;
    ravel::Value parent;
    int level = 0;
    QString name;
    int ord = 0; // the article code
    ravel::Value sum, old, delta;
    ravel::Value acc, accGroup, wh, whGroup, mn, mnGroup, ca, caGroup, goods;

    /// The dataset's visible row.
    static BalanceRow at(const ravel::ClientDataSet& ds, int visibleRow);
};
