#pragma once

#include "core/model/ModelCheck.h"
#include "core/model/TSelectedObj.h"
#include "operations/wizards/model/WizOper.h"
#include "platform/data/ClientDataSet.h"

#include <QHash>

class DataModule;

/// The revaluation wizard without its window: the warehouse, the representative, the wares with their
/// stock and average price and the new prices; on saving, in one server transaction, a write-off of the
/// stock at the current prices, a receipt at the new ones and an offset of the difference, all visaed.
class WizReValModel {
public:
    explicit WizReValModel(DataModule& session);

    TSelectedObj FWH;
    TSelectedObj FRepr;
    /// The offset operation of the last save, for the opener.
    qint64 FID_Oper = 0;
    /// The write-off and the receipt of the last save.
    qint64 FOutOper = 0;
    qint64 FInOper = 0;
    ravel::ClientDataSet cdsOperWare;

    /// With the opener's warehouse (Null: none) and ware (0 or less: none).
    void Init(const ravel::Value& warehouse, qint64 ware);
    /// A warehouse chosen: the lines start afresh (their stock and prices were the former one's) and a
    /// representative of another business is dropped.
    void setWarehouse(const TSelectedObj& wh);
    void setRepr(const TSelectedObj& repr);

    bool hasWarehouse() const { return !FWH.ID.isNull(); }
    ModelCheck warehouseGuard() const;
    /// The line of the ware becomes current; true when there is one.
    bool locateWare(const ravel::Value& goods);
    /// Appends a line for the ware with its measure, stock and price (the new price starts as the current).
    void AddWare(const ravel::Value& goods, const QString& name);
    /// The new price from a new total sum of the current line; false for a line without stock.
    bool setNewSum(double sum);
    void setNewPrice(double price);
    void deleteCurrent();

    ModelCheck Validate();
    /// Raises the failing step's message; nothing of the run stays on the server then.
    bool Save();

    /// What the last save created, for the user: the three operations by number and purpose.
    QString doneText() const;

    /// The difference of the new value against the current one, over all lines.
    double totalDelta() const;

private:
    void FillCost();

    DataModule& m_session;
    WizOper m_oper;
    double lineValue(const char* field) const;

    /// The new average price by ware (the line's "SSPrice").
    QHash<qint64, double> m_newPrice;
};
