#pragma once

#include "documents/TFieldDocForm.h"
#include "documents/model/CashReceiptOrderModel.h"

class QComboBox;
class QLineEdit;
class QPushButton;

/// The cash receipt order's window: date and number, the receiving organisation and its OKPO, the sum with
/// its currency, the VAT rate and the VAT in the sum, the basis, the payer, the chief accountant, the cashier
/// and the attachment.
class TPayIn : public TFieldDocForm {
    Q_OBJECT
public:
    explicit TPayIn(QWidget* notify);
    ~TPayIn() override;
    CashReceiptOrderModel& model() { return m_model; }

protected:
    void showFields() override;
    void storeFields() override;
    QWidget* editorOf(const QString& field) override;

private:
    void showVatValue();
    void BitBtn3Click();

    CashReceiptOrderModel m_model;
    QComboBox* cbDocCur = nullptr;
    QComboBox* cbVAT = nullptr;
    QComboBox* cbCasser = nullptr;
    QLineEdit* edVatVal = nullptr;
    QPushButton* BitBtn3 = nullptr;
    bool m_showing = false;
};

/// The opener: right 26, then the window of the record's order, non-modal.
void ShowPayIn(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
               ravel::ClientDataSet* lines);
