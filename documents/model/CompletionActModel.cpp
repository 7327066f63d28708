/*
 * Fits the act into the shared cycle of ServiceDocModel: the kind record names its providers, save
 * method, template and captions, and the overrides supply what differs for this document. The
 * chosen organisation goes into the header through takeOrg, and from there saveArguments and
 * printMarkers read it back by field name. The line totals join only at printing, where one
 * integer sum feeds both the figures and the sum in words.
 */
#include "documents/model/CompletionActModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Field.h"

#include <cmath>

using namespace ravel;
namespace F = tradefield;

namespace {

// reservationLines stays false here, so the act does not cut its lines down to what is left to
// ship. gridKey and placementKey stay empty, which makes className the registry key of both the
// grid layout and the window placement.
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
    k.printName = QStringLiteral("Акт приемки");
    return k;
}

} // namespace

const DocKind& CompletionActModel::docKind() {
    static const DocKind kind = makeFinalActKind();
    return kind;
}

CompletionActModel::CompletionActModel(DataModule& session) : ServiceDocModel(session, docKind(), false) {}

void CompletionActModel::takeOrg(const DocOrgChoice& org, bool byDefault) {
    Q_UNUSED(byDefault);
    // The act names its performer only: no bank, no signatures.
    takeOrgAddress(org);
    // Posting ends the edit that filled in the address fields, so the header does not stay half
    // entered after the choice.
    header().post();
}

QVector<Value> CompletionActModel::saveArguments() const {
    // The arguments go by position: the document's id first, then the header values in exactly
    // this order. Moving or inserting a name shifts every value behind it.
    QVector<Value> args{docId()};
    for (const char* name : {"id_Oper", "Doc_Num", "Doc_Date", "id_UserCreator", "OrgName", "Address",
                             "performer", "customer", "CusPerson", "id_DocCur", "id_Doc_Org", "VAT"})
        args.append(value(QString::fromLatin1(name)));
    return args;
}

QVector<QPair<QString, QString>> CompletionActModel::requiredFields() const {
    // VAT is passed on by saveArguments but has no entry here, so this list does not hold up an
    // act without a rate.
    return {{docfield::DocDate, DocTexts::ChangeDocDate},
            {F::OrgName, QStringLiteral("Название")},
            {F::DocCur, QStringLiteral("Валюта")},
            {servicefield::Address, QStringLiteral("Адрес")},
            {servicefield::Customer, QStringLiteral("Заказчик")},
            {QStringLiteral("CusPerson"), QStringLiteral("Представитель заказчика")},
            {QStringLiteral("performer"), QStringLiteral("Представитель исполнителя")}};
}

QVector<DocMarker> CompletionActModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    Q_UNUSED(today);
    // The total is an integer in ten-thousandths of the currency unit: 12345678 stands for
    // 1234.5678. The words are made from this integer, not from the double below.
    const qint64 summ = linesTotal();
    const double total = static_cast<double>(summ) / 10000.0;
    const auto text = [this](const QString& field) { return value(field).toString(); };
    // Markers built this way leave the third member of DocMarker at its default. Those whose row
    // must grow are written out in full below, with true.
    const auto marker = [](const char* name, const Value& v) {
        return DocMarker{QString::fromLatin1(name), v};
    };
    // Rounded to two decimals for the printed figures: 1234.5678 becomes 123456.78, then 123457,
    // then 1234.57. Both total cells take this one value and so cannot differ.
    const Value cents(std::round(total * 100.0) / 100.0);
    return {
        // The performer's name wraps in its merged cell, which no spreadsheet grows by itself.
        DocMarker{QStringLiteral("^OrgName"), QString(QLatin1Char('\'') + text(F::OrgName)), true},
        marker("^Doc_NumAdv", QString(QStringLiteral("Акт №") + text(docfield::DocNum) + QLatin1Char('\n') +
                                      QStringLiteral("от ") +
                                      words.formatDate(DocDateWords::Format, value(docfield::DocDate)))),
        marker("^AddressAdv", QString(QStringLiteral("Адрес: ") + text(servicefield::Address))),
        marker("^TotalSummAdv", QString(QStringLiteral("Всего оказано услуг на сумму: ") + sumInWords(summ))),
        marker("^customerAdv", QString(QStringLiteral("Заказчик: ") + text(servicefield::Customer))),
        // The signatories' full names wrap in their merged cells: their row grows to hold them.
        DocMarker{QStringLiteral("^CusPersonAdv"),
                  QString(QStringLiteral("Заказчик:________________") + text(QStringLiteral("CusPerson"))),
                  true},
        DocMarker{QStringLiteral("^performerAdv"),
                  QString(QStringLiteral("Исполнитель:________________") + text(QStringLiteral("performer"))),
                  true},
        marker("^TotalSumm", cents),
        marker("^TotalSumm2", cents),
        // The total under the words names the VAT it holds, or that it holds none.
        marker("^TotalSummCaption",
               chargesVat() ? QStringLiteral("Итого с НДС:") : QStringLiteral("Итого без НДС:")),
        marker("^AmSum", amountTotal()),
        marker("^TotalVAT", printedVat(vatOfTotal().vat)),
        // The «Итого» row's sum without VAT, beside the VAT and the sum with it.
        marker("^TotalwoVAT", Value(vatOfTotal().withoutVat)),
    };
}
