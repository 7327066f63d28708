#pragma once

#include "balances/TBlnDetailBase.h"
#include "balances/model/BlnDetailModel.h"

class MomentPicker;

/// "Детализация баланса" of a category up to a moment ("dsBlnDet2"), the balance's "Детализация".
class TBlnDetail_2 : public TBlnDetailBase {
    Q_OBJECT
public:
    explicit TBlnDetail_2(QWidget* parent = nullptr);
    ~TBlnDetail_2() override;
    void Load(const TBlnDetailData& record) override;
    ravel::Value asOf() const;

protected:
    void Reload() override;

private:
    MomentPicker* dpTo = nullptr;
    BlnDetailModel m_model;
};

/// Opens a category's operations up to the record's moment.
void ShowBlnDetail2(const TBlnDetailData& record);
