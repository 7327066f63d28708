/*
 * Holds one budget line between reading and saving. Loading fills the public fields either from
 * the line's record or, for id -1, with blanks plus the section and side given. The dialog's edits
 * change those fields directly, and saving sends them to the server in one call inside a
 * transaction. The id -1 marks a new line throughout: it selects the caption, the right needed and
 * the way of loading.
 */
#include "budgets/model/BJItemModel.h"

#include "budgets/model/BJRecord.h"
#include "budgets/model/BudgetTexts.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

// Besides returning the business, this fills sectionName and m_budget from the section's record,
// which loading a new line relies on.
Value BJItemModel::businessOfSection(const Value& sec) {
    if (sec.isNull() || sec.toInt() <= 0)
        return Value();
    const BJRecord s(m_dm.rsCA, names::provider::dsBJTProp, QStringLiteral("@id_BJ_Tree"), sec);
    sectionName = s.value("Name").toString();
    // A null budget id becomes -1, so the test below returns before a second record is asked for.
    m_budget = s.value("id_BJ_Obj").isNull() ? -1 : s.value("id_BJ_Obj").toInt();
    if (m_budget <= 0)
        return Value();
    const BJRecord b(m_dm.rsCA, names::provider::dsBJProp, QStringLiteral("@id_BJ_Obj"), m_budget);
    return b.value("id_business");
}

void BJItemModel::load(qint64 id, const Value& business, int kind, qint64 sec, bool side) {
    m_id = id;
    m_kind = kind;
    m_business = business;
    if (id != -1) {
        const BJRecord r(m_dm.rsCA, names::provider::dsBIP, QStringLiteral("@id_BJ_Item"), id);
        name = r.value("Name").toString();
        section = r.value("id_BJ_Tree");
        sectionName = r.value("P_Name").toString();
        acc = r.value("id_Acc");
        ca = r.value("id_ContrAgent");
        planIn = r.value("PlanIn");
        planDelta = r.value("PlanDelta");
        planCorrect = r.value("PlanCorrect");
        isDirect = r.value("isDirect").toBool();
        isInState = r.value("isInState").toBool();
        isDeb = r.value("isDeb").toBool();
        m_budget = r.value("id_BJ_Obj").isNull() ? -1 : r.value("id_BJ_Obj").toInt();
        // A null business in the record leaves the caller's value in place.
        if (!r.value("id_business").isNull())
            m_business = r.value("id_business");
        return;
    }
    name.clear();
    acc = ca = planIn = planDelta = planCorrect = Value();
    isDirect = isInState = false;
    isDeb = side;
    section = sec;
    if (const Value own = businessOfSection(section); !own.isNull())
        m_business = own;
}

// Also stores both rights for fullEdit and correctionEdit, so for an existing line it must run
// before those two are asked.
int BJItemModel::requiredRight(qint64 id, const Value& bsn) {
    m_r102 = m_dm.HasRight(ravel::func::BudgetEdit, bsn);
    m_r103 = m_dm.HasRight(ravel::func::BudgetLineCorrect, bsn);
    // Adding a line is a change of structure: the server takes it from a holder of 104 only.
    if (id == -1)
        return ravel::func::BudgetStructure;
    return m_r103 ? ravel::func::BudgetLineCorrect : ravel::func::BudgetEdit;
}

QString BJItemModel::caption() const {
    static const char* const added[] = {"Добавление статьи", "Добавление счета", "Добавление контрагента"};
    static const char* const shown[] = {"Статья", "Счет", "Контрагент"};
    // Turns the kind into an array index: AccountLine is 3, so 3 - 2 gives 1, the account caption.
    // Kinds outside 2 to 4 are held to the nearest end.
    const int k = qBound(0, m_kind - Item, 2);
    return QString::fromUtf8(m_id == -1 ? added[k] : shown[k]) +
           (isDeb ? bjtext::IncomeTail : bjtext::ExpenseTail);
}

// Both references are cleared first, so a line never points to an account and a counterparty at
// once; for an Item only the name is kept.
void BJItemModel::setObject(qint64 object, const QString& objectName) {
    acc = Value();
    ca = Value();
    name = objectName;
    if (m_kind == AccountLine)
        acc = object;
    else if (m_kind == CounterpartyLine)
        ca = object;
}

ModelCheck BJItemModel::check() const {
    if (name.trimmed().isEmpty())
        return ModelCheck::fail(bjtext::CapNotAllData, bjtext::NoPieceName, QStringLiteral("DBEdit1"));
    return ModelCheck::ok();
}

bool BJItemModel::save() {
    m_error.clear();
    m_failure = nullptr;
    try {
        ServerTransGuard trans(m_dm.rsCA);
        QVector<Value> args{m_id,      section,      name.trimmed(), ca,       acc,      planIn,
                            planDelta, Value(false), planCorrect,    isDirect, isInState};
        const Value answer = m_dm.rsCA->call(names::method::BJ_ItemEdit, args);
        // A refusal leaves before Commit and with m_failure still null, which tells it apart from
        // an exception.
        if (answer.isNull() || answer.toInt() == -1) {
            m_error = bjtext::SaveFailed;
            return false;
        }
        trans.Commit();
        // From here the line counts as existing, so another save sends the new id instead of -1.
        if (m_id == -1)
            m_id = answer.toInt();
        return true;
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        m_failure = std::current_exception();
        return false;
    }
}
