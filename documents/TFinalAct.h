#pragma once

#include "documents/TFieldDocForm.h"
#include "documents/model/FinalActModel.h"

/// The act of completion's window: date, number, currency and VAT rate; the performer, the customer and
/// both representatives; the service lines with their prices without VAT, VAT and sums.
class TFinalAct : public TFieldDocForm {
    Q_OBJECT
public:
    explicit TFinalAct(QWidget* notify);
    ~TFinalAct() override;
    FinalActModel& model() { return m_model; }

private:
    void BitBtn3Click();

    FinalActModel m_model;
    QPushButton* BitBtn3 = nullptr;
};

/// The opener: right 26, then the window of the record's act, non-modal.
void ShowDocFinalAct(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
                     ravel::ClientDataSet* lines);
