/*
 * Lists, adds, renames and deletes named distributions through server calls whose names come from
 * a DistribKind, so one model serves both dictionaries. bind must come before open, which only
 * sets the business and reads.
 */
#include "catalogs/dictionaries/model/DistribDictModel.h"

#include "common/Names.h"
#include "common/SaveAnswer.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

const DistribKind& DistribKind::formal() {
    // The model keeps a reference to its kind, so the object has to outlive it; a function static
    // does.
    static const DistribKind kind{names::provider::dsFormal, QStringLiteral("id_FormalDistrib"),
                                  names::method::OP_FormalDistribAdd, names::method::OP_FormalDistribEdit,
                                  names::method::OP_FormalDistribDel};
    return kind;
}

const DistribKind& DistribKind::functional() {
    static const DistribKind kind{names::provider::dsFunc, QStringLiteral("id_FuncDistrib"),
                                  names::method::OP_FuncDistribAdd, names::method::OP_FuncDistribEdit,
                                  names::method::OP_FuncDistribDel};
    return kind;
}

void DistribDictModel::bind(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, m_kind.provider);
}

void DistribDictModel::open(ClientDataSet& list, const Value& business) const {
    list.setParam(QStringLiteral("@id_Bsn"), business);
    list.open();
}

Value DistribDictModel::save(const Value& id, const QString& name, const Value& business) const {
    const Value answer = id.isNull() ? m_session.rsCA->call(m_kind.addMethod, {name, business})
                                     : m_session.rsCA->call(m_kind.editMethod, {id, name});
    // Set anew by each save, so nameTaken() must be asked before the next one.
    m_nameTaken = !answer.isNull() && answer.toInt() == saveanswer::NameTaken;
    // An add answers the new id: 57 is returned as is, while 0, a negative number or Null becomes
    // Null. A rename answers 1 for success and returns the id it was given.
    if (id.isNull())
        return answer.isNull() || answer.toInt() <= 0 ? Value() : answer;
    return answer.toInt() == 1 ? id : Value();
}

bool DistribDictModel::remove(const QVector<Value>& ids) const {
    bool refused = false;
    // A refusal does not stop the loop; the remaining ids are still sent.
    for (const Value& id : ids)
        refused |= m_session.rsCA->call(m_kind.delMethod, {id}).toInt() != 1;
    return refused;
}
