#pragma once

#include "core/model/DocOrgBankChoice.h"
#include "core/model/DocOrgChoice.h"
#include "documents/TDocForm.h"

#include <QHash>

class PricedDocModel;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
namespace ravel {
class OptionalDateEdit;
}

/// A document window whose header is edited in plain editors, each named "ed" + its field: line edits over
/// texts and whole-number codes (a bank code with its nine digits), date edits over dates; a priced
/// document adds its currency and VAT rate. Only what the user changed goes into the header.
class TFieldDocForm : public TDocForm {
    Q_OBJECT
public:
    ~TFieldDocForm() override;

protected:
    TFieldDocForm(QWidget* notify, DocModel& model);

    QLineEdit* addText(QFormLayout* form, const QString& label, const QString& field, int size);
    ravel::OptionalDateEdit* addDate(QFormLayout* form, const QString& label, const QString& field);
    /// A text editor with a "..." button (named name) beside it; the button is returned.
    QPushButton* addChoice(QFormLayout* form, const QString& label, const QString& field, const char* name);
    /// "Валюта" and "НДС (%)" over the model's currencies and its organisation's rates.
    void addCurrencyAndRate(QFormLayout* form, PricedDocModel& model);
    /// A column of the lines grid; a sum column totals in its footer.
    static ravel::DataGridColumn lineColumn(const QString& field, const QString& title, int width,
                                            const QString& format = {}, bool readOnly = false,
                                            bool sum = false);
    static ravel::DataGridColumn numbColumn();
    /// The organisation selector over the header's business with current preselected; true on a choice.
    bool chooseOrg(const ravel::Value& current, DocOrgChoice& choice);
    /// The bank selector of the organisation; false without one or without a choice.
    bool chooseBank(const ravel::Value& org, DocOrgBankChoice& bank);

    void showFields() override;
    void storeFields() override;
    QWidget* editorOf(const QString& field) override;

private:
    void fillRates();
    void rateChosen(const QString& text);

    QHash<QString, QLineEdit*> m_texts;
    QHash<QString, ravel::OptionalDateEdit*> m_dates;
    PricedDocModel* m_priced = nullptr;
    QComboBox* cbDocCur = nullptr;
    QComboBox* cbVAT = nullptr;
    bool m_showing = false;
};
