/*
 * Fills, saves and prints an act of completed services on top of the shared priced document. A new
 * act takes the common data from prefillPriced and then its performer from the business's default
 * organisation; choosing another organisation later goes through applyOrg, which also rereads the
 * rates. Saving and printing read the header fields those steps have set.
 */
#include "documents/model/FinalActModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"

#include <cmath>

using namespace ravel;

namespace {

DocKind makeFinalActKind() {
    DocKind k;
    k.className = QStringLiteral("TFinalAct");
    k.keyField = QStringLiteral("id_FinalAct");
    k.headerProvider = QString(names::provider::dsDoc_FinalAct);
    k.linesProvider = QString(names::provider::dsDoc_FinalActWare);
    k.saveMethod = QString(names::method::Doc_FinalActEdit);
    k.numberingCode = 3;
    k.templateName = QStringLiteral("FinalAct.xlsx");
    k.captionNew = QStringLiteral("Новый акт приемки");
    k.captionExisting = QStringLiteral("Акт приемки №");
    return k;
}

} // namespace

const DocKind& FinalActModel::docKind() {
    // Built on the first call and kept for the rest of the run, so the reference handed to the
    // base class stays valid for every act.
    static const DocKind kind = makeFinalActKind();
    return kind;
}

FinalActModel::FinalActModel(DataModule& session) : PricedDocModel(session, docKind(), false) {}

void FinalActModel::prefill(const ClientDataSet* oper, ClientDataSet* operLines) {
    prefillPriced(oper, operLines);
    const Value business = value(docfield::Business);
    DataModule::DefOrg org;
    // The null test comes first so that toInt() is not asked of an empty business. Without a
    // default organisation the header stays as prefillPriced left it.
    if (business.isNull() || !session().GetDefOrg(business.toInt(), org))
        return;
    // The act names its performer only: no bank, no signatures.
    setValue(pricedfield::OrgId, org.id_Doc_Org);
    setValue(pricedfield::OrgName, org.Name);
    setValue(pricedfield::Address, org.Address);
    header().post();
}

void FinalActModel::applyOrg(const DocOrgChoice& org) {
    setValue(pricedfield::OrgId, org.id);
    setValue(pricedfield::OrgName, org.OrgName);
    setValue(pricedfield::Address, org.Address);
    header().post();
    // Rates depend on the organisation, so they are read again only after the new one is in the
    // header.
    readRates();
}

QVector<Value> FinalActModel::saveArguments() const {
    // The values go by position, without names: their order has to match what the method in
    // saveMethod takes.
    return {docId(),
            value(QStringLiteral("id_Oper")),
            value(docfield::DocNum),
            value(docfield::DocDate),
            value(docfield::UserCreator),
            value(pricedfield::OrgName),
            value(pricedfield::Address),
            value(QStringLiteral("performer")),
            value(pricedfield::Customer),
            value(QStringLiteral("CusPerson")),
            value(pricedfield::DocCur),
            value(pricedfield::OrgId),
            value(pricedfield::VAT)};
}

// The number, the organisation id and the VAT rate are saved but not demanded here, so a performer
// given by name and address alone is enough.
QStringList FinalActModel::requiredFields() const {
    return {docfield::DocDate,          pricedfield::OrgName,  pricedfield::DocCur,
            pricedfield::Address,       pricedfield::Customer, QStringLiteral("CusPerson"),
            QStringLiteral("performer")};
}

QVector<DocMarker> FinalActModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    Q_UNUSED(today);
    const Totals t = totals();
    const double total = static_cast<double>(t.summ) / 10000.0;
    const double vat = headerVAT();
    const auto text = [this](const QString& field) { return value(field).toString(); };
    const auto marker = [](const char* name, const Value& v) {
        return DocMarker{QString::fromLatin1(name), v};
    };
    // Rounded to the kopeck once for both total markers: 1234.5678 prints as 1234.57. The VAT
    // below still uses the unrounded total.
    const Value cents(std::round(total * 100.0) / 100.0);
    // The last marker takes VAT out of a total that includes it: 120 at 20 % holds 120 * 20 / 120
    // = 20.
    return {
        marker("^Doc_NumAdv", QString(QStringLiteral("Акт №") + text(docfield::DocNum) + QLatin1Char('\n') +
                                      QStringLiteral("от ") +
                                      words.formatDate(DocDateWords::Format, value(docfield::DocDate)))),
        marker("^AddressAdv", QString(QStringLiteral("Адрес: ") + text(pricedfield::Address))),
        marker("^TotalSummAdv",
               QString(QStringLiteral("Всего оказано услуг на сумму: ") + totalInWords(t.summ))),
        marker("^customerAdv", QString(QStringLiteral("Заказчик: ") + text(pricedfield::Customer))),
        marker("^CusPersonAdv",
               QString(QStringLiteral("Заказчик:________________") + text(QStringLiteral("CusPerson")))),
        marker("^performerAdv",
               QString(QStringLiteral("Исполнитель:________________") + text(QStringLiteral("performer")))),
        marker("^TotalSumm", cents),
        marker("^TotalSumm2", cents),
        marker("^AmSum", Value(std::round(t.amount * 100.0) / 100.0)),
        marker("^TotalVAT", Value(round4(total * vat / (vat + 100.0)))),
    };
}
