/*
 * Fills the header and ware lines of a VAT invoice, packs them for saving and turns them into the
 * texts and numbers of its print template. The take methods copy a chosen organisation, a
 * representative and an operation's lines into the fields. A hook run before a line is posted
 * works out its sums and splits its measure and country into name and code, so a line's derived
 * fields are current only once it is posted. Saving and printing then read the same fields back.
 */
#include "documents/model/VatInvoiceModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Field.h"

#include <cmath>

using namespace ravel;
namespace F = tradefield;

namespace {

const QString AFDateWords = QStringLiteral("dd mmmm yyyy г.");

DocKind makeAFKind() {
    DocKind k;
    k.className = QStringLiteral("TAF");
    k.keyField = QStringLiteral("id_AF");
    k.headerProvider = QString(names::provider::dsDoc_AF);
    k.linesProvider = QString(names::provider::dsDoc_AFWare);
    k.saveMethod = QString(names::method::Doc_AFEdit);
    k.numberingCode = 1;
    k.templateName = QStringLiteral("AF.xlsx");
    k.captionNew = QStringLiteral("Новый счет-фактура");
    k.captionExisting = QStringLiteral("Счет-фактура №");
    k.printName = QStringLiteral("Счет-фактура");
    k.reservationLines = true;
    k.gridKey = QStringLiteral("qTAF");
    k.placementKey = QStringLiteral("26TAF");
    return k;
}

// Taxpayer numbers and registration codes are kept as whole numbers; a text that is none is dropped.
Value afWhole(const Value& v) {
    if (v.isNull())
        return Value();
    // Numbers pass through double, which is exact for whole numbers up to 2^53, so a 12-digit
    // taxpayer number comes through unchanged.
    if (v.isNumeric())
        return Value(static_cast<qint64>(std::llround(v.toDouble())));
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    // " 770101001 " gives 770101001, while an empty text or "77-01" fails to convert and becomes
    // null.
    return ok ? Value(n) : Value();
}

} // namespace

// Built on the first call and kept until the program ends, so the constructor can pass the
// reference to its base before the model itself exists.
const DocKind& VatInvoiceModel::docKind() {
    static const DocKind kind = makeAFKind();
    return kind;
}

bool VatInvoiceModel::offersWares() const {
    return !value(docfield::Business).isNull();
}

VatInvoiceModel::VatInvoiceModel(DataModule& session) : TradeDocModel(session, docKind()) {
    addVatLineFields();
    ClientDataSet& l = lines();
    for (const char* name : {"MesName_calc", "MesName_Code", "Country_calc", "Country_code"})
        l.addField(QString::fromLatin1(name), FieldType::String, 255, FieldKind::InternalCalc);
    // The VAT rate is read from the header at the moment of posting, not when the hook is set. The
    // hook captures this, so it may run only while the model lives.
    l.beforePost = [this](ClientDataSet& ds) {
        calcVatLine(ds, headerVAT());
        // The name and the bracketed code of the measure and of the country, as printed apart.
        for (const char* part : {"MesName", "Country"}) {
            const QString name = QString::fromLatin1(part);
            const QString text = ds.fieldByName(name)->asString();
            ds.fieldByName(name + QStringLiteral("_calc"))->setValue(DataModule::StripBracketPart(text));
            // The suffix differs in case, MesName_Code but Country_code, and has to match the
            // names added above.
            ds.fieldByName(name + (name == QLatin1String("MesName") ? QStringLiteral("_Code")
                                                                    : QStringLiteral("_code")))
                ->setValue(DataModule::BracketPart(text));
        }
    };
}

QString VatInvoiceModel::sellerName(const QString& orgName) {
    const QString abbr = QStringLiteral("ООО");
    // A name without the abbreviation, an empty one included, is printed as it stands, with no
    // repeat in brackets.
    if (!orgName.contains(abbr))
        return orgName;
    // Works on a copy because replace changes the string in place and the typed name is still
    // needed for the brackets: "ООО Имя" gives "Общество с ограниченной ответственностью Имя (ООО
    // Имя)".
    return QString(orgName).replace(abbr, QStringLiteral("Общество с ограниченной ответственностью"),
                                    Qt::CaseInsensitive) +
           QStringLiteral(" (") + orgName + QLatin1Char(')');
}

// The representative becomes both buyer and consignee: name and address go to both sets of fields,
// the taxpayer number and registration code to the buyer alone.
void VatInvoiceModel::takeRepr(const Repr& repr, const Value& name) {
    setValue(affield::BayerName, name);
    setValue(QStringLiteral("Bayer_INN"), afWhole(repr.INN));
    setValue(QStringLiteral("Bayer_KPP"), afWhole(repr.KPP));
    setValue(QStringLiteral("Bayer_Address"), repr.Address);
    setValue(QStringLiteral("RC_Address2"), repr.Address);
    setValue(F::RCName, name);
}

// Writes into the current line and neither appends nor posts, so the caller must have the line
// open for editing and post it afterwards.
void VatInvoiceModel::takeLine(const ClientDataSet& src) {
    ClientDataSet& out = lines();
    takeOperMeasure(src);
    const Field* goods = src.findField(QStringLiteral("id_Goods"));
    // A source without id_Goods is looked up with a null value. The result is indexed without a
    // check, so it must hold at least two values: customs declaration first, country second.
    const QVector<Value> ware = wareDetails(goods ? goods->value() : Value());
    out.fieldByName(QStringLiteral("GTD"))->setValue(ware[0]);
    out.fieldByName(QStringLiteral("Country"))->setValue(ware[1]);
}

void VatInvoiceModel::takeMeasure(const Value& measure, const QString& name) {
    // The line keeps the measure as its name and its code in brackets, which the print shows apart.
    const auto [shown, code] = measureParts(measure, name);
    // With "шт" and "796" the line gets "шт (796)", the form the posting hook takes apart again.
    // Without a code the trimmed name is used alone, and a blank one is stored as null, not as an
    // empty text.
    const QString text =
        code.isEmpty() ? name.trimmed() : shown + QStringLiteral(" (") + code + QLatin1Char(')');
    lines().fieldByName(QStringLiteral("MesName"))->setValue(text.isEmpty() ? Value() : Value(text));
}

// The organisation is entered as seller and as consignor alike, whether it was chosen or came by
// default.
void VatInvoiceModel::takeOrg(const DocOrgChoice& org, bool byDefault) {
    Q_UNUSED(byDefault);
    setValue(F::OrgId, org.id);
    setValue(F::OrgName, org.OrgName);
    setValue(QStringLiteral("Address"), org.Address);
    setValue(QStringLiteral("INN"), afWhole(org.INN));
    setValue(QStringLiteral("KPP"), afWhole(org.KPP));
    setValue(QStringLiteral("Chif"), org.Chif);
    setValue(QStringLiteral("Buh"), org.Buh);
    setValue(affield::SenderName, org.OrgName);
    setValue(QStringLiteral("Sender_Address2"), org.Address);
    // One post after the whole block, so seller and consignor change together.
    header().post();
}

QVector<Value> VatInvoiceModel::saveArguments() const {
    // The order of the arguments comes from V_AF and PackAF, not from a list kept here.
    return packedArguments<V_AF>(&PackAF);
}

QVector<QPair<QString, QString>> VatInvoiceModel::requiredFields() const {
    return {{docfield::DocDate, DocTexts::ChangeDocDate}, {F::DocCur, QStringLiteral("Валюта")},
            {F::OrgName, QStringLiteral("Продавец")},     {affield::SenderName, TradeTexts::GrpSender},
            {F::RCName, TradeTexts::GrpReceiver},         {affield::BayerName, QStringLiteral("Покупатель")}};
}

QString VatInvoiceModel::currencyLine() const {
    QString name = currencyText(QStringLiteral("DocCurFullName"));
    if (name.isEmpty())
        name = currencyNames().first;
    const QString code = currencyText(QStringLiteral("NumberCode"));
    return QStringLiteral("Валюта: наименование, код ") + name +
           (code.isEmpty() ? QString() : QStringLiteral(", ") + code);
}

QVector<DocMarker> VatInvoiceModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    // The heading carries the invoice's own date, so a reprint on another day reads the same.
    Q_UNUSED(today);
    const auto text = [this](const char* field) { return value(QString::fromLatin1(field)).toString(); };
    // The slash is written even when one side is empty. The stated return type forces a finished
    // QString; where Qt's string builder is on, a deduced one could refer to temporaries already
    // gone.
    const auto pair = [&text](const char* a, const char* b) -> QString {
        return text(a) + QLatin1Char('/') + text(b);
    };
    // The total of the lines is a whole number of ten-thousandths: 1200000 stands for 120.00.
    const double total = static_cast<double>(linesTotal()) / 10000.0;
    const double vat = headerVAT();
    const auto marker = [](const char* name, const Value& v) {
        return DocMarker{QString::fromLatin1(name), v};
    };
    // The two VAT figures are reached differently. ^VATValTT adds up the VAT of the lines, while
    // ^TotalVAT takes the tax out of a total that includes it: 120 at 20 percent gives 120 * 20 /
    // (100 + 20) = 20. They need not agree to the last digit.
    return {
        marker("^Doc_NumAdv",
               QString(AFTexts::Caption + QStringLiteral(" №") + text("Doc_Num") + QStringLiteral(" от ") +
                       words.formatDate(AFDateWords, value(docfield::DocDate)))),
        marker("^OrgNameAdv", QString(QStringLiteral("Продавец: ") + sellerName(text("OrgName")))),
        marker("^AddressAdv", keepWordGroups(QStringLiteral("Адрес: ") + text("Address"))),
        marker("^INNAdv", QString(QStringLiteral("ИНН/КПП продавца: ") + pair("INN", "KPP"))),
        marker("^SenderAdv", keepWordGroups(QStringLiteral("Грузоотправитель и его адрес: ") +
                                            pair("Sender_Name", "Sender_Address2"))),
        marker("^RCAdv", keepWordGroups(QStringLiteral("Грузополучатель и его адрес: ") +
                                        pair("RC_Name", "RC_Address2"))),
        marker("^DocAdv",
               QString(QStringLiteral("К платежно-расчетному документу № ") + text("ExtDocNum") +
                       QLatin1Char('/') + words.formatDate(AFDateWords, value(affield::ExtDocDate)))),
        marker("^BayerAdv", QString(QStringLiteral("Покупатель: ") + text("Bayer_Name"))),
        marker("^BayerAddressAdv", keepWordGroups(QStringLiteral("Адрес: ") + text("Bayer_Address"))),
        marker("^BayerINNAdv",
               QString(QStringLiteral("ИНН/КПП покупателя: ") + pair("Bayer_INN", "Bayer_KPP"))),
        // Totals go in as numbers to two decimals; the template's cells format them.
        marker("^VATValTT", printedVat(std::round(linesSum(F::VATVal) * 100.0) / 100.0)),
        marker("^SummOper2TT", std::round(total * 100.0) / 100.0),
        // The form names the currency in full with its numeric code: "Российский рубль, 643".
        marker("^DocCurNameAdv", currencyLine()),
        marker("^TotalVAT", printedVat(total * vat / (100.0 + vat))),
    };
}
