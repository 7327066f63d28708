#pragma once

#include "balances/model/BalanceRow.h"
#include "platform/data/ClientDataSet.h"

#include <QHash>
#include <QString>
#include <QVector>

class DataModule;

/// What the balance is read for: the pickers, the form and the check boxes of the window.
struct BalanceRequest {
    ravel::Value business; // -1 or Null: none chosen
    ravel::Value moment;   // Null: the current state
    ravel::Value from;     // Null: the production form
    double minCA = 0;      // "Незначительные суммы" below it
    bool deltaz = false;   // "Изменениe"
    bool curRez = false;   // "Повалютные остатки"
};

/// The business balance without its window: the rows of "dsBal_v2" (the currency header rows taken out
/// and read as column titles), the line of "dsBsnData", the period closing and "UN_ShowInRoot".
class BalanceBsnModel {
public:
    explicit BalanceBsnModel(DataModule& dm);

    /// 0 the balance, -1 the state of counterparties; a later 0 leaves it.
    void setMode(int mode);
    int mode() const { return m_mode; }

    /// "Валюта: …, не завизированных операций …" of the business at the moment; empty without one.
    QString readInfo(const ravel::Value& business, const ravel::Value& moment);

    /// A per-currency column named by a header row: its number 1..5 and the currency's name.
    struct CurrencyColumn {
        int number = 0;
        QString name;
    };
    /// Reads the balance; nothing without a business (greater than 0). The header rows are then filtered
    /// out of rows().
    void load(const BalanceRequest& request);
    const QVector<CurrencyColumn>& currencyColumns() const { return m_currencies; }
    /// Closes the business's period as of now: "dsBal_v2" with "@ClosePeriod", no rows read.
    void closePeriod(const BalanceRequest& request);
    /// "UN_ShowInRoot" for the row's object; the server's answer (-1 a failure), 0 for a row of none.
    int showInRoot(const BalanceRow& row, bool onTop);

    ravel::ClientDataSet& rows() { return cdsBal; }
    bool hasRows() const { return cdsBal.active() && cdsBal.recordCount() > 0; }
    /// The row with the key; a default row when there is none.
    BalanceRow row(qint64 id) const;

private:
    void setParams(ravel::ClientDataSet& ds, const BalanceRequest& r, bool closing);

    DataModule& m_dm;
    int m_mode = 0;
    ravel::ClientDataSet cdsBal;
    ravel::ClientDataSet ClientDataSet1; // executes the closing
    ravel::ClientDataSet cdsBsnData;
    QVector<CurrencyColumn> m_currencies;
    QHash<qint64, BalanceRow> m_rows;
};
