#pragma once

#include "core/model/DocOrgBankChoice.h"
#include "core/model/DocOrgChoice.h"
#include "documents/model/DocModel.h"

/// The power of attorney: who may receive the operation's wares from whom, until when, with the issuing
/// organisation, its bank and signatures, the consumer and the wares' quantities. The consumer is the
/// issuing organisation until the user types another.
class PowerOfAttorneyModel : public DocModel {
public:
    explicit PowerOfAttorneyModel(DataModule& session);
    static const DocKind& docKind();

    /// Takes the organisation's default bank into the header; false (nothing changed) when it has none.
    bool applyDefaultBank(const ravel::Value& org);
    /// Another issuing organisation: its fields, the consumer again, and its default bank.
    void applyOrg(const DocOrgChoice& org);
    void applyBank(const DocOrgBankChoice& bank);

protected:
    void prefill(const ravel::ClientDataSet* oper, ravel::ClientDataSet* operLines) override;
    QVector<ravel::Value> saveArguments() const override;
    QVector<QPair<QString, QString>> requiredFields() const override;
    QVector<QPair<QString, QString>> confirmedFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;
};

namespace WarrantTexts {
inline const QString Caption = QStringLiteral("Доверенность");
inline const QString ChangeConsumer = QStringLiteral("Организация");
} // namespace WarrantTexts

namespace warrantfield {
inline const QString OrgId = QStringLiteral("id_Doc_Org");
inline const QString OrgName = QStringLiteral("OrgName");
inline const QString OrgName2 = QStringLiteral("OrgName2");
inline const QString Address2 = QStringLiteral("Address2");
inline const QString INN2 = QStringLiteral("INN2");
inline const QString Customer = QStringLiteral("customer");
inline const QString PspDate = QStringLiteral("PspDate");
inline const QString DateTo = QStringLiteral("DateTo");
} // namespace warrantfield
