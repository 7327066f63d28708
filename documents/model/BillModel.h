#pragma once

#include "documents/model/ServiceDocModel.h"

/// The bill: the recipient organisation with its codes, bank and signatures asks the customer and the
/// payer to pay for the operation's wares; its prices include VAT.
class BillModel : public ServiceDocModel {
public:
    explicit BillModel(DataModule& session);
    static const DocKind& docKind();

    /// The bill's accounts are "Acc1" and "Acc2".
    void applyBank(const DocOrgBankChoice& bank) override;

protected:
    void takeRepr(const Repr& repr, const ravel::Value& name) override;
    void takeOrg(const DocOrgChoice& org, bool byDefault) override;
    QVector<ravel::Value> saveArguments() const override;
    QVector<QPair<QString, QString>> requiredFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;
};

namespace daccfield {
inline const QString Payer = QStringLiteral("Payer");
inline const QString KPP = QStringLiteral("KPP");
inline const QString INN = QStringLiteral("INN");
inline const QString BIK = QStringLiteral("BIK");
} // namespace daccfield
