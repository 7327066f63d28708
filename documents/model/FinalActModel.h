#pragma once

#include "documents/model/TradeDocModel.h"

/// The act of completion: the services of an operation rendered by the performing organisation to the
/// customer, with both sides' representatives; its prices are without VAT.
class FinalActModel : public TradeDocModel {
public:
    explicit FinalActModel(DataModule& session);
    static const DocKind& docKind();

protected:
    void takeRepr(const Repr& repr, const ravel::Value& name) override;
    bool readsReprDetails() const override { return false; }
    void takeLine(const ravel::ClientDataSet& src) override;
    void takeOrg(const DocOrgChoice& org, bool byDefault) override;
    QVector<ravel::Value> saveArguments() const override;
    QStringList requiredFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;
};

// The fields the act and the bill share beyond the sale documents'.
namespace servicefield {
inline const QString Address = QStringLiteral("Address");
inline const QString Customer = QStringLiteral("customer");
} // namespace servicefield
