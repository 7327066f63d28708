#pragma once

#include "documents/TDocForm.h"
#include "documents/model/InvModel.h"

#include <QHash>

class QComboBox;
class QLineEdit;
class QFormLayout;
class QPushButton;
namespace ravel {
class OptionalDateEdit;
}

/// The invoice's window: date, number, currency and VAT rate; consignor, consignee and payer with their
/// banks; the basis and signatures; the ware lines with their sums, VAT and prices.
class TInv : public TDocForm {
    Q_OBJECT
public:
    explicit TInv(QWidget* notify);
    ~TInv() override;
    InvModel& model() { return m_model; }

protected:
    void showFields() override;
    void storeFields() override;
    QWidget* editorOf(const QString& field) override;

private:
    QLineEdit* addText(QFormLayout* form, const QString& label, const QString& field, int size);
    ravel::OptionalDateEdit* addDate(QFormLayout* form, const QString& label, const QString& field);
    void fillRates();
    void rateChosen(const QString& text);
    void BitBtn3Click();
    void BitBtn1Click();

    InvModel m_model;
    QHash<QString, QLineEdit*> m_texts;
    QHash<QString, ravel::OptionalDateEdit*> m_dates;
    QComboBox* cbDocCur = nullptr;
    QComboBox* cbVAT = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    bool m_showing = false;
};

/// The opener: right 26, then the window of the record's invoice, non-modal.
void ShowDocInv(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
                ravel::ClientDataSet* lines);
