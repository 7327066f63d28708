/*
 * Moves messages between the server and the caller's records. Queries go through client data sets
 * that fill a list, the statuses or one record, while changes are calls on the session's rsCA
 * connection. The model keeps nothing but the session, so a list has to be bound to its provider
 * by bindList before openList sets the parameters and opens it. Of the writes, save runs inside a
 * transaction, and markRead and close are single calls without one.
 */
#include "catalogs/dictionaries/model/MsgModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// An empty text becomes a Null Value, so a message without a reply is sent with Null instead of an
// empty string.
Value textOrNull(const QString& text) {
    return text.isEmpty() ? Value() : Value(text);
}

} // namespace

void MsgModel::bindList(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsMSG);
}

void MsgModel::openList(ClientDataSet& list, const DateTime& from, const DateTime& to, const Value& wasRead,
                        const Value& closed, bool ownOnly) const {
    list.setParam(QStringLiteral("@DateFrom"), from);
    list.setParam(QStringLiteral("@DateTo"), to);
    list.setParam(QStringLiteral("@WasRead"), wasRead);
    list.setParam(QStringLiteral("@Closed"), closed);
    list.setParam(QStringLiteral("@id_User"), ownOnly ? m_session.id_User : Value());
    list.open();
}

QVector<MsgState> MsgModel::states() const {
    ClientDataSet ds;
    ds.setProvider(m_session.rsCA, names::provider::dsMSGState);
    ds.open();
    QVector<MsgState> states;
    for (ds.first(); !ds.eof(); ds.next())
        states.append({ds.fieldByName(QStringLiteral("id_State"))->value().toInt(),
                       ds.fieldByName(QStringLiteral("StateName"))->value().toString()});
    return states;
}

bool MsgModel::load(MsgRecord& record) const {
    ClientDataSet ds;
    ds.setProvider(m_session.rsCA, names::provider::dsMSGPr);
    ds.setParam(QStringLiteral("@id_MSG"), record.id);
    ds.open();
    // These three are set before the check for a row, so they hold even when load returns false.
    // The texts, the state and the creation date then keep what the caller had in them.
    record.read = false;
    record.author = m_session.id_User;
    record.closeDate = Value();
    if (ds.isEmpty())
        return false;
    auto value = [&ds](const char* name) { return ds.fieldByName(QLatin1String(name))->value(); };
    record.dateCreate = value("DateCreate");
    record.authorName = value("FIO").toString();
    record.body = value("Body").toString();
    record.reply = value("RepBody").toString();
    record.closeDate = value("DateClose");
    record.state = value("id_State");
    record.author = value("id_User");
    record.read = value("WasRead").toBool();
    return true;
}

bool MsgModel::save(MsgRecord& record) const {
    // The id -1, which a fresh MsgRecord starts with, selects the add; other ids go to the edit.
    const bool adding = record.id.toInt() == -1;
    ServerTransGuard trans(m_session.rsCA);
    bool done = false;
    Value added;
    if (adding) {
        // A new message is stored under the session's user, whatever record.author holds. The edit
        // below sends record.author instead, so the record should have been through load first.
        added = m_session.rsCA->call(names::method::MSG_Add,
                                     {record.body, m_session.id_User, record.read, record.closeDate,
                                      textOrNull(record.reply), record.state});
        // The answer to an add is the new id, and Null or -1 means refusal. An edit has to answer
        // exactly 1.
        done = !added.isNull() && added.toInt() != -1;
    } else {
        done = m_session.rsCA
                   ->call(names::method::MSG_Edit, {record.id, record.body, record.author, record.read,
                                                    record.closeDate, textOrNull(record.reply), record.state})
                   .toInt() == 1;
    }
    if (!done) {
        trans.Rollback();
        return false;
    }
    // The record takes its new id after the commit, so a refused add leaves it at -1 and a second
    // save adds again.
    trans.Commit();
    if (adding)
        record.id = added;
    return true;
}

bool MsgModel::markRead(const Value& id) const {
    return m_session.rsCA->call(names::method::MSG_SetWasRead, {id, true}).toInt() == 1;
}

bool MsgModel::close(const Value& id) const {
    // The closing time is read from this machine's clock and sent along.
    return m_session.rsCA->call(names::method::MSG_SetClosed, {id, DateTime::now()}).toInt() == 1;
}
