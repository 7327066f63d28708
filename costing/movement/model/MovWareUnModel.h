#pragma once

#include "costing/movement/model/MovRules.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <functional>

class DataModule;

/// The goods movement over lists of warehouses or counterparties, or over one counterparty, without its
/// window. The mode chooses the datasets: below 101 warehouse lists ("dsWare_Mov", "dsUnArcWare"), 101 to
/// 200 counterparty lists ("dsCAWare_Mov", "dsUnArcWare_CA"), 201 and above one counterparty
/// ("dsCAWare_Mov", "dsWareCASmp"). The owner's id lists are asked for at every read.
class MovWareUnModel {
public:
    /// Comma-separated ids as text, or empty.
    using IdList = std::function<ravel::Value()>;
    struct Lists {
        IdList warehouses;
        IdList warehouseGroups;
        IdList wares;
        IdList wareCategories;
        IdList counterparties;
        IdList counterpartyGroups;
    };
    static constexpr int WarehouseMode = 1;
    static constexpr int CounterpartyListMode = 101;
    static constexpr int CounterpartyMode = 201;

    explicit MovWareUnModel(DataModule& dm);
    /// The name of the counterparty the one-counterparty window opens on ("GetCAName").
    static QString counterpartyName(DataModule& dm, const ravel::Value& id);

    /// Closes every dataset and keeps the mode, business and lists; reads nothing.
    void init(int mode, const ravel::Value& business, const Lists& lists);
    bool initialised() const { return m_initialised; }
    int mode() const { return m_mode; }
    const ravel::Value& business() const { return m_business; }

    void setPeriod(const QDate& from, const QDate& to);
    QDate dateFrom() const { return m_from; }
    QDate dateTo() const { return m_to; }
    /// Reads the tree; the operations are closed first.
    void load();
    /// Reads the operations of a ware row now; a category row (Null) closes them.
    void loadOpers(const ravel::Value& ware);
    void closeOpers();
    bool hasOpers() const { return opers().active() && !opers().isEmpty(); }

    /// Filtering is on while a box is ticked; here only exact zeros count as no movement or no rest.
    void setFilters(const MovFilters& filters);
    const MovFilters& filters() const { return m_filters; }

    /// The tree and the operations of the mode.
    ravel::ClientDataSet& rows();
    ravel::ClientDataSet& opers();
    const ravel::ClientDataSet& opers() const;

private:
    static ravel::Value ask(const IdList& list) { return list ? list() : ravel::Value(); }
    bool counterpartyMode() const { return m_mode >= CounterpartyListMode; }

    int m_mode = WarehouseMode;
    ravel::Value m_business;
    Lists m_lists;
    bool m_initialised = false;
    QDate m_from;
    QDate m_to;
    MovFilters m_filters;
    ravel::ClientDataSet cdsMov;
    ravel::ClientDataSet cdsCAWare_Mov;
    ravel::ClientDataSet cdsUnArcWare;
    ravel::ClientDataSet cdsUnArcWare_CA;
    ravel::ClientDataSet cdsWareCASmp;
};
