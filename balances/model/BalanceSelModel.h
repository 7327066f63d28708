#pragma once

#include "balances/model/BalanceRow.h"
#include "platform/data/ClientDataSet.h"

#include <QSet>
#include <QVector>

class DataModule;

/// The budgets' balance picker without its window: the balance of "dsBal_v2" computed for one kind of
/// object ("@TechMode" 1 debtors, 2 creditors, 4 money), the rows the user removed, and the objects the
/// kept rows stand for.
class BalanceSelModel {
public:
    explicit BalanceSelModel(DataModule& dm);

    void load(qint64 business, const ravel::Value& moment, int mode);
    ravel::ClientDataSet& rows() { return cdsBal; }
    int mode() const { return m_mode; }
    ravel::Value moment() const { return m_moment; }
    BalanceRow row(qint64 id) const;

    /// Takes the row and every row below it out of what "OK" adds; the server is not asked.
    void remove(qint64 id);
    bool isRemoved(qint64 id) const { return m_removed.contains(id); }

    /// An object the kept rows stand for.
    struct Chosen {
        qint64 id = 0;
        QString name;
        ravel::Value amount;
        bool operator==(const Chosen&) const = default;
    };
    /// The kept rows' objects in tree order (a row before its children, collapsed branches too): the
    /// counterparty in modes 1 and 2, the account in mode 4; rows of none, 0 or a negative id are left out.
    QVector<Chosen> chosen() const;
    static qint64 objectOf(const BalanceRow& row, int mode);

private:
    QVector<qint64> treeOrder() const;

    ravel::ClientDataSet cdsBal;
    QVector<BalanceRow> m_rows; // in the dataset's order
    QSet<qint64> m_removed;
    ravel::Value m_moment;
    int m_mode = 0;
};
