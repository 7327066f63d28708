#pragma once

#include "documents/model/TradeDocModel.h"

/// The VAT invoice: seller, consignor, consignee and buyer, the payment document it refers to, and the ware
/// lines with their sums with VAT, VAT, prices without it, country of origin and customs declaration. The
/// line arithmetic is the invoice's.
class VatInvoiceModel : public TradeDocModel {
public:
    explicit VatInvoiceModel(DataModule& session);
    static const DocKind& docKind();

    /// The seller's name as printed: "ООО" spelt out, the name as typed after it in brackets.
    static QString sellerName(const QString& orgName);
    /// The wares are the business's: without one there is nothing to offer.
    bool offersWares() const override;
    /// The currency line: "Валюта: наименование, код Российский рубль, 643"; the short name where the
    /// currency has no full name, no code where it has none.
    QString currencyLine() const;

protected:
    void takeRepr(const Repr& repr, const ravel::Value& name) override;
    void takeLine(const ravel::ClientDataSet& src) override;
    void takeMeasure(const ravel::Value& measure, const QString& name) override;
    void takeOrg(const DocOrgChoice& org, bool byDefault) override;
    QVector<ravel::Value> saveArguments() const override;
    QVector<QPair<QString, QString>> requiredFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;
    QString linesMarker() const override { return QStringLiteral("^WareName"); }
    bool fitLines() const override { return true; }
};

namespace AFTexts {
inline const QString Caption = QStringLiteral("Счет-фактура");
inline const QString GrpSeller = QStringLiteral("Продавец");
inline const QString GrpBuyer = QStringLiteral("Покупатель");
inline const QString GrpPayDoc = QStringLiteral("Платежно-расчетный документ");
inline const QString GrpWares = QStringLiteral("Товары");
} // namespace AFTexts

namespace affield {
inline const QString ExtDocNum = QStringLiteral("ExtDocNum");
inline const QString ExtDocDate = QStringLiteral("ExtDocDate");
inline const QString SenderName = QStringLiteral("Sender_Name");
inline const QString BayerName = QStringLiteral("Bayer_Name");
// The number of the payment document its record carries; the stored field holds more.
constexpr int ExtDocNumSize = 50;
} // namespace affield
