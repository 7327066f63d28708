#include "accounts/model/ACardModel.h"

#include "accounts/model/AccNames.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/data/TextOrder.h"
#include "platform/net/ServerConnection.h"

#include <algorithm>

using namespace ravel;

namespace {

Value ACardDayStart(const QDate& d) {
    return d.isValid() ? Value(DateTime::fromDate(d.year(), d.month(), d.day())) : Value();
}

Value ACardDayEnd(const QDate& d) {
    return d.isValid() ? Value(DateTime::fromDate(d.year(), d.month(), d.day(), 23, 59, 59, 999)) : Value();
}

} // namespace

ACardModel::ACardModel(DataModule& session) : m_session(session) {
    m_rows.setObjectName(QStringLiteral("cdsBalanceBy"));
    m_currencies.setObjectName(QStringLiteral("cdsCur"));
    fillDocItems({});
}

void ACardModel::load(const ACardParams& params) {
    m_params = params;
    m_rows.close();
    m_accountName.clear();
    m_currencyName.clear();
    m_resultBusiness = Value();
    if (params.id_Acc.isNull())
        return;
    m_rows.setProvider(m_session.rsCA, names::provider::dsACard);
    m_rows.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    m_rows.setParam(acc_names::pDateFrom, ACardDayStart(params.dateFrom));
    m_rows.setParam(acc_names::pDateTo, ACardDayEnd(params.dateTo));
    m_rows.setParam(acc_names::pIdAcc, params.id_Acc);
    m_rows.setParam(acc_names::pIdUser, m_session.id_User);
    m_rows.setParam(acc_names::pIdCurrency, params.id_Currency);
    m_rows.setParam(acc_names::pDOC, params.doc);
    m_rows.open();
    if (m_rows.isEmpty())
        return;
    m_rows.first();
    if (Field* f = m_rows.findField(QStringLiteral("CAName")))
        m_accountName = f->asString();
    if (Field* f = m_rows.findField(QStringLiteral("NAMEMain")))
        m_currencyName = f->asString();
    if (Field* f = m_rows.findField(QStringLiteral("id_business")))
        m_resultBusiness = f->value();
}

QString ACardModel::printTitle() const {
    return m_accountName + QStringLiteral(" (валюта ") + m_currencyName + QLatin1Char(')');
}

void ACardModel::fillDocItems(const QVector<ACardDocItem>& extra) {
    m_docItems = {{QString(), Value()},
                  {QStringLiteral("Осн. платежа/накладная"), 1},
                  {QStringLiteral("Пл. поручение/Счет фактура"), 2},
                  {QStringLiteral("Договор"), 3},
                  {QStringLiteral("Комментарий"), 4},
                  {QStringLiteral("Счет"), 5},
                  {QStringLiteral("Чужой объект"), 6}};
    m_docItems += extra;
    std::stable_sort(m_docItems.begin(), m_docItems.end(), [](const ACardDocItem& a, const ACardDocItem& b) {
        return TextOrder::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
}

bool ACardModel::setBusiness(const Value& business) {
    if (business.isNull() || (!m_business.isNull() && business.toInt() == m_business.toInt()))
        return false;
    // Both lists are read aside and taken only once both arrived.
    ClientDataSet currencies;
    currencies.setProvider(m_session.rsCA, names::provider::dsCur2);
    currencies.setParam(QStringLiteral("@FastAccess"), true);
    currencies.setParam(QStringLiteral("@AvForPay"), true);
    currencies.setParam(QStringLiteral("@id_Bsn"), business);
    currencies.open();
    ClientDataSet extData;
    extData.setProvider(m_session.rsCA, names::provider::dsExtDataDict);
    extData.setParam(QStringLiteral("@id_business"), business);
    extData.open();
    QVector<ACardDocItem> extra;
    for (extData.first(); !extData.eof(); extData.next()) {
        if (extData.fieldByName(QStringLiteral("Visible"))->asBoolean() &&
            extData.fieldByName(QStringLiteral("Type"))->asInteger() == 2)
            extra.append({extData.fieldByName(QStringLiteral("ParName"))->asString(),
                          Value(-extData.fieldByName(QStringLiteral("NumPrm"))->asInteger())});
    }
    m_currencies.close();
    m_currencies.params() = currencies.params();
    m_currencies.setData(currencies.data());
    fillDocItems(extra);
    m_business = business;
    return true;
}

int ACardModel::docIndexOf(const Value& value) const {
    if (value.isNull())
        return -1;
    for (int i = 0; i < m_docItems.size(); ++i) {
        if (!m_docItems[i].value.isNull() && m_docItems[i].value.toInt() == value.toInt())
            return i;
    }
    return -1;
}

bool ACardModel::isTextRow(int row) {
    m_rows.setRecNo(row + 1);
    Field* f = m_rows.findField(QStringLiteral("isRes"));
    return f && f->asBoolean();
}

QVector<CardRun> ACardModel::rateDifferenceGroups() {
    QVector<int> vids;
    if (!m_rows.active())
        return {};
    Field* vid = m_rows.fieldByName(acc_names::fOperVid);
    Field* res = m_rows.findField(QStringLiteral("isRes"));
    vids.reserve(m_rows.recordCount());
    for (m_rows.first(); !m_rows.eof(); m_rows.next())
        vids.append(res && res->asBoolean() ? 0 : static_cast<int>(vid->asInteger()));
    m_rows.first();
    return RateDifferenceRuns(vids);
}

int ACardModel::imageOf(int operVid) {
    switch (operVid) {
    case 1:
    case 101:
        return 1;
    case 2:
    case 102:
        return 0;
    case 3:
    case 103:
        return 2;
    case 4:
        return 5;
    case -1:
        return 6;
    default:
        return -1;
    }
}
