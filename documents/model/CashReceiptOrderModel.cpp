/*
 * Fills a cash receipt order from its operation and organisation, works out the VAT contained in
 * its sum, and prepares its arguments for saving and its texts for print. For a new order
 * prefill() has to run before loaded(): it sets the sum, currency, payer and organisation and
 * notes in m_vatIn whether the sum includes VAT. loaded() then reads the organisation's rates and
 * cashiers, takes the defaults and, where needed, adds VAT to the sum. The VAT amount is a
 * calculated field that follows the sum and the rate.
 */
#include "documents/model/CashReceiptOrderModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "documents/model/DocMoneyText.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
namespace PF = payinfield;

namespace {

DocKind makePayInKind() {
    DocKind k;
    k.className = QStringLiteral("TPayIn");
    k.keyField = QStringLiteral("id_Pay_In");
    // linesProvider stays unset: the order holds a single sum and has no lines of its own.
    k.headerProvider = QString(names::provider::dsDoc_PayIn);
    k.saveMethod = QString(names::method::Doc_Pay_InEdit);
    k.numberingCode = 5;
    k.templateName = QStringLiteral("PayIn.xlsx");
    k.captionNew = QStringLiteral("Новый приходный кассовый ордер");
    k.captionExisting = QStringLiteral("Приходного кассового ордер №");
    k.printName = QStringLiteral("Приходный кассовый ордер");
    return k;
}

Value payInOperValue(const ClientDataSet* ds, const QString& name) {
    // A missing dataset and a missing field both give Null, so callers need one check for either.
    const Field* f = ds ? ds->findField(name) : nullptr;
    return f ? f->value() : Value();
}

// A line's sum in the operation's currency; the ware editor's lines carry it, the shared ones are summed
// here by the same rule (a line without a quantity counts its price).
double payInLineSum(const ClientDataSet& lines) {
    if (const Field* f = lines.findField(QStringLiteral("SummOper2")))
        return f->asFloat();
    // With no ready sum, 3 at a price of 50 gives 150, while a quantity of 0, or no quantity
    // field, gives 50. A missing price counts as 0.
    const Field* amount = lines.findField(QStringLiteral("AmountOper"));
    const Field* price = lines.findField(QStringLiteral("PriceOper"));
    const double a = amount ? amount->asFloat() : 0.0;
    const double p = price ? price->asFloat() : 0.0;
    return a == 0 ? p : a * p;
}

// A rate as the organisation's list writes it ("18", "10,5"); Null when it is no number.
Value payInRate(const QString& text) {
    Currency c;
    return Currency::parse(text, &c) ? Value(c) : Value();
}

} // namespace

const DocKind& CashReceiptOrderModel::docKind() {
    static const DocKind kind = makePayInKind();
    return kind;
}

CashReceiptOrderModel::CashReceiptOrderModel(DataModule& session) : DocModel(session, docKind()) {
    m_currencies.setProvider(session.rsCA, names::provider::dsDocCurGetList);
    ClientDataSet& h = header();
    // Calculated from the sum and the rate by vatOf() and absent from saveArguments(), so the
    // amount shown is derived and not sent for saving.
    h.addField(PF::VatVal, FieldType::Currency, 2, FieldKind::Calculated);
    h.onCalcFields = [](ClientDataSet& ds) {
        ds.fieldByName(PF::VatVal)
            ->setValue(vatOf(ds.fieldByName(PF::Summ)->value(), ds.fieldByName(PF::VAT)->value()));
    };
}

// Takes out the VAT already inside a sum: 1180 at 18 % gives 1180 / 118 * 18 = 180. A missing sum
// or rate gives Null, and so does a rate of -100, which would divide by zero. A rate of 0 gives 0,
// not Null.
Value CashReceiptOrderModel::vatOf(const Value& summ, const Value& rate) {
    if (summ.isNull() || rate.isNull() || rate.toDouble() == -100.0)
        return Value();
    return Value(Currency::fromDouble(summ.toDouble() / (rate.toDouble() + 100.0) * rate.toDouble()));
}

bool CashReceiptOrderModel::readsOperationLines(const ClientDataSet* oper) const {
    const qint64 kind = payInOperValue(oper, QStringLiteral("OperVid")).toInt();
    // The operations whose order sums their ware lines.
    return kind == operkind::Ware || kind == operkind::Reservation;
}

// The currency and the sum are chosen as a pair. When the operation has a system currency, the
// order takes it together with SummSys; otherwise it takes the operation's currency and the sums
// kept in it. Changing one choice without the other would label a sum with the wrong currency.
void CashReceiptOrderModel::prefill(const ClientDataSet* oper, ClientDataSet* operLines) {
    const Value vatIn = payInOperValue(oper, QStringLiteral("VATIn"));
    // A missing or Null flag counts as "VAT included", and then loaded() leaves the sum alone.
    m_vatIn = vatIn.isNull() || vatIn.toBool();
    const Value sysCur = payInOperValue(oper, QStringLiteral("Id_CurrencySys"));
    setValue(PF::DocCur, sysCur.isNull() ? payInOperValue(oper, QStringLiteral("Id_CurrencyOper")) : sysCur);
    setValue(PF::Payer, payInOperValue(oper, QStringLiteral("ReprName")));
    Value summ;
    if (readsOperationLines(oper)) {
        // Summed in ten-thousandths, as money is kept.
        Currency total;
        // Without lines the total stays zero, so such an order gets a sum of 0 and not Null.
        if (operLines) {
            // Looked up once, before the walk; if the lines have no such field, each counts as 0.
            // The walk moves the caller's dataset and leaves it at its end.
            const Field* sys = operLines->findField(QStringLiteral("SummSys"));
            for (operLines->first(); !operLines->eof(); operLines->next())
                total = total + Currency::fromDouble(sysCur.isNull() ? payInLineSum(*operLines)
                                                                     : (sys ? sys->asFloat() : 0.0));
        }
        summ = Value(total);
    } else {
        // Other operations carry one sum of their own. A missing one stays Null, so that the check
        // of required fields can still ask for it.
        const Value v =
            payInOperValue(oper, sysCur.isNull() ? QStringLiteral("PriceOper") : QStringLiteral("SummSys"));
        summ = v.isNull() ? Value() : Value(Currency::fromDouble(v.toDouble()));
    }
    setValue(PF::Summ, summ);
    if (m_presetTexts) {
        setValue(PF::BasePM, PayInTexts::PresetBasis);
        setValue(PF::ExtInfo, PayInTexts::PresetAttachment);
    }
    // Posted before the organisation is looked up, because the return below ends the method when
    // there is no business or no default organisation; the sum and payer are kept either way.
    header().post();
    const Value business = value(docfield::Business);
    DataModule::DefOrg org;
    if (business.isNull() || !session().GetDefOrg(business.toInt(), org))
        return;
    setValue(PF::OrgId, org.id_Doc_Org);
    setValue(PF::OrgName, org.Name);
    // Its OKPO too, as a chosen one gives it: the order printed «ОКПО» blank though the record holds it.
    setValue(PF::OKPO, org.OKPO);
    setValue(PF::Buh, org.Accountant);
    header().post();
}

void CashReceiptOrderModel::loaded() {
    // An id of -1 marks a new order. An existing one keeps its saved rate, cashier and sum: for it
    // the lists are read without taking defaults.
    const bool fresh = params().id_Doc == -1;
    const Value business = value(docfield::Business);
    if (!business.isNull())
        session().LocateDocCurrency(m_currencies, fresh ? &header() : nullptr, PF::DocCur, business.toInt(),
                                    fresh ? -1 : 0, value(PF::DocCur));
    // Must come before the VAT is added, as it may set the default rate that the sum is raised by.
    readLists(fresh);
    if (fresh && !m_vatIn && !value(PF::Summ).isNull()) {
        // The operation's sums are without VAT: the order receives it on top, at the rate as it stands now.
        const double rate = value(PF::VAT).toDouble();
        // A sum of 1000 at 18 % becomes 1180, from which vatOf() gets the 180 back. This happens
        // once, on loading: a rate changed later alters the VAT shown but not the sum.
        setValue(PF::Summ, Value(Currency::fromDouble(value(PF::Summ).toDouble() * (1.0 + rate / 100.0))));
        header().post();
    }
}

void CashReceiptOrderModel::readLists(bool takeDefaults) {
    const Value org = value(PF::OrgId);
    Value defRate;
    Value defCasser;
    // The first argument selects the list, 1 for the rates and 2 for the cashiers; the default
    // comes back through the last one. Without an organisation both lists are empty and both
    // defaults stay Null.
    m_rates = org.isNull() ? QStringList() : session().DocOrgDetails(1, org, defRate);
    m_cashiers = org.isNull() ? QStringList() : session().DocOrgDetails(2, org, defCasser);
    if (!takeDefaults)
        return;
    bool changed = false;
    // The organisation's own default replaces a rate already set, while the first of the list just
    // fills an empty one. With rates "18" and "10" and a default of 10 the order gets 10; with no
    // default it gets 18, unless it already has a rate.
    if (!defRate.isNull() || (value(PF::VAT).isNull() && !m_rates.isEmpty())) {
        const Value rate = payInRate(defRate.isNull() ? m_rates.first() : defRate.toString());
        // A rate that cannot be read as a number leaves the field as it was.
        if (!rate.isNull()) {
            setValue(PF::VAT, rate);
            changed = true;
        }
    }
    // The cashier follows the same rule as the rate: a default replaces, the first of the list
    // fills a gap.
    if (!defCasser.isNull() || (value(PF::Casser).isNull() && !m_cashiers.isEmpty())) {
        setValue(PF::Casser, defCasser.isNull() ? Value(m_cashiers.first()) : defCasser);
        changed = true;
    }
    if (changed)
        header().post();
}

void CashReceiptOrderModel::applyOrg(const DocOrgChoice& org) {
    setValue(PF::OrgId, org.id);
    setValue(PF::OrgName, org.OrgName);
    setValue(PF::OKPO, org.OKPO);
    setValue(PF::Buh, org.Buh);
    header().post();
    // Run after the new OrgId is set, since the lists are read for the organisation in the header.
    // On an existing order this renews the lists but leaves the chosen rate and cashier.
    readLists(params().id_Doc == -1);
}

// The order of the list is the contract with Doc_Pay_InEdit: values are passed by position after
// the two ids, so a field must not be moved on this side alone.
QVector<Value> CashReceiptOrderModel::saveArguments() const {
    QVector<Value> args{docId(), value(QStringLiteral("id_Oper"))};
    for (const QString& f :
         {docfield::DocNum, docfield::DocDate, PF::OKPO, PF::Summ, PF::VAT, PF::BasePM, PF::Payer, PF::Buh,
          PF::Casser, docfield::UserCreator, PF::OrgName, PF::ExtInfo, PF::DocCur, PF::OrgId})
        args.append(value(f));
    return args;
}

// The number, OKPO, basis and attachment are not in this list.
QVector<QPair<QString, QString>> CashReceiptOrderModel::requiredFields() const {
    return {{PF::OrgName, QStringLiteral("Организация")},
            {docfield::DocDate, DocTexts::ChangeDocDate},
            {PF::Summ, QStringLiteral("Сумма")},
            {PF::DocCur, QStringLiteral("Валюта")},
            {PF::VAT, QStringLiteral("НДС (%)")},
            {PF::Payer, QStringLiteral("Принято от")},
            {PF::Buh, QStringLiteral("Главный бухгалтер")},
            {PF::Casser, QStringLiteral("Кассир")}};
}

QVector<QPair<QString, QString>> CashReceiptOrderModel::confirmedFields() const {
    // The attachment is listed too: a change of it alone would otherwise be saved unasked.
    return {{PF::OrgName, QStringLiteral("Организация")},
            {docfield::DocNum, DocTexts::ChangeDocNum},
            {docfield::DocDate, DocTexts::ChangeDocDate},
            {PF::OKPO, QStringLiteral("ОКПО")},
            {PF::Summ, QStringLiteral("Сумма")},
            {PF::VAT, QStringLiteral("НДС (%)")},
            {PF::BasePM, QStringLiteral("Основание платежа")},
            {PF::Payer, QStringLiteral("Принято от")},
            {PF::Buh, QStringLiteral("Главный бухгалтер")},
            {PF::Casser, QStringLiteral("Кассир")},
            {PF::ExtInfo, QStringLiteral("Приложение")}};
}

QString CashReceiptOrderModel::currencyName(const QString& field) const {
    // The name is read from the row the currency list stands on, so that row has to be the order's
    // currency. When the list is closed, empty or lacks the field, the header's field of the same
    // name is used.
    const bool located = m_currencies.active() && !m_currencies.isEmpty();
    const Field* f = located ? m_currencies.findField(field) : nullptr;
    return f ? f->asString() : value(field).toString();
}

QVector<DocMarker> CashReceiptOrderModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    Q_UNUSED(today);
    const QString cur = currencyName(PF::DocCurName);
    const QString part = currencyName(PF::DocCurPartName);
    // A line feed, which breaks the line inside a cell.
    const QChar lf(10);
    const QString date = words.formatDate(DocDateWords::Format, value(docfield::DocDate));
    const DocMoney summ = DocMoney::of(value(PF::Summ));
    const QString summWords = summ.inWords(cur, part);
    // At a zero rate both texts leave out their VAT line.
    const bool withVat = value(PF::VAT).toDouble() != 0;
    // Worked out anew by the same vatOf() that fills the calculated field, so the printed VAT
    // agrees with the one in the window.
    const QString vatFigures = DocMoney::of(vatOf(value(PF::Summ), value(PF::VAT))).inFigures(cur, part);
    // The opening shared by both texts; they part at the sum, given in words alone in the first
    // and in figures followed by words in the second.
    const QString head = QStringLiteral("Принято от ") + value(PF::Payer).toString() + lf +
                         QStringLiteral("Основание: ") + value(PF::BasePM).toString() + lf +
                         QStringLiteral("сумма: ");
    QString from = head + summWords;
    if (withVat)
        from += lf + QStringLiteral("в том числе НДС: ") + vatFigures;
    from += lf + QStringLiteral("Приложение:") + value(PF::ExtInfo).toString();
    // The sum in figures as a reader writes it ("1 180 руб. 00 коп."), then in words.
    QString from2 = head + summ.inFigures(cur, part) + QLatin1Char(' ') + summWords + lf;
    if (withVat)
        from2 += QStringLiteral("в том числе НДС: ") + vatFigures + lf;
    // The texts of several lines grow their rows.
    const auto marker = [](const char* name, const QString& v, bool fit) {
        return DocMarker{QString::fromLatin1(name), v, fit};
    };
    return {marker("^Doc_DateAdv2", date, false),
            marker("^Doc_NumAdv2",
                   QStringLiteral("К приходному кассовому ордеру") + lf + QStringLiteral("№") +
                       value(docfield::DocNum).toString() + QStringLiteral(" от ") + date,
                   true),
            marker("^From", from, true), marker("^From2", from2, true)};
}
