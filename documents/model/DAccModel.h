#pragma once

#include "core/model/DocOrgBankChoice.h"
#include "core/model/DocOrgChoice.h"
#include "documents/model/PricedDocModel.h"

/// The bill: the recipient organisation with its codes, bank and signatures asks the customer and the
/// payer to pay for the operation's wares; its prices include VAT.
class DAccModel : public PricedDocModel {
public:
    explicit DAccModel(DataModule& session);
    static const DocKind& docKind();

    /// Takes the organisation's default bank into the header; false (nothing changed) when it has none.
    bool applyDefaultBank(const ravel::Value& org);
    /// Another recipient: its fields, its default bank and its VAT rates.
    void applyOrg(const DocOrgChoice& org);
    void applyBank(const DocOrgBankChoice& bank);

protected:
    void prefill(const ravel::ClientDataSet* oper, ravel::ClientDataSet* operLines) override;
    QVector<ravel::Value> saveArguments() const override;
    QStringList requiredFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;

private:
    /// The recipient's name, address, codes and signatures, then its default bank.
    void setRecipient(const DocOrgChoice& org);
};

namespace DAccTexts {
inline const QString Caption = QStringLiteral("Счет");
} // namespace DAccTexts

namespace daccfield {
inline const QString Payer = QStringLiteral("Payer");
inline const QString KPP = QStringLiteral("KPP");
inline const QString INN = QStringLiteral("INN");
inline const QString BIK = QStringLiteral("BIK");
} // namespace daccfield
