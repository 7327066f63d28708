/*
 * Fills, recalculates and totals a sale document. On creation prefill takes the representative,
 * the currency and the wares from the operation, then the default organisation, handing the
 * document's own fields to the take... hooks of derived classes; loaded then finds the currency,
 * reads the rates and, when m_vatIn is false, adds VAT to the sums. A line's sum is the master
 * figure: calcVatLine derives the rest from it when run from beforePost, so editing and posting a
 * row recalculates it. The header must hold the rate before lines are posted. Totals and texts for
 * printing are read from the lines, the header and the currency list.
 */
#include "documents/model/TradeDocModel.h"

#include "common/Names.h"
#include "core/model/BankCode.h"
#include "core/model/DataModule.h"
#include "core/model/NoVatTexts.h"
#include "documents/model/DocMoneyText.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QScopeGuard>
#include <cmath>

using namespace ravel;

namespace {

Value tradeMoney(double v) {
    return Value(Currency::fromDouble(v));
}

Value tradeOperValue(const ClientDataSet* ds, const QString& name) {
    const Field* f = ds ? ds->findField(name) : nullptr;
    return f ? f->value() : Value();
}

bool tradeEditing(const ClientDataSet& ds) {
    return ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert;
}

} // namespace

// Attaching calcVatLine to the lines' beforePost is left to the derived class, as in
// ServiceDocModel; calcStoredLines and applyVATToLines rely on that hook to recalculate anything.
TradeDocModel::TradeDocModel(DataModule& session, const DocKind& kind) : DocModel(session, kind) {
    m_currencies.setProvider(session.rsCA, names::provider::dsDocCurGetList);
}

double TradeDocModel::round4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}

TradeDocModel::VatOfTotal TradeDocModel::vatOfTotal() const {
    // In whole kopecks: the paper shows two decimals, and the two parts must add up to the total it shows
    // (1 000,05 at 20% is 166,68 and 833,37, not 166,675 and 833,375 shown as 166,68 and 833,38).
    const double cents = std::round(static_cast<double>(linesTotal()) / 100.0);
    const double vat = headerVAT();
    // Only the VAT is rounded here, and the other part is what remains of whole kopecks. For 1
    // 000,05 at 20%: 100005 * 20 / 120 = 16667.5 rounds to 16668 and leaves 83337.
    const double vatCents = std::round(cents * vat / (vat + 100.0));
    VatOfTotal v;
    v.vat = vatCents / 100.0;
    v.withoutVat = (cents - vatCents) / 100.0;
    return v;
}

double TradeDocModel::headerVAT() const {
    return value(tradefield::VAT).toDouble();
}

Value TradeDocModel::printedVat(double vat) const {
    return chargesVat() ? Value(vat) : Value(NoVatTexts::Cell);
}

QPair<QString, QString> TradeDocModel::measureParts(const Value& measure, const QString& name) {
    QString code = DataModule::BracketPart(name);
    if (code.isEmpty())
        code = measureCode(measure);
    return {DataModule::StripBracketPart(name), code};
}

void TradeDocModel::takeOperMeasure(const ClientDataSet& src) {
    takeMeasure(tradeOperValue(&src, QStringLiteral("id_Measure")),
                tradeOperValue(&src, QStringLiteral("MeasureName")).toString());
}

// These fields must exist before the first line goes through calcVatLine, which looks them up by
// name.
void TradeDocModel::addVatLineFields(bool withoutVat) {
    ClientDataSet& l = lines();
    // Sizes are decimal places: the figures print as numbers.
    for (const QString& name : {tradefield::Price, tradefield::Price0, tradefield::VAT})
        l.addField(name, FieldType::Currency, 2, FieldKind::InternalCalc);
    if (withoutVat)
        l.addField(tradefield::WoVAT, FieldType::Currency, 4, FieldKind::InternalCalc);
    l.addField(tradefield::VATVal, FieldType::Currency, 4, FieldKind::InternalCalc);
    l.addField(tradefield::Amount0, FieldType::Float, 0, FieldKind::InternalCalc);
}

// Ten pieces for 950 at 20% hold 158.33 of VAT and 791.67 without it; the price is 79.167, or 95
// when it includes VAT. Typing 80 as a price without VAT gives 80 * 10 * 1.2 = 960. Changing the
// quantity to 5 instead gives 950 * 5 / 10 = 475.
void TradeDocModel::calcVatLine(ClientDataSet& ds, double vat, bool priceWithVAT) {
    Field* price = ds.fieldByName(tradefield::Price);
    Field* price0 = ds.fieldByName(tradefield::Price0);
    Field* amount = ds.fieldByName(tradefield::Amount);
    Field* amount0 = ds.fieldByName(tradefield::Amount0);
    Field* summ = ds.fieldByName(tradefield::SummWare);
    const double a = amount->asFloat();
    const double grossUp = priceWithVAT ? 1.0 : (100.0 + vat) / 100.0;
    // Price0 is the price the last run left, so a difference means that the price was typed. A
    // stored line has neither on its first run and keeps its sum.
    const bool typedPrice = !price->isNull() && !price0->isNull() && price->asFloat() != price0->asFloat();
    // An empty former quantity with a price counts as 0.
    const bool hadAmount = !amount0->isNull() || !price->isNull();
    // A new line with price 80 and quantity 10 has no Price0 yet, so it is caught here and not as
    // a typed price. The former quantity counts as 0, and the sum starts as 80 * 10 * 1.2 = 960 at
    // 20%.
    const bool typedAmount = !amount->isNull() && hadAmount && a != amount0->asFloat();
    if (typedPrice) {
        summ->setValue(tradeMoney(price->asFloat() * a * grossUp));
    } else if (typedAmount) {
        // A quantity that was 0 gives nothing to scale: the line counts from its price.
        const double was = amount0->asFloat();
        summ->setValue(tradeMoney(was == 0 ? price->asFloat() * a * grossUp : summ->asFloat() * a / was));
    }
    const double s = summ->asFloat();
    // The VAT and the sum without it in whole kopecks, as the paper prints them: the quantity times the
    // price worked out from the sum without VAT, as printed, gives it back (805,08 / 10 = 80,508), where
    // parts of more decimals left 805,0847 and 10 x 80,5085 printed as 805,09 beside 805,08.
    const double vatVal = std::round(s * vat / (vat + 100.0) * 100.0) / 100.0;
    ds.fieldByName(tradefield::VAT)->setValue(tradeMoney(vat));
    ds.fieldByName(tradefield::VATVal)->setValue(tradeMoney(vatVal));
    const double without = std::round((s - vatVal) * 100.0) / 100.0;
    ds.fieldByName(tradefield::WoVAT)->setValue(tradeMoney(without));
    // A zero quantity leaves the price alone, so that a quantity typed later has something to
    // multiply.
    if (a != 0)
        price->setValue(tradeMoney((priceWithVAT ? s : without) / a));
    // Copied from the fields and not from the doubles above: the price has been rounded to money
    // by now, and the next run tests for exact equality.
    price0->setValue(price->value());
    amount0->setValue(amount->value());
}

void TradeDocModel::calcStoredLines() {
    ClientDataSet& l = lines();
    if (!l.active() || l.isEmpty())
        return;
    const int row = l.recNo();
    ControlsDisabler quiet(l);
    const bool logged = l.logChanges();
    // Posting would otherwise log every line as changed merely because the document was opened.
    // The scope guard restores the former setting even if a post throws.
    l.setLogChanges(false);
    const auto restore = qScopeGuard([&] { l.setLogChanges(logged); });
    for (l.first(); !l.eof(); l.next()) {
        // An edit with no change is enough, since the post runs the beforePost arithmetic.
        l.edit();
        l.post();
    }
    l.setRecNo(row);
}

void TradeDocModel::applyVATToLines() {
    ClientDataSet& l = lines();
    if (!l.active() || l.isEmpty())
        return;
    // The open line is posted first so that its typed price or quantity is worked into the sum
    // before the walk moves to other rows.
    if (tradeEditing(l))
        l.post();
    const int row = l.recNo();
    ControlsDisabler quiet(l);
    const Value rate = value(tradefield::VAT);
    for (l.first(); !l.eof(); l.next()) {
        l.edit();
        // Price and quantity still match their remembered values, so the sum is kept and only its
        // VAT part, the remainder and the price change.
        l.fieldByName(tradefield::VAT)->setValue(rate);
        l.post();
    }
    l.setRecNo(row);
}

void TradeDocModel::setVAT(const Value& rate) {
    const Value v = rate.isNull() ? Value() : tradeMoney(rate.toDouble());
    // Choosing the same rate again stops here, before any line is posted.
    if (value(tradefield::VAT) == v)
        return;
    setValue(tradefield::VAT, v);
    // Posted before the lines are walked, as their arithmetic reads the rate through headerVAT.
    header().post();
    applyVATToLines();
}

bool TradeDocModel::applyDefaultBank(const Value& org) {
    DocOrgBankChoice bank;
    if (!defaultOrgBank(org, bank))
        return false;
    applyBank(bank);
    return true;
}

void TradeDocModel::applyBank(const DocOrgBankChoice& bank) {
    setValue(QStringLiteral("Bank"), bank.Bank);
    setValue(QStringLiteral("BIK"), bank.BIK);
    setValue(QStringLiteral("Acc"), bank.Acc);
    setValue(QStringLiteral("CorAcc"), bank.CorAcc);
    header().post();
}

void TradeDocModel::applyOrg(const DocOrgChoice& org) {
    // The organisation's fields go in first, because readRates looks the organisation up in the
    // header. takeOrg may leave the header open or already posted, hence the test before the post.
    takeOrg(org, false);
    if (tradeEditing(header()))
        header().post();
    readRates(params().id_Doc == -1);
}

void TradeDocModel::readRates(bool fresh) {
    const Value org = value(tradefield::OrgId);
    Value def;
    m_rates = org.isNull() ? QStringList() : session().DocOrgDetails(1, org, def);
    // For an existing document only the choice of rates is refreshed; the header's rate stays even
    // when the organisation changes.
    if (!fresh || m_rates.isEmpty())
        return;
    const QString rate = def.isNull() ? m_rates.first() : def.toString();
    bool ok = false;
    const double v = QString(rate).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok)
        setVAT(v);
}

void TradeDocModel::applyCurrencyNames() {
    // Without a current currency row the names already in the header stay.
    if (!m_currencies.active() || m_currencies.isEmpty())
        return;
    setValue(tradefield::DocCurName, m_currencies.fieldByName(tradefield::DocCurName)->value());
    setValue(tradefield::DocCurPartName, m_currencies.fieldByName(tradefield::DocCurPartName)->value());
    header().post();
}

QVector<QPair<QString, QString>> TradeDocModel::partiesRequired() const {
    // The three parties' names share the label «Название»: their groups tell them apart.
    const auto name = [](const QString& group) -> QString { return group + QStringLiteral(": Название"); };
    return {{docfield::DocDate, DocTexts::ChangeDocDate},
            {tradefield::OrgName, name(TradeTexts::GrpSender)},
            {tradefield::RCName, name(TradeTexts::GrpReceiver)},
            {tradefield::PayerName, name(TradeTexts::GrpPayer)}};
}

void TradeDocModel::takeReprSides(const Repr& r, const Value& name) {
    // The field names are put together from the prefix, so "RC_Bank" and "Payer_Bank" receive the
    // same value.
    for (const QString& side : {QStringLiteral("RC_"), QStringLiteral("Payer_")}) {
        setValue(side + QStringLiteral("Name"), name);
        setValue(side + QStringLiteral("Address"), r.Address);
        setValue(side + QStringLiteral("Bank"), r.Bank);
        setValue(side + QStringLiteral("BIK"), r.BIK);
        setValue(side + QStringLiteral("Acc"), r.Acc);
        setValue(side + QStringLiteral("CorAcc"), r.CorAcc);
    }
}

QVector<Value> TradeDocModel::wareDetails(const Value& goods) {
    if (goods.isNull())
        return QVector<Value>(6);
    const qint64 id = goods.toInt();
    // Answers are kept by ware id for the life of the model, so a ware repeated on several lines
    // costs one server call.
    if (const auto it = m_wares.constFind(id); it != m_wares.cend())
        return *it;
    QVector<Value> args(7);
    args[0] = goods;
    QVector<Value> details(6);
    // The call takes the ware in args[0] and answers in the six places after it. Any result other
    // than 1 leaves six Nulls, and these are remembered too, so a failed ware is not asked again.
    if (session().rsCA->call(names::method::Doc_GoodsGetProp, args).toInt() == 1)
        details = args.mid(1);
    m_wares.insert(id, details);
    return details;
}

void TradeDocModel::prefill(const ClientDataSet* oper, ClientDataSet* operLines) {
    const Value vatIn = tradeOperValue(oper, QStringLiteral("VATIn"));
    // A missing "VATIn" means that the sums already hold VAT. The flag is kept for loaded, which
    // runs the correction once the rate is known.
    m_vatIn = vatIn.isNull() || vatIn.toBool();
    const Value repr = tradeOperValue(oper, QStringLiteral("id_Repr"));
    QVector<Value> r(9);
    r[0] = repr;
    // When the call is skipped, r[1] to r[8] stay Null, and takeRepr still receives the name.
    if (!repr.isNull() && readsReprDetails())
        session().rsCA->call(names::method::Doc_ReprGetProp, r);
    // Repr is filled by position, so this order has to follow the order of its fields.
    takeRepr({r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]},
             tradeOperValue(oper, QStringLiteral("ReprName")));
    const Value sysCur = tradeOperValue(oper, QStringLiteral("Id_CurrencySys"));
    setValue(tradefield::DocCur,
             sysCur.isNull() ? tradeOperValue(oper, QStringLiteral("Id_CurrencyOper")) : sysCur);
    header().post();
    if (operLines) {
        Field* summ = lines().fieldByName(tradefield::SummWare);
        copyOperLines(*operLines, [this, summ](const ClientDataSet& src) {
            // The sum is written before takeLine, so an override can count on finding it in the
            // line.
            summ->setValue(operLineSum(src));
            takeLine(src);
        });
    }
    const Value business = value(docfield::Business);
    if (!business.isNull())
        prefillOrg(business);
}

void TradeDocModel::prefillOrg(const Value& business) {
    DataModule::DefOrg org;
    if (!session().GetDefOrg(business.toInt(), org))
        return;
    // Filled by position as well; the flag tells takeOrg that this is the default organisation and
    // not one the user chose.
    takeOrg({org.id_Doc_Org, org.Name, org.INN, org.KPP, org.Chief, org.Accountant, org.OKPO, org.OKPD,
             org.Address},
            true);
    if (tradeEditing(header()))
        header().post();
}

void TradeDocModel::loaded() {
    const bool fresh = params().id_Doc == -1;
    if (!fresh)
        calcStoredLines();
    const Value business = value(docfield::Business);
    if (!business.isNull()) {
        session().LocateDocCurrency(m_currencies, fresh ? &header() : nullptr, tradefield::DocCur,
                                    business.toInt(), fresh ? -1 : 0, value(tradefield::DocCur));
    }
    // The default rate has to be in place before the sums are raised below, as each line's own VAT
    // field supplies the percentage.
    readRates(fresh);
    if (fresh && !m_vatIn) {
        // The operation's sums are without VAT: the document's lines carry it on top.
        ClientDataSet& l = lines();
        ControlsDisabler quiet(l);
        for (l.first(); !l.eof(); l.next()) {
            const double vat = l.fieldByName(tradefield::VAT)->asFloat();
            l.edit();
            // A sum of 500 at 20% becomes 600, and the post then finds 100 of VAT in it. The step
            // is not repeatable: a second pass would raise the sums again.
            l.fieldByName(tradefield::SummWare)
                ->setValue(
                    tradeMoney(l.fieldByName(tradefield::SummWare)->asFloat() * (vat + 100.0) / 100.0));
            l.post();
        }
    }
}

void TradeDocModel::fillRecord(PackedRecord& rec) const {
    rec.fillFrom(header());
    const Value cur = value(tradefield::DocCur);
    // Overrides what fillFrom copied, so that a document without a currency sends 0 and not Null.
    rec.set(tradefield::DocCur, Value(cur.isNull() ? 0 : cur.toInt()));
}

QString TradeDocModel::requisites(const QString& prefix, const QString& name) const {
    const auto part = [this, &prefix](const char* field) {
        const Value v = value(prefix + QLatin1String(field));
        if (v.isNull())
            return QString();
        return QLatin1String(field) == QLatin1String("BIK") ? BankCodeText(v) : v.toString().trimmed();
    };
    QString text = value(name).toString();
    const std::pair<const char*, const char*> parts[] = {
        {", ", "Address"}, {", р/с ", "Acc"}, {" в ", "Bank"}, {", БИК ", "BIK"}, {", корр/с ", "CorAcc"}};
    // Each lead-in is added only with its value, so an absent requisite leaves no stray comma or
    // label. The prefix picks the party: "RC_" reads "RC_Address", "RC_Acc" and so on.
    for (const auto& [lead, field] : parts)
        if (const QString p = part(field); !p.isEmpty())
            text += QString::fromUtf8(lead) + p;
    return keepWordGroups(text);
}

QPair<QString, QString> TradeDocModel::currencyNames() const {
    const Field* curName = m_currencies.findField(tradefield::DocCurName);
    const Field* partName = m_currencies.findField(tradefield::DocCurPartName);
    const bool located = m_currencies.active() && !m_currencies.isEmpty();
    // Each name falls back on its own to the one saved in the header, when the list has no current
    // row or lacks that field.
    return {located && curName ? curName->asString() : value(tradefield::DocCurName).toString(),
            located && partName ? partName->asString() : value(tradefield::DocCurPartName).toString()};
}

QString TradeDocModel::currencyText(const QString& field) const {
    const Field* f =
        m_currencies.active() && !m_currencies.isEmpty() ? m_currencies.findField(field) : nullptr;
    if (f)
        return f->asString().trimmed();
    const Field* own = header().findField(field);
    return own ? own->asString().trimmed() : QString();
}

QString TradeDocModel::totalInWords(qint64 units) const {
    return QStringLiteral("Всего отпущено на сумму ") + sumInWords(units);
}

QString TradeDocModel::sumInWords(qint64 units) const {
    const auto [cur, part] = currencyNames();
    // The units go into Currency directly, without passing through a double, so large sums lose no
    // digits.
    Currency amount;
    amount.units = units;
    return DocMoney::of(Value(amount)).inWords(cur, part);
}

qint64 TradeDocModel::linesTotal() const {
    const ClientDataSet& l = lines();
    const Field* summ = l.findField(tradefield::SummWare);
    qint64 total = 0;
    // A missing sum field ends the loop at once and gives 0. Reading by index leaves the current
    // line where it is.
    for (int i = 0; summ && i < l.visibleRowCount(); ++i) {
        const Value s = l.valueAt(i, summ->index());
        total += s.isNull() ? 0 : s.toCurrency().units;
    }
    return total;
}

Value TradeDocModel::amountTotal() const {
    const ClientDataSet& l = lines();
    const Field* measure = l.findField(QStringLiteral("MesName"));
    // Every row is compared with the first, ignoring surrounding spaces. With one line, no lines
    // or no "MesName" field there is nothing to compare, and the plain sum is returned.
    for (int i = 1; measure && i < l.visibleRowCount(); ++i)
        if (l.valueAt(i, measure->index()).toString().trimmed() !=
            l.valueAt(0, measure->index()).toString().trimmed())
            return Value();
    return Value(linesSum(tradefield::Amount));
}

double TradeDocModel::linesSum(const QString& field) const {
    const ClientDataSet& l = lines();
    const Field* f = l.findField(field);
    double total = 0;
    for (int i = 0; f && i < l.visibleRowCount(); ++i) {
        const Value v = l.valueAt(i, f->index());
        total += v.isNull() ? 0.0 : v.toDouble();
    }
    return total;
}
