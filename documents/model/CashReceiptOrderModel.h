#pragma once

#include "core/model/DocOrgChoice.h"
#include "documents/model/DocModel.h"

/// The cash receipt order: the receiving organisation, the sum with its currency and the VAT in it, the
/// basis, the payer, the chief accountant and the cashier. No lines: a new order sums its operation, or the
/// lines of a ware operation.
class CashReceiptOrderModel : public DocModel {
public:
    explicit CashReceiptOrderModel(DataModule& session);
    static const DocKind& docKind();

    /// The installation's "PIN": a new order takes the preset basis and attachment texts.
    void setPresetTexts(bool on) { m_presetTexts = on; }

    /// The document currencies of the business, the order's one current.
    ravel::ClientDataSet& currencies() { return m_currencies; }
    /// The VAT rates and the cashiers of the receiving organisation.
    const QStringList& vatRates() const { return m_rates; }
    const QStringList& cashiers() const { return m_cashiers; }
    /// Another receiving organisation: its name, OKPO and chief accountant, then its rates and cashiers (a
    /// new order takes its defaults).
    void applyOrg(const DocOrgChoice& org);
    /// The VAT S × V / (100 + V) contained in a sum S at the rate V; Null when either is.
    static ravel::Value vatOf(const ravel::Value& summ, const ravel::Value& rate);

protected:
    void prefill(const ravel::ClientDataSet* oper, ravel::ClientDataSet* operLines) override;
    bool readsOperationLines(const ravel::ClientDataSet* oper) const override;
    void loaded() override;
    QVector<ravel::Value> saveArguments() const override;
    QVector<QPair<QString, QString>> requiredFields() const override;
    QVector<QPair<QString, QString>> confirmedFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;

private:
    /// The rates and cashiers of the organisation; a new order takes the marked default of each, or the
    /// first entry where none is marked and the field is empty.
    void readLists(bool takeDefaults);
    QString currencyName(const QString& field) const;

    ravel::ClientDataSet m_currencies;
    QStringList m_rates;
    QStringList m_cashiers;
    bool m_presetTexts = false;
    bool m_vatIn = true;
};

namespace payinfield {
inline const QString OrgId = QStringLiteral("id_Doc_Org");
inline const QString DocCur = QStringLiteral("id_DocCur");
inline const QString OrgName = QStringLiteral("OrgName");
inline const QString OKPO = QStringLiteral("OKPO");
inline const QString Summ = QStringLiteral("Summ");
inline const QString VAT = QStringLiteral("VAT");
inline const QString VatVal = QStringLiteral("VatVal");
inline const QString BasePM = QStringLiteral("BasePM");
inline const QString Payer = QStringLiteral("Payer");
inline const QString Buh = QStringLiteral("Buh");
inline const QString Casser = QStringLiteral("Casser");
inline const QString ExtInfo = QStringLiteral("ExtInfo");
inline const QString DocCurName = QStringLiteral("DocCurName");
inline const QString DocCurPartName = QStringLiteral("DocCurPartName");
} // namespace payinfield

namespace PayInTexts {
inline const QString PresetBasis = QStringLiteral("реализация товара (выручка)");
inline const QString PresetAttachment = QStringLiteral("чек № от");
} // namespace PayInTexts
