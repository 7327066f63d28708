#pragma once

#include "documents/TFieldDocForm.h"

class QComboBox;
class TradeDocModel;

/// The window of a sale document over its TradeDocModel: the header's editors, the document currency, the
/// VAT rate, and the choosers of the organisation and its bank.
class TTradeDocForm : public TFieldDocForm {
    Q_OBJECT
protected:
    TTradeDocForm(QWidget* notify, TradeDocModel& model);
    ~TTradeDocForm() override;

    /// "НДС (%)" (cbVAT), editable, over the organisation's rates; a rate chosen or typed applies to every
    /// line.
    void addVATChoice(QFormLayout* form);
    /// The organisation's name with its "..." button (BitBtn3), the bank's with its own (BitBtn1).
    QWidget* addOrgChooser(const QString& nameField);
    QWidget* addBankChooser(const QString& bankField);

    /// The date, number and currency, and the VAT rate when asked, in a form of their own.
    QFormLayout* headlineForm(bool rate);
    /// The headline form at the grid's top left.
    QFormLayout* addHeadline(QGridLayout* grid, bool rate);
    /// The consignor's group: its name and bank with their choosers, address, OKPO and bank requisites.
    QFormLayout* addConsignor(QGridLayout* grid, const QString& title);
    /// The consignee's and payer's groups beside the consignor: name, address and bank requisites each.
    void addConsigneeAndPayer(QGridLayout* grid);

    void showFields() override;

private:
    void fillRates();
    void rateChosen(const QString& text);

    TradeDocModel& m_trade;
    QComboBox* cbVAT = nullptr;
    bool m_showing = false;
};
