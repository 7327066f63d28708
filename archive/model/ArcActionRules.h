#pragma once

#include <QString>

namespace ravel {
class ClientDataSet;
}

/// What the archive's actions decide on about the current row and the grid's selection.
struct ArcRowFacts {
    bool exists = false; // the archive has rows
    int kind = 0;
    bool incoming = false;
    bool visaed = false;
    bool blocked = false;
    int operState = 0;
    bool hasChecker = false;
    bool hasAcc = false;
    bool hasContrAgent = false;
    bool hasWarehouse = false;
    int selected = 0; // selected rows of the grid

    /// The facts of the dataset's current row (none when it is closed or empty).
    static ArcRowFacts ofCurrent(const ravel::ClientDataSet& ds, int selected);
};

/// When each action on operations is enabled. Actions not named here keep the frame's own state.
class ArcActionRules {
public:
    /// Whether the rules decide on the action at all.
    static bool governs(const QString& action);
    static bool enabled(const QString& action, const ArcRowFacts& row);
};
