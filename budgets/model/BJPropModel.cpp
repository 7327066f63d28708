/*
 * Reads a budget's name and period for the dialog, checks that they are filled in, and stores them
 * on the server. A copy is read from its source but stored as a new budget: load sets the source's
 * id aside, and save first creates the record, then has the server fill it from the source, with
 * one Commit after both. Callers run check themselves, because save does not repeat it.
 */
#include "budgets/model/BJPropModel.h"

#include "budgets/model/BJRecord.h"
#include "budgets/model/BudgetTexts.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

void BJPropModel::load(qint64 id, const Value& business, bool copy) {
    m_id = id;
    m_business = business;
    m_source = -1;
    name.clear();
    from = Value();
    to = Value();
    const BJRecord prop(m_dm.rsCA, names::provider::dsBJProp, QStringLiteral("@id_BJ_Obj"), id);
    if (prop.found()) {
        name = prop.value("Name").toString();
        from = prop.value("StartDate");
        to = prop.value("StopDate");
    }
    // The id is dropped only after the source has been read with it: copying budget 7 leaves
    // m_source 7 and m_id -1, which makes save ask for a new record.
    if (copy) {
        m_source = id;
        m_id = -1;
    }
}

ModelCheck BJPropModel::check() const {
    if (name.trimmed().isEmpty())
        return ModelCheck::fail(bjtext::CapNotAllData, bjtext::NoName, QStringLiteral("edName"));
    if (from.isNull())
        return ModelCheck::fail(bjtext::CapNotAllData, bjtext::NoDate, QStringLiteral("dtDFrom"));
    if (to.isNull())
        return ModelCheck::fail(bjtext::CapNotAllData, bjtext::NoDate, QStringLiteral("dtDTo"));
    return ModelCheck::ok();
}

bool BJPropModel::save() {
    m_error.clear();
    m_failure = nullptr;
    try {
        ServerTransGuard trans(m_dm.rsCA);
        QVector<Value> args{m_id, m_business, name, from, to};
        const Value answer = m_dm.rsCA->call(names::method::BJ_ObjEdit, args);
        if (answer.isNull() || answer.toInt() == -1) {
            m_error = bjtext::SaveFailed;
            return false;
        }
        const qint64 saved = answer.toInt();
        // The new budget is filled in the same transaction: a failing copy leaves no empty budget behind.
        if (m_source > 0) {
            const Value copied = m_dm.rsCA->call(names::method::BJ_Copy, {m_source, saved});
            if (copied.isNull() || copied.toInt() == -1) {
                m_error = bjtext::CopyFailed;
                return false;
            }
        }
        trans.Commit();
        // Taken over only after Commit, so a new budget that was refused keeps -1 and a second
        // save still creates it.
        m_id = saved;
        return true;
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        m_failure = std::current_exception();
        return false;
    }
}
