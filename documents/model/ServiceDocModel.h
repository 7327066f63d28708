#pragma once

#include "documents/model/TradeDocModel.h"

/// What the bill and the act of completion share: the customer taken from the representative's name, the
/// organisation's name and address, the lines' measure and the VAT lines.
class ServiceDocModel : public TradeDocModel {
protected:
    /// Prices include VAT when `vatIncluded` (the bill), are without it otherwise (the act).
    ServiceDocModel(DataModule& session, const DocKind& kind, bool vatIncluded);

    void takeRepr(const Repr& repr, const ravel::Value& name) override;
    bool readsReprDetails() const override { return false; }
    void takeLine(const ravel::ClientDataSet& src) override;
    /// The organisation's id, name and address; the caller posts the header.
    void takeOrgAddress(const DocOrgChoice& org);
};

// The fields the act and the bill share beyond the sale documents'.
namespace servicefield {
inline const QString Address = QStringLiteral("Address");
inline const QString Customer = QStringLiteral("customer");
} // namespace servicefield
