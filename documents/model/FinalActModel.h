#pragma once

#include "core/model/DocOrgChoice.h"
#include "documents/model/PricedDocModel.h"

/// The act of completion: the services of an operation rendered by the performing organisation to the
/// customer, with both sides' representatives; its prices are without VAT.
class FinalActModel : public PricedDocModel {
public:
    explicit FinalActModel(DataModule& session);
    static const DocKind& docKind();

    /// Another performing organisation: its name and address, and its VAT rates.
    void applyOrg(const DocOrgChoice& org);

protected:
    void prefill(const ravel::ClientDataSet* oper, ravel::ClientDataSet* operLines) override;
    QVector<ravel::Value> saveArguments() const override;
    QStringList requiredFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;
};

namespace FinalActTexts {
inline const QString Caption = QStringLiteral("Акт");
} // namespace FinalActTexts
