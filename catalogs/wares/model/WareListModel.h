#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

#include <QString>

class DataModule;

/// What the ware catalog knows without its window: the wares of the shown category, their stock per
/// warehouse, the search by code, the rules of the commands and the deletion. Server
/// calls go to the data module's main connection. TfWare lays it out and forwards.
class WareListModel {
public:
    explicit WareListModel(DataModule& session);
    WareListModel(const WareListModel&) = delete;
    WareListModel& operator=(const WareListModel&) = delete;

    /// The business, the disabled filter and the warehouse whose stock row comes first (Null: none).
    void setScope(const ravel::Value& business, const ravel::Value& disabled, const ravel::Value& warehouse);
    ravel::Value business() const { return m_business; }

    /// Reads the wares of the category of that business (the tree's node may name another than the
    /// scope's); locate -1 keeps the current ware, Null none.
    void loadWares(const ravel::Value& locate, const ravel::Value& category, const ravel::Value& business);
    /// The shown category, -1 when none.
    ravel::Value category() const;
    /// The category that holds the ware (asked of the server); the window opens it in its tree.
    ravel::Value categoryOf(const ravel::Value& ware);
    bool locate(const ravel::Value& ware);
    ravel::Value wareId() const;
    QString wareName() const;
    /// Shows only the wares whose name holds the text, in any case; an empty text shows all.
    void setNameFilter(const QString& text);

    /// The ware a code names, asked of the server (-1: none).
    qint64 wareOfCode(const QString& code);
    /// The ware a code names: the server's answer, else, for a code longer than 8 characters, the number
    /// after its last hyphen (or its last five characters without one); -1 when none.
    static qint64 wareIdOfCode(const QString& code, qint64 serverAnswer);

    /// Reads the stock of the current ware per warehouse.
    void loadStock();

    bool hasWares() const;
    /// A ware can be created only in a real category (not a node like the unverified wares).
    bool canCreate() const;
    bool canDelete() const;
    /// The stock row holds a reserve that can be detailed.
    bool stockHasReserve() const;
    bool hasStock() const;
    ravel::Value stockWarehouse() const;
    /// "Всего товаров: N" for the status bar.
    QString countText() const;

    /// Why the current ware cannot be deleted (its stock is not zero, or the stock could not be read).
    ModelCheck checkDelete();
    /// Deletes the current ware on the server; true when it went, the list then read again with the
    /// neighbouring row current.
    bool deleteWare();

    ravel::ClientDataSet cdsGoods;
    ravel::ClientDataSet cdsPriceList_G;

private:
    void stockCalcFields(ravel::ClientDataSet& ds);
    void reopenKeepRecord(const ravel::Value& id);

    ravel::Value m_business;
    ravel::Value m_category = ravel::Value(-1);
    ravel::Value m_disabled;
    DataModule& m_session;
    ravel::Value m_warehouse;
};

inline const QString TxtNoCode = QStringLiteral("Не введен код");
inline const QString TxtNothingFound = QStringLiteral("Ничего не найдено");
inline const QString TxtStockNotZero = QStringLiteral("Остаток товара не равен нулю. Товар удалить нельзя");
inline const QString CapCannotDelete = QStringLiteral("Удаление невозможно");
inline const QString TxtStockQueryFailed = QStringLiteral("Ошибка при подсчете себестоимости");
