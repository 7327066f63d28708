#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <functional>

struct TParamBlnc;

// Openers of the counterparty area and the routines of other units it calls. The choosers of the
// counterparty selection unit and the settlements window live in units that build on this one: they set their
// routine here at start-up; an unset routine ends the action.

/// The counterparty window; id -1 creates one in the business with the own flag and the group. True
/// after OK and a successful save, with the id (and the business the window holds) written back.
bool OpenCAProp(int& id, int& business, bool own, const ravel::Value& group);
/// The representative window; id -1 creates one for the counterparty (Null: for the business). True
/// after OK and a successful save.
bool ShowReprProp(ravel::Value& repr, ravel::Value& counterparty, const ravel::Value& business, bool = false);
bool OpenReprProp(ravel::Value& repr, ravel::Value& counterparty, const ravel::Value& business);

struct CaHooks {
    /// SelectCAGroup(business, var group, var name, show full list, show no-group, show undefined).
    using SelectCAGroupFn =
        std::function<bool(const ravel::Value& business, ravel::Value& group, QString& name,
                           bool showFullList, bool showNoGroup, bool showUndefined)>;
    /// SelectCA: var id and name of the counterparty (id in: the preselection), Disabled, business,
    /// function number.
    using SelectCAFn = std::function<bool(ravel::Value& id, QString& name, const ravel::Value& disabled,
                                          const ravel::Value& business, int funcNumber)>;
    using ShowBalanceFn = std::function<void(const TParamBlnc& params)>;

    static SelectCAGroupFn& selectCAGroup();
    static SelectCAFn& selectCA();
    static ShowBalanceFn& showBalance();
};
