#pragma once

#include "documents/TTradeDocForm.h"
#include "documents/model/DeliveryNoteModel.h"

/// The invoice's window: date, number, currency and VAT rate; consignor, consignee and payer with their
/// banks; the basis and signatures; the ware lines with their sums, VAT and prices.
class TInv : public TTradeDocForm {
    Q_OBJECT
public:
    explicit TInv(QWidget* notify);
    ~TInv() override;
    DeliveryNoteModel& model() { return m_model; }

private:
    DeliveryNoteModel m_model;
};

/// The opener: right 26, then the window of the record's invoice, non-modal.
void ShowDocInv(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
                ravel::ClientDataSet* lines);
