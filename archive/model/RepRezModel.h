#pragma once

#include "core/model/TParamz201.h"
#include "platform/data/ClientDataSet.h"

class DataModule;

/// The reservation lines of the reservation views, without a window: the dataset, its loading with a
/// filter and reloading on the same row.
class RepRezModel {
public:
    explicit RepRezModel(DataModule& dm);

    ravel::ClientDataSet cdsGoodsRez;

    /// Loads the lines the filter asks for; "Sended" (what is shipped) = "AmountOper" - "WareDept", "Done"
    /// (nothing left to ship) = not "HasDept".
    void LoadReserves(const TParamz201& filter);
    /// Loads again with the same parameters and goes back to the reservation of the current row.
    void refresh();
    /// The reservation of the current row; -1 when there is none.
    qint64 currentOper() const;
    /// The ware's name ("dsGoodsProp"); empty for a ware the server does not know.
    QString wareName(qint64 ware) const;

    /// The shipped-state filter of the menu items: both checked, every line (Null); "not fully shipped"
    /// alone, the lines with something left (True); "not fully shipped" unchecked, the fully shipped ones
    /// (False).
    static ravel::Value hasDept(bool fullyShippedChecked, bool notShippedChecked);

    /// What a recipient chooser opens: the kinds it offers and the current choice among them.
    struct RecipientPick {
        int kindMask = 0;
        ravel::Value current;
    };
    /// For the kind box's entry (0 representative, 1 counterparty) and the two chosen ids: each kind opens on
    /// its own id.
    static RecipientPick recipientPick(int kindIndex, const ravel::Value& repr,
                                       const ravel::Value& counterparty);

private:
    DataModule& m_dm;
};
