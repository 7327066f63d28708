/*
 * Loads a budget's tree of sections and lines for one request, adds the computed SSS and PRC
 * columns, and answers which commands a row allows. The request is remembered, so the start date,
 * the detail request and the business of a line all refer to the budget loaded last. readRights
 * has to run before the can-methods that depend on a right. The methods that delete, mark or add
 * call the server directly and do not touch the loaded rows, so the tree shows their effect only
 * after another load.
 */
#include "budgets/model/BJTreeModel.h"

#include "budgets/model/BJRecord.h"
#include "budgets/model/BJRules.h"
#include "budgets/model/BudgetTexts.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

using namespace ravel;

namespace {

const QString BJMoneyFormat = QStringLiteral("### ### ### ##0.00");

// A refused "BJ_" call answers -1; an id or 1 is a success.
bool bjAnswered(const Value& answer) {
    return !answer.isNull() && answer.toInt() != -1;
}

bool positive(const Value& v) {
    return !v.isNull() && v.toInt() > 0;
}

} // namespace

BJTreeModel::BJTreeModel(DataModule& dm) : m_dm(dm) {
    cdsBJTree.addField(QStringLiteral("SSS"), FieldType::Float, 0, FieldKind::Calculated)
        ->setDisplayFormat(BJMoneyFormat);
    cdsBJTree.addField(QStringLiteral("PRC"), FieldType::Float, 0, FieldKind::Calculated)
        ->setDisplayFormat(QStringLiteral("0.00"));
    // Computes both columns from the row's other fields. A column missing from the data reads as
    // Null, which the rules accept.
    cdsBJTree.onCalcFields = [](ClientDataSet& ds) {
        const auto v = [&ds](const char* name) {
            Field* f = ds.findField(QString::fromLatin1(name));
            return f ? f->value() : Value();
        };
        const Value order = v("OrderNum");
        const bool check = !order.isNull() && order.toInt() == BJRow::CheckRow;
        ds.fieldByName(QStringLiteral("SSS"))->setValue(bjrules::sss(v("S_Pay"), v("S_Off")));
        ds.fieldByName(QStringLiteral("PRC"))->setValue(bjrules::prc(v("APlan"), v("Trez"), check));
    };
    cdsBJTree.setProvider(dm.rsCA, names::provider::dsBJTree);
}

void BJTreeModel::readRights(const Value& business) {
    m_r104 = m_dm.HasRight(ravel::func::BudgetStructure, business);
    m_r102 = m_dm.HasRight(ravel::func::BudgetEdit, business);
    m_r103 = m_dm.HasRight(ravel::func::BudgetLineCorrect, business);
}

void BJTreeModel::load(const BJTreeRequest& request) {
    m_request = request;
    cdsBJTree.close();
    cdsBJTree.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    cdsBJTree.setParam(QStringLiteral("@id_BJ_Obj"), request.budget);
    cdsBJTree.setParam(QStringLiteral("@isDeb"), request.isDeb);
    cdsBJTree.setParam(QStringLiteral("@Mode"), request.mode);
    cdsBJTree.setParam(QStringLiteral("@id_Oper"), request.oper);
    cdsBJTree.setParam(QStringLiteral("@DateRep"), request.dateRep);
    cdsBJTree.open();
    // The map holds visible row numbers, which are good only for the rows just opened, so it is
    // rebuilt on each load. Without a key column it stays empty and rowByKey answers an invalid
    // row.
    m_byKey.clear();
    const int key = cdsBJTree.fieldIndex(QStringLiteral("id_BJ_Tree"));
    for (int r = 0; key >= 0 && r < cdsBJTree.visibleRowCount(); ++r)
        m_byKey.insert(cdsBJTree.valueAt(r, key).toInt(), r);
    for (const char* f : {"PlanIn", "PlanDelta", "PlanCorrect", "APlan", "S_Pay", "S_Off", "Trez"})
        if (Field* field = cdsBJTree.findField(QString::fromLatin1(f)))
            field->setDisplayFormat(BJMoneyFormat);
}

// The request is kept even though no rows are loaded, so startDate, detailRequest and lineBusiness
// already work for the new budget.
void BJTreeModel::clear(const BJTreeRequest& request) {
    m_request = request;
    cdsBJTree.close();
    m_byKey.clear();
}

BJRow BJTreeModel::rowByKey(const Value& key) const {
    if (key.isNull())
        return {};
    const auto it = m_byKey.constFind(key.toInt());
    return it == m_byKey.cend() ? BJRow() : BJRow::at(cdsBJTree, it.value());
}

// A section qualifies by a positive tree id, a line by a positive item id. Either the editing or
// the correcting right is enough here, while deleting needs the structure right.
bool BJTreeModel::canEdit(const BJRow& r) const {
    return r.valid && (positive(r.itemId) || positive(r.treeId)) && !r.isFixed() && (m_r102 || m_r103);
}

bool BJTreeModel::canDelete(const BJRow& r) const {
    return r.valid && (positive(r.itemId) || positive(r.treeId)) && !r.isFixed() && m_r104;
}

bool BJTreeModel::canCreateGroup(const BJRow& r) const {
    return r.valid && r.isSection() && !r.isFixed() && m_r104;
}

bool BJTreeModel::canDetail(const BJRow& r) {
    return r.valid && (!r.itemId.isNull() || !r.acc.isNull() || !r.ca.isNull());
}

// Account and counterparty lines are deleted by their item id like plain items; only a Section
// goes by its tree id. Rights and fixed rows are not tested here, so callers ask canDelete first.
bool BJTreeModel::remove(const BJRow& r) {
    if (r.kind() == BJRow::Section)
        return bjAnswered(m_dm.rsCA->call(names::method::BJ_TreeDel, {r.treeId}));
    return bjAnswered(m_dm.rsCA->call(names::method::BJ_ItemDel, {r.itemId}));
}

// Each child is deleted by its own call and no transaction is opened here: a refusal is noted by
// name and the loop goes on, so part of the children may be gone at the end. Rows with neither a
// section's nor a line's id are skipped and counted nowhere.
BJOutcome BJTreeModel::clear(const QVector<BJRow>& children) {
    BJOutcome out;
    for (const BJRow& c : children) {
        Value answer;
        if (positive(c.treeId) && c.itemId.isNull())
            answer = m_dm.rsCA->call(names::method::BJ_TreeDel, {c.treeId});
        else if (positive(c.itemId))
            answer = m_dm.rsCA->call(names::method::BJ_ItemDel, {c.itemId});
        else
            continue;
        if (bjAnswered(answer))
            ++out.done;
        else
            out.failed.append(c.name);
    }
    return out;
}

BJOutcome BJTreeModel::mark(const QVector<BJRow>& lines, bool direct) {
    BJOutcome out;
    for (const BJRow& l : lines) {
        if (!positive(l.itemId))
            continue;
        // Exactly one of the two flags is true and the other is Null, not false: direct sends {id,
        // true, Null}, otherwise {id, Null, true}.
        const Value answer =
            m_dm.rsCA->call(names::method::BJ_ItemEdit_Check,
                            {l.itemId, direct ? Value(true) : Value(), direct ? Value() : Value(true)});
        if (bjAnswered(answer))
            ++out.done;
        else
            out.failed.append(l.name);
    }
    return out;
}

bool BJTreeModel::addLine(qint64 section, Shape shape, qint64 object, const QString& name,
                          const Value& amount) {
    const bool ca = shape == Shape::Counterparty || shape == Shape::CounterpartyBalance;
    const bool balance = shape == Shape::CounterpartyBalance || shape == Shape::AccountBalance;
    Value planIn;
    // Only the balance shapes use the amount; for the others the plan stays Null. A counterparty
    // balance loses its sign, so -1500 becomes 1500, while an account balance of -1500 is sent as
    // it is.
    if (balance && !amount.isNull())
        planIn = shape == Shape::CounterpartyBalance ? Value(std::fabs(amount.toDouble())) : amount;
    const Value answer = m_dm.rsCA->call(names::method::BJ_ItemEdit,
                                         {Value(qint64(-1)), section, name, ca ? Value(object) : Value(),
                                          ca ? Value() : Value(object), planIn, Value(), Value(!balance),
                                          Value(), Value(false), Value(false)});
    return bjAnswered(answer);
}

Value BJTreeModel::startDate() const {
    return m_dm.rsCA->call(names::method::BJ_ObjDateStart, {m_request.budget});
}

BJDetRequest BJTreeModel::detailRequest(const BJRow& r) const {
    BJDetRequest d;
    d.budget = m_request.budget;
    d.acc = r.acc;
    d.ca = r.ca;
    // The item is passed only when the row has neither an account nor a counterparty, so the
    // narrower key decides: item 12 with account 5 asks by the account alone. Were both filled,
    // the caption would name the counterparty, as the later test overwrites the earlier text.
    d.item = r.acc.isNull() && r.ca.isNull() ? r.itemId : Value();
    d.oper = m_request.oper;
    d.dateRep = m_request.dateRep;
    QString what;
    if (!d.acc.isNull())
        what = QStringLiteral("по счету ") + bjtext::quoted(r.name);
    if (!d.ca.isNull())
        what = QStringLiteral("по контрагенту ") + bjtext::quoted(r.name);
    if (!d.item.isNull())
        what = QStringLiteral("по статье ") + bjtext::quoted(r.name);
    d.caption = bjtext::DetailPrefix + what;
    return d;
}

// Prefers the business of the request; without a positive one it reads the budget's record from
// the server on each call, and answers Null when there is no such record.
Value BJTreeModel::lineBusiness() const {
    if (positive(m_request.business))
        return m_request.business;
    return BJRecord(m_dm.rsCA, names::provider::dsBJProp, QStringLiteral("@id_BJ_Obj"), m_request.budget)
        .value("id_business");
}
