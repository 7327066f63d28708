#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

#include <QString>

class OperWareModel;

/// The line rules of a ware operation over the model's lines dataset: adding and replacing a ware, the
/// measure and its price, offset sums from two rates, entered sums and cell values, removing and clearing,
/// and when each action is offered. Questions go back to the caller, which asks and calls again.
class OperWareLines {
public:
    explicit OperWareLines(OperWareModel& model) : m(model) {}

    /// Type, own and other object must be chosen before a ware.
    ModelCheck selectGuard() const;
    /// The warehouse whose stock the ware selector shows: own for outgoing, other for incoming, -1 none.
    int selectorWarehouse() const;

    enum class Duplicate { None, Refused, Ask };
    /// Another line holding the ware becomes current: a reservation refuses it, a ware operation asks.
    Duplicate findDuplicate(const ravel::Value& goods, bool replace);
    /// Adds a line, or with replace changes the current one, for the chosen ware: its measure from the
    /// server, then its prices.
    void putWare(const ravel::Value& goods, const QString& name, bool replace);

    /// The new measure of the current line; true when the price question is due, newPrice the price the
    /// answer Yes gives (the cost price is rescaled at once).
    bool setMeasure(const ravel::Value& id, const QString& shortName, double koef, double& newPrice);
    void applyMeasurePrice(double newPrice);

    /// Both currencies chosen; the message names the combo to focus.
    ModelCheck offsetGuard() const;
    /// One line's offset sum (k = settlement rate / offset rate) or, toPrice, its price from the offset
    /// sum; rounded to cents, halves to even. A line without an amount takes the sum as its price.
    void calcOffsetLine(double k, bool toPrice);
    void calcOffsetAll(double k, bool toPrice);

    bool canEnterSum() const;
    /// The price that gives the entered sum for the current line's amount.
    void setWareSum(double sum);
    void setCell(const QString& field, const ravel::Value& value);

    void deleteCurrent();
    void clear();

    // When the actions are offered.
    bool canAdd() const;
    bool canDelete() const;
    bool canSumm() const;
    bool canCalcOffset() const;
    bool canCalcAmount(const QString& column) const;
    bool canClear() const;

private:
    OperWareModel& m;
};
