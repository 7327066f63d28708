/*
 * Holds the filter being built in a form: its general conditions, condition sets, groups and
 * aggregates, and runs the searches made from them. Conditions are edited in one shared task,
 * m_edit: a Begin call fills it, and the matching Accept copies it back, so the filter stays
 * untouched until then. Groups and aggregates are changed in m_filter directly, and the grid
 * datasets are rebuilt from it afterwards. Searches turn the general task and the sets into
 * numbered query parameters and need a business chosen first.
 */
#include "filter/model/UFFormModel.h"

#include "common/Names.h"
#include "filter/model/UniverseFilter.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
using UniverseFilterUnit2::TFltField;

namespace {

const QString FormParamUser = QStringLiteral("@id_user");
const QString FormParamBusiness = QStringLiteral("@id_business");
const QString FormParamTree = QStringLiteral("@TreeSQL");
// This name and the next are prefixes: the number of the set is appended, as in "@SQLText0".
const QString FormParamSql = QStringLiteral("@SQLText");
const QString FormParamExt = QStringLiteral("@FltExtPatam");

// Ids as the window compares them: Null with Null, numbers by value whatever their kind.
bool formSameId(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toInt() == b.toInt();
}

// Brings an id to the integer kind before it is stored and keeps Null as Null.
Value formId(const Value& v) {
    return v.isNull() ? Value() : Value(v.toInt());
}

// The order matters: refreshRows fills the columns by position, so r[4] is GrpText and r[10] is
// ObjNameField. A column added or moved here must be moved there too.
QVector<FieldDef> formGroupFields() {
    return {{"id_Filter", FieldType::Integer},       {"id_Prop", FieldType::Integer},
            {"id_Obj", FieldType::Integer},          {"id_Rel", FieldType::Integer},
            {"GrpText", FieldType::String, 255},     {"id_RelParent", FieldType::Integer},
            {"RelField", FieldType::String, 255},    {"KeyField", FieldType::String, 255},
            {"TableName", FieldType::String, 255},   {"FieldName", FieldType::String, 255},
            {"ObjNameField", FieldType::String, 255}};
}

// Also filled by position in refreshRows, where r[4] is AggText and r[11] is FieldName.
QVector<FieldDef> formAggFields() {
    return {{"id_Aggs", FieldType::AutoInc},       {"id_Filter", FieldType::Integer},
            {"id_Prop", FieldType::Integer},       {"AggCode", FieldType::Integer},
            {"AggText", FieldType::String, 255},   {"CondName", FieldType::String, 50},
            {"id_Rel", FieldType::Integer},        {"id_RelParent", FieldType::Integer},
            {"TableName", FieldType::String, 255}, {"RelField", FieldType::String, 255},
            {"KeyField", FieldType::String, 255},  {"FieldName", FieldType::String, 255}};
}

// Keeps the current row's place across a rebuild of a small in-memory dataset.
void formReplaceRows(ClientDataSet& ds, DataPacket packet, int recNo) {
    // Record numbers start at 1. If the cursor stood on row 5 and four rows remain, it goes to row
    // 4. An empty dataset is skipped, because a range from 1 to 0 has no valid place.
    ds.setData(std::move(packet));
    if (ds.recordCount() > 0)
        ds.setRecNo(qBound(1, recNo, ds.recordCount()));
}

} // namespace

UFFormModel::UFFormModel(ServerConnection& connection, int univ, qint64 userId,
                         UFFilterState::UniverseLoader universe, UFFilterState::NamesLoader names)
    : m_connection(connection), m_user(userId),
      m_filter(&connection, univ, std::move(universe), std::move(names)) {
    // The editing task comes from the filter, so m_filter must be built before it. It is not one
    // of the filter's own tasks, which is why its names are reloaded separately wherever the
    // business changes.
    m_edit = m_filter.NewTask();
    DataPacket dic;
    dic.fields = {{"ID", FieldType::Integer}, {"Name", FieldType::String, 50}};
    for (int code : {aggcode::Sum, aggcode::Average, aggcode::Count, aggcode::Maximum, aggcode::Minimum})
        dic.rows.append({Value(code), AggName(code)});
    mtAggDic.setData(std::move(dic));
    m_caption = ufformtext::NewCaption;
    // Run even for an empty filter, so that both grid datasets have their fields from the start.
    refreshRows();
}

UFFormModel::~UFFormModel() = default;

QString UFFormModel::AggName(int code) {
    switch (code) {
    case aggcode::Sum:
        return QStringLiteral("Сумма");
    case aggcode::Average:
        return QStringLiteral("Среднее");
    case aggcode::Count:
        return QStringLiteral("Кол-во");
    case aggcode::Maximum:
        return QStringLiteral("Макс.");
    case aggcode::Minimum:
        return QStringLiteral("Мин.");
    default:
        return QString();
    }
}

// The caption is taken before a copy loses its id, so a copy still shows the name of the filter it
// came from.
void UFFormModel::Open(qint64 filterId, bool copy) {
    const qint64 before = m_filter.BusinessID;
    LoadSavedFilter(m_filter, filterId);
    // The load works on m_filter, so the editing task still has the former business's names and
    // gets new ones when the business differs.
    if (m_filter.BusinessID != before)
        m_filter.LoadNames(*m_edit);
    m_caption = filterId == -1 ? ufformtext::NewCaption : m_filter.FilterName;
    if (copy)
        m_filter.FilterID = -1;
    // A set edit begun earlier refers to rows of the former filter, so it is dropped.
    m_newSet.reset();
    m_editedSet = -1;
    refreshTexts();
    refreshRows();
}

// Zero and negative numbers all become -1 before the comparison, so going from -1 to 0 is no
// change and answers false.
bool UFFormModel::SetBusiness(qint64 business) {
    if (business <= 0)
        business = -1;
    if (business == m_filter.BusinessID)
        return false;
    // Set before the names are loaded, as LoadNames is given just the task and not the business.
    m_filter.BusinessID = business;
    // A condition on a column the business names describes itself again under the new name.
    auto rename = [this](TTaskMasterClass& task) {
        m_filter.LoadNames(task);
        for (TFilterData* f : std::as_const(task.Filters))
            if (const auto* prop = dynamic_cast<const TPropData*>(f->Target); prop && prop->NeedAlias)
                f->Caption.clear();
    };
    // The sets, the editing task and the general task each hold their own objects, so each needs
    // the new names.
    for (const auto& set : m_filter.Sets)
        rename(*set);
    rename(*m_edit);
    rename(*m_filter.General);
    refreshTexts();
    // The rows' texts name extra data as the business does.
    refreshRows();
    return true;
}

// Drops a set edit that is still open, because both kinds of edit share m_edit. The caller changes
// the copy; leaving without AcceptGeneral needs no undoing.
TTaskMasterClass& UFFormModel::BeginGeneral() {
    m_newSet.reset();
    m_editedSet = -1;
    m_edit->ClearFilters();
    for (const TFilterData* f : std::as_const(m_filter.General->Filters))
        CopyCondition(*m_edit, *f);
    return *m_edit;
}

// Replaces the general conditions with the edited ones, so BeginGeneral must have filled m_edit
// before. Just the general text is rebuilt, as the sets have not changed.
void UFFormModel::AcceptGeneral() {
    m_filter.Modified = true;
    m_filter.General->ClearFilters();
    for (const TFilterData* f : std::as_const(m_edit->Filters))
        CopyCondition(*m_filter.General, *f);
    m_generalText = TaskConditionsText(*m_filter.General);
}

void UFFormModel::ClearGeneral() {
    m_filter.ClearGeneral();
    m_generalText.clear();
}

// New starts empty with a fresh task, Properties starts from the row and remembers it, and the
// remaining kind combines a fresh task with the row's conditions. The fresh task stays outside
// Sets until AcceptSet, so a cancelled edit leaves no empty set behind.
TTaskMasterClass& UFFormModel::BeginSet(SetEdit kind, int row) {
    m_newSet.reset();
    m_editedSet = -1;
    m_edit->ClearFilters();
    const TTaskMasterClass* source = row >= 0 && row < SetCount() ? m_filter.Sets[row].get() : nullptr;
    if (kind != SetEdit::Properties)
        m_newSet = m_filter.NewTask();
    else
        m_editedSet = source ? row : -1;
    if (kind != SetEdit::New && source)
        for (const TFilterData* f : std::as_const(source->Filters))
            CopyCondition(*m_edit, *f);
    return *m_edit;
}

void UFFormModel::AcceptSet() {
    TTaskMasterClass* task = nullptr;
    // The move hands the new task over to Sets and leaves m_newSet empty, so a second call cannot
    // add it again.
    if (m_newSet) {
        m_filter.Sets.push_back(std::move(m_newSet));
        task = m_filter.Sets.back().get();
    } else if (m_editedSet >= 0 && m_editedSet < SetCount()) {
        task = m_filter.Sets[m_editedSet].get();
    }
    m_editedSet = -1;
    // Without a target the filter is not marked as modified.
    if (!task)
        return;
    m_filter.Modified = true;
    task->ClearFilters();
    for (const TFilterData* f : std::as_const(m_edit->Filters))
        CopyCondition(*task, *f);
    refreshTexts();
}

// The conditions left in m_edit do no harm, because both Begin calls clear it first.
void UFFormModel::CancelSet() {
    m_newSet.reset();
    m_editedSet = -1;
}

// Later sets move up by one row, so the texts are rebuilt to keep m_setTexts at the same indexes
// as Sets.
void UFFormModel::DeleteSet(int row) {
    if (row < 0 || row >= SetCount())
        return;
    m_filter.Sets.erase(m_filter.Sets.begin() + row);
    m_filter.Modified = true;
    refreshTexts();
}

// Looks an item up by ids in the general task, which therefore stands for the universe here. A
// property id decides over an object id, and without a relation id nothing is found. The pointer
// belongs to the general task.
const TUFDBObj* UFFormModel::findItem(const Value& id_Rel, const Value& id_Obj, const Value& id_Prop) const {
    if (id_Rel.isNull())
        return nullptr;
    const TTaskMasterClass& general = *m_filter.General;
    const int rel = static_cast<int>(id_Rel.toInt());
    if (id_Prop.isNull())
        return id_Obj.isNull() ? nullptr : general.FindObj(static_cast<int>(id_Obj.toInt()), rel);
    return general.FindProp(static_cast<int>(id_Prop.toInt()), rel);
}

// An item the universe lacks counts as type Other, which then decides the aggregates offered for
// it.
int UFFormModel::aggTypeCode(const UFAggRow& agg) const {
    const TUFDBObj* item = findItem(agg.id_Rel, Value(), agg.id_Prop);
    return item ? item->DataType : fieldtype::Other;
}

// The same item cannot be grouped by twice: a repeat answers false and changes nothing. Ids are
// compared by number, with Null equal just to Null.
bool UFFormModel::AddGroup(const Value& id_Rel, const Value& id_Obj, const Value& id_Prop) {
    for (const UFGroupRow& g : std::as_const(m_filter.Groups))
        if (formSameId(g.id_Rel, id_Rel) && formSameId(g.id_Obj, id_Obj) && formSameId(g.id_Prop, id_Prop))
            return false;
    m_filter.Groups.append({formId(id_Rel), formId(id_Obj), formId(id_Prop)});
    m_filter.Modified = true;
    refreshRows();
    // refreshRows keeps the former place, so the cursor is moved to the new row after it.
    cdsGrp.last();
    return true;
}

void UFFormModel::DeleteGroup(int row) {
    if (row < 0 || row >= m_filter.Groups.size())
        return;
    m_filter.Groups.remove(row);
    m_filter.Modified = true;
    refreshRows();
}

// A move past either end is ignored. The cursor follows the group: row 2 with delta -1 goes to
// index 1, which is record 2.
void UFFormModel::MoveGroup(int row, int delta) {
    const int to = row + delta;
    if (row < 0 || row >= m_filter.Groups.size() || to < 0 || to >= m_filter.Groups.size())
        return;
    m_filter.MoveGroup(row, to);
    refreshRows();
    cdsGrp.setRecNo(to + 1);
}

// Unlike groups, the same property may be added repeatedly, for instance once for its minimum and
// once for its maximum. Dates start with the minimum, as a sum of dates has no meaning.
void UFFormModel::AddAgg(const Value& id_Rel, const Value& id_Prop, int typeCode) {
    const int code = typeCode == fieldtype::Date ? aggcode::Minimum : aggcode::Sum;
    m_filter.Aggs.append({formId(id_Rel), formId(id_Prop), Value(code)});
    m_filter.Modified = true;
    refreshRows();
    cdsAggs.last();
}

void UFFormModel::DeleteAgg(int row) {
    if (row < 0 || row >= m_filter.Aggs.size())
        return;
    m_filter.Aggs.remove(row);
    m_filter.Modified = true;
    refreshRows();
}

QVector<int> UFFormModel::AggCodesOffered(int row) const {
    if (row < 0 || row >= m_filter.Aggs.size())
        return {};
    return AggregateCodesFor(aggTypeCode(m_filter.Aggs[row]));
}

bool UFFormModel::SetAggCode(int row, int code) {
    // This covers the row as well: a row out of range is offered no codes, so the indexing below
    // needs no check of its own.
    if (!AggCodesOffered(row).contains(code))
        return false;
    if (m_filter.Aggs[row].AggCode.isNull() || m_filter.Aggs[row].AggCode.toInt() != code) {
        m_filter.Aggs[row].AggCode = Value(code);
        m_filter.Modified = true;
    }
    // Done even when the code is the same, so the grid shows again what the filter holds.
    refreshRows();
    cdsAggs.setRecNo(row + 1);
    return true;
}

void UFFormModel::refreshTexts() {
    m_generalText = TaskConditionsText(*m_filter.General);
    m_setTexts.clear();
    for (const auto& set : m_filter.Sets)
        m_setTexts.append(TaskConditionsText(*set));
}

// The grids' rows from the filter's, each completed from the general task; a row whose item the universe
// lacks keeps its ids only.
void UFFormModel::refreshRows() {
    // A filter id of -1 means not saved yet and is shown as Null.
    const Value id = m_filter.FilterID == -1 ? Value() : Value(m_filter.FilterID);
    DataPacket groups;
    groups.fields = formGroupFields();
    for (const UFGroupRow& g : std::as_const(m_filter.Groups)) {
        Row r{id,      g.id_Prop, g.id_Obj, g.id_Rel, Value(), Value(),
              Value(), Value(),   Value(),  Value(),  Value()};
        // Columns 0 to 3 hold the stored ids; the rest stay Null unless the item is found.
        if (const TUFDBObj* item = findItem(g.id_Rel, g.id_Obj, g.id_Prop)) {
            r[4] = item->GetFullName();
            r[5] = item->GetRelParentID();
            r[6] = item->GetRelField();
            r[7] = item->GetKeyField();
            r[8] = item->GetTableName();
            r[9] = item->GetFieldName();
            r[10] = item->GetNameField();
        }
        groups.rows.append(r);
    }
    // On the first build the dataset is not active and has no place to keep, so row 1 is asked
    // for.
    formReplaceRows(cdsGrp, std::move(groups), cdsGrp.active() ? cdsGrp.recNo() : 1);

    DataPacket aggs;
    aggs.fields = formAggFields();
    qint64 n = 0;
    for (const UFAggRow& a : std::as_const(m_filter.Aggs)) {
        const QString name = a.AggCode.isNull() ? QString() : AggName(static_cast<int>(a.AggCode.toInt()));
        // Aggregates are numbered from 1 anew on each rebuild, so id_Aggs is a place in the list
        // and not a lasting key. A code without a name leaves CondName Null.
        Row r{Value(++n), id,      a.id_Prop, a.AggCode, Value(), name.isEmpty() ? Value() : Value(name),
              a.id_Rel,   Value(), Value(),   Value(),   Value(), Value()};
        if (const TUFDBObj* item = findItem(a.id_Rel, Value(), a.id_Prop)) {
            r[4] = item->GetFullName();
            r[7] = item->GetRelParentID();
            r[8] = item->GetTableName();
            r[9] = item->GetRelField();
            r[10] = item->GetKeyField();
            r[11] = item->GetFieldName();
        }
        aggs.rows.append(r);
    }
    formReplaceRows(cdsAggs, std::move(aggs), cdsAggs.active() ? cdsAggs.recNo() : 1);
}

void UFFormModel::fillSetParams(Params& params, const QVector<TFltField>& drillDown,
                                const std::function<void(int, int)>& onSet) {
    auto fill = [&](int n, const TTaskMasterClass& task, const TTaskMasterClass* general) {
        const TaskQuery q = TaskQueryText(task, general, drillDown);
        setParam(params, FormParamSql + QString::number(n), Value(q.sql));
        setParam(params, FormParamExt + QString::number(n), q.ext);
    };
    // Without sets the general conditions form the one query, number 0. With two sets there are
    // queries 0 and 1, each made from its set together with the general task.
    if (m_filter.Sets.empty()) {
        fill(0, *m_filter.General, nullptr);
        return;
    }
    for (int n = 0; n < SetCount(); ++n) {
        // Called before the set's query is built, with an index from 0 and the total, so progress
        // can be shown. An empty callback is allowed.
        if (onSet)
            onSet(n, SetCount());
        fill(n, *m_filter.Sets[n], m_filter.General.get());
    }
}

void UFFormModel::RunSearch(const QVector<TFltField>& drillDown, const std::function<void()>& onFetch) {
    // Checked before the dataset is closed, so a refusal leaves the former result in place.
    if (!HasBusiness())
        throw Error(ufformtext::NoBusiness);
    cdsData.close();
    cdsData.setProvider(&m_connection, names::provider::dsGetData2);
    // Every parameter of an earlier search goes: a set it had and this one lacks must not be searched.
    Params params;
    setParam(params, FormParamUser, Value(m_user));
    setParam(params, FormParamBusiness, Value(m_filter.BusinessID));
    fillSetParams(params, drillDown, {});
    cdsData.params() = params;
    // The query texts are ready by now, so what follows is the request itself.
    if (onFetch)
        onFetch();
    cdsData.open();
}

// Returns its rows in the result and leaves cdsData alone. Groups, codes and captions follow the
// order of the filter's lists, so aggCodes and aggCaptions match by index.
UFFormModel::TreeResult UFFormModel::TreeSearch(const std::function<void(int, int)>& onSet,
                                                const std::function<void()>& onFetch) {
    if (!HasBusiness())
        throw Error(ufformtext::NoBusiness);
    TreeResult result;
    const TTaskMasterClass& general = *m_filter.General;
    for (const UFGroupRow& g : std::as_const(m_filter.Groups))
        result.groups.append(GroupColumnRecord(general, g.id_Prop, g.id_Rel));
    QVector<UniverseFilterUnit2::TAggList> aggs;
    for (int i = 0; i < m_filter.Aggs.size(); ++i) {
        const UFAggRow& a = m_filter.Aggs[i];
        // An aggregate without a code is searched as a sum, and its caption says so too.
        const int code = a.AggCode.isNull() ? aggcode::Sum : static_cast<int>(a.AggCode.toInt());
        aggs.append(AggregateRecord(general, a.id_Prop, a.id_Rel, code));
        result.aggCodes.append(code);
        const TUFDBObj* item = findItem(a.id_Rel, Value(), a.id_Prop);
        result.aggCaptions.append((item ? item->GetFullName() : QString()) + QStringLiteral(" (") +
                                  AggName(code) + QLatin1Char(')'));
    }
    Params params;
    setParam(params, FormParamTree, Value(BuildTreeQuery(general, result.groups, aggs)));
    setParam(params, FormParamUser, Value(m_user));
    setParam(params, FormParamBusiness, Value(m_filter.BusinessID));
    // The drill-down list is empty here, so the sets' queries carry the filter's conditions alone.
    fillSetParams(params, {}, onSet);
    if (onFetch)
        onFetch();
    result.rows = m_connection.openProvider(names::provider::dsGetDataTree, params);
    return result;
}

UFSaveResult UFFormModel::Save(const QString& nameEdit) {
    const UFSaveResult r = SaveFilterOnServer(m_filter, nameEdit, &m_saveFailure);
    // The grid rows carry the filter id, so they are rebuilt to show the id the filter has after
    // the save.
    if (r == UFSaveResult::Saved)
        refreshRows();
    return r;
}

// Spaces around either name do not count as a change.
bool UFFormModel::CloseNeedsQuestion(const QString& nameEdit) const {
    return m_filter.Modified || nameEdit.trimmed() != m_filter.FilterName.trimmed();
}

void UFFormModel::SaveToFile(const QString& path) const {
    WriteFilterFile(m_filter, path);
}

// Takes the same steps as Open after a load, but m_caption stays as it is. The answer tells the
// caller whether the business became another one.
bool UFFormModel::LoadFromFile(const QString& path) {
    const qint64 before = m_filter.BusinessID;
    ReadFilterFile(m_filter, path);
    const bool changed = m_filter.BusinessID != before;
    if (changed)
        m_filter.LoadNames(*m_edit);
    m_newSet.reset();
    m_editedSet = -1;
    refreshTexts();
    refreshRows();
    return changed;
}
