#pragma once

#include "core/model/DocOrgChoice.h"
#include "documents/model/DocModel.h"

/// The offset act: the debts of the two sides, the contracts they rest on and who signs for each, and the
/// sum set off. No lines; every field is required.
class OffsetActModel : public DocModel {
public:
    explicit OffsetActModel(DataModule& session);
    static const DocKind& docKind();

    /// The document currencies of the business, the act's one current.
    ravel::ClientDataSet& currencies() { return m_currencies; }
    /// Another organisation of the first side.
    void applyOrg(const DocOrgChoice& org);

protected:
    void prefill(const ravel::ClientDataSet* oper, ravel::ClientDataSet* operLines) override;
    void loaded() override;
    QVector<ravel::Value> saveArguments() const override;
    QVector<QPair<QString, QString>> requiredFields() const override;
    QVector<QPair<QString, QString>> confirmedFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;

private:
    QString currencyName(const QString& field) const;

    ravel::ClientDataSet m_currencies;
};

namespace actclfield {
inline const QString OrgId = QStringLiteral("id_Doc_Org");
inline const QString DocCur = QStringLiteral("id_DocCur");
inline const QString Summ = QStringLiteral("Summ");
// The fields of a side: "OrgName1" for side 1.
inline QString side(const char* name, int n) {
    return QString::fromLatin1(name) + QString::number(n);
}
} // namespace actclfield

namespace OffsetTexts {
// The groups of the two sides, whose fields are labelled alike.
inline const QString GrpOrg = QStringLiteral("Организация");
inline const QString GrpCounterparty = QStringLiteral("Контрагент");
} // namespace OffsetTexts
