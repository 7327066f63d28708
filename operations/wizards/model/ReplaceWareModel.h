#pragma once

#include "core/model/ModelCheck.h"
#include "operations/wizards/model/WizChosenList.h"
#include "operations/wizards/model/WizOper.h"
#include "platform/data/ClientDataSet.h"

#include <functional>

class DataModule;

struct TSelectedObj;

/// The transfer of the whole stock of chosen wares (or of every ware of the business) out of a warehouse
/// into another warehouse, to a representative or into a manufacture: one visaed ware operation with one
/// line per ware that has stock, at its average price. The run is one server transaction: the operation
/// with all its lines and its visa, or nothing.
class ReplaceWareModel {
public:
    explicit ReplaceWareModel(DataModule& session);

    enum Mode { AllWares = 0, ChosenWares = 1 };
    struct Result {
        int moved = 0; // wares with a line
        qint64 id = 0; // the operation
    };
    using Progress = std::function<void(const QString& text, int position, int count)>;

    /// A new business forgets the source, the destination and the chosen wares, all of the former one;
    /// false when the business is the same.
    bool setBusiness(const ravel::Value& business);
    const ravel::Value& business() const { return m_business; }
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }

    /// A warehouse (kind 3).
    void setSource(const TSelectedObj& obj);
    /// A warehouse (3), a representative (7) or a manufacture (4); the one chosen replaces the others.
    void setDestination(const TSelectedObj& obj);
    const ravel::Value& srcWH() const { return m_srcWH; }
    const ravel::Value& dstWH() const { return m_dstWH; }
    const ravel::Value& dstRepr() const { return m_dstRepr; }
    const ravel::Value& dstManufact() const { return m_dstManufact; }
    const QString& srcName() const { return m_srcName; }
    const QString& dstName() const { return m_dstName; }

    WizChosenList chosen;
    /// Every ware of the category into the chosen list.
    void AddCategory(qint64 category);

    /// "OK" is offered unless the chosen list is empty in "Только выбранные".
    bool okEnabled() const { return m_mode == AllWares || !chosen.isEmpty(); }
    /// Source, destination, different warehouses, wares; the field names the control to focus.
    ModelCheck Validate() const;
    QString confirmText(const QString& businessName) const;
    /// Raises an error with the reason after rolling the run back: a refused operation, line or visa, a
    /// failed stock lookup, or no stock at all to move.
    Result Generate(const Progress& progress = {});

    ravel::ClientDataSet cdsCtg_GetGoods;
    ravel::ClientDataSet cdsGoods;

private:
    QVector<qint64> wareIds();

    ravel::Value m_business;
    int m_mode = ChosenWares;
    ravel::Value m_srcWH;
    ravel::Value m_dstWH;
    ravel::Value m_dstRepr;
    ravel::Value m_dstManufact;
    QString m_srcName;
    QString m_dstName;

    DataModule& m_session;
    WizOper m_oper;
};
