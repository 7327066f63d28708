#pragma once

#include "platform/data/Value.h"

#include <QDialog>

namespace ravel {
class NumberSpinBox;
} // namespace ravel

/// "Количесто товара": a ware line's amount as the quantity times a coefficient plus an addend.
class TAPOperWareAmount : public QDialog {
    Q_OBJECT
public:
    explicit TAPOperWareAmount(QWidget* parent);

    void load(const ravel::Value& koeff, const ravel::Value& addend);
    double koeff() const;
    double addend() const;
    void accept() override;

private:
    ravel::NumberSpinBox* edKoeff = nullptr;
    ravel::NumberSpinBox* edAddend = nullptr;
};

/// Shows the amount dialog; on OK the coefficient and addend are written back and the operator is "*".
bool EditAPWareAmount(ravel::Value& koeff, ravel::Value& addend, QString& znak);
