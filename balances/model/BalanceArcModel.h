#pragma once

#include "platform/data/ClientDataSet.h"

#include <QDate>

class DataModule;

/// The closings of a business's periods ("dsRezGetList") and the moments either side of one.
class BalanceArcModel {
public:
    explicit BalanceArcModel(DataModule& dm);

    /// Lists the business's closings from the start of `from` to the end of `to`; -1: none chosen.
    void loadList(qint64 business, const QDate& from, const QDate& to);
    /// The business of the last list load; -1 before one.
    qint64 business() const { return m_business; }
    ravel::ClientDataSet& rows() { return cdsRezGetList; }
    bool hasRows() const { return cdsRezGetList.active() && cdsRezGetList.recordCount() > 0; }
    /// The current closing's moment a second before (before true) or after it; Null without a row.
    ravel::Value momentBeside(bool before) const;

private:
    ravel::ClientDataSet cdsRezGetList;
    qint64 m_business = -1;
};
