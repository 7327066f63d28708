/*
 * Keeps the figures of a document's lines in step with each other: the sum is the master value,
 * and VAT, the sum without it and the price are worked out from it whenever a line is posted. The
 * constructor hangs calcLine on the lines' beforePost, so other methods trigger the arithmetic by
 * editing and posting a row. The rate is read from the header, which must therefore hold it before
 * lines are posted. For a new document prefillPriced notes whether the operation's sums hold VAT,
 * and loaded acts on that note afterwards.
 */
#include "documents/model/PricedDocModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/SummToWords.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocPrefill.h"
#include "platform/data/Field.h"

#include <QScopeGuard>
#include <cmath>

using namespace ravel;

namespace {

Value pricedMoney(double v) {
    return Value(Currency::fromDouble(v));
}

// A missing dataset and an absent field both read as Null, so callers have one case to test.
Value pricedOperValue(const ClientDataSet* ds, const QString& name) {
    const Field* f = ds ? ds->findField(name) : nullptr;
    return f ? f->value() : Value();
}

} // namespace

PricedDocModel::PricedDocModel(DataModule& session, const DocKind& kind, bool priceWithVAT)
    : DocModel(session, kind), m_priceWithVAT(priceWithVAT) {
    m_currencies.setProvider(session.rsCA, names::provider::dsDocCurGetList);
    ClientDataSet& l = lines();
    // Sizes are decimal places: the figures print as numbers.
    for (const QString& name : {pricedfield::Price, pricedfield::Price0, pricedfield::VAT})
        l.addField(name, FieldType::Currency, 2, FieldKind::InternalCalc);
    for (const QString& name : {pricedfield::WoVAT, pricedfield::VATVal})
        l.addField(name, FieldType::Currency, 4, FieldKind::InternalCalc);
    l.addField(pricedfield::Amount0, FieldType::Float, 0, FieldKind::InternalCalc);
    // The rate is read at each post, not captured here, so a rate set later reaches the lines
    // through the same hook.
    l.beforePost = [this](ClientDataSet& ds) { calcLine(ds, headerVAT(), m_priceWithVAT); };
}

double PricedDocModel::round4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}

double PricedDocModel::headerVAT() const {
    return value(pricedfield::VAT).toDouble();
}

// Price0 and Amount0 hold what the last run left, and a difference from them shows what was typed.
// A sum of 120 for 2 pieces at 20% holds 20 of VAT and 100 without it, so the act's price is 50.
// Typing 55 as the price gives 55 * 2 * 1.2 = 132; typing 3 as the quantity instead gives 120 * 3
// / 2 = 180, and the price stays 50.
void PricedDocModel::calcLine(ClientDataSet& ds, double vat, bool priceWithVAT) {
    Field* price = ds.fieldByName(pricedfield::Price);
    Field* price0 = ds.fieldByName(pricedfield::Price0);
    Field* amount = ds.fieldByName(pricedfield::Amount);
    Field* amount0 = ds.fieldByName(pricedfield::Amount0);
    Field* summ = ds.fieldByName(pricedfield::SummWare);
    const double a = amount->asFloat();
    const double grossUp = priceWithVAT ? 1.0 : (100.0 + vat) / 100.0;
    // On the first run over a stored line the calculated fields are still Null, so neither test
    // passes and the stored sum stands.
    const bool typedPrice = !price->isNull() && !price0->isNull() && price->asFloat() != price0->asFloat();
    // An empty former quantity with a price counts as 0.
    const bool hadAmount = !amount0->isNull() || !price->isNull();
    const bool typedAmount = !amount->isNull() && hadAmount && a != amount0->asFloat();
    // One typed value rewrites the sum once: a price and a quantity typed together do not scale it twice.
    if (typedPrice) {
        summ->setValue(pricedMoney(price->asFloat() * a * grossUp));
    } else if (typedAmount) {
        // A quantity that was 0 gives nothing to scale: the line counts from its price.
        const double was = amount0->asFloat();
        summ->setValue(pricedMoney(was == 0 ? price->asFloat() * a * grossUp : summ->asFloat() * a / was));
    }
    const double s = summ->asFloat();
    const double vatVal = round4(s * vat / (vat + 100.0));
    // Taken by subtraction so that the two parts add up to the sum: 100 at 20% splits into 16.6667
    // and 83.3333.
    const double without = round4(s - vatVal);
    ds.fieldByName(pricedfield::VAT)->setValue(pricedMoney(vat));
    ds.fieldByName(pricedfield::VATVal)->setValue(pricedMoney(vatVal));
    ds.fieldByName(pricedfield::WoVAT)->setValue(pricedMoney(without));
    // With no quantity there is nothing to divide by; the price already there is kept for a
    // quantity typed later.
    if (a != 0)
        price->setValue(pricedMoney((priceWithVAT ? s : without) / a));
    // The memory is refreshed last and from the fields' own values, after rounding to money, so an
    // untouched line compares equal at its next post.
    price0->setValue(price->value());
    amount0->setValue(amount->value());
}

void PricedDocModel::calcStoredLines() {
    ClientDataSet& l = lines();
    if (!l.active() || l.isEmpty())
        return;
    const int row = l.recNo();
    ControlsDisabler quiet(l);
    const bool logged = l.logChanges();
    // The recalculation is for display, so it must not enter the change log; the guard puts the
    // former setting back on every way out.
    l.setLogChanges(false);
    const auto restore = qScopeGuard([&] { l.setLogChanges(logged); });
    for (l.first(); !l.eof(); l.next()) {
        l.edit();
        l.post();
    }
    l.setRecNo(row);
}

// The sums stay and only their split moves: 120 holds 20 of VAT at 20% but 10.9091 at 10%. The
// change log is not switched off here as it is in calcStoredLines.
void PricedDocModel::applyVATToLines() {
    ClientDataSet& l = lines();
    if (!l.active() || l.isEmpty())
        return;
    // A line still being edited is posted before the walk starts, so what was typed in it goes
    // through calcLine first.
    if (l.state() == DataSetState::Edit || l.state() == DataSetState::Insert)
        l.post();
    const int row = l.recNo();
    ControlsDisabler quiet(l);
    const Value rate = value(pricedfield::VAT);
    for (l.first(); !l.eof(); l.next()) {
        l.edit();
        l.fieldByName(pricedfield::VAT)->setValue(rate);
        l.post();
    }
    l.setRecNo(row);
}

void PricedDocModel::setVAT(const Value& rate) {
    const Value v = rate.isNull() ? Value() : pricedMoney(rate.toDouble());
    // Compared after conversion to money, the form the header is given; an equal rate leaves the
    // header and the lines untouched.
    if (value(pricedfield::VAT) == v)
        return;
    // The header comes first, because calcLine takes the rate from it and not from the line's own
    // VAT field.
    setValue(pricedfield::VAT, v);
    header().post();
    applyVATToLines();
}

void PricedDocModel::readRates() {
    const Value org = value(pricedfield::OrgId);
    Value def;
    m_rates = org.isNull() ? QStringList() : session().DocOrgDetails(1, org, def);
    // An existing document gets only the list of rates and keeps the rate it was saved with.
    if (params().id_Doc != -1 || m_rates.isEmpty())
        return;
    const QString rate = def.isNull() ? m_rates.first() : def.toString();
    bool ok = false;
    const double v = QString(rate).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok)
        setVAT(v);
}

void PricedDocModel::applyCurrencyNames() {
    if (!m_currencies.active() || m_currencies.isEmpty())
        return;
    setValue(pricedfield::DocCurName, m_currencies.fieldByName(pricedfield::DocCurName)->value());
    setValue(pricedfield::DocCurPartName, m_currencies.fieldByName(pricedfield::DocCurPartName)->value());
    header().post();
}

void PricedDocModel::prefillPriced(const ClientDataSet* oper, ClientDataSet* operLines) {
    const Value vatIn = pricedOperValue(oper, QStringLiteral("VATIn"));
    // An operation without this value counts as having VAT in its sums, so loaded adds nothing to
    // them.
    m_vatIn = vatIn.isNull() || vatIn.toBool();
    const Value sysCur = pricedOperValue(oper, QStringLiteral("Id_CurrencySys"));
    setValue(pricedfield::DocCur,
             sysCur.isNull() ? pricedOperValue(oper, QStringLiteral("Id_CurrencyOper")) : sysCur);
    const QString repr = pricedOperValue(oper, QStringLiteral("ReprName")).toString();
    setValue(pricedfield::Customer, repr.isEmpty() ? Value() : Value(repr));
    header().post();
    if (operLines)
        AppendOperationLines(*operLines, lines(), true);
}

void PricedDocModel::loaded() {
    const bool fresh = params().id_Doc == -1;
    if (!fresh)
        calcStoredLines();
    const Value business = value(docfield::Business);
    if (!business.isNull()) {
        session().LocateDocCurrency(m_currencies, fresh ? &header() : nullptr, pricedfield::DocCur,
                                    business.toInt(), fresh ? -1 : 0, value(pricedfield::DocCur));
    }
    // This has to precede the step below, which raises each sum by the rate the line carries once
    // the default rate is set.
    readRates();
    if (fresh && !m_vatIn) {
        // The operation's sums are without VAT: the document's lines carry it on top.
        ClientDataSet& l = lines();
        ControlsDisabler quiet(l);
        for (l.first(); !l.eof(); l.next()) {
            const double vat = l.fieldByName(pricedfield::VAT)->asFloat();
            l.edit();
            // A sum of 100 at 20% becomes 120, which the post splits into 20 and 100. Running this
            // twice over the same lines would add the VAT twice.
            l.fieldByName(pricedfield::SummWare)
                ->setValue(
                    pricedMoney(l.fieldByName(pricedfield::SummWare)->asFloat() * (vat + 100.0) / 100.0));
            l.post();
        }
    }
}

PricedDocModel::Totals PricedDocModel::totals() const {
    const ClientDataSet& l = lines();
    Totals t;
    if (!l.active())
        return t;
    const int summ = l.fieldByName(pricedfield::SummWare)->index();
    const int amount = l.fieldByName(pricedfield::Amount)->index();
    // Rows are read by index, so the current line does not move. Money is added in whole
    // ten-thousandths, which keeps floating-point error out of the total.
    for (int i = 0; i < l.visibleRowCount(); ++i) {
        const Value s = l.valueAt(i, summ);
        const Value a = l.valueAt(i, amount);
        t.summ += s.isNull() ? 0 : s.toCurrency().units;
        t.amount += a.isNull() ? 0.0 : a.toDouble();
    }
    return t;
}

QString PricedDocModel::totalInWords(qint64 summ) const {
    const Field* curName = m_currencies.findField(pricedfield::DocCurName);
    const Field* partName = m_currencies.findField(pricedfield::DocCurPartName);
    const bool located = m_currencies.active() && !m_currencies.isEmpty();
    const QString cur = located && curName ? curName->asString() : value(pricedfield::DocCurName).toString();
    const QString part =
        located && partName ? partName->asString() : value(pricedfield::DocCurPartName).toString();
    // Kopecks rounded with their carry into the roubles: 0.999 is one rouble, not "100" kopecks.
    const qint64 cents = (summ + (summ >= 0 ? 50 : -50)) / 100;
    // A summ of 1000500 makes 10005 kopecks: 100 goes into words and the remaining 5 prints as
    // "05".
    return SummToWords(QString::number(cents / 100)) + QLatin1Char(' ') + cur + QLatin1Char(' ') +
           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0')) + QLatin1Char(' ') + part;
}
