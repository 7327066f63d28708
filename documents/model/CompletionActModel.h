#pragma once

#include "documents/model/ServiceDocModel.h"

/// The act of completion: the services of an operation rendered by the performing organisation to the
/// customer, with both sides' representatives; its prices are without VAT.
class CompletionActModel : public ServiceDocModel {
public:
    explicit CompletionActModel(DataModule& session);
    static const DocKind& docKind();

protected:
    void takeOrg(const DocOrgChoice& org, bool byDefault) override;
    QVector<ravel::Value> saveArguments() const override;
    QVector<QPair<QString, QString>> requiredFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;
};
