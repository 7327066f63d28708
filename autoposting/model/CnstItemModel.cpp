/*
 * Lists, saves, deletes and reads generation constants through the session's server connection.
 * The list set belongs to the caller, is bound once and is reopened for each business; the other
 * methods call the server directly and turn its answer into an id, a count or a flag.
 */
#include "autoposting/model/CnstItemModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

void CnstItemModel::bindList(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsAPCnstItemGetList);
}

void CnstItemModel::openList(ClientDataSet& list, qint64 business) const {
    list.close();
    list.setParam(QStringLiteral("@id_Business"), business);
    list.open();
}

Value CnstItemModel::save(const Value& id, const QString& name, double value, qint64 business) const {
    const Value answer = m_session.rsCA->call(names::method::AP_CnstItemEdit,
                                              {id.isNull() ? Value(-1) : id, name, value, business});
    if (!answer.isNumeric() || answer.toInt() <= 0)
        return Value();
    return Value(answer.toInt());
}

int CnstItemModel::remove(const QVector<Value>& ids) const {
    int kept = 0;
    for (const Value& id : ids) {
        const Value answer = m_session.rsCA->call(names::method::AP_CnstItemDel, {id});
        // A refusal is counted and the loop goes on: if the second of three ids is refused, the
        // third is still sent and the result is 1.
        if (!answer.isNumeric() || answer.toInt() != 1)
            ++kept;
    }
    return kept;
}

bool CnstItemModel::prop(qint64 id, QString& name, double& value) const {
    // A named list, because the call writes the name and value back into places 1 and 2.
    QVector<Value> args{id, Value(), Value()};
    const Value answer = m_session.rsCA->call(names::method::AP_CnstGetProp, args);
    if (!answer.isNumeric() || answer.toInt() != 1)
        return false;
    name = args[1].toString();
    value = args[2].isNull() ? 0 : args[2].toDouble();
    return true;
}
