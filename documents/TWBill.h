#pragma once

#include "documents/TTradeDocForm.h"
#include "documents/model/ConsignmentNoteModel.h"

/// The consignment note's window: number, date and currency; consignor with its bank, consignee and payer
/// with theirs, the chief accountant and who allowed and released the goods; the ware lines with codes,
/// quantities, prices, packing, places, gross mass and sums.
class TWBill : public TTradeDocForm {
    Q_OBJECT
public:
    explicit TWBill(QWidget* notify);
    ~TWBill() override;
    ConsignmentNoteModel& model() { return m_model; }

private:
    ConsignmentNoteModel m_model;
};

/// The opener: right 26, then the window of the record's consignment note, non-modal.
void ShowDocWBill(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
                  ravel::ClientDataSet* lines);
