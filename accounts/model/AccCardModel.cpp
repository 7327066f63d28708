/*
 * Turns one server result into the lines, totals and groups of the account card, and keeps the
 * columns and currencies of the current business. load() sends the request and at once reads the
 * leading summary rows into members; lines() then walks the same rows to build the order shown,
 * and the two group builders take that list back to find runs in it. All of them move the one
 * cursor of the result. Business changes go by a separate path, setBusiness(), which leaves the
 * result alone.
 */
#include "accounts/model/AccCardModel.h"

#include "accounts/model/AccNames.h"
#include "accounts/model/CardRequest.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

using namespace ravel;

namespace {

// The smallest turnover shown; below it a sum is rounding left over from the rates.
constexpr qint64 AccCardTurnoverFloorUnits = 50; // 0.005 in Currency units

} // namespace

// Asks by the name of the result field, not of the request parameter: the answer for "ReprName"
// becomes the switch that load() sends as "@Repr", and "TotalRez" the one sent as "@CalcRez".
AccCardSwitches AccCardSwitches::from(const std::function<bool(const QString&)>& shown) {
    AccCardSwitches s;
    s.repr = shown(acc_names::fReprName);
    s.src = shown(acc_names::fSrcName);
    s.impPayBasic = shown(acc_names::fImpPayBasic);
    s.accInvPayAssignment = shown(acc_names::fAccInvPayAssignment);
    s.contract = shown(acc_names::fContract);
    s.opComment = shown(acc_names::fOpComment);
    s.calcRez = shown(acc_names::fTotalRez);
    return s;
}

// The columns start as the standard ones with the layout counted as read, so a layout may be
// stored under business "0" before a business is set.
AccCardModel::AccCardModel(DataModule& session, CardOwnerKind kind)
    : m_session(session), m_kind(kind), m_columns(standardColumns()) {
    m_rows.setObjectName(QStringLiteral("cdsBalanceBy"));
    m_currencies.setObjectName(QStringLiteral("cdsCur"));
}

// Built once, at the first call, and shared by every model; setBusiness() appends to a copy, so
// one business's columns do not reach another's.
const QVector<AccCardColumn>& AccCardModel::standardColumns() {
    static const QVector<AccCardColumn> columns{
        {QStringLiteral("Комментарий"), acc_names::fOpComment},
        {QStringLiteral("Представитель"), acc_names::fReprName},
        {QStringLiteral("Баланс"), acc_names::fTotalRez},
        {QStringLiteral("Осн. платежа/накладная"), acc_names::fImpPayBasic},
        {QStringLiteral("Пл. поручение/Счет фактура"), acc_names::fAccInvPayAssignment},
        {QStringLiteral("Договор"), acc_names::fContract},
        {QStringLiteral("Свой объект"), acc_names::fSrcName},
    };
    return columns;
}

// Business 7 gives the path followed by "\TAccCard_v2qqq7" for an account and "\TBalance_v2qqq7"
// for a counterparty. The list card returns before the business is looked at. Changing any of
// these strings cuts the card off from layouts stored under the old key.
QString AccCardModel::layoutKey(const QString& regKeyPath) const {
    if (m_kind == CardOwnerKind::AccountList)
        return regKeyPath + QStringLiteral("\\TAccCard_adv_v2qqq0");
    const QString bsn = m_business.isNull() ? QStringLiteral("0") : QString::number(m_business.toInt());
    const QString window = m_kind == CardOwnerKind::Counterparty ? QStringLiteral("\\TBalance_v2qqq")
                                                                 : QStringLiteral("\\TAccCard_v2qqq");
    return regKeyPath + window + bsn;
}

bool AccCardModel::setBusiness(const Value& business) {
    if (m_kind == CardOwnerKind::AccountList)
        return setListBusiness(business);
    // The null test on the current business comes before the comparison, so the first business set
    // is read whatever its number.
    if (business.isNull() || (!m_business.isNull() && business.toInt() == m_business.toInt()))
        return false;
    // Both lists are read aside and taken only once both arrived: a refused read leaves the card whole on
    // its former business.
    ClientDataSet currencies;
    ClientDataSet extData;
    CardReadBusiness(m_session, business, currencies, extData);

    QVector<AccCardColumn> columns = standardColumns();
    static const QString kinds[] = {QStringLiteral("Dig"), QStringLiteral("Str"), QStringLiteral("Date")};
    for (extData.first(); !extData.eof(); extData.next()) {
        if (!extData.fieldByName(QStringLiteral("Visible"))->asBoolean())
            continue;
        const qint64 type = extData.fieldByName(QStringLiteral("Type"))->asInteger();
        // The type is used as an index into the three prefixes below, so anything outside 1 to 3
        // has to be dropped first.
        if (type < 1 || type > 3)
            continue;
        // The field name is joined from the prefix of the type and the parameter's number: type 1
        // with number 2 reads "Dig2", type 3 with number 1 reads "Date1".
        columns.append({extData.fieldByName(QStringLiteral("ParName"))->asString(),
                        kinds[type - 1] + extData.fieldByName(QStringLiteral("NumPrm"))->asString()});
    }
    CardTakeCurrencies(m_currencies, currencies);
    m_columns = columns;
    m_business = business;
    // From here mayStoreLayout() is false until the window calls layoutRead(); otherwise the fresh
    // default columns could be stored under the new business's key.
    m_layoutRead = false;
    return true;
}

// Any number of 0 or less counts as no business. With business 5 current, -1 closes the currencies
// and returns true; a second -1 changes nothing and returns false. Columns and the layout flag
// stay as they are, since the list card has one layout for all businesses.
bool AccCardModel::setListBusiness(const Value& business) {
    if (business.isNull() || business.toInt() <= 0) {
        if (m_business.isNull())
            return false;
        m_currencies.close();
        m_business = Value();
        return true;
    }
    if (!m_business.isNull() && business.toInt() == m_business.toInt())
        return false;
    // Read aside: a refused read leaves the card on its former business.
    ClientDataSet currencies;
    CardReadCurrencies(m_session, business, currencies);
    CardTakeCurrencies(m_currencies, currencies);
    m_business = business;
    return true;
}

bool AccCardModel::accountInfo(qint64 id_Acc, QString* name, Value* business) {
    return CardOwnerInfo(m_session, m_kind, id_Acc, name, business);
}

QDate AccCardModel::firstOperationDay() {
    if (m_business.isNull() || m_business.toInt() <= 0)
        return {};
    QVector<Value> args{m_business, Value()};
    // The server's answer comes in two parts: the return value must be 1, and the day is written
    // into the second argument, which goes out as Null. The time of day is cut off.
    if (m_session.rsCA->call(names::method::GetBsnFirstOperDate, args).toInt() != 1 || args[1].isNull())
        return {};
    return args[1].toDateTime().date();
}

void AccCardModel::load(const AccCardParams& params) {
    m_params = params;
    m_rows.close();
    // The summary is reset before the owner check, so a request that ends early does not show the
    // totals of the former result beside closed rows.
    m_resultCurrencies.clear();
    m_baseOpening = m_baseClosing = Currency();
    m_baseCurName.clear();
    const bool settlements = m_kind == CardOwnerKind::Counterparty;
    if (m_kind == CardOwnerKind::AccountList) {
        CardPrepareListRows(m_rows, m_session, names::provider::dsAccAdv, params.list, params.dateFrom,
                            params.dateTo);
        // The user and the currency are set here for the list card only; for a single owner the
        // currency goes in through CardPrepareOwnerRows.
        m_rows.setParam(acc_names::pIdUser, m_session.id_User);
        m_rows.setParam(acc_names::pIdCurrency, params.id_Currency);
    } else {
        const Value& owner = settlements ? params.id_ContrAgent : params.id_Acc;
        if (owner.isNull() && (!settlements || params.id_Repr.isNull()))
            return;
        CardPrepareOwnerRows(m_rows, m_session, settlements ? names::provider::dsB2 : names::provider::dsA2,
                             m_kind, owner, params.dateFrom, params.dateTo, params.id_Currency);
    }
    if (settlements)
        m_rows.setParam(acc_names::pDet, params.det);
    // The switches go with every kind of card and, like the other parameters, must be set before
    // open() sends the request.
    const AccCardSwitches& s = params.switches;
    m_rows.setParam(acc_names::pRepr, s.repr);
    m_rows.setParam(acc_names::pSrc, s.src);
    m_rows.setParam(acc_names::pImpPayBasic, s.impPayBasic);
    m_rows.setParam(acc_names::pAccInvPayAssignment, s.accInvPayAssignment);
    m_rows.setParam(acc_names::pContract, s.contract);
    m_rows.setParam(acc_names::pOpComment, s.opComment);
    m_rows.setParam(acc_names::pCalcRez, s.calcRez);
    m_rows.open();
    readSummary();
}

void AccCardModel::readSummary() {
    Field* nnn = m_rows.fieldByName(acc_names::fNNN);
    // Stops at the first row whose NNN is 0 or more, so it relies on the server putting summary
    // rows first; one placed after an operation would not be read. Negative numbers other than the
    // two known ones are passed over. An empty result leaves the totals at zero.
    for (m_rows.first(); !m_rows.eof() && nnn->asInteger() < 0; m_rows.next()) {
        const qint64 kind = nnn->asInteger();
        if (kind == acc_names::NNNBase) {
            m_baseOpening = m_rows.fieldByName(acc_names::fS1)->asCurrency();
            m_baseClosing = m_rows.fieldByName(acc_names::fS2)->asCurrency();
            m_baseCurName = m_rows.fieldByName(acc_names::fCurrencyShortName)->asString();
        } else if (kind == acc_names::NNNCurrency) {
            AccCardCurrency c;
            c.id = m_rows.fieldByName(acc_names::fIdCurrencyOffer)->asInteger();
            c.name = m_rows.fieldByName(acc_names::fCurrencyShortName)->asString();
            c.s1 = m_rows.fieldByName(acc_names::fS1)->asCurrency();
            c.s2 = m_rows.fieldByName(acc_names::fS2)->asCurrency();
            c.sumIn = m_rows.fieldByName(acc_names::fSumIN)->asCurrency();
            c.sumOut = m_rows.fieldByName(acc_names::fSumOUT)->asCurrency();
            m_resultCurrencies.append(c);
        }
    }
    m_rows.first();
}

// With entries of ids 1, 3, 3 the id 3 gives index 2.
int AccCardModel::currencyIndex(const Value& id) const {
    if (id.isNull())
        return -1;
    // The last entry of an id, as the column model finds it.
    for (int i = static_cast<int>(m_resultCurrencies.size()) - 1; i >= 0; --i) {
        if (m_resultCurrencies[i].id == id.toInt())
            return i;
    }
    return -1;
}

QVector<AccCardLine> AccCardModel::lines() {
    using K = AccCardLine::Kind;
    QVector<AccCardLine> out;
    if (!m_rows.active())
        return out;
    // The five extra places are the two opening lines and the three footer lines.
    out.reserve(m_rows.recordCount() + 5);
    out.append({K::Opening, 0});
    out.append({K::OpeningByCurrency, 0});
    bool footerWritten = false;
    auto footer = [&] {
        out.append({K::Turnover, 0});
        out.append({K::ClosingByCurrency, 0});
        out.append({K::Closing, 0});
        footerWritten = true;
    };
    Field* nnn = m_rows.fieldByName(acc_names::fNNN);
    Field* vid = m_rows.fieldByName(acc_names::fOperVid);
    const int count = m_rows.recordCount();
    for (int rec = 1; rec <= count; ++rec) {
        m_rows.setRecNo(rec);
        if (nnn->asInteger() < 0)
            continue;
        // The first operation of kind -1 brings the footer in before it, once. With records 1 and
        // 2 as summary, 3 of kind 1 and 4 of kind -1, the lines are the two opening ones,
        // operation 3, turnover, both closing ones, operation 4.
        if (!footerWritten && vid->asInteger() == -1)
            footer();
        out.append({K::Operation, rec});
    }
    // Without a rate difference the footer ends the list; an open result with no operations still
    // gets all five fixed lines.
    if (!footerWritten)
        footer();
    if (count > 0)
        m_rows.first();
    return out;
}

// The lines must come from lines() on the result now open, because their record numbers are used
// to move its cursor. Each line adds one entry, 0 for those that are not operations, so positions
// in the list are line numbers. The cursor stays on the last operation read.
QVector<CardRun> AccCardModel::rateDifferenceGroups(const QVector<AccCardLine>& lines) {
    QVector<int> vids;
    vids.reserve(lines.size());
    Field* vid = m_rows.active() ? m_rows.fieldByName(acc_names::fOperVid) : nullptr;
    for (const AccCardLine& l : lines) {
        if (l.kind != AccCardLine::Kind::Operation || !vid) {
            vids.append(0);
            continue;
        }
        m_rows.setRecNo(l.record);
        vids.append(static_cast<int>(vid->asInteger()));
    }
    return RateDifferenceRuns(vids);
}

// Works as rateDifferenceGroups() does, with an empty string for the lines that carry no number.
// The number field may be absent; then every entry is empty.
QVector<CardRun> AccCardModel::numberGroups(const QVector<AccCardLine>& lines) {
    QStringList numbers;
    numbers.reserve(lines.size());
    Field* num = m_rows.active() ? m_rows.findField(acc_names::fOperNum) : nullptr;
    for (const AccCardLine& l : lines) {
        if (l.kind != AccCardLine::Kind::Operation || !num) {
            numbers.append(QString());
            continue;
        }
        m_rows.setRecNo(l.record);
        numbers.append(num->asString());
    }
    return EqualNumberRuns(numbers);
}

QString AccCardModel::amountText(Currency v) {
    return DisplayFormat::formatCurrency(v, acc_names::AmountFormat);
}

QString AccCardModel::turnoverText(Currency v) {
    // The absolute value is compared, so small negative sums vanish too: 49 units (0.0049) give an
    // empty text, while 50 and -50 are shown.
    return std::llabs(v.units) < AccCardTurnoverFloorUnits ? QString() : amountText(v);
}

// Uses amountText(), not turnoverText(), so a balance under the turnover floor is still written
// out.
QString AccCardModel::openingTitle(const QDate& from, Currency v, const QString& curName) {
    return QStringLiteral("Входящий остаток на ") + from.toString(QStringLiteral("dd.MM.yyyy")) +
           QStringLiteral("    ") + amountText(v) + QLatin1Char(' ') + curName;
}

QString AccCardModel::closingTitle(const QDate& to, Currency v, const QString& curName) {
    return QStringLiteral("Исходящий остаток на ") + to.toString(QStringLiteral("dd.MM.yyyy")) +
           QStringLiteral("    ") + amountText(v) + QLatin1Char(' ') + curName;
}
