#pragma once

#include "documents/TTradeDocForm.h"
#include "documents/model/CompletionActModel.h"

/// The act of completion's window: date, number, currency and VAT rate; the performer, the customer and
/// both representatives; the service lines with their prices without VAT, VAT and sums.
class TFinalAct : public TTradeDocForm {
    Q_OBJECT
public:
    explicit TFinalAct(QWidget* notify);
    ~TFinalAct() override;
    CompletionActModel& model() { return m_model; }

private:
    CompletionActModel m_model;
};

/// The opener: right 26, then the window of the record's act, non-modal.
void ShowDocFinalAct(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
                     ravel::ClientDataSet* lines);
