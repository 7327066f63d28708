#pragma once

#include "core/settings/KeptPlacement.h"
#include "operations/finance/MoneyMenuEditor.h"

class TfOperFin;

/// "Финансовая операция": the window of the finance operation editor over TfOperFin, with its rights,
/// buttons, the question about a sum above the account's balance and the menu of further functions.
class TOperFin : public MoneyMenuEditor {
    Q_OBJECT
public:
    explicit TOperFin(QWidget* parent = nullptr);

    bool PrevViza(QString& message, QString& caption) override;
    bool CheckAmount(double& available) override;

    void updateMenu() override;
    void offSameDayClicked();

private:
    TfOperFin* fOperFin1 = nullptr;
    KeptPlacement m_placement{this, KeptPlacement::UnderClassName{QStringLiteral("qz267")}};
};
