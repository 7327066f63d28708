#pragma once

#include "core/model/DocOrgBankChoice.h"
#include "core/model/DocOrgChoice.h"
#include "core/model/RecordPackers.h"
#include "documents/model/DocModel.h"

#include <QHash>

// The fields the sale documents share.
namespace tradefield {
inline const QString OrgId = QStringLiteral("id_Doc_Org");
inline const QString DocCur = QStringLiteral("id_DocCur");
inline const QString VAT = QStringLiteral("VAT");
inline const QString OrgName = QStringLiteral("OrgName");
inline const QString RCName = QStringLiteral("RC_Name");
inline const QString PayerName = QStringLiteral("Payer_Name");
inline const QString DocCurName = QStringLiteral("DocCurName");
inline const QString DocCurPartName = QStringLiteral("DocCurPartName");
// The lines.
inline const QString Amount = QStringLiteral("Amount");
inline const QString SummWare = QStringLiteral("SummWare");
inline const QString Price = QStringLiteral("Price");
inline const QString Price0 = QStringLiteral("Price0");
inline const QString Amount0 = QStringLiteral("Amount0");
inline const QString VATVal = QStringLiteral("VATVal");
inline const QString WoVAT = QStringLiteral("woVAT");
} // namespace tradefield

// The parties' captions the sale documents share.
namespace TradeTexts {
inline const QString GrpSender = QStringLiteral("Грузоотправитель");
inline const QString GrpReceiver = QStringLiteral("Грузополучатель");
inline const QString GrpPayer = QStringLiteral("Плательщик");
} // namespace TradeTexts

/// A priced document of a sale issued by one of the business's organisations (the invoice, the VAT invoice,
/// the consignment note, the act of completion, the bill): made from the operation's representative and
/// wares and the default organisation, in a document currency, with the organisation's VAT rates and bank,
/// lines whose sums hold VAT, and, for the first three, a header the server takes as one packed record.
class TradeDocModel : public DocModel {
public:
    /// The document currencies of the business, the document's one current.
    ravel::ClientDataSet& currencies() { return m_currencies; }
    /// The VAT rates of the organisation.
    const QStringList& vatRates() const { return m_rates; }
    /// Sets the header's rate and every line's with it.
    void setVAT(const ravel::Value& rate);
    void applyVATToLines();
    /// Takes the organisation's default bank into the header; false (nothing changed) when it has none.
    bool applyDefaultBank(const ravel::Value& org);
    /// The bank into "Bank", "BIK", "Acc" and "CorAcc"; a document naming its accounts otherwise says so.
    virtual void applyBank(const DocOrgBankChoice& bank);
    /// Another organisation chosen: its fields, its bank where the document has one, and its rates.
    void applyOrg(const DocOrgChoice& org);
    /// Takes the current currency's names into the header before printing.
    void applyCurrencyNames();

    /// The arithmetic of a line whose sum holds VAT at rate vat, on the line being posted: a typed price
    /// or quantity rewrites the sum once, then VAT, the sum without VAT and the price follow the sum; all to
    /// four decimals. The price is without VAT (a typed one is grossed up by the rate), or with it when
    /// priceWithVAT (the bill).
    static void calcVatLine(ravel::ClientDataSet& lines, double vat, bool priceWithVAT = false);
    /// To the ten-thousandth, as money is kept.
    static double round4(double v);

    /// The VAT held in the lines' total at the header's rate, and the total without it, as the printed
    /// forms state them: whole kopecks of the total in kopecks, so that the two add up to it on paper.
    struct VatOfTotal {
        double vat = 0;
        double withoutVat = 0;
    };
    VatOfTotal vatOfTotal() const;

protected:
    TradeDocModel(DataModule& session, const DocKind& kind);

    /// The representative's requisites, as "Doc_ReprGetProp" answers them.
    struct Repr {
        ravel::Value BIK, Bank, Acc, CorAcc, OKPO, Address, INN, KPP;
    };
    /// The document's own fields from the representative (name is the operation's "ReprName").
    virtual void takeRepr(const Repr& repr, const ravel::Value& name) = 0;
    /// Whether the document prints the representative's requisites ("Doc_ReprGetProp"), or its name only.
    virtual bool readsReprDetails() const { return true; }
    /// The document's own fields of a line copied from the operation line src; its sum is set.
    virtual void takeLine(const ravel::ClientDataSet& src) = 0;
    /// The organisation's fields; byDefault for the business's default organisation of a new document.
    virtual void takeOrg(const DocOrgChoice& org, bool byDefault) = 0;
    /// The organisation's VAT rates, and for a new document its default rate: by default into the header.
    virtual void readRates(bool fresh);

    void setRates(const QStringList& rates) { m_rates = rates; }
    /// The required fields of the notes that name a consignor, a consignee and a payer: the date and the
    /// three parties' names.
    QVector<QPair<QString, QString>> partiesRequired() const;
    /// The consignee and the payer, both from the representative.
    void takeReprSides(const Repr& repr, const ravel::Value& name);
    /// A ware's "Doc_GoodsGetProp": customs declaration, country, code, price-list number, article and card
    /// number; each ware is asked once.
    QVector<ravel::Value> wareDetails(const ravel::Value& goods);
    double headerVAT() const;
    /// Whether the header's rate charges VAT; at rate 0 the paper says there is none wherever a VAT stands.
    bool chargesVat() const { return headerVAT() != 0; }
    /// A VAT total as the totals print it: the sum, or at rate 0 what the lines print in its place
    /// ("без НДС") instead of a VAT of nothing.
    ravel::Value printedVat(double vat) const;
    /// A measure's name without its bracketed code, and the code: the bracketed one, or the catalog's when
    /// the name carries none ("кг" of code 166 gives "кг" and "166").
    QPair<QString, QString> measureParts(const ravel::Value& measure, const QString& name);
    /// Takes the line's measure through takeMeasure, from the operation line's "id_Measure" and
    /// "MeasureName".
    void takeOperMeasure(const ravel::ClientDataSet& src);
    /// The lines' internally calculated fields of the arithmetic: price, rate, VAT and the memory of the
    /// last calculation, and the sum without VAT when asked.
    void addVatLineFields(bool withoutVat = true);

    /// The name, then each requisite present: address, account, bank, bank code, correspondent account.
    QString requisites(const QString& prefix, const QString& name) const;
    /// The current currency's name and the name of its fractional unit.
    QPair<QString, QString> currencyNames() const;
    /// A field of the current currency's row ("DocCurFullName", "NumberCode"), or the header's own field
    /// of that name when the list has no such row or field; empty when neither has it.
    QString currencyText(const QString& field) const;
    /// "Всего отпущено на сумму " and the sum in ten-thousandths in words with the currency.
    QString totalInWords(qint64 units) const;
    /// The sum in ten-thousandths in words with the currency's names: "Сто руб. 05 коп.".
    QString sumInWords(qint64 units) const;
    /// The lines' sum in ten-thousandths.
    qint64 linesTotal() const;
    /// Null-safe sum of a numeric line field.
    double linesSum(const QString& field) const;
    /// The lines' quantities added when every line is of one measure; Null (a blank
    /// total) when they differ: grams and kilograms added make a figure of neither.
    ravel::Value amountTotal() const;

    /// The save arguments: the document id, the header packed into its record, the organisation.
    template <class Record>
    QVector<ravel::Value> packedArguments(void (*pack)(const Record&, ravel::Value&)) const {
        Record rec;
        fillRecord(rec);
        ravel::Value packed;
        pack(rec, packed);
        return {docId(), packed, value(tradefield::OrgId)};
    }

    void prefill(const ravel::ClientDataSet* oper, ravel::ClientDataSet* operLines) override;
    void loaded() override;

private:
    void fillRecord(ravel::PackedRecord& rec) const;
    void prefillOrg(const ravel::Value& business);
    /// Every line through the arithmetic without marking it changed: an opened document shows its prices.
    void calcStoredLines();

    ravel::ClientDataSet m_currencies;
    QStringList m_rates;
    QHash<qint64, QVector<ravel::Value>> m_wares;
    bool m_vatIn = true;
};
