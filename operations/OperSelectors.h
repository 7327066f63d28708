#pragma once

#include "core/model/TSelectedObj.h"
#include "platform/data/Value.h"

class QWidget;

// The line selectors of the editors: each shows its dialog modally and copies the choice back only on OK;
// cancelling leaves the caller's values as they were.

/// The measure of a ware line; koef is the measure's coefficient, 1 for a measure without a base.
bool SelectOperMeasure(QWidget* owner, const ravel::Value& id_Goods, ravel::Value& id_Measure,
                       QString& shortName, double& koef);
/// The rates of one unit of the operation's and of the offset currency.
bool SelectCrnRates(const ravel::Value& business, const ravel::Value& operCurrency,
                    const ravel::Value& sysCurrency, double& operRate, double& sysRate);
/// A representative with its counterparty; the extended search opens the universal object selector.
bool SelectRepr(QWidget* owner, const ravel::Value& preselected, const ravel::Value& business,
                TSelectedObj& obj, const ravel::Value& passedOn, quint16 mask,
                const ravel::Value& currentRepr);
