#pragma once

#include "balances/TBlnDetailBase.h"
#include "balances/model/BlnDetailModel.h"

class MomentPicker;

/// "Детализация баланса" of one balance row between two moments ("dsBalDet"), the balance's "Детализация
/// статьи"; its caption is the opener's.
class TBlnDetail_3 : public TBlnDetailBase {
    Q_OBJECT
public:
    explicit TBlnDetail_3(QWidget* parent = nullptr);
    ~TBlnDetail_3() override;
    void Load(const TBlnDetailData& record) override;
    ravel::Value asOf() const;
    ravel::Value start() const;

protected:
    void Reload() override;

private:
    MomentPicker* dpFrom = nullptr;
    MomentPicker* dpTo = nullptr;
    BlnDetailModel m_model;
};

/// Opens a balance row's operations under the title.
void ShowBlnDetail3(const QString& title, const TBlnDetailData& record);
