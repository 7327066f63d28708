/*
 * Fetches the movements of one owner and keeps beside them the title parts, the business's
 * currencies and the additional-information items. Requests and business changes run apart: load()
 * records the business found in the first row without touching the current one, and setBusiness()
 * replaces the two lists without touching the rows. The text-row test and both group builders read
 * through the cursor of the result that rows() hands out, so a call to them moves the current
 * record for whoever else reads it.
 */
#include "accounts/model/ACardModel.h"

#include "accounts/model/AccNames.h"
#include "accounts/model/CardRequest.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/data/TextOrder.h"
#include "platform/net/ServerConnection.h"

#include <algorithm>

using namespace ravel;

ACardModel::ACardModel(DataModule& session, CardOwnerKind kind) : m_session(session), m_kind(kind) {
    m_rows.setObjectName(QStringLiteral("cdsBalanceBy"));
    m_currencies.setObjectName(QStringLiteral("cdsCur"));
    fillDocItems({});
}

void ACardModel::load(const ACardParams& params) {
    m_params = params;
    // Closing and clearing come before the owner check, so a request without an owner leaves no
    // rows or title of the previous one.
    m_rows.close();
    m_accountName.clear();
    m_currencyName.clear();
    m_resultBusiness = Value();
    const bool settlements = m_kind == CardOwnerKind::Counterparty;
    const Value& owner = settlements ? params.id_ContrAgent : params.id_Acc;
    if (owner.isNull() && (!settlements || params.id_Repr.isNull()))
        return;
    CardPrepareOwnerRows(m_rows, m_session,
                         settlements ? names::provider::dsBalanceBy : names::provider::dsACard, m_kind, owner,
                         params.dateFrom, params.dateTo, params.id_Currency);
    if (settlements)
        m_rows.setParam(acc_names::pDet, params.det);
    m_rows.setParam(acc_names::pDOC, params.doc);
    m_rows.open();
    if (m_rows.isEmpty())
        return;
    m_rows.first();
    // The three fields are looked up with findField and tested, so a result lacking one leaves
    // that value as cleared above.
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
    const bool settlements = m_kind == CardOwnerKind::Counterparty;
    m_docItems = {{QString(), Value()},
                  {QStringLiteral("Осн. платежа/накладная"), 1},
                  {QStringLiteral("Пл. поручение/Счет фактура"), 2},
                  {QStringLiteral("Договор"), 3},
                  {QStringLiteral("Комментарий"), 4},
                  {settlements ? QStringLiteral("Представитель") : QStringLiteral("Счет"), 5},
                  {settlements ? QStringLiteral("Свой объект") : QStringLiteral("Чужой объект"), 6}};
    m_docItems += extra;
    // A stable sort keeps items of equal text in the order built: the standard ones before the
    // business's own.
    std::stable_sort(m_docItems.begin(), m_docItems.end(), [](const ACardDocItem& a, const ACardDocItem& b) {
        return TextOrder::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
}

bool ACardModel::setBusiness(const Value& business) {
    if (business.isNull() || (!m_business.isNull() && business.toInt() == m_business.toInt()))
        return false;
    // Both lists are read aside and taken only once both arrived.
    ClientDataSet currencies;
    ClientDataSet extData;
    CardReadBusiness(m_session, business, currencies, extData);
    QVector<ACardDocItem> extra;
    for (extData.first(); !extData.eof(); extData.next()) {
        // Of the visible parameters only those of type 2 become items. Their numbers are negated
        // to stay apart from the standard values 1 to 6: parameter 3 is sent as -3, while 3 means
        // "Договор".
        if (extData.fieldByName(QStringLiteral("Visible"))->asBoolean() &&
            extData.fieldByName(QStringLiteral("Type"))->asInteger() == 2)
            extra.append({extData.fieldByName(QStringLiteral("ParName"))->asString(),
                          Value(-extData.fieldByName(QStringLiteral("NumPrm"))->asInteger())});
    }
    CardTakeCurrencies(m_currencies, currencies);
    fillDocItems(extra);
    m_business = business;
    return true;
}

// Positions come from the sorted list, so an index found before setBusiness() may point at another
// item after it. The empty item holds Null and is passed over.
int ACardModel::docIndexOf(const Value& value) const {
    if (value.isNull())
        return -1;
    for (int i = 0; i < m_docItems.size(); ++i) {
        if (!m_docItems[i].value.isNull() && m_docItems[i].value.toInt() == value.toInt())
            return i;
    }
    return -1;
}

// Leaves the cursor on the asked row: row 0 is record 1. A result without "isRes" has no text
// rows.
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
    // Every row adds one entry, so a position in the list is a row number. Text rows add 0:
    // operation kind 1, a text row, then two of kind -1 give 1, 0, -1, -1.
    for (m_rows.first(); !m_rows.eof(); m_rows.next())
        vids.append(res && res->asBoolean() ? 0 : static_cast<int>(vid->asInteger()));
    m_rows.first();
    return RateDifferenceRuns(vids);
}

QVector<CardRun> ACardModel::numberGroups() {
    if (!m_rows.active())
        return {};
    QStringList numbers;
    Field* num = m_rows.findField(acc_names::fOperNum);
    Field* res = m_rows.findField(QStringLiteral("isRes"));
    numbers.reserve(m_rows.recordCount());
    // Text rows, and all rows when there is no number field, add an empty string to keep positions
    // equal to row numbers.
    for (m_rows.first(); !m_rows.eof(); m_rows.next())
        numbers.append(!num || (res && res->asBoolean()) ? QString() : num->asString());
    m_rows.first();
    return EqualNumberRuns(numbers);
}

// Kinds 101 to 103 share the images of 1 to 3. Image 0 is a real one (kinds 2 and 102), so test
// for none with -1, not with zero.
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
