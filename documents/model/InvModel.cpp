/*
 * Turns an operation or a stored document into an invoice whose line sums include VAT. A new
 * invoice is filled by prefill; loaded then finds its currency, takes the organisation's default
 * rate and adds VAT on top when the operation's sums lacked it. A stored one has its lines
 * recalculated for display. Posting a line runs calcLine with the header's rate, so the header
 * must hold the right rate before lines are posted. Saving packs the header, and printing totals
 * the lines and joins the requisites into text.
 */
#include "documents/model/InvModel.h"

#include "common/Names.h"
#include "core/model/BankCode.h"
#include "core/model/DataModule.h"
#include "core/model/RecordPackers.h"
#include "core/model/SummToWords.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QScopeGuard>
#include <cmath>

using namespace ravel;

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
    return k;
}

// Sums are worked out to the ten-thousandth, as money is kept.
double invRound4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}

Value invMoney(double v) {
    return Value(Currency::fromDouble(v));
}

// No operation, and an operation without the column, both read as empty, so prefill needs no
// checks of its own.
Value invOperValue(const ClientDataSet* ds, const QString& name) {
    const Field* f = ds ? ds->findField(name) : nullptr;
    return f ? f->value() : Value();
}

// An INN or KPP as a whole number when it is one; empty when missing.
QString invCodeText(const Value& v) {
    if (v.isNull())
        return QString();
    // A code held as a number may arrive as a double; rounding to a whole number keeps a decimal
    // point or an exponent out of the text.
    if (v.isNumeric())
        return QString::number(static_cast<qint64>(std::llround(v.toDouble())));
    return v.toString().trimmed();
}

// Missing codes leave no label behind: a name with INN 123 and no KPP gives "name, ИНН 123".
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

bool invEditing(const ClientDataSet& ds) {
    return ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert;
}

} // namespace

const DocKind& InvModel::docKind() {
    static const DocKind kind = makeInvKind();
    return kind;
}

InvModel::InvModel(DataModule& session) : DocModel(session, docKind()) {
    m_currencies.setProvider(session.rsCA, names::provider::dsDocCurGetList);
    // The columns added below are worked out here, not read from the provider, and must exist
    // before a line is posted because calcLine looks them up by name. On freshly read lines they
    // are empty, which calcLine takes as nothing typed.
    ClientDataSet& l = lines();
    // Sizes are decimal places: the figures print as numbers.
    for (const QString& name : {invfield::Price, invfield::Price0, invfield::VAT})
        l.addField(name, FieldType::Currency, 2, FieldKind::InternalCalc);
    for (const QString& name : {invfield::WoVAT, invfield::VATVal})
        l.addField(name, FieldType::Currency, 4, FieldKind::InternalCalc);
    l.addField(invfield::Amount0, FieldType::Float, 0, FieldKind::InternalCalc);
    // The rate is read at each post, not when the handler is set, so a later change of the
    // header's VAT reaches the next posted line.
    l.beforePost = [this](ClientDataSet& ds) { calcLine(ds, headerVAT()); };
}

double InvModel::headerVAT() const {
    return value(invfield::VAT).toDouble();
}

// Price0 and Amount0 keep the values of the previous pass, and a difference from them shows what
// was typed since. At 20 % a sum of 120 for 2 pieces gives VAT 20, 100 without it and a price of
// 50. Typing 3 pieces scales the sum to 120 * 3 / 2 = 180; typing a price of 60 instead gives 60 *
// 2 * 1.2 = 144.
void InvModel::calcLine(ClientDataSet& ds, double vat) {
    Field* price = ds.fieldByName(invfield::Price);
    Field* price0 = ds.fieldByName(invfield::Price0);
    Field* amount = ds.fieldByName(invfield::Amount);
    Field* amount0 = ds.fieldByName(invfield::Amount0);
    Field* summ = ds.fieldByName(invfield::SummWare);
    const double a = amount->asFloat();
    const double grossUp = (100.0 + vat) / 100.0;
    const bool typedPrice = !price->isNull() && !price0->isNull() && price->asFloat() != price0->asFloat();
    // An empty former quantity with a price counts as 0.
    const bool hadAmount = !amount0->isNull() || !price->isNull();
    const bool typedAmount = !amount->isNull() && hadAmount && a != amount0->asFloat();
    // A changed price goes first and already uses the new quantity, so changing both at once is
    // not counted twice. If neither changed, the sum stands as typed.
    if (typedPrice) {
        summ->setValue(invMoney(price->asFloat() * a * grossUp));
    } else if (typedAmount) {
        // A quantity that was 0 gives nothing to scale: the line counts from its price.
        const double was = amount0->asFloat();
        summ->setValue(invMoney(was == 0 ? price->asFloat() * a * grossUp : summ->asFloat() * a / was));
    }
    const double s = summ->asFloat();
    const double vatVal = invRound4(s * vat / (vat + 100.0));
    ds.fieldByName(invfield::VAT)->setValue(invMoney(vat));
    ds.fieldByName(invfield::VATVal)->setValue(invMoney(vatVal));
    const double without = invRound4(s - vatVal);
    ds.fieldByName(invfield::WoVAT)->setValue(invMoney(without));
    // With no quantity the old price is kept instead of dividing by zero. A quantity typed later
    // then counts from it: 5 pieces at 50 and 20 % give 50 * 5 * 1.2 = 300.
    if (a != 0)
        price->setValue(invMoney(without / a));
    // Remembered after the price is derived. Otherwise the rounded price would pass for a typed
    // one on the next post and shift the sum: 100 for 3 pieces at 20 % gives 27.7778, and 27.7778
    // * 3 * 1.2 is about 100.0001.
    price0->setValue(price->value());
    amount0->setValue(amount->value());
}

void InvModel::calcStoredLines() {
    ClientDataSet& l = lines();
    if (!l.active() || l.isEmpty())
        return;
    const int row = l.recNo();
    ControlsDisabler quiet(l);
    const bool logged = l.logChanges();
    // An edit and post without a change is enough to run calcLine. Change logging is off
    // meanwhile, so that opening an invoice does not record its lines as changed, and the guard
    // puts the setting back even when a post throws.
    l.setLogChanges(false);
    const auto restore = qScopeGuard([&] { l.setLogChanges(logged); });
    for (l.first(); !l.eof(); l.next()) {
        l.edit();
        l.post();
    }
    l.setRecNo(row);
}

void InvModel::applyVATToLines() {
    ClientDataSet& l = lines();
    if (!l.active() || l.isEmpty())
        return;
    // A line still being edited is posted first, so its typed values are worked in before the
    // cursor moves away.
    if (invEditing(l))
        l.post();
    const int row = l.recNo();
    ControlsDisabler quiet(l);
    const Value rate = value(invfield::VAT);
    for (l.first(); !l.eof(); l.next()) {
        l.edit();
        l.fieldByName(invfield::VAT)->setValue(rate);
        l.post();
    }
    l.setRecNo(row);
}

void InvModel::setVAT(const Value& rate) {
    // Brought to the stored money form first, so that the comparison sees equal rates as equal and
    // an unchanged rate rewrites no lines.
    const Value v = rate.isNull() ? Value() : invMoney(rate.toDouble());
    if (value(invfield::VAT) == v)
        return;
    // The header goes before the lines: their beforePost handler reads the rate from it and would
    // otherwise work with the old one.
    setValue(invfield::VAT, v);
    header().post();
    applyVATToLines();
}

bool InvModel::applyDefaultBank(const Value& org) {
    if (org.isNull())
        return false;
    QVector<Value> args{org, Value(), Value(), Value(), Value()};
    if (session().rsCA->call(names::method::Doc_OrgBankGetDef, args).toInt() != 1)
        return false;
    applyBank({args[1], args[2], args[3], args[4]});
    return true;
}

void InvModel::applyBank(const DocOrgBankChoice& bank) {
    setValue(QStringLiteral("Bank"), bank.Bank);
    setValue(QStringLiteral("BIK"), bank.BIK);
    setValue(QStringLiteral("Acc"), bank.Acc);
    setValue(QStringLiteral("CorAcc"), bank.CorAcc);
    header().post();
}

void InvModel::applyOrg(const DocOrgChoice& org) {
    setValue(invfield::OrgId, org.id);
    setValue(invfield::OrgName, org.OrgName);
    setValue(QStringLiteral("Address"), org.Address);
    setValue(QStringLiteral("OKPO"), org.OKPO);
    setValue(QStringLiteral("OKPD"), org.OKPD);
    setValue(QStringLiteral("Buh"), org.Buh);
    setValue(QStringLiteral("Chif_FIO"), org.Chif);
    header().post();
    // Both steps follow the post, as readRates takes the organisation from the header. A new
    // invoice also takes the default rate, while an existing one keeps the rate it has.
    applyDefaultBank(org.id);
    readRates(params().id_Doc == -1);
}

void InvModel::readRates(bool takeDefault) {
    const Value org = value(invfield::OrgId);
    Value def;
    m_rates = org.isNull() ? QStringList() : session().DocOrgDetails(1, org, def);
    if (!takeDefault || m_rates.isEmpty())
        return;
    const QString rate = def.isNull() ? m_rates.first() : def.toString();
    bool ok = false;
    const double v = QString(rate).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok)
        setVAT(v);
}

void InvModel::applyCurrencyNames() {
    if (!m_currencies.active() || m_currencies.isEmpty())
        return;
    setValue(invfield::DocCurName, m_currencies.fieldByName(invfield::DocCurName)->value());
    setValue(invfield::DocCurPartName, m_currencies.fieldByName(invfield::DocCurPartName)->value());
    header().post();
}

void InvModel::prefill(const ClientDataSet* oper, ClientDataSet* operLines) {
    m_new = true;
    const Value vatIn = invOperValue(oper, QStringLiteral("VATIn"));
    // An empty flag counts as VAT included. loaded reads this later to decide whether to add VAT
    // to the sums.
    m_vatIn = vatIn.isNull() || vatIn.toBool();
    const Value business = value(docfield::Business);
    const Value repr = invOperValue(oper, QStringLiteral("id_Repr"));
    const QString reprName = invOperValue(oper, QStringLiteral("ReprName")).toString();
    // BIK, bank, account, correspondent account, OKPO, address, INN, KPP.
    QVector<Value> r(9);
    r[0] = repr;
    if (!repr.isNull())
        session().rsCA->call(names::method::Doc_ReprGetProp, r);
    const QString payer = invWithCodes(reprName, r[7], r[8]);
    // Consignee and payer start out the same; each prefix joins a field name, as in RC_Bank and
    // Payer_Bank, so the two are stored apart.
    for (const QString& side : {QStringLiteral("RC_"), QStringLiteral("Payer_")}) {
        setValue(side + QStringLiteral("Address"), r[6]);
        setValue(side + QStringLiteral("Bank"), r[2]);
        setValue(side + QStringLiteral("BIK"), r[1]);
        setValue(side + QStringLiteral("Acc"), r[3]);
        setValue(side + QStringLiteral("CorAcc"), r[4]);
    }
    setValue(invfield::PayerName, payer);
    setValue(invfield::RCName, payer);
    const Value sysCur = invOperValue(oper, QStringLiteral("Id_CurrencySys"));
    setValue(invfield::DocCur,
             sysCur.isNull() ? invOperValue(oper, QStringLiteral("Id_CurrencyOper")) : sysCur);
    header().post();
    if (operLines)
        prefillLines(*operLines);
    if (!business.isNull())
        prefillOrg(business);
}

void InvModel::prefillLines(ClientDataSet& src) {
    ClientDataSet& out = lines();
    const Field* name = src.findField(QStringLiteral("WareName"));
    const Field* measure = src.findField(QStringLiteral("MeasureName"));
    const Field* amount = src.findField(QStringLiteral("AmountOper"));
    const Field* price = src.findField(QStringLiteral("PriceOper"));
    const Field* summ = src.findField(QStringLiteral("SummSys"));
    // A reservation's lines carry what was already shipped; only the rest goes out.
    const Field* shipped = src.findField(QStringLiteral("AmountOperBaseMS_1"));
    Field* outAmount = out.fieldByName(invfield::Amount);
    ControlsDisabler quiet(out);
    for (src.first(); !src.eof(); src.next()) {
        // The price and the former values are still empty on a new line, so the post below keeps
        // the copied sum and derives the price from it.
        out.append();
        out.fieldByName(QStringLiteral("WareName"))->setValue(name ? name->value() : Value());
        const Value s = summ ? summ->value() : Value();
        const double a = amount ? amount->asFloat() : 0.0;
        out.fieldByName(invfield::SummWare)
            ->setValue(s.isNull() ? invMoney((price ? price->asFloat() : 0.0) * a) : invMoney(s.toDouble()));
        const Value av = amount ? amount->value() : Value();
        // An empty quantity stays empty instead of turning into minus the shipped one.
        outAmount->setValue(shipped && !av.isNull() ? Value(a - shipped->asFloat()) : av);
        const QString m = measure ? measure->asString() : QString();
        out.fieldByName(QStringLiteral("MesName"))->setValue(DataModule::StripBracketPart(m));
        out.fieldByName(QStringLiteral("MesCode"))->setValue(DataModule::BracketPart(m));
        out.post();
    }
    // A line shipped in full comes to 0, as 5 - 5. Such lines are dealt with after the loop, so
    // that deletions do not disturb the copying.
    DataModule::DeleteZeroRows(*outAmount);
}

void InvModel::prefillOrg(const Value& business) {
    DataModule::DefOrg org;
    if (!session().GetDefOrg(business.toInt(), org))
        return;
    setValue(invfield::OrgId, org.id_Doc_Org);
    setValue(invfield::OrgName, invWithCodes(org.Name.toString(), org.INN, org.KPP));
    setValue(QStringLiteral("Address"), org.Address);
    setValue(QStringLiteral("OKPO"), org.OKPO);
    setValue(QStringLiteral("OKPD"), org.OKPD);
    setValue(QStringLiteral("Buh"), org.Accountant);
    setValue(QStringLiteral("Chif_FIO"), org.Chief);
    header().post();
    applyDefaultBank(org.id_Doc_Org);
}

void InvModel::loaded() {
    const bool fresh = params().id_Doc == -1;
    if (!fresh)
        calcStoredLines();
    const Value business = value(docfield::Business);
    if (!business.isNull()) {
        session().LocateDocCurrency(m_currencies, fresh ? &header() : nullptr, invfield::DocCur,
                                    business.toInt(), fresh ? -1 : 0, value(invfield::DocCur));
    }
    // Has to precede the block below, which multiplies by the rate this puts into the lines: a sum
    // of 100 at 20 % becomes 120.
    readRates(fresh);
    if (fresh && !m_vatIn) {
        // The operation's sums are without VAT: the invoice's lines carry it on top.
        ClientDataSet& l = lines();
        ControlsDisabler quiet(l);
        for (l.first(); !l.eof(); l.next()) {
            const double vat = l.fieldByName(invfield::VAT)->asFloat();
            l.edit();
            l.fieldByName(invfield::SummWare)
                ->setValue(invMoney(l.fieldByName(invfield::SummWare)->asFloat() * (vat + 100.0) / 100.0));
            l.post();
        }
    }
}

QVector<Value> InvModel::saveArguments() const {
    V_Inv rec;
    rec.fillFrom(header());
    // An empty currency is packed as 0, replacing what fillFrom took from the header.
    rec.set(invfield::DocCur, Value(value(invfield::DocCur).isNull() ? 0 : value(invfield::DocCur).toInt()));
    Value packed;
    PackInv(rec, packed);
    return {docId(), packed, value(invfield::OrgId)};
}

QStringList InvModel::requiredFields() const {
    return {docfield::DocDate, invfield::OrgName, invfield::RCName, invfield::PayerName};
}

QString InvModel::requisites(const QString& prefix, const QString& name) const {
    const auto part = [this, &prefix](const char* field) {
        const Value v = value(prefix + QLatin1String(field));
        if (v.isNull())
            return QString();
        return QLatin1String(field) == QLatin1String("BIK") ? BankCodeText(v) : v.toString().trimmed();
    };
    QString text = value(name).toString();
    const std::pair<const char*, const char*> parts[] = {
        {", ", "Address"}, {", р/с ", "Acc"}, {" в ", "Bank"}, {", БИК ", "BIK"}, {", корр/с ", "CorAcc"}};
    // A part is added with its own lead only when it has text. The leads hold Cyrillic letters, so
    // they are decoded as UTF-8.
    for (const auto& [lead, field] : parts)
        if (const QString p = part(field); !p.isEmpty())
            text += QString::fromUtf8(lead) + p;
    return text;
}

QVector<DocMarker> InvModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    Q_UNUSED(today);
    Q_UNUSED(words);
    const ClientDataSet& l = lines();
    const Field* summ = l.findField(invfield::SummWare);
    const Field* amount = l.findField(invfield::Amount);
    qint64 ss = 0; // ten-thousandths
    double amounts = 0;
    // Sums are added as whole ten-thousandths, so a long document gathers no rounding error, and
    // rows are read by index without moving the cursor.
    for (int i = 0; i < l.visibleRowCount(); ++i) {
        const Value s = l.valueAt(i, summ->index());
        const Value a = l.valueAt(i, amount->index());
        ss += s.isNull() ? 0 : s.toCurrency().units;
        amounts += a.isNull() ? 0.0 : a.toDouble();
    }
    const double total = static_cast<double>(ss) / 10000.0;
    const double vat = headerVAT();
    // Worked out from the document total, not from the lines' VAT: three lines of 10 at 20 % hold
    // 1.6667 each, 5.0001 together, while 30 gives 5.
    const double totalVAT = invRound4(total * vat / (vat + 100.0));
    const Field* curName = m_currencies.findField(invfield::DocCurName);
    const Field* partName = m_currencies.findField(invfield::DocCurPartName);
    const bool located = m_currencies.active() && !m_currencies.isEmpty();
    // The located currency's names win; the header's serve when the list is closed or empty.
    const QString cur = located && curName ? curName->asString() : value(invfield::DocCurName).toString();
    const QString part =
        located && partName ? partName->asString() : value(invfield::DocCurPartName).toString();
    // Kopecks rounded with their carry into the roubles: 0.999 is one rouble, not "100" kopecks.
    const qint64 cents = (ss + (ss >= 0 ? 50 : -50)) / 100;
    // For a total of 1234.5678 cents is 123457, which prints 1234 in words and 57 in figures; a
    // single digit gets a leading zero.
    const QString inWords =
        QStringLiteral("Всего отпущено на сумму ") + SummToWords(QString::number(cents / 100)) +
        QLatin1Char(' ') + cur + QLatin1Char(' ') +
        QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0')) + QLatin1Char(' ') + part;
    const auto marker = [](const char* name, const Value& v) {
        return DocMarker{QString::fromLatin1(name), v};
    };
    const QString sender = requisites(QString(), invfield::OrgName);
    return {
        marker("^PriceCol", QString(QStringLiteral("Цена, ") + cur)),
        marker("^SummCol", QString(QStringLiteral("Сумма с учетом НДС, ") + cur)),
        marker("^SummColwoVAT", QString(QStringLiteral("Сумма без учета НДС, ") + cur)),
        marker("^SummVat", QString(QStringLiteral("Сумма, ") + cur)),
        marker("^OrgNameAdv", sender),
        marker("^OrgNameAdv2", sender),
        marker("^RCAdv", requisites(QStringLiteral("RC_"), invfield::RCName)),
        marker("^PayerAdv", requisites(QStringLiteral("Payer_"), invfield::PayerName)),
        marker("^TotalSummAdv", inWords),
        marker("^WareCount", SummToWords(QString::number(l.visibleRowCount()))),
        marker("^AmountTT", amounts),
        marker("^woVATTT", invRound4(total - totalVAT)),
        marker("^SummOper2TT", total),
        marker("^TotalVAT", totalVAT),
    };
}
