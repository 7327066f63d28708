#pragma once

#include "documents/model/TradeDocModel.h"

/// The consignment note: consignor with its bank, consignee and payer with theirs, the persons who allowed
/// and released the goods, and the ware lines with product code, price-list number, article, quantity,
/// price, packing, places, gross mass, sum and card number. A line's price is its sum per unit.
class ConsignmentNoteModel : public TradeDocModel {
public:
    explicit ConsignmentNoteModel(DataModule& session);
    static const DocKind& docKind();

    /// The arithmetic of a line being posted: a typed price or quantity makes the sum their product; the
    /// VAT of the sum at rate vat and the unit price follow the sum, all to four decimals.
    static void calcLine(ravel::ClientDataSet& lines, double vat);
    /// A gross mass in tonnes as printed: the whole tonnes in words, a blank and the kilograms ("00").
    static QString massInWords(double tonnes);

protected:
    void takeRepr(const Repr& repr, const ravel::Value& name) override;
    void takeLine(const ravel::ClientDataSet& src) override;
    void takeOrg(const DocOrgChoice& org, bool byDefault) override;
    /// The rates are the lines' pick list: a new note's lines without a rate take the default one.
    void readRates(bool fresh) override;
    QVector<ravel::Value> saveArguments() const override;
    QVector<QPair<QString, QString>> requiredFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;
    QString linesMarker() const override { return QStringLiteral("^Code"); }
};

namespace WBillTexts {
inline const QString Caption = QStringLiteral("ТТН");
} // namespace WBillTexts
