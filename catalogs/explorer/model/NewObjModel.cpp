/*
 * Turns the user's decisions on an object awaiting approval into calls on the session's rsCA
 * connection. The model keeps only a reference to the DataModule, so the session must outlive it,
 * and each call goes out at once with its answer read directly.
 */
#include "catalogs/explorer/model/NewObjModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/TSelectedObj.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using ravel::Value;
namespace names = ravel::names;

NewObjModel::NewObjModel(DataModule& session) : m_session(session) {}

void NewObjModel::bindList(ravel::ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsNewObj);
    list.setParam(QStringLiteral("@id_business"), Value());
}

void NewObjModel::approve(const Value& id, const Value& objId) const {
    m_session.rsCA->call(names::method::CH_Checked, {id, objId});
}

bool NewObjModel::remove(const Value& id, const Value& objId) const {
    const Value answer = m_session.rsCA->call(names::method::CH_Deleted, {id, objId});
    // The type is tested before the number, so a non-numeric answer counts as not deleted, as does
    // a number other than 1.
    return answer.isNumeric() && answer.toInt() == 1;
}

QString NewObjModel::relinkMethod(quint8 kind) {
    switch (kind) {
    case objkind::Account:
        return names::method::LNK_Acc;
    case objkind::Warehouse:
        return names::method::LNK_Warehouse;
    case objkind::Manufacture:
        return names::method::LNK_Manufact;
    case objkind::Representative:
        return names::method::LNK_Repr;
    case objkind::Ware:
        return names::method::LNK_Goods;
    default:
        // An empty name is the signal on which relink returns false before it reaches the server.
        return {};
    }
}

bool NewObjModel::relink(quint8 kind, int id, const Value& target) const {
    const QString method = relinkMethod(kind);
    // Null is ruled out before toInt is read. With id 15, a target of 15 stops here and a target
    // of 16 is sent.
    if (method.isEmpty() || target.isNull() || target.toInt() == id)
        return false;
    QVector<Value> args{Value(id), Value(target.toInt())};
    return m_session.rsCA->call(method, args).toBool();
}
