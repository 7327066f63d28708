/*
 * Fills, checks, saves and prints a cash receipt order, whose amount is one sum with the VAT
 * contained in it. prefill() draws the sum from the operation, either from its own fields or by
 * adding up its lines, and notes in m_vatIn whether VAT is already included. loaded() relies on
 * that note for a new order, so prefill() has to come before it: it reads the organisation's rates
 * and cashiers, then raises the sum by the VAT if needed. The VAT amount is derived from sum and
 * rate and is not among the saved values.
 */
#include "documents/model/PayInModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/DocMoneyText.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
namespace F = payinfield;

namespace {

DocKind makePayInKind() {
    DocKind k;
    k.className = QStringLiteral("TPayIn");
    k.keyField = QStringLiteral("id_Pay_In");
    k.headerProvider = QString(names::provider::dsDoc_PayIn);
    k.saveMethod = QString(names::method::Doc_Pay_InEdit);
    k.numberingCode = 5;
    k.templateName = QStringLiteral("PayIn.xlsx");
    k.captionNew = QStringLiteral("Новый приходный кассовый ордер");
    k.captionExisting = QStringLiteral("Приходного кассового ордер №");
    return k;
}

// "OperVid" of the operations whose order sums their ware lines.
constexpr int PayInWareKind = 1;
constexpr int PayInReservationKind = 201;

Value payInOperValue(const ClientDataSet* ds, const QString& name) {
    const Field* f = ds ? ds->findField(name) : nullptr;
    return f ? f->value() : Value();
}

// A line's sum in the operation's currency; the ware editor's lines carry it, the shared ones are summed
// here by the same rule (a line without a quantity counts its price).
double payInLineSum(const ClientDataSet& lines) {
    // The presence of the field decides, not its value: where the data set has "SummOper2",
    // quantity and price are not looked at.
    if (const Field* f = lines.findField(QStringLiteral("SummOper2")))
        return f->asFloat();
    const Field* amount = lines.findField(QStringLiteral("AmountOper"));
    const Field* price = lines.findField(QStringLiteral("PriceOper"));
    const double a = amount ? amount->asFloat() : 0.0;
    const double p = price ? price->asFloat() : 0.0;
    // Quantity 3 at price 20 gives 60; quantity 0, or no quantity field, gives 20.
    return a == 0 ? p : a * p;
}

// A rate as the organisation's list writes it ("18", "10,5"); Null when it is no number.
Value payInRate(const QString& text) {
    Currency c;
    return Currency::parse(text, &c) ? Value(c) : Value();
}

} // namespace

const DocKind& PayInModel::docKind() {
    // Built on the first call and kept for the life of the program, so the reference handed to
    // DocModel stays valid.
    static const DocKind kind = makePayInKind();
    return kind;
}

PayInModel::PayInModel(DataModule& session) : DocModel(session, docKind()) {
    m_currencies.setProvider(session.rsCA, names::provider::dsDocCurGetList);
    ClientDataSet& h = header();
    // The handler below refills this field from the sum and the rate, so no other method here sets
    // it.
    h.addField(F::VatVal, FieldType::Currency, 2, FieldKind::Calculated);
    h.onCalcFields = [](ClientDataSet& ds) {
        ds.fieldByName(F::VatVal)->setValue(
            vatOf(ds.fieldByName(F::Summ)->value(), ds.fieldByName(F::VAT)->value()));
    };
}

Value PayInModel::vatOf(const Value& summ, const Value& rate) {
    // A Null sum or rate gives Null; a rate of -100 would make the divisor below zero.
    if (summ.isNull() || rate.isNull() || rate.toDouble() == -100.0)
        return Value();
    // The VAT is taken out of a sum that contains it: 120 at rate 20 gives 120 / 120 * 20 = 20. A
    // rate of 0 gives 0, not Null.
    return Value(Currency::fromDouble(summ.toDouble() / (rate.toDouble() + 100.0) * rate.toDouble()));
}

bool PayInModel::readsOperationLines(const ClientDataSet* oper) const {
    const qint64 kind = payInOperValue(oper, QStringLiteral("OperVid")).toInt();
    return kind == PayInWareKind || kind == PayInReservationKind;
}

void PayInModel::prefill(const ClientDataSet* oper, ClientDataSet* operLines) {
    const Value vatIn = payInOperValue(oper, QStringLiteral("VATIn"));
    // Null counts as VAT included, so loaded() adds VAT on top only when the operation says
    // explicitly that it is not.
    m_vatIn = vatIn.isNull() || vatIn.toBool();
    // This one Null test picks the currency and also the sums read below, which keeps the two in
    // step: "SummSys" goes with "Id_CurrencySys", the line sums or "PriceOper" with
    // "Id_CurrencyOper".
    const Value sysCur = payInOperValue(oper, QStringLiteral("Id_CurrencySys"));
    setValue(F::DocCur, sysCur.isNull() ? payInOperValue(oper, QStringLiteral("Id_CurrencyOper")) : sysCur);
    setValue(F::Payer, payInOperValue(oper, QStringLiteral("ReprName")));
    Value summ;
    if (readsOperationLines(oper)) {
        // Summed in ten-thousandths, as money is kept.
        Currency total;
        if (operLines) {
            const Field* sys = operLines->findField(QStringLiteral("SummSys"));
            // Each line becomes Currency before it is added, which keeps binary fractions from
            // piling up. The loop moves the caller's cursor and leaves it at the end of the lines.
            for (operLines->first(); !operLines->eof(); operLines->next())
                total = total + Currency::fromDouble(sysCur.isNull() ? payInLineSum(*operLines)
                                                                     : (sys ? sys->asFloat() : 0.0));
        }
        summ = Value(total);
    } else {
        const Value v =
            payInOperValue(oper, sysCur.isNull() ? QStringLiteral("PriceOper") : QStringLiteral("SummSys"));
        summ = v.isNull() ? Value() : Value(Currency::fromDouble(v.toDouble()));
    }
    setValue(F::Summ, summ);
    if (m_presetTexts) {
        setValue(F::BasePM, PayInTexts::PresetBasis);
        setValue(F::ExtInfo, PayInTexts::PresetAttachment);
    }
    header().post();
    const Value business = value(docfield::Business);
    DataModule::DefOrg org;
    if (business.isNull() || !session().GetDefOrg(business.toInt(), org))
        return;
    setValue(F::OrgId, org.id_Doc_Org);
    setValue(F::OrgName, org.Name);
    setValue(F::Buh, org.Accountant);
    header().post();
}

void PayInModel::loaded() {
    const bool fresh = params().id_Doc == -1;
    const Value business = value(docfield::Business);
    if (!business.isNull())
        session().LocateDocCurrency(m_currencies, fresh ? &header() : nullptr, F::DocCur, business.toInt(),
                                    fresh ? -1 : 0, value(F::DocCur));
    // Has to precede the VAT step: for a new order it may replace the rate which that step
    // multiplies by.
    readLists(fresh);
    // Limited to new orders, since the raised sum is what gets saved and reopening the order would
    // raise it again. A sum of 1000 at rate 20 becomes 1200, out of which vatOf() then takes 200.
    if (fresh && !m_vatIn && !value(F::Summ).isNull()) {
        // The operation's sums are without VAT: the order receives it on top, at the rate as it stands now.
        const double rate = value(F::VAT).toDouble();
        setValue(F::Summ, Value(Currency::fromDouble(value(F::Summ).toDouble() * (1.0 + rate / 100.0))));
        header().post();
    }
}

// Refills both lists for the organisation in the header, so its id must be set beforehand; without
// an organisation both become empty. The header changes only with takeDefaults, which lets an
// existing order keep its rate and cashier.
void PayInModel::readLists(bool takeDefaults) {
    const Value org = value(F::OrgId);
    Value defRate;
    Value defCasser;
    m_rates = org.isNull() ? QStringList() : session().DocOrgDetails(1, org, defRate);
    m_cashiers = org.isNull() ? QStringList() : session().DocOrgDetails(2, org, defCasser);
    if (!takeDefaults)
        return;
    bool changed = false;
    // A default of the organisation replaces a rate already present, whereas the first of the list
    // only fills an empty one: with 10 in the header and no default, 10 stays.
    if (!defRate.isNull() || (value(F::VAT).isNull() && !m_rates.isEmpty())) {
        const Value rate = payInRate(defRate.isNull() ? m_rates.first() : defRate.toString());
        // Text that is not a number leaves the rate as it is.
        if (!rate.isNull()) {
            setValue(F::VAT, rate);
            changed = true;
        }
    }
    if (!defCasser.isNull() || (value(F::Casser).isNull() && !m_cashiers.isEmpty())) {
        setValue(F::Casser, defCasser.isNull() ? Value(m_cashiers.first()) : defCasser);
        changed = true;
    }
    if (changed)
        header().post();
}

void PayInModel::applyOrg(const DocOrgChoice& org) {
    setValue(F::OrgId, org.id);
    setValue(F::OrgName, org.OrgName);
    setValue(F::OKPO, org.OKPO);
    setValue(F::Buh, org.Buh);
    header().post();
    // A new order takes the defaults of the chosen organisation; an existing one just gets the new
    // lists to choose from.
    readLists(params().id_Doc == -1);
}

QVector<Value> PayInModel::saveArguments() const {
    // Values go by position: the document id, the operation id, then the fourteen fields below.
    // The calculated VAT amount is not sent.
    QVector<Value> args{docId(), value(QStringLiteral("id_Oper"))};
    for (const QString& f :
         {docfield::DocNum, docfield::DocDate, F::OKPO, F::Summ, F::VAT, F::BasePM, F::Payer, F::Buh,
          F::Casser, docfield::UserCreator, F::OrgName, F::ExtInfo, F::DocCur, F::OrgId})
        args.append(value(f));
    return args;
}

QStringList PayInModel::requiredFields() const {
    return {F::OrgName, docfield::DocDate, F::Summ, F::DocCur, F::VAT, F::Payer, F::Buh, F::Casser};
}

QVector<QPair<QString, QString>> PayInModel::confirmedFields() const {
    // The attachment is listed too: a change of it alone would otherwise be saved unasked.
    return {{F::OrgName, QStringLiteral("Организация")},
            {docfield::DocNum, DocTexts::ChangeDocNum},
            {docfield::DocDate, DocTexts::ChangeDocDate},
            {F::OKPO, QStringLiteral("ОКПО")},
            {F::Summ, QStringLiteral("Сумма")},
            {F::VAT, QStringLiteral("НДС (%)")},
            {F::BasePM, QStringLiteral("Основание платежа")},
            {F::Payer, QStringLiteral("Принято от")},
            {F::Buh, QStringLiteral("Главный бухгалтер")},
            {F::Casser, QStringLiteral("Кассир")},
            {F::ExtInfo, QStringLiteral("Приложение")}};
}

QString PayInModel::currencyName(const QString& field) const {
    const bool located = m_currencies.active() && !m_currencies.isEmpty();
    const Field* f = located ? m_currencies.findField(field) : nullptr;
    return f ? f->asString() : value(field).toString();
}

QVector<DocMarker> PayInModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    Q_UNUSED(today);
    const QString cur = currencyName(F::DocCurName);
    const QString part = currencyName(F::DocCurPartName);
    const QChar lf(10);
    const QString date = words.formatDate(DocDateWords::Format, value(docfield::DocDate));
    const DocMoney summ = DocMoney::of(value(F::Summ));
    const QString summWords = summ.inWords(cur, part);
    // A rate of zero drops the VAT line from both long texts.
    const bool withVat = value(F::VAT).toDouble() != 0;
    const QString vatFigures = DocMoney::of(vatOf(value(F::Summ), value(F::VAT))).inFigures(cur, part);
    // Both long texts open with this head. "^From" goes on with the sum in words and ends with the
    // attachment; "^From2" puts figures before the words and has no attachment.
    const QString head = QStringLiteral("Принято от ") + value(F::Payer).toString() + lf +
                         QStringLiteral("Основание: ") + value(F::BasePM).toString() + lf +
                         QStringLiteral("сумма: ");
    QString from = head + summWords;
    if (withVat)
        from += lf + QStringLiteral("в том числе НДС: ") + vatFigures;
    from += lf + QStringLiteral("Приложение:") + value(F::ExtInfo).toString();
    // A sum of 1250.50 reads as 1250 with the currency's name, the hundredths with the name of its
    // part, then the whole sum again in words.
    QString from2 = head + QString::number(summ.whole) + QLatin1Char(' ') + cur + QStringLiteral(".  ") +
                    summ.hundredthsText() + QLatin1Char(' ') + part + QLatin1Char(' ') + summWords + lf;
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
