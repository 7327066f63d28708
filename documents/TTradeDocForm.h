#pragma once

#include "documents/TDocForm.h"

#include <QHash>

class QComboBox;
class QFormLayout;
class QGridLayout;
class QLineEdit;
class QPushButton;
class TradeDocModel;
namespace ravel {
class OptionalDateEdit;
}

/// The window of a sale document over its TradeDocModel: text and date editors bound to header fields by
/// name ("ed" + the field), the document currency, the VAT rate, and the choosers of the organisation and
/// its bank.
class TTradeDocForm : public TDocForm {
    Q_OBJECT
protected:
    TTradeDocForm(QWidget* notify, TradeDocModel& model);
    ~TTradeDocForm() override;

    /// A text editor of the field, in form under label when form is given.
    QLineEdit* addText(QFormLayout* form, const QString& label, const QString& field, int size);
    ravel::OptionalDateEdit* addDate(QFormLayout* form, const QString& label, const QString& field);
    /// "Валюта" (cbDocCur) over the document currencies.
    void addCurrency(QFormLayout* form);
    /// "НДС (%)" (cbVAT), editable, over the organisation's rates; a rate chosen or typed applies to every
    /// line.
    void addVATChoice(QFormLayout* form);
    /// The organisation's name with its "..." button (BitBtn3) and, when bankField is given, that editor
    /// with the bank's "..." button (BitBtn1).
    QWidget* addOrgChooser(const QString& nameField);
    QWidget* addBankChooser(const QString& bankField);

    /// The date, number and currency at the grid's top left, and the VAT rate when asked.
    QFormLayout* addHeadline(QGridLayout* grid, bool rate);
    /// The consignor's group: its name and bank with their choosers, address, OKPO and bank requisites.
    QFormLayout* addConsignor(QGridLayout* grid, const QString& title);
    /// The consignee's and payer's groups beside the consignor: name, address and bank requisites each.
    void addConsigneeAndPayer(QGridLayout* grid);

    static QFormLayout* groupForm(QGridLayout* grid, const QString& title, int row, int col);
    static ravel::DataGridColumn column(const char* field, const QString& title, int width,
                                        const QString& format = {}, bool readOnly = false, bool sum = false);
    static ravel::DataGridColumn numberColumn();

    void showFields() override;
    void storeFields() override;
    QWidget* editorOf(const QString& field) override;

private:
    void fillRates();
    void rateChosen(const QString& text);
    void chooseOrg();
    void chooseBank();

    TradeDocModel& m_trade;
    QHash<QString, QLineEdit*> m_texts;
    QHash<QString, ravel::OptionalDateEdit*> m_dates;
    QComboBox* cbDocCur = nullptr;
    QComboBox* cbVAT = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    bool m_showing = false;
};
