#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel {
class ClientDataSet;
}

/// The keys a movement tree finds a row again by: a ware, or a category; -13 matches no row.
struct MovNodeKeys {
    static constexpr qint64 None = -13;
    qint64 ware = None;
    qint64 category = None;
    /// The keys of a row: its ware, else none; its category, none when it is -1 or empty.
    static MovNodeKeys of(const ravel::Value& ware, const ravel::Value& category);
    bool matches(const ravel::Value& ware, const ravel::Value& category) const;
};

/// The row filters' check boxes: "Только с движением", "Только с остатками", "Только с резервом".
struct MovFilters {
    bool move = false;
    bool rest = false;
    bool reserve = false;
    bool any() const { return move || rest || reserve; }
};

/// The field names of a movement tree: its category key, the parent category and the ware.
struct MovTreeFields {
    QString category;
    QString parent;
    QString ware;
};

/// The movement frames' rules over a row's figures, apart from any window.
class MovRules {
public:
    /// The one-warehouse frame counts below 0.005 either way as zero; the list frame only zero itself.
    enum class Zero { BelowHalfCent, Exact };
    static bool isZero(const ravel::Value& v, Zero zero);
    /// Whether the dataset's active record is hidden by the ticked filters.
    static bool hidden(const ravel::ClientDataSet& ds, const MovFilters& filters, Zero zero);
    /// The reserve still to issue: reserved less issued, empty when more was issued than reserved.
    static ravel::Value deltaRez(const ravel::Value& reserved, const ravel::Value& issued);
    /// A row drawn red: its difference below -50.
    static bool warns(const ravel::Value& amountDelta);
    /// Adds the tree's own key fields (movfield::NodeKey, movfield::NodeParent) before the dataset opens.
    static void addNodeKeys(ravel::ClientDataSet& ds);
    /// Computes them for the record being calculated.
    static void computeNodeKeys(ravel::ClientDataSet& ds, const MovTreeFields& fields);
};
