#pragma once

#include "core/settings/KeptPlacement.h"
#include "operations/finance/MoneyMenuEditor.h"

class TfOperOffset;

/// "Взаимозачет": the window of the offset editor over TfOperOffset, with its rights, buttons and the menu
/// of further functions, among them the payment for the offset.
class TOperOffset : public MoneyMenuEditor {
    Q_OBJECT
public:
    explicit TOperOffset(QWidget* parent = nullptr);

    bool PrevViza(QString& message, QString& caption) override;

    void payClicked();
    void updateMenu() override;

private:
    TfOperOffset* fOperOffset1 = nullptr;
    KeptPlacement m_placement{this, KeptPlacement::UnderClassName{QStringLiteral("qz267")}};
};
