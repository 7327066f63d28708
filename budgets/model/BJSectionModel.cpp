/*
 * Holds the data of one budget section while it is edited, from load through check and changes to
 * save. The name last read or stored is kept apart from the one being typed, and the difference
 * between the two drives the change list. An id of -1 marks a section not yet created; a
 * successful save replaces it with the server's id.
 */
#include "budgets/model/BJSectionModel.h"

#include "budgets/model/BJRecord.h"
#include "budgets/model/BudgetTexts.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

void BJSectionModel::load(qint64 id, qint64 budget, const Value& parent, bool side) {
    m_id = id;
    m_budget = budget;
    m_isDeb = side;
    pid = parent;
    name.clear();
    pName.clear();
    m_storedName.clear();
    // For an existing section the record wins over the parent, side and budget passed in; those
    // stay in force only when no record is found.
    if (id != -1) {
        const BJRecord prop(m_dm.rsCA, names::provider::dsBJTProp, QStringLiteral("@id_BJ_Tree"), id);
        if (prop.found()) {
            name = prop.value("Name").toString();
            m_storedName = name;
            pid = prop.value("PID");
            pName = prop.value("PName").toString();
            m_isDeb = prop.value("isDeb").toBool();
            m_budget = prop.value("id_BJ_Obj").toInt();
        }
        return;
    }
    if (!parent.isNull()) {
        // The call writes its answers back into args, so the vector needs a place for each output,
        // and pName is read from it afterwards.
        QVector<Value> args{parent, Value(), Value(), Value()};
        m_dm.rsCA->call(names::method::BJ_TreeGetProp, args);
        pName = args.value(2).toString(); // (id, out budget, out name, out side)
    }
}

// Uses the stored name, so the title does not follow the typing and changes only after a save or a
// load.
QString BJSectionModel::caption() const {
    const QString head = m_id == -1 ? bjtext::NewSection
                                    : bjtext::SectionPrefix + m_storedName + QStringLiteral(" (") +
                                          QString::number(m_id) + QLatin1Char(')');
    return head + (m_isDeb ? bjtext::IncomeTail : bjtext::ExpenseTail);
}

void BJSectionModel::setParent(const Value& parent, const QString& parentName) {
    pid = parent;
    pName = parent.isNull() ? QString() : parentName;
}

ModelCheck BJSectionModel::check() const {
    if (name.trimmed().isEmpty())
        return ModelCheck::fail(bjtext::CapNotAllData, bjtext::NoPieceName, QStringLiteral("DBEdit1"));
    QVector<Value> args{m_id, pid, name};
    const Value answer = m_dm.rsCA->call(names::method::BJ_TreeCheck, args);
    // Only -1 means the name is taken; a Null answer passes here, whereas save treats Null as a
    // refusal.
    if (!answer.isNull() && answer.toInt() == -1)
        return ModelCheck::fail(bjtext::CapNameTaken, bjtext::NameTaken, QStringLiteral("DBEdit1"));
    return ModelCheck::ok();
}

QStringList BJSectionModel::changes() const {
    QStringList list;
    // A new section has no earlier name to compare with, so its list stays empty.
    if (m_id != -1)
        ChangeLine(Value(m_storedName), Value(name), QStringLiteral("Название"), list, true,
                   QStringLiteral("0.##"));
    return list;
}

bool BJSectionModel::save() {
    m_error.clear();
    m_failure = nullptr;
    try {
        ServerTransGuard trans(m_dm.rsCA);
        QVector<Value> args{m_id, m_budget, name.trimmed(), pid, m_isDeb, Value()};
        const Value answer = m_dm.rsCA->call(names::method::BJ_TreeEdit, args);
        if (answer.isNull() || answer.toInt() == -1) {
            m_error = bjtext::SaveFailed;
            return false;
        }
        trans.Commit();
        // Both the id and the stored name change only after Commit, so a failed save leaves a new
        // section new and still shows the old name as the one to compare with.
        if (m_id == -1)
            m_id = answer.toInt();
        m_storedName = name.trimmed();
        return true;
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        m_failure = std::current_exception();
        return false;
    }
}
