#pragma once

#include "documents/TFieldDocForm.h"
#include "documents/model/OffsetActModel.h"

/// The offset act's window: date, number and currency; for the organisation and the counterparty their
/// name, debt, contracts, post and signatory; the sum set off.
class TActCL : public TFieldDocForm {
    Q_OBJECT
public:
    explicit TActCL(QWidget* notify);
    ~TActCL() override;
    OffsetActModel& model() { return m_model; }

private:
    void BitBtn3Click();

    OffsetActModel m_model;
};

/// The opener: right 26, then the window of the record's act, non-modal.
void ShowActCL(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
               ravel::ClientDataSet* lines);
