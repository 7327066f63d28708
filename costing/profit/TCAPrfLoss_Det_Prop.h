#pragma once

#include "core/model/TPL_DetailData.h"

#include <QDialog>

class QCheckBox;

/// "Выбор типов операций": the eight kinds a profit-and-loss detail lists, every box checked when it opens.
class TCAPrfLoss_Det_Prop : public QDialog {
    Q_OBJECT
public:
    explicit TCAPrfLoss_Det_Prop(QWidget* parent = nullptr);

    /// The boxes into the record's eight flags.
    void writeTo(TPL_DetailData& data) const;

private:
    void btnOkClick();

    QCheckBox* cbWareProff = nullptr;
    QCheckBox* cbFinProff = nullptr;
    QCheckBox* cbOffProff = nullptr;
    QCheckBox* cbCurProff = nullptr;
    QCheckBox* cbWareLoss = nullptr;
    QCheckBox* cbFinLoss = nullptr;
    QCheckBox* cbOffLoss = nullptr;
    QCheckBox* cbCurLoss = nullptr;
};

/// Asks for the kinds; on OK writes them into data and answers true, else leaves it and answers false.
bool SelectPrfLossTypes(TPL_DetailData& data);
