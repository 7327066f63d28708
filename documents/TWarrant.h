#pragma once

#include "documents/TFieldDocForm.h"
#include "documents/model/PowerOfAttorneyModel.h"

/// The power of attorney's window: the authorised person with the passport, the supplier, the issuing
/// organisation with its bank and signatures, the consumer and the wares' quantities.
class TWarrant : public TFieldDocForm {
    Q_OBJECT
public:
    explicit TWarrant(QWidget* notify);
    ~TWarrant() override;
    PowerOfAttorneyModel& model() { return m_model; }

private:
    void BitBtn3Click();
    void BitBtn1Click();

    PowerOfAttorneyModel m_model;
};

/// The opener: right 26, then the window of the record's power of attorney, non-modal.
void ShowDocWarrant(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
                    ravel::ClientDataSet* lines);
