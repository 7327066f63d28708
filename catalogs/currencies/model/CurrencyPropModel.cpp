/*
 * Loads one currency into an editable record, tells what the user changed in it and stores it
 * through the server. load must come first, since it sets the id and business that the other
 * methods rely on. The id then steers the rest: -1 means a new currency, which yields no change
 * lines and is added by save, while another id is edited. A successful add replaces the -1, so a
 * second save of the same object becomes an edit.
 */
#include "catalogs/currencies/model/CurrencyPropModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

Field* curField(ClientDataSet& ds, const char* name) {
    return ds.fieldByName(QLatin1String(name));
}

} // namespace

void CurrencyPropModel::load(qint64 id, qint64 business) {
    m_id = id;
    m_business = business;
    m_sources.setProvider(m_session.rsCA, names::provider::dsURLList);
    // The sources are opened before the record, so the list of them is already there when the
    // record's fields get their values.
    m_sources.open();
    m_record.setProvider(m_session.rsCA, names::provider::dsCurProp);
    m_record.setParam(QStringLiteral("@Id_Currency"), id);
    m_record.open();
    // The new row is appended to the opened data set and posted at once, so isBase, save and the
    // dialog find a current record just as they do for a stored currency.
    if (m_id == -1) {
        m_record.append();
        curField(m_record, "FastAccess")->setValue(false);
        curField(m_record, "AvForPay")->setValue(false);
        curField(m_record, "id_Bsn")->setValue(business);
        curField(m_record, "Value")->setValue(1);
        m_record.post();
    }
}

bool CurrencyPropModel::isBase() const {
    return m_record.fieldByName(QStringLiteral("Base"))->asBoolean();
}

QStringList CurrencyPropModel::changeLines() {
    QStringList lines;
    if (m_id == -1 || m_record.changeCount() == 0)
        return lines;
    const QList<QPair<const char*, QString>> logged{{"Name", "название"},
                                                    {"ShortName", "короткое название"},
                                                    {"ISOCode", "код ISO"},
                                                    {"NumberCode", "цифровой код"},
                                                    {"Value", "единиц к обмену"},
                                                    {"Rate", "курс"},
                                                    {"FastAccess", "быстрый доступ"},
                                                    {"AvForPay", "использование разрешено"},
                                                    {"URLName", "Обновлять с сайта"}};
    // The rate is logged with the four-decimal pattern, the other fields with up to two: a move
    // from 1.2512 to 1.2534 would look like no change at two decimals.
    for (const auto& [field, caption] : logged)
        LogFieldChange(m_record, QLatin1String(field), caption, lines, true,
                       QLatin1String(field) == QLatin1String("Rate") ? QStringLiteral("0.0000")
                                                                     : QStringLiteral("0.##"));
    return lines;
}

// The flags go as the user set them: forcing them to True made every saved currency fast-access and
// payable whatever the dialog showed.
bool CurrencyPropModel::save() {
    // Each return before Commit leaves the transaction uncommitted, which is how a refusal stores
    // nothing.
    ServerTransGuard trans(m_session.rsCA);
    const bool base = isBase();
    // The arguments go by position, so their order must not change. One list serves both calls:
    // the add takes it as it is, the edit with the id put in front. For the base currency the rate
    // goes as Null.
    QVector<Value> args{curField(m_record, "Name")->value(),
                        curField(m_record, "ShortName")->value(),
                        curField(m_record, "ISOCode")->value(),
                        curField(m_record, "NumberCode")->value(),
                        curField(m_record, "FastAccess")->asBoolean(),
                        curField(m_record, "Value")->asInteger(),
                        base ? Value() : Value(curField(m_record, "Rate")->asFloat()),
                        curField(m_record, "AvForPay")->asBoolean(),
                        curField(m_record, "Id_URL")->value(),
                        m_business,
                        curField(m_record, "DocCurPartName")->value()};
    if (m_id == -1) {
        const Value id = m_session.rsCA->call(names::method::CurrencyAdd_2, args);
        if (id.toInt() == -1)
            return false;
        trans.Commit();
        // The id is taken after the commit. If Commit throws, m_id is still -1 and another save
        // adds the currency again instead of editing one that was not stored.
        m_id = id.toInt();
        return true;
    }
    args.prepend(m_id);
    if (m_session.rsCA->call(names::method::CurrencyEdit_2, args).toInt() != 1)
        return false;
    trans.Commit();
    return true;
}
