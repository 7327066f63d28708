#pragma once

#include "documents/model/TradeDocModel.h"

/// The invoice: consignor, consignee and payer with their bank requisites, the basis, the signatures and the
/// ware lines with their sums with VAT, VAT and prices without it. A line's sum follows whatever the user
/// typed last: the sum, the price without VAT or the quantity.
class DeliveryNoteModel : public TradeDocModel {
public:
    explicit DeliveryNoteModel(DataModule& session);
    static const DocKind& docKind();

protected:
    void takeRepr(const Repr& repr, const ravel::Value& name) override;
    void takeLine(const ravel::ClientDataSet& src) override;
    void takeMeasure(const ravel::Value& measure, const QString& name) override;
    void takeOrg(const DocOrgChoice& org, bool byDefault) override;
    QVector<ravel::Value> saveArguments() const override;
    QVector<QPair<QString, QString>> requiredFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;
};

namespace InvTexts {
inline const QString Caption = QStringLiteral("Накладная");
inline const QString GrpWares = QStringLiteral("Товары");
} // namespace InvTexts
