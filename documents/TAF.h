#pragma once

#include "documents/TTradeDocForm.h"
#include "documents/model/VatInvoiceModel.h"

/// The VAT invoice's window: date, number, currency and VAT rate; seller, consignor, consignee, the
/// payment document, buyer and signatures; the ware lines with their VAT, prices, countries and customs
/// declarations.
class TAF : public TTradeDocForm {
    Q_OBJECT
public:
    explicit TAF(QWidget* notify);
    ~TAF() override;
    VatInvoiceModel& model() { return m_model; }

private:
    VatInvoiceModel m_model;
};

/// The opener: right 26, then the window of the record's VAT invoice, non-modal.
void ShowDocAF(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
               ravel::ClientDataSet* lines);
