/*
 * Fills, saves and prints a bill on top of the service document model. Taking a representative
 * also sets the payer, and taking an organisation fills the recipient's fields and then asks for
 * its default bank. Saving and the check of required fields read the header as it stands. Printing
 * joins the header with the lines' total into the markers of the template named in the document
 * kind.
 */
#include "documents/model/BillModel.h"

#include "common/Names.h"
#include "core/model/BankCode.h"
#include "core/model/DataModule.h"
#include "core/model/NoVatTexts.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"

#include <cmath>

using namespace ravel;
namespace F = tradefield;

namespace {

DocKind makeDAccKind() {
    DocKind k;
    k.className = QStringLiteral("TDAcc");
    k.keyField = QStringLiteral("id_Account");
    k.headerProvider = QString(names::provider::dsDoc_DAcc);
    k.linesProvider = QString(names::provider::dsDoc_DAccWare);
    k.saveMethod = QString(names::method::Doc_AccountEdit);
    k.numberingCode = 2;
    k.templateName = QStringLiteral("DAcc.xlsx");
    k.captionNew = QStringLiteral("Новый счет");
    k.captionExisting = QStringLiteral("Счет №");
    k.printName = QStringLiteral("Счет");
    return k;
}

// A whole-number code (INN, KPP) as its digits; empty when missing.
QString daccCodeText(const Value& v) {
    if (v.isNull())
        return QString();
    // Rounded to a whole number first, because QString::number() on the double itself would print
    // 770101001 as "7.70101e+08". A code held as text is just trimmed and so keeps its leading
    // zeros.
    if (v.isNumeric())
        return QString::number(static_cast<qint64>(std::llround(v.toDouble())));
    return v.toString().trimmed();
}

} // namespace

const DocKind& BillModel::docKind() {
    // Built on the first call and kept until the program ends, so the reference may be held for as
    // long as a model lives.
    static const DocKind kind = makeDAccKind();
    return kind;
}

BillModel::BillModel(DataModule& session) : ServiceDocModel(session, docKind(), true) {}

void BillModel::takeRepr(const Repr& repr, const Value& name) {
    // The base goes first, so that the payer is copied from the customer as the base leaves it.
    // The copy is made once: a customer edited later does not change the payer.
    ServiceDocModel::takeRepr(repr, name);
    setValue(daccfield::Payer, value(servicefield::Customer));
}

void BillModel::takeOrg(const DocOrgChoice& org, bool byDefault) {
    // The bill takes the same fields whether the organisation came by default or was chosen.
    Q_UNUSED(byDefault);
    takeOrgAddress(org);
    setValue(daccfield::INN, org.INN);
    setValue(daccfield::KPP, org.KPP);
    setValue(QStringLiteral("Chif"), org.Chif);
    setValue(QStringLiteral("Buh"), org.Buh);
    // The organisation's fields are posted before the bank is dealt with, so they are kept even
    // when no default bank is found.
    header().post();
    applyDefaultBank(org.id);
}

// "Acc1" takes the settlement account and "Acc2" the correspondent one; requiredFields() captions
// them in the same way.
void BillModel::applyBank(const DocOrgBankChoice& bank) {
    setValue(QStringLiteral("Bank"), bank.Bank);
    setValue(daccfield::BIK, bank.BIK);
    setValue(QStringLiteral("Acc1"), bank.Acc);
    setValue(QStringLiteral("Acc2"), bank.CorAcc);
    header().post();
}

// The values go by position, without their names: the document's id, the operation's id, then the
// fields in the order listed. A field added, dropped or moved here shifts the arguments of
// Doc_AccountEdit, so both have to change together.
QVector<Value> BillModel::saveArguments() const {
    QVector<Value> args{docId(), value(QStringLiteral("id_Oper"))};
    for (const char* name :
         {"Doc_Num", "Doc_Date", "BIK", "id_UserCreator", "INN", "Payer", "Chif", "Buh", "customer", "Bank",
          "Acc1", "Acc2", "OrgName", "Address", "KPP", "id_DocCur", "id_Doc_Org", "VAT"})
        args.append(value(QString::fromLatin1(name)));
    return args;
}

// Pairs a field with the caption the user knows it by. The document's number, its currency and the
// VAT rate are not in this list.
QVector<QPair<QString, QString>> BillModel::requiredFields() const {
    return {{docfield::DocDate, DocTexts::ChangeDocDate},
            {F::OrgName, QStringLiteral("Название")},
            {servicefield::Address, QStringLiteral("Адрес")},
            {daccfield::INN, QStringLiteral("ИНН")},
            {daccfield::KPP, QStringLiteral("КПП")},
            {daccfield::BIK, QStringLiteral("БИК")},
            {QStringLiteral("Bank"), QStringLiteral("Банк получателя")},
            {QStringLiteral("Acc1"), QStringLiteral("Рас. счет №")},
            {QStringLiteral("Acc2"), QStringLiteral("Корр. счет №")},
            {servicefield::Customer, QStringLiteral("Заказчик")},
            {daccfield::Payer, QStringLiteral("Плательщик")},
            {QStringLiteral("Buh"), QStringLiteral("Главный бухгалтер")},
            {QStringLiteral("Chif"), QStringLiteral("Руководитель предприятия")}};
}

QVector<DocMarker> BillModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    Q_UNUSED(today);
    const qint64 summ = linesTotal();
    // The lines' total comes in ten-thousandths. The first division and the rounding give whole
    // hundredths, the second gives units: 12345678 becomes 123457 and then 1234.57. The sum in
    // words below is made from the unrounded summ.
    const double total = std::round(static_cast<double>(summ) / 100.0) / 100.0;
    const auto text = [this](const QString& field) { return value(field).toString(); };
    const auto marker = [](const char* name, const Value& v) {
        return DocMarker{QString::fromLatin1(name), v};
    };
    // The recipient's name and bank wrap in their merged cells, which no spreadsheet grows by itself: their
    // rows grow to hold them, or a long bank name prints without its town. A wrap parts word groups only
    // («г. Москва» stays on one line).
    const auto requisite = [&text](const char* name, const QString& field) {
        // The apostrophe in front marks the value as text for the spreadsheet, and the closing
        // true asks for the row to grow; marker() below leaves that flag out.
        return DocMarker{QString::fromLatin1(name), QString(QLatin1Char('\'') + keepWordGroups(text(field))),
                         true};
    };
    // The total goes out as a number for the two total cells and as formatted text inside the
    // sentence. That sentence counts the visible lines, so it gives the number of rows and not the
    // quantity of wares.
    return {
        requisite("^OrgName", QStringLiteral("OrgName")),
        requisite("^Bank", QStringLiteral("Bank")),
        marker("^Doc_NumAdv",
               QString(QStringLiteral("Счет №") + text(docfield::DocNum) + QStringLiteral(" от ") +
                       words.formatDate(DocDateWords::Format, value(docfield::DocDate)))),
        marker("^AddressAdv", keepWordGroups(QStringLiteral("Адрес: ") + text(servicefield::Address))),
        marker("^KPPAdv", QString(QStringLiteral("КПП: ") + daccCodeText(value(daccfield::KPP)))),
        // The sentence carries its sum in figures: a reader checks the words against it.
        marker("^TotalAmount",
               QString(QStringLiteral("Всего наименований: ") + QString::number(lines().visibleRowCount()) +
                       QStringLiteral(" на сумму ") +
                       DisplayFormat::formatFloat(total, QStringLiteral("#,##0.00")) + QLatin1Char(' ') +
                       currencyNames().first)),
        marker("^TotalSummAdv", sumInWords(summ)),
        // «Итого» under the lines and «Всего к оплате» above the words.
        marker("^TotalSumm", total),
        marker("^TotalSumm2", total),
        marker("^ChifAdv", signerInBrackets(text(QStringLiteral("Chif")))),
        marker("^BuhAdv", signerInBrackets(text(QStringLiteral("Buh")))),
        // A bill without VAT says so in the caption, with a dash for the sum.
        marker("^VATCaption", chargesVat() ? QStringLiteral("В т.ч. НДС:") : NoVatTexts::Caption),
        marker("^TotalVAT", chargesVat() ? Value(vatOfTotal().vat) : Value(QStringLiteral("-"))),
        marker("^customerAdv", QString(QStringLiteral("Заказчик: ") + text(servicefield::Customer))),
        marker("^PayerAdv", QString(QStringLiteral("Плательщик: ") + text(daccfield::Payer))),
        // The bank code keeps its leading zeros: nine digits as a text, not a number.
        marker("^BIK", QString(QLatin1Char('\'') + BankCodeText(value(daccfield::BIK)))),
    };
}
