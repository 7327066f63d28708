#pragma once

#include "core/model/DocOrgBankChoice.h"
#include "core/model/DocOrgChoice.h"
#include "documents/model/DocModel.h"

/// The invoice: consignor, consignee and payer with their bank requisites, the basis, the signatures and the
/// ware lines with their sums with VAT, VAT and prices without it. A line's sum follows whatever the user
/// typed last: the sum, the price without VAT or the quantity.
class InvModel : public DocModel {
public:
    explicit InvModel(DataModule& session);
    static const DocKind& docKind();

    /// The document currencies of the business, the invoice's one current.
    ravel::ClientDataSet& currencies() { return m_currencies; }
    /// The VAT rates of the consignor organisation.
    const QStringList& vatRates() const { return m_rates; }
    /// Sets the header's rate and every line's with it.
    void setVAT(const ravel::Value& rate);
    void applyVATToLines();
    /// Takes the organisation's default bank into the header; false (nothing changed) when it has none.
    bool applyDefaultBank(const ravel::Value& org);
    /// Another consignor: its fields, its default bank and its VAT rates.
    void applyOrg(const DocOrgChoice& org);
    void applyBank(const DocOrgBankChoice& bank);
    /// Takes the current currency's names into the header before printing.
    void applyCurrencyNames();

    /// The line arithmetic on the line being edited: a typed price or quantity rewrites the sum once, then
    /// VAT, the sum without VAT and the price follow the sum; all to four decimals.
    static void calcLine(ravel::ClientDataSet& lines, double vat);

protected:
    void prefill(const ravel::ClientDataSet* oper, ravel::ClientDataSet* operLines) override;
    void loaded() override;
    QVector<ravel::Value> saveArguments() const override;
    QStringList requiredFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;

private:
    double headerVAT() const;
    /// The name, then each requisite present: address, account, bank, bank code, correspondent account.
    QString requisites(const QString& prefix, const QString& name) const;
    void readRates(bool takeDefault);
    void prefillLines(ravel::ClientDataSet& operLines);
    void prefillOrg(const ravel::Value& business);
    /// Every line through the arithmetic without marking it changed: an opened invoice shows its prices.
    void calcStoredLines();

    ravel::ClientDataSet m_currencies;
    QStringList m_rates;
    bool m_vatIn = true;
    bool m_new = false;
};

namespace InvTexts {
inline const QString Caption = QStringLiteral("Накладная");
inline const QString GrpSender = QStringLiteral("Грузоотправитель");
inline const QString GrpReceiver = QStringLiteral("Грузополучатель");
inline const QString GrpPayer = QStringLiteral("Плательщик");
inline const QString GrpWares = QStringLiteral("Товары");
} // namespace InvTexts

namespace invfield {
inline const QString OrgId = QStringLiteral("id_Doc_Org");
inline const QString DocCur = QStringLiteral("id_DocCur");
inline const QString VAT = QStringLiteral("VAT");
inline const QString OrgName = QStringLiteral("OrgName");
inline const QString RCName = QStringLiteral("RC_Name");
inline const QString PayerName = QStringLiteral("Payer_Name");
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
} // namespace invfield
