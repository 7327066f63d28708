/*
 * Keeps the note's sums and VAT consistent while lines are edited, and turns header and lines into
 * save arguments and printed cells on top of TradeDocModel. Every posted line passes through
 * calcLine with the header's rate; the sum is the leading figure there, and VAT and unit price are
 * derived from it. Organisation and ware data are copied in by the take methods, and printMarkers
 * later works from the line totals.
 */
#include "documents/model/ConsignmentNoteModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/SummToWords.h"
#include "documents/model/DocMoneyText.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"

#include <cmath>

using namespace ravel;
namespace F = tradefield;

namespace {

DocKind makeWBillKind() {
    DocKind k;
    k.className = QStringLiteral("TWBill");
    k.keyField = QStringLiteral("id_WBill");
    k.headerProvider = QString(names::provider::dsDoc_WBill);
    k.linesProvider = QString(names::provider::dsDoc_WBillWare);
    k.saveMethod = QString(names::method::Doc_WBillEdit);
    k.numberingCode = 7;
    k.templateName = QStringLiteral("WayBill.xlsx");
    k.captionNew = QStringLiteral("Новая товарно-транспортная накладная");
    k.captionExisting = QStringLiteral("Товарно-транспортная накладная №");
    k.printName = QStringLiteral("Товарно-транспортная накладная");
    k.reservationLines = true;
    return k;
}

Value wbillMoney(double v) {
    return Value(Currency::fromDouble(v));
}

} // namespace

const DocKind& ConsignmentNoteModel::docKind() {
    static const DocKind kind = makeWBillKind();
    return kind;
}

ConsignmentNoteModel::ConsignmentNoteModel(DataModule& session) : TradeDocModel(session, docKind()) {
    addVatLineFields(false);
    // The hook reads the header's rate at each post instead of keeping a copy, so a line posted
    // after a change of rate is reckoned at the new one.
    lines().beforePost = [this](ClientDataSet& ds) { calcLine(ds, headerVAT()); };
}

// Price0 and Amount0 hold the price and quantity as the last post left them, and a difference from
// them tells what the user typed. With price 10, quantity 3 and rate 20 the sum becomes 30 and its
// VAT 30 × 20 / 120 = 5. If neither was typed, the sum stands and the price follows it.
void ConsignmentNoteModel::calcLine(ClientDataSet& ds, double vat) {
    Field* price = ds.fieldByName(F::Price);
    Field* price0 = ds.fieldByName(F::Price0);
    Field* amount = ds.fieldByName(F::Amount);
    Field* amount0 = ds.fieldByName(F::Amount0);
    Field* summ = ds.fieldByName(F::SummWare);
    const double a = amount->asFloat();
    // A price typed into a line that had none counts as typed too.
    const bool typedPrice = !price->isNull() && (price0->isNull() || price->asFloat() != price0->asFloat());
    // A quantity counts only when the line has a price. Otherwise a line with just a sum would
    // have it overwritten by a product with no price in it; this way the sum stays and yields the
    // price.
    const bool typedAmount = !amount->isNull() && !price->isNull() && a != amount0->asFloat();
    // The price is the sum per unit whatever the rate: the rate's VAT is part of the sum, never added to it.
    if (typedPrice || typedAmount)
        summ->setValue(wbillMoney(round4(price->asFloat() * a)));
    // Read again because the sum may have just been rewritten; VAT and price must both follow the
    // new value.
    const double s = summ->asFloat();
    ds.fieldByName(F::VATVal)->setValue(wbillMoney(round4(s * vat / (vat + 100.0))));
    // A zero quantity would divide by zero, so the price then stays as entered.
    if (a != 0)
        price->setValue(wbillMoney(round4(s / a)));
    // The rounded price becomes the new reference, or the next post would take it for a typed one.
    // A sum of 100 for quantity 3 gives the price 33.3333; multiplied back it would turn the sum
    // into 99.9999.
    price0->setValue(price->value());
    amount0->setValue(amount->value());
}

QString ConsignmentNoteModel::massInWords(double tonnes) {
    // The mass is rounded to whole kilograms before it is split, so the remainder cannot reach
    // 1000: 1.9996 t is 2000 kg and prints as two and "00", not as one and 1000. The remainder is
    // padded to two digits at least: 2.005 t ends in "05", 12.345 t in "345".
    const qint64 kilos = std::llround(tonnes * 1000.0);
    return SummToWords(QString::number(kilos / 1000)) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(std::abs(kilos % 1000), 2, 10, QLatin1Char('0'));
}

void ConsignmentNoteModel::takeRepr(const Repr& repr, const Value& name) {
    takeReprSides(repr, name);
}

void ConsignmentNoteModel::takeLine(const ClientDataSet& src) {
    ClientDataSet& out = lines();
    const Field* measure = src.findField(QStringLiteral("MeasureName"));
    out.fieldByName(QStringLiteral("MesName"))
        ->setValue(DataModule::StripBracketPart(measure ? measure->asString() : QString()));
    const Field* goods = src.findField(QStringLiteral("id_Goods"));
    // Without an id_Goods field a Null id is passed. The loop below reads entries 2 to 5 of the
    // result, Code from entry 2 through CardNum from entry 5, so wareDetails must return at least
    // six values in that order.
    const QVector<Value> ware = wareDetails(goods ? goods->value() : Value());
    const char* fields[] = {"Code", "PRCNum", "Articul", "CardNum"};
    for (int i = 0; i < 4; ++i)
        out.fieldByName(QString::fromLatin1(fields[i]))->setValue(ware[i + 2]);
}

void ConsignmentNoteModel::takeOrg(const DocOrgChoice& org, bool byDefault) {
    Q_UNUSED(byDefault);
    setValue(F::OrgId, org.id);
    setValue(F::OrgName, org.OrgName);
    setValue(QStringLiteral("Address"), org.Address);
    setValue(QStringLiteral("OKPO"), org.OKPO);
    setValue(QStringLiteral("Buh"), org.Buh);
    header().post();
    applyDefaultBank(org.id);
}

void ConsignmentNoteModel::readRates(bool fresh) {
    const Value org = value(F::OrgId);
    // Without an organisation the list is emptied and the session is not asked. The last argument
    // tells a new note (-1) from an existing one (0), as only the lines of a new one may take the
    // default rate.
    setRates(org.isNull() ? QStringList()
                          : session().FillDocOrgPickList(&lines(), F::VAT, org.toInt(), fresh ? -1 : 0));
}

QVector<Value> ConsignmentNoteModel::saveArguments() const {
    return packedArguments<V_WBill>(&PackWBill);
}

QVector<QPair<QString, QString>> ConsignmentNoteModel::requiredFields() const {
    return partiesRequired();
}

QVector<DocMarker> ConsignmentNoteModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    Q_UNUSED(today);
    const auto [cur, part] = currencyNames();
    const qint64 ss = linesTotal();
    const double brutto = linesSum(QStringLiteral("Brutto"));
    // Tested after the same rounding to kilograms as in massInWords, so figures and words go blank
    // together: 0.0004 t counts as no mass, 0.001 t prints.
    const bool massGiven = std::llround(brutto * 1000.0) != 0;
    const double places = linesSum(QStringLiteral("PalaceCount"));
    const QString count = SummToWords(QString::number(lines().visibleRowCount()));
    const Value date = value(docfield::DocDate);
    const auto marker = [](const char* name, const Value& v) {
        return DocMarker{QString::fromLatin1(name), v};
    };
    // A party's requisites run to three lines and more: their row grows to hold them.
    const auto party = [](const char* name, const Value& v) {
        return DocMarker{QString::fromLatin1(name), v, true};
    };
    // The words take the total as the integer in ten-thousandths, while the figure is divided by
    // 10000: 1250000 prints as 125.
    return {
        marker("^PriceCol",
               QString(QStringLiteral("Цена, ") + DocMoney::withPoint(cur) + QLatin1Char(' ') + part)),
        marker("^SummCol",
               QString(QStringLiteral("Сумма, ") + DocMoney::withPoint(cur) + QLatin1Char(' ') + part)),
        party("^OrgNameAdv", requisites(QString(), F::OrgName)),
        party("^RCAdv", requisites(QStringLiteral("RC_"), F::RCName)),
        party("^PayerAdv", requisites(QStringLiteral("Payer_"), F::PayerName)),
        marker("^TotalSummAdv", totalInWords(ss)),
        marker("^SummOper2TT", static_cast<double>(ss) / 10000.0),
        marker("^Doc_DateAdv1", words.formatDate(QStringLiteral("dd mm yyyy"), date)),
        marker("^Doc_DateAdv2", words.formatDate(QStringLiteral("dd mmmm yyyy г."), date)),
        marker("^NumCount", count),
        marker("^NameCount", count),
        // Likewise no places given leaves their total blank.
        marker("^PalaceCountSS", places != 0 ? Value(places) : Value()),
        // A note whose lines give no mass leaves the mass blank for the hand, not "Ноль 00".
        marker("^Brutto1", massGiven ? Value(brutto) : Value()),
        marker("^Brutto2", massGiven ? Value(brutto) : Value()),
        marker("^BruttoAdv1", massGiven ? Value(massInWords(brutto)) : Value()),
        marker("^BruttoAdv2", massGiven ? Value(massInWords(brutto)) : Value()),
    };
}
