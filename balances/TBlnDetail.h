#pragma once

#include "balances/TBlnDetailBase.h"

class QDateEdit;

/// "Детализация баланса" of a category over a period of days: the frame's own rows of "dsBlnDetail".
class TBlnDetail : public TBlnDetailBase {
    Q_OBJECT
public:
    explicit TBlnDetail(QWidget* parent = nullptr);
    void Load(const TBlnDetailData& record) override;

protected:
    void Reload() override;

private:
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
};

/// Opens a category's operations over the record's days.
void ShowBlnDetail(const TBlnDetailData& record);
