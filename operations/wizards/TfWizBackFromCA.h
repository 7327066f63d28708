#pragma once

#include "operations/wizards/TfWizBack.h"
#include "operations/wizards/model/WizBackFromCAModel.h"

class QToolButton;

/// The shipment return page: the return grid and the choice of the receiving warehouse.
class TfWizBackFromCA : public TfWizBack {
    Q_OBJECT
public:
    explicit TfWizBackFromCA(QWidget* parent = nullptr);

    WizBackFromCAModel& model() { return m_model; }

    void Init(qint64 id_Oper);
    bool Validate();
    bool Save();
    qint64 idOper() const { return m_model.FID_Oper; }

    void BitBtn1Click();

private:
    QToolButton* BitBtn1 = nullptr;
    WizBackFromCAModel m_model;
};
