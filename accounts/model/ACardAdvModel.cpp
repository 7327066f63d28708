/*
 * Loads the postings of the listed accounts and hands them out as display texts, one row at a
 * time. load must come first: it opens the dataset and caches the field pointers that the row
 * methods read at the dataset's current record, so the caller moves the cursor between calls. The
 * title's names come from the first row alone.
 */
#include "accounts/model/ACardAdvModel.h"

#include "accounts/model/AccNames.h"
#include "common/Names.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"

using namespace ravel;

namespace {

QString ACardAdvTextOf(const Field* f) {
    // A missing column and a null value both come out as empty text.
    return f && !f->isNull() ? f->asString() : QString();
}

QString ACardAdvAmountOf(const Field* f) {
    return f ? DisplayFormat::formatValue(f->value(), acc_names::AmountFormat) : QString();
}

} // namespace

ACardAdvModel::ACardAdvModel(DataModule& session) : m_session(session) {
    m_rows.setObjectName(QStringLiteral("cdsACard_Adv"));
}

void ACardAdvModel::load(const ACardAdvParams& params) {
    m_params = params;
    m_rows.close();
    // The cached pointers belong to the result just closed and are dropped with it. If the list is
    // empty or opening fails, the names stay blank and isTextRow answers false.
    m_fields = Fields{};
    m_accountName.clear();
    m_currencyName.clear();
    if (params.list.isEmpty())
        return;
    CardPrepareListRows(m_rows, m_session, names::provider::dsACard_Adv, params.list, params.dateFrom,
                        params.dateTo);
    m_rows.open();
    m_fields.num = m_rows.findField(QStringLiteral("OperNum"));
    m_fields.account = m_rows.findField(QStringLiteral("CAName"));
    m_fields.baseIn = m_rows.findField(QStringLiteral("SummSysCurABS_K"));
    m_fields.baseOut = m_rows.findField(QStringLiteral("SummSysCurABS_D"));
    m_fields.sumOut = m_rows.findField(QStringLiteral("OperSummABS_D"));
    m_fields.curOut = m_rows.findField(QStringLiteral("CurrencyOperShortName_D"));
    m_fields.total = m_rows.findField(acc_names::fTotalRez);
    m_fields.sumIn = m_rows.findField(QStringLiteral("OperSummABS_K"));
    m_fields.curIn = m_rows.findField(QStringLiteral("CurrencyOperShortName_K"));
    m_fields.isRes = m_rows.findField(QStringLiteral("isRes"));
    m_fields.extInfo = m_rows.findField(QStringLiteral("ExtInfo"));
    if (m_rows.isEmpty())
        return;
    m_rows.first();
    m_accountName = ACardAdvTextOf(m_fields.account);
    m_currencyName = ACardAdvTextOf(m_rows.findField(QStringLiteral("NAMEMain")));
}

QString ACardAdvModel::printTitle() const {
    return m_accountName + QStringLiteral(" (валюта ") + m_currencyName + QLatin1Char(')');
}

bool ACardAdvModel::isTextRow() {
    return m_fields.isRes && m_fields.isRes->asBoolean();
}

QString ACardAdvModel::textOfRow() {
    return ACardAdvTextOf(m_fields.extInfo);
}

QStringList ACardAdvModel::operationCells() {
    // Null, not zero, decides the side: incoming null and outgoing 150 shows 150, while an
    // incoming 0 is kept and shown even beside an outgoing 150.
    const Field* base = m_fields.baseIn && !m_fields.baseIn->isNull() ? m_fields.baseIn : m_fields.baseOut;
    // Eight texts in the order of grid columns 1 to 8; the grid makes the sixth bold by its
    // position.
    return {ACardAdvTextOf(m_fields.num),     ACardAdvTextOf(m_fields.account),
            ACardAdvAmountOf(base),           ACardAdvAmountOf(m_fields.sumOut),
            ACardAdvTextOf(m_fields.curOut),  ACardAdvAmountOf(m_fields.total),
            ACardAdvAmountOf(m_fields.sumIn), ACardAdvTextOf(m_fields.curIn)};
}
