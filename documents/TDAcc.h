#pragma once

#include "documents/TTradeDocForm.h"
#include "documents/model/BillModel.h"

/// The bill's window: date, number, currency and VAT rate; the recipient with its codes, bank and
/// signatures, the customer and the payer; the ware lines with their prices with VAT, VAT and sums.
class TDAcc : public TTradeDocForm {
    Q_OBJECT
public:
    explicit TDAcc(QWidget* notify);
    ~TDAcc() override;
    BillModel& model() { return m_model; }

private:
    BillModel m_model;
};

/// The opener: right 26, then the window of the record's bill, non-modal.
void ShowDocDAcc(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
                 ravel::ClientDataSet* lines);
