#pragma once

#include "balances/TBlnDetailBase.h"
#include "balances/model/BlnDetailModel.h"

class QDateEdit;

/// "Детализация баланса" of a category over a period of days: the frame's own rows of "dsBlnDetail".
class TBlnDetail : public TBlnDetailBase {
    Q_OBJECT
public:
    /// costReport: the operations of a cost-category report row, in the costing business.
    explicit TBlnDetail(QWidget* parent = nullptr, bool costReport = false);
    ~TBlnDetail() override;
    void Load(const TBlnDetailData& record) override;

protected:
    void Reload() override;

private:
    void loadCostReport();

    BlnDetailModel m_model;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
};

/// Opens a category's operations over the record's days.
void ShowBlnDetail(const TBlnDetailData& record);
/// Opens the operations of a cost-category report row under the caption.
void ShowBlnDetail2ForCRep(const QString& caption, const TBlnDetailData& record);
