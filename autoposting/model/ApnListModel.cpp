#include "autoposting/model/ApnListModel.h"

#include "autoposting/model/ApTexts.h"
#include "common/AccrualAnswer.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

Value storedId(const Value& answer) {
    return answer.isNumeric() && answer.toInt() > 0 ? Value(answer.toInt()) : Value();
}

} // namespace

void ApnListModel::bindGroups(ClientDataSet& groups) const {
    groups.setProvider(m_session.rsCA, names::provider::dsAPN);
}

void ApnListModel::openGroups(ClientDataSet& groups, qint64 business) const {
    groups.close();
    groups.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    groups.setParam(QStringLiteral("@id_business"), business);
    groups.open();
}

void ApnListModel::bindLines(ClientDataSet& lines) const {
    lines.setProvider(m_session.rsCA, names::provider::dsAPMItem);
}

void ApnListModel::openLines(ClientDataSet& lines, const Value& group) const {
    lines.close();
    lines.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    lines.setParam(QStringLiteral("@id_APN_Obj"), group);
    lines.open();
}

ModelCheck ApnListModel::checkGroup(const QString& name, const QString& day) {
    if (name.trimmed().isEmpty())
        return ModelCheck::fail(aptext::CapNotAllEntered, aptext::NoName, apnctl::Name);
    if (day.trimmed().isEmpty())
        return ModelCheck::fail(aptext::CapNotAllEntered, aptext::NoDay, apnctl::Day);
    bool number = false;
    const int d = day.trimmed().toInt(&number);
    if (!number || d < 1 || d > 31)
        return ModelCheck::fail(aptext::CapNotAllEntered, accrualanswer::DayOutOfRange, apnctl::Day);
    return ModelCheck::ok();
}

Value ApnListModel::saveGroup(const Value& id, qint64 business, int day, const QString& name) const {
    return storedId(m_session.rsCA->call(names::method::APN_ObjEdit,
                                         {id, business, Value(), Value(), true, day, name.trimmed()}));
}

bool ApnListModel::removeGroup(const Value& id) const {
    const Value answer = m_session.rsCA->call(names::method::APN_ObjDel, {id});
    return answer.isNumeric() && answer.toInt() == 1;
}

bool ApnListModel::loadLine(ApnLine& line) const {
    if (line.id.isNull() || line.id.toInt() <= 0)
        return true;
    ClientDataSet rec;
    rec.setProvider(m_session.rsCA, names::provider::dsAPNItemProp);
    rec.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    rec.setParam(QStringLiteral("@id_APN_AccList"), line.id);
    rec.open();
    if (rec.isEmpty())
        return false;
    auto value = [&](const char* f) { return rec.fieldByName(QLatin1String(f))->value(); };
    line.group = value("id_APN_Obj");
    line.account = value("id_Acc");
    line.accountName = value("AccName").toString();
    line.rate = value("APrc");
    line.percent = !line.rate.isNull();
    line.sum = value("ASumm");
    line.currency = value("Id_Currency");
    return true;
}

ModelCheck ApnListModel::checkLine(const ApnLine& line, const QString& sumText, const QString& rateText) {
    auto fail = [](const QString& text, const QString& control) {
        return ModelCheck::fail(aptext::CapNotAllEntered, text, control);
    };
    if (line.group.isNull())
        return fail(aptext::NoGroup, apnctl::Group);
    if (line.accountName.trimmed().isEmpty())
        return fail(aptext::NoAccount, apnctl::Account);
    if (!line.percent && sumText.trimmed().isEmpty())
        return fail(aptext::NoSum, apnctl::Sum);
    if (!line.percent && line.currency.isNull())
        return fail(aptext::NoCurrency, apnctl::Currency);
    if (line.percent && rateText.trimmed().isEmpty())
        return fail(aptext::NoPercent, apnctl::Rate);
    return ModelCheck::ok();
}

Value ApnListModel::saveLine(const ApnLine& line) const {
    return storedId(
        m_session.rsCA->call(names::method::APN_AccListEdit,
                             {line.id, line.group, line.account, line.percent ? Value() : line.sum,
                              line.percent ? Value() : line.currency, line.percent ? line.rate : Value()}));
}

bool ApnListModel::removeLine(const Value& id) const {
    const Value answer = m_session.rsCA->call(names::method::APN_AccListDel, {id});
    return answer.isNumeric() && answer.toInt() == 1;
}
