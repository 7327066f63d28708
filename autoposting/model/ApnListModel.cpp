/*
 * Reads and writes accrual groups and their lines through the server connection of the session,
 * rsCA. The two lists go into data sets the caller owns: each is bound to its provider once and
 * then reopened with new parameters. Single records and the choices of a dialog are read through
 * local data sets that end with the call. The checks are static and need no server; the saves do
 * not repeat them, so a caller runs the check first and sends only what passed. No data is kept
 * here between calls.
 */
#include "autoposting/model/ApnListModel.h"

#include "autoposting/model/ApTexts.h"
#include "common/AccrualAnswer.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/NumberParser.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// The edit methods answer with an id, and anything that is not a number above 0 becomes Null, so
// saveGroup and saveLine leave their callers one test for a refusal. An answer of 57 gives 57; 0
// or -1 gives Null.
Value storedId(const Value& answer) {
    return answer.isNumeric() && answer.toInt() > 0 ? Value(answer.toInt()) : Value();
}

} // namespace

void ApnListModel::bindGroups(ClientDataSet& groups) const {
    groups.setProvider(m_session.rsCA, names::provider::dsAPN);
}

void ApnListModel::openGroups(ClientDataSet& groups, qint64 business) const {
    // Closed before the parameters change, so that open() reads again for the new business instead
    // of leaving the rows of the last one.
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

// Stops at the first failure, so the order of the tests decides which message and control the user
// gets: the name, then a missing day, then a day out of range.
ModelCheck ApnListModel::checkGroup(const QString& name, const QString& day) {
    if (name.trimmed().isEmpty())
        return ModelCheck::fail(aptext::CapNotAllEntered, aptext::NoName, apnctl::Name);
    if (day.trimmed().isEmpty())
        return ModelCheck::fail(aptext::CapNotAllEntered, aptext::NoDay, apnctl::Day);
    bool number = false;
    // toInt() clears the flag for text that is no whole number, such as "1.5", and d alone could
    // not tell that from a typed 0. With the spaces trimmed " 5 " passes, while "0" and "32" fail
    // the range.
    const int d = day.trimmed().toInt(&number);
    if (!number || d < 1 || d > 31)
        return ModelCheck::fail(aptext::CapNotAllEntered, accrualanswer::DayOutOfRange, apnctl::Day);
    return ModelCheck::ok();
}

// Expects a day that has passed checkGroup. The server method takes its arguments by position, so
// the two Nulls and the true must keep their places. The name is trimmed here because checkGroup
// tests a trimmed copy and leaves the caller's text as typed.
Value ApnListModel::saveGroup(const Value& id, qint64 business, int day, const QString& name) const {
    return storedId(m_session.rsCA->call(names::method::APN_ObjEdit,
                                         {id, business, Value(), Value(), true, day, name.trimmed()}));
}

bool ApnListModel::removeGroup(const Value& id) const {
    const Value answer = m_session.rsCA->call(names::method::APN_ObjDel, {id});
    // Just the answer 1 counts as a deletion; another number, or an answer that is no number,
    // returns false.
    return answer.isNumeric() && answer.toInt() == 1;
}

bool ApnListModel::loadGroup(const Value& id, ApnGroup& group) const {
    ClientDataSet rec;
    rec.setProvider(m_session.rsCA, names::provider::dsAPNProp);
    rec.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    rec.setParam(QStringLiteral("@id_APN_Obj"), id);
    rec.open();
    // Tested before the first assignment, so a group that is not found leaves the caller's struct
    // untouched.
    if (rec.isEmpty())
        return false;
    group.name = rec.fieldByName(QStringLiteral("NAme"))->value().toString();
    const Value day = rec.fieldByName(QStringLiteral("DayNum"))->value();
    // A Null day becomes empty text and not "0", so checkGroup later reports a missing day rather
    // than one out of range.
    group.day = day.isNull() ? QString() : QString::number(day.toInt());
    return true;
}

// Shared by the lists of a dialog: opens the provider with the given parameters and copies each
// row's shown text and key, in the order of the rows. The copies outlive the local data set, and
// no rows give an empty list.
QVector<ApnChoice> ApnListModel::choices(const QString& provider,
                                         const QVector<std::pair<QString, Value>>& params, const QString& key,
                                         const QString& shown) const {
    ClientDataSet ds;
    ds.setProvider(m_session.rsCA, provider);
    for (const auto& [name, value] : params)
        ds.setParam(name, value);
    ds.open();
    QVector<ApnChoice> out;
    // Record numbers start at 1, so the last one equals recordCount().
    for (int rec = 1; rec <= ds.recordCount(); ++rec) {
        ds.setRecNo(rec);
        out.append({ds.fieldByName(shown)->value().toString(), ds.fieldByName(key)->value().toInt()});
    }
    return out;
}

QVector<ApnChoice> ApnListModel::groupChoices(qint64 business) const {
    return choices(names::provider::dsAPN,
                   {{QStringLiteral("@RETURN_VALUE"), Value()}, {QStringLiteral("@id_business"), business}},
                   QStringLiteral("id_APN_Obj"), QStringLiteral("NAme"));
}

QVector<ApnChoice> ApnListModel::currencyChoices(qint64 business) const {
    return choices(names::provider::dsCur2,
                   {{QStringLiteral("@id_Bsn"), business},
                    {QStringLiteral("@AvForPay"), true},
                    {QStringLiteral("@FastAccess"), true}},
                   QStringLiteral("Id_Currency"), QStringLiteral("ShortName"));
}

bool ApnListModel::loadLine(ApnLine& line) const {
    // A new line has nothing stored to read. Returning true here leaves the fields as the caller
    // set them, such as the group chosen beforehand.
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
    // The kind of a line is derived from its rate: a stored rate of 0 still makes a percentage
    // line, and only Null makes a fixed sum.
    line.percent = !line.rate.isNull();
    line.sum = value("ASumm");
    line.currency = value("Id_Currency");
    return true;
}

// Judges the sum and rate by their typed texts and does not look at line.sum or line.rate, so the
// caller must put the read numbers into the line before saveLine.
ModelCheck ApnListModel::checkLine(const ApnLine& line, const QString& sumText, const QString& rateText) {
    auto fail = [](const QString& text, const QString& control) {
        return ModelCheck::fail(aptext::CapNotAllEntered, text, control);
    };
    if (line.group.isNull())
        return fail(aptext::NoGroup, apnctl::Group);
    if (line.accountName.trimmed().isEmpty())
        return fail(aptext::NoAccount, apnctl::Account);
    const NumberParser numbers;
    if (!line.percent) {
        if (sumText.trimmed().isEmpty())
            return fail(aptext::NoSum, apnctl::Sum);
        if (const auto read = numbers.readDouble(sumText, nullptr); read != NumberParser::Status::Number)
            return fail(NumberParser::message(read, sumText, aptext::LblSum), apnctl::Sum);
        if (line.currency.isNull())
            return fail(aptext::NoCurrency, apnctl::Currency);
    } else {
        if (rateText.trimmed().isEmpty())
            return fail(aptext::NoPercent, apnctl::Rate);
        if (const auto read = numbers.readDouble(rateText, nullptr); read != NumberParser::Status::Number)
            return fail(NumberParser::message(read, rateText, aptext::LblPercent), apnctl::Rate);
    }
    return ModelCheck::ok();
}

Value ApnListModel::saveLine(const ApnLine& line) const {
    // Sending Null for the other kind's values is what lets loadLine tell the kind again. A 5
    // percent line sends Null, Null, 5 at the end; a fixed sum of 100 sends 100, its currency,
    // Null.
    return storedId(
        m_session.rsCA->call(names::method::APN_AccListEdit,
                             {line.id, line.group, line.account, line.percent ? Value() : line.sum,
                              line.percent ? Value() : line.currency, line.percent ? line.rate : Value()}));
}

bool ApnListModel::removeLine(const Value& id) const {
    const Value answer = m_session.rsCA->call(names::method::APN_AccListDel, {id});
    return answer.isNumeric() && answer.toInt() == 1;
}
