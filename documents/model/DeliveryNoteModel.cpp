/*
 * Adapts TradeDocModel to a note whose parties are named together with their INN and KPP and whose
 * lines carry VAT. The codes are merged into the name text as a party is taken, so saving and
 * printing need no separate fields for them. Each posted line is recalculated by calcVatLine at
 * the header's rate, and printMarkers then builds the captions, party cells and totals from header
 * and lines.
 */
#include "documents/model/DeliveryNoteModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/SummToWords.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"

#include <cmath>

using namespace ravel;
namespace F = tradefield;

namespace {

DocKind makeInvKind() {
    DocKind k;
    k.className = QStringLiteral("TInv");
    k.keyField = QStringLiteral("id_Invoice");
    k.headerProvider = QString(names::provider::dsDoc_Inv);
    k.linesProvider = QString(names::provider::dsDoc_InvWare);
    k.saveMethod = QString(names::method::Doc_InvoiceEdit);
    k.numberingCode = 4;
    k.templateName = QStringLiteral("Inv.xlsx");
    k.captionNew = QStringLiteral("Новая накладная");
    k.captionExisting = QStringLiteral("Накладная №");
    k.printName = QStringLiteral("Товарная накладная");
    k.reservationLines = true;
    return k;
}

// An INN or KPP as a whole number when it is one; empty when missing.
QString invCodeText(const Value& v) {
    if (v.isNull())
        return QString();
    // Going through a 64-bit integer keeps all the digits: by default QString::number prints a
    // double with six significant ones, which would turn 1234567890 into an exponent form. A code
    // held as text is only trimmed, so its leading zeros stay.
    if (v.isNumeric())
        return QString::number(static_cast<qint64>(std::llround(v.toDouble())));
    return v.toString().trimmed();
}

// Each code is added with its label only when there is one, so a missing code leaves no dangling
// comma. A name N with the INN 1234567890 and no KPP gives "N, ИНН 1234567890".
QString invWithCodes(const QString& name, const Value& inn, const Value& kpp) {
    QString text = name;
    const QString i = invCodeText(inn);
    const QString k = invCodeText(kpp);
    if (!i.isEmpty())
        text += QStringLiteral(", ИНН ") + i;
    if (!k.isEmpty())
        text += QStringLiteral(", КПП ") + k;
    return text;
}

} // namespace

const DocKind& DeliveryNoteModel::docKind() {
    static const DocKind kind = makeInvKind();
    return kind;
}

DeliveryNoteModel::DeliveryNoteModel(DataModule& session) : TradeDocModel(session, docKind()) {
    addVatLineFields();
    // The rate is fetched from the header at every post, so lines posted after a change of rate
    // use the new one.
    lines().beforePost = [this](ClientDataSet& ds) { calcVatLine(ds, headerVAT()); };
}

void DeliveryNoteModel::takeRepr(const Repr& repr, const Value& name) {
    // The codes are joined to the name before it is handed on, in the same form that takeOrg gives
    // the consignor.
    takeReprSides(repr, invWithCodes(name.toString(), repr.INN, repr.KPP));
}

void DeliveryNoteModel::takeLine(const ClientDataSet& src) {
    takeOperMeasure(src);
}

void DeliveryNoteModel::takeMeasure(const Value& measure, const QString& name) {
    const auto [shown, code] = measureParts(measure, name);
    ClientDataSet& out = lines();
    // An empty part is written as Null and not as an empty string. Both fields are set every time,
    // so a measure without a code also clears the code of the measure before it.
    out.fieldByName(QStringLiteral("MesName"))->setValue(shown.isEmpty() ? Value() : Value(shown));
    out.fieldByName(QStringLiteral("MesCode"))->setValue(code.isEmpty() ? Value() : Value(code));
}

void DeliveryNoteModel::takeOrg(const DocOrgChoice& org, bool byDefault) {
    Q_UNUSED(byDefault);
    setValue(F::OrgId, org.id);
    // Named with its codes, chosen or by default: the note keeps no field of its own for them, and a
    // consignor chosen again would print without its INN and KPP.
    setValue(F::OrgName, invWithCodes(org.OrgName.toString(), org.INN, org.KPP));
    setValue(QStringLiteral("Address"), org.Address);
    setValue(QStringLiteral("OKPO"), org.OKPO);
    setValue(QStringLiteral("OKPD"), org.OKPD);
    setValue(QStringLiteral("Buh"), org.Buh);
    setValue(QStringLiteral("Chif_FIO"), org.Chif);
    // The organisation's own fields are posted first; the bank is then found by the organisation's
    // id.
    header().post();
    applyDefaultBank(org.id);
}

QVector<Value> DeliveryNoteModel::saveArguments() const {
    return packedArguments<V_Inv>(&PackInv);
}

QVector<QPair<QString, QString>> DeliveryNoteModel::requiredFields() const {
    return partiesRequired();
}

QVector<DocMarker> DeliveryNoteModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    Q_UNUSED(today);
    Q_UNUSED(words);
    // The total comes in ten-thousandths: 1250000 is 125.00. The words are made from the integer,
    // the printed figure from the quotient.
    const qint64 ss = linesTotal();
    const double total = static_cast<double>(ss) / 10000.0;
    // One split supplies both the VAT and the sum without it, so the two printed totals belong to
    // the same calculation.
    const VatOfTotal split = vatOfTotal();
    const QString cur = currencyNames().first;
    const auto marker = [](const char* name, const Value& v) {
        return DocMarker{QString::fromLatin1(name), v};
    };
    // A party's requisites run to three lines and more: their row grows to hold them.
    const auto party = [](const char* name, const Value& v) {
        return DocMarker{QString::fromLatin1(name), v, true};
    };
    const QString sender = requisites(QString(), F::OrgName);
    return {
        marker("^PriceCol", QString(QStringLiteral("Цена, ") + cur)),
        marker("^SummCol", QString(QStringLiteral("Сумма с учетом НДС, ") + cur)),
        marker("^SummColwoVAT", QString(QStringLiteral("Сумма без учета НДС, ") + cur)),
        marker("^SummVat", QString(QStringLiteral("Сумма, ") + cur)),
        party("^OrgNameAdv", sender),
        party("^OrgNameAdv2", sender),
        party("^RCAdv", requisites(QStringLiteral("RC_"), F::RCName)),
        party("^PayerAdv", requisites(QStringLiteral("Payer_"), F::PayerName)),
        marker("^TotalSummAdv", totalInWords(ss)),
        marker("^WareCount", SummToWords(QString::number(lines().visibleRowCount()))),
        marker("^AmountTT", amountTotal()),
        marker("^woVATTT", split.withoutVat),
        marker("^SummOper2TT", total),
        marker("^TotalVAT", printedVat(split.vat)),
    };
}
