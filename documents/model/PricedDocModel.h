#pragma once

#include "documents/model/DocModel.h"

/// A document whose lines carry sums with VAT at the header's rate in the document's currency: the act of
/// completion and the bill. A line's sum follows whatever the user typed last (the sum, the price or the
/// quantity); VAT, the sum without it and the price follow the sum.
class PricedDocModel : public DocModel {
public:
    /// The document currencies of the business, the document's one current.
    ravel::ClientDataSet& currencies() { return m_currencies; }
    /// The VAT rates of the document's organisation.
    const QStringList& vatRates() const { return m_rates; }
    /// Sets the header's rate and every line's with it.
    void setVAT(const ravel::Value& rate);
    void applyVATToLines();
    /// Takes the current currency's names into the header before printing.
    void applyCurrencyNames();

    /// The arithmetic of the line being posted, to four decimals. withVAT: "Price" is the price with VAT
    /// (the bill); otherwise without it (the act), and a typed price is grossed up by the rate.
    static void calcLine(ravel::ClientDataSet& lines, double vat, bool priceWithVAT);

protected:
    PricedDocModel(DataModule& session, const DocKind& kind, bool priceWithVAT);

    /// What every priced document takes from its operation: whether its sums hold VAT, the currency, the
    /// customer (the representative), then one line per operation line with its sum.
    void prefillPriced(const ravel::ClientDataSet* oper, ravel::ClientDataSet* operLines);
    /// The currency and rates of every document; a new one takes the default rate and, when the operation's
    /// sums were without VAT, adds it to every line.
    void loaded() override;
    /// The organisation's rates again; a new document takes its default one, or the first.
    void readRates();
    double headerVAT() const;

    struct Totals {
        qint64 summ = 0; // ten-thousandths
        double amount = 0;
    };
    Totals totals() const;
    /// A total in words with the currency's names: "Сто руб. 05 коп.".
    QString totalInWords(qint64 summ) const;
    static double round4(double v);

private:
    /// Every stored line through the arithmetic without marking it changed: an opened document shows its
    /// prices.
    void calcStoredLines();

    ravel::ClientDataSet m_currencies;
    QStringList m_rates;
    bool m_priceWithVAT = false;
    bool m_vatIn = true;
};

namespace pricedfield {
inline const QString OrgId = QStringLiteral("id_Doc_Org");
inline const QString DocCur = QStringLiteral("id_DocCur");
inline const QString VAT = QStringLiteral("VAT");
inline const QString OrgName = QStringLiteral("OrgName");
inline const QString Address = QStringLiteral("Address");
inline const QString Customer = QStringLiteral("customer");
inline const QString DocCurName = QStringLiteral("DocCurName");
inline const QString DocCurPartName = QStringLiteral("DocCurPartName");
// The lines.
inline const QString Amount = QStringLiteral("Amount");
inline const QString SummWare = QStringLiteral("SummWare");
inline const QString Price = QStringLiteral("Price");
inline const QString Price0 = QStringLiteral("Price0");
inline const QString Amount0 = QStringLiteral("Amount0");
inline const QString VATVal = QStringLiteral("VATVal");
inline const QString WoVAT = QStringLiteral("woVAT");
} // namespace pricedfield
