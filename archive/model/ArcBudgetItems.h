#pragma once

#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>

class DataModule;

/// The budget-item menu of the archive frame without its widgets: the budgets of the business, and one
/// budget's item given to finance operations through each operation's own budget lines (the same writer
/// and checks as the operation editors').
class ArcBudgetItems {
public:
    struct Budget {
        qint64 id = 0;
        QString name;
    };

    explicit ArcBudgetItems(DataModule& dm) : m_dm(dm) {}

    /// The budgets of the business that a new operation would count for.
    QVector<Budget> budgetsOf(const ravel::Value& business) const;
    /// The finance operations (kind 2) of the current row, then of the selected rows, each once.
    static QVector<qint64> financeOpers(const ravel::ClientDataSet& ds, int currentRow,
                                        const QVector<int>& selectedRows);
    /// Each operation counts for item (Null: none) in budget; answers how many were stored. An operation
    /// the budget does not cover, or that the server refuses, is left as it is and not counted.
    int assign(const QVector<qint64>& opers, qint64 budget, const ravel::Value& item,
               const QString& itemName) const;

private:
    DataModule& m_dm;
};
