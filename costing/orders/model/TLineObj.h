#pragma once

#include "costing/orders/model/CostNum.h"

#include <QString>

class TInvObj;

/// One production section of an order's costing: the semi-finished product it takes from the section before
/// it, its raw materials, average statistical costs and hours at an hour price, and what it hands on. Every
/// figure may be missing (none), as at creation.
class TLineObj {
public:
    TInvObj* invObj = nullptr;
    CostNum semiQty;   // "кол-во п/фабриката"
    CostNum semiPrice; // "ст-ть 1 кг п/фабриката"
    CostNum rawCost;   // "Ст-ть сырья и материалов"
    CostNum statCost;  // "Ст-ть среднестат. затрат"
    CostNum workTime;  // hours of work
    CostNum tuneTime;  // hours of make-ready
    CostNum mountTime; // hours of mounting plates
    CostNum hourPrice;
    CostNum outQty; // what the section made
    qint64 lineId = 0;
    TLineObj* prev = nullptr;
    QString sectionCaption;
    qint64 mnId = 0;
    qint64 mnId2 = 0;

    CostNum semiCost() const;
    double rawTotal() const;
    double rawSum() const;
    double hours() const;
    CostNum workCost() const;
    /// The cutting section also carries the mounting of the plates, charged once at the end.
    double totalCost() const;
    /// Per unit made; the cutting section adds the markup. None without output.
    CostNum unitCost() const;
    bool isEmpty() const;
    bool isLast() const;
};
