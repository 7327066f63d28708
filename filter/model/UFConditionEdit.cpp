/*
 * Edits a list of filter conditions in a task of its own, apart from the task they came from. Load
 * fills that task with the universe's objects, CopyFrom brings conditions in, and CopyTo writes
 * the edited list to another task. In between, the calls act on the condition at m_current, where
 * -1 means none. Its code and its target's type together decide which editors apply, and the
 * values are kept as text in Par1 and Par2. Changing a code or a value also rebuilds the
 * condition's description, so the two stay in step.
 */
#include "filter/model/UFConditionEdit.h"

#include "filter/model/FilterTexts.h"
#include "filter/model/UniverseFilter.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"

#include <cmath>

using ravel::Value;

// The range is checked before the cast, because CondCode holds one byte: 300 would otherwise wrap
// to 44 and could pass for another operator. A code below 0 or above NotInList becomes 0.
void SetConditionCode(TFilterData& condition, int code, ravel::ServerConnection* connection) {
    condition.CondCode = static_cast<quint8>(code < 0 || code > condcode::NotInList ? 0 : code);
    // An operator without a label for its first value takes no value, so leftovers of the former
    // operator are dropped, names included.
    if (FirstValueLabel(condition.CondCode).isEmpty()) {
        condition.Par1.clear();
        condition.Par2.clear();
        condition.Names.clear();
    }
    // Forced, because the old description still names the former operator.
    RefreshConditionCaption(condition, true, connection);
}

namespace {

constexpr double ufSecondsPerDay = 86400.0;

// A type outside these cases gets no editor, and SetValue then ignores what is typed for it.
UFValueEditor ufEditorOfType(int typeCode) {
    switch (typeCode) {
    case fieldtype::Object:
        return UFValueEditor::Object;
    case fieldtype::String:
        return UFValueEditor::Text;
    case fieldtype::Integer:
    case fieldtype::Real:
        return UFValueEditor::Number;
    case fieldtype::Date:
        return UFValueEditor::Date;
    default:
        return UFValueEditor::None;
    }
}

// dynamic_cast of a null pointer gives null, so a missing item counts as no object.
bool ufIsObject(const TUFDBObj* item) {
    return dynamic_cast<const TObjData*>(item) != nullptr;
}

} // namespace

// The code is looked at before the type: no value means no editors, and a list code gives a list
// for whatever type. With a range code a date target gets Date and Date, while a text target gets
// Text and None.
UFEditorKinds EditorKindsFor(int condCode, int typeCode) {
    UFEditorKinds kinds;
    if (FirstValueLabel(condCode).isEmpty())
        return kinds;
    if (condCode == condcode::InList || condCode == condcode::NotInList) {
        kinds.first = UFValueEditor::List;
        return kinds;
    }
    kinds.first = ufEditorOfType(typeCode);
    // Only numbers and dates have a range.
    if (!SecondValueLabel(condCode).isEmpty() &&
        (kinds.first == UFValueEditor::Number || kinds.first == UFValueEditor::Date))
        kinds.second = kinds.first;
    return kinds;
}

// Noon is 43200 seconds, and 43200 / 86400 = 0.5, so noon of day 45366 becomes "45366.5". The time
// is rounded to whole seconds before it is divided.
QString DateValueText(const QDate& date, bool timed, const QTime& time) {
    if (!date.isValid())
        return QString();
    double n = ravel::DateTime::fromQDate(date).toOle();
    if (timed && time.isValid())
        n += std::round(time.msecsSinceStartOfDay() / 1000.0) / ufSecondsPerDay;
    // A fixed format: the query texts read it back.
    return QString::number(n, 'g', 15);
}

// Reverses DateValueText: "45366.5" splits into day 45366 and 0.5 * 86400 = 43200 seconds, which
// is 12:00. Rounding takes away the small error the decimal text leaves.
UFDateValue DateValueOf(const QString& value) {
    UFDateValue out;
    if (value.trimmed().isEmpty())
        return out;
    const double n = ValueToDateNumber(value);
    const double day = std::floor(n);
    out.date = ravel::DateTime::fromOle(day).date();
    const double seconds = std::round((n - day) * ufSecondsPerDay);
    // Zero seconds means a plain day, so a midnight written as timed reads back as untimed. A
    // fraction that rounds up to 86400 also leaves the day untimed, as QTime would wrap it to
    // 00:00.
    if (seconds > 0 && seconds < ufSecondsPerDay) {
        out.timed = true;
        out.time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    }
    return out;
}

// The connection is kept by reference and also given to the task, so it must outlive this object.
UFConditionEdit::UFConditionEdit(ravel::ServerConnection& connection)
    : m_connection(connection), m_task(std::make_unique<TTaskMasterClass>(&connection)) {}

// Defined here, where the task class is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
UFConditionEdit::~UFConditionEdit() = default;

// Conditions go before objects, because each points at its target among them. The index is reset
// first, so a refusal thrown by the loading leaves no condition current.
void UFConditionEdit::Load(int id_univ, const Value& business) {
    m_current = -1;
    m_task->ClearFilters();
    m_task->ClearObjects();
    LoadFilterObjects(m_connection, id_univ, *m_task);
    // Forced, because the objects just loaded need their extra-data names even when the business
    // is the same as before.
    SetBusiness(business, true);
}

// A Null business without force returns early and leaves the former one in place; with force it is
// stored. The stored value is tested for Null before the numbers are compared.
void UFConditionEdit::SetBusiness(const Value& business, bool force) {
    const bool other = !business.isNull() && (m_business.isNull() || business.toInt() != m_business.toInt());
    if (!other && !force)
        return;
    m_business = business;
    LoadExtDataNames(business, m_connection, *m_task);
}

// Nothing is cleared here, so the copies join whatever conditions the task already holds.
void UFConditionEdit::CopyFrom(const TTaskMasterClass& source) {
    for (const TFilterData* f : source.Filters)
        if (!CopyCondition(*m_task, *f))
            break;
    Select(Count() > 0 ? 0 : -1);
}

void UFConditionEdit::CopyTo(TTaskMasterClass& task) const {
    // Every target is found before anything is emptied: a refusal leaves the task as it was.
    for (const TFilterData* f : m_task->Filters) {
        // A target pointer belongs to this model's own task, so the other task is searched by ids:
        // property and relation when there is a property id, else object and relation. A condition
        // without a target or a relation id counts as not found.
        const bool found = f->Target && !f->Target->GetRelID().isNull() &&
                           (!f->Target->GetPropID().isNull()
                                ? task.FindProp(static_cast<int>(f->Target->GetPropID().toInt()),
                                                static_cast<int>(f->Target->GetRelID().toInt())) != nullptr
                                : task.FindObj(static_cast<int>(f->Target->GetObjID().toInt()),
                                               static_cast<int>(f->Target->GetRelID().toInt())) != nullptr);
        if (!found)
            throw ravel::Error(filtertext::ConditionsUnreadable);
    }
    task.ClearFilters();
    for (const TFilterData* f : m_task->Filters)
        if (!CopyCondition(task, *f))
            throw ravel::Error(filtertext::ConditionsUnreadable);
}

int UFConditionEdit::Count() const {
    return m_task->FilterCount();
}

// The index is checked against the count on each call, so an index left over after a removal gives
// null and not a wrong access.
TFilterData* UFConditionEdit::CurrentCondition() const {
    return m_current >= 0 && m_current < Count() ? m_task->GetFilter(m_current) : nullptr;
}

// An index out of range becomes -1. The description is refreshed without force, so one that is
// already there stays.
void UFConditionEdit::Select(int index) {
    m_current = index >= 0 && index < Count() ? index : -1;
    if (TFilterData* f = CurrentCondition())
        RefreshConditionCaption(*f, false, &m_connection);
}

QVector<FilterOperatorItem> UFConditionEdit::Operators() const {
    QVector<FilterOperatorItem> list;
    const TFilterData* f = CurrentCondition();
    if (f && f->Target)
        FillOperatorList(list, f->Target->DataType, f->Target->GetIsDetail(), f->Target->GetIsExtParam());
    return list;
}

UFEditorKinds UFConditionEdit::Editors() const {
    const TFilterData* f = CurrentCondition();
    if (!f || !f->Target)
        return {};
    return EditorKindsFor(f->CondCode, f->Target->DataType);
}

void UFConditionEdit::SetCode(int code) {
    if (TFilterData* f = CurrentCondition())
        SetConditionCode(*f, code, &m_connection);
}

// Works from the editors that the present code and target type give, so the code must be set
// first. Text, object and list values are not filled in.
bool UFConditionEdit::PrepareValues() {
    TFilterData* f = CurrentCondition();
    if (!f)
        return false;
    const UFEditorKinds kinds = Editors();
    bool changed = false;
    if (kinds.first == UFValueEditor::Number && f->Par1.isEmpty()) {
        f->Par1 = QStringLiteral("0");
        changed = true;
    }
    if (kinds.second == UFValueEditor::Number && f->Par2.isEmpty()) {
        f->Par2 = QStringLiteral("0");
        changed = true;
    }
    // A date field always shows a day: an empty value becomes the day it shows.
    if (kinds.first == UFValueEditor::Date && f->Par1.trimmed().isEmpty()) {
        f->Par1 = DateValueText(QDate::currentDate(), false, QTime());
        changed = true;
    }
    if (kinds.second == UFValueEditor::Date && f->Par2.trimmed().isEmpty()) {
        f->Par2 = DateValueText(QDate::currentDate(), false, QTime());
        changed = true;
    }
    // Going from a range 5 to 9 to a code with one value leaves "9" in Par2; it is dropped here,
    // as no editor would show it.
    if (kinds.second == UFValueEditor::None && !f->Par2.isEmpty()) {
        f->Par2.clear();
        changed = true;
    }
    if (changed)
        refresh(true);
    return changed;
}

// Objects and lists are refused because their values are ids or joined entries, written by
// SetObjectChoice and SetListEntries. A `which` other than 1 means the second value.
void UFConditionEdit::SetValue(int which, const QString& typed) {
    TFilterData* f = CurrentCondition();
    if (!f)
        return;
    const UFEditorKinds kinds = Editors();
    const UFValueEditor kind = which == 1 ? kinds.first : kinds.second;
    if (kind == UFValueEditor::Object || kind == UFValueEditor::List || kind == UFValueEditor::None)
        return;
    const QString value = kind == UFValueEditor::Number ? NumberValueText(typed) : typed;
    (which == 1 ? f->Par1 : f->Par2) = value;
    refresh(true);
}

// An invalid date empties the value, as DateValueText answers an empty text for it. The editors
// are not consulted, so the caller must name a value the condition has.
void UFConditionEdit::SetDateValue(int which, const QDate& date, bool timed, const QTime& time) {
    TFilterData* f = CurrentCondition();
    if (!f)
        return;
    (which == 1 ? f->Par1 : f->Par2) = DateValueText(date, timed, time);
    refresh(true);
}

QString UFConditionEdit::ObjectName() const {
    const TFilterData* f = CurrentCondition();
    if (!f || !f->Target)
        return QString();
    // A name kept with the condition is used first, which spares the lookup through the
    // connection. A Par1 that is not a whole number gives an empty name.
    if (!f->Names.isEmpty())
        return f->Names.first();
    bool ok = false;
    const qint64 id = f->Par1.trimmed().toLongLong(&ok);
    return ok ? GetObjectName(f->Target->ID, id, m_connection) : QString();
}

// The description is put together here from the name in hand, so the name need not be looked up
// again.
void UFConditionEdit::SetObjectChoice(qint64 id, const QString& name) {
    TFilterData* f = CurrentCondition();
    if (!f || !f->Target)
        return;
    f->Par1 = QString::number(id);
    f->Names = QStringList{name};
    f->Caption = f->Target->GetFullName() + QLatin1Char(' ') +
                 ConditionCaption(f->Target->DataType, f->CondCode) + QLatin1Char(' ') + name;
}

QVector<UFListEntry> UFConditionEdit::ListEntries() const {
    QVector<UFListEntry> entries;
    const TFilterData* f = CurrentCondition();
    // A blank Par1 must end here, because splitting an empty string still gives one empty part and
    // so one empty entry.
    if (!f || !f->Target || f->Par1.trimmed().isEmpty())
        return entries;
    const bool object = ufIsObject(f->Target);
    const bool date = f->Target->DataType == fieldtype::Date;
    // Empty parts are kept: "3;;7" gives three entries, the middle one empty. Values stay as
    // stored, apart from outer spaces, and just the shown text depends on the type.
    for (const QString& part : f->Par1.split(QLatin1Char(';'))) {
        UFListEntry e;
        e.value = part.trimmed();
        if (object) {
            bool ok = false;
            const qint64 id = e.value.toLongLong(&ok);
            e.text = ok ? GetObjectName(f->Target->ID, id, m_connection).trimmed() : QString();
        } else if (date) {
            e.text = DateDisplayText(ValueToDateNumber(e.value));
        } else if (f->Target->DataType == fieldtype::Integer || f->Target->DataType == fieldtype::Real) {
            e.text = NumberFieldText(e.value);
        } else {
            e.text = e.value;
        }
        entries.append(e);
    }
    return entries;
}

// Reverses ListEntries: entries 3 and 7 become "3;7" in Par1, while their shown texts, joined the
// same way, end the description. An empty list leaves Par1 empty.
void UFConditionEdit::SetListEntries(const QVector<UFListEntry>& entries) {
    TFilterData* f = CurrentCondition();
    if (!f || !f->Target)
        return;
    QStringList values;
    QStringList texts;
    for (const UFListEntry& e : entries) {
        values.append(e.value);
        texts.append(e.text);
    }
    f->Par1 = values.join(QLatin1Char(';'));
    // ObjectName answers the first of Names, so an older single choice must not stay behind the
    // list.
    f->Names.clear();
    f->Caption = f->Target->GetFullName() + QLatin1Char(' ') +
                 ConditionCaption(f->Target->DataType, f->CondCode) + QLatin1Char(' ') +
                 texts.join(QLatin1Char(';'));
}

// Shown text and kept value part ways here: 2.345 is shown with at most two decimals, yet its
// value stays "2.345". Other kinds, such as strings, use the shown text for both.
UFListEntry UFConditionEdit::ListEntryOf(const Value& value) {
    UFListEntry e;
    e.text = VariantDisplayText(value, QStringLiteral("0.##"), QString(ravel::DisplayFormat::DateShape),
                                QStringLiteral("hh:nn:ss"));
    switch (value.kind()) {
    case Value::Kind::DateTime:
        // The query texts read a day number, never the shown date.
        e.value = QString::number(value.asDateTime().toOle(), 'g', 15);
        break;
    case Value::Kind::Float:
    case Value::Kind::Currency:
    case Value::Kind::Integer:
        e.value = QString::number(value.toDouble(), 'g', 15);
        break;
    default:
        e.value = e.text;
        break;
    }
    return e;
}

// With an outside kind, business 7 gives 7 to both the handler and the box. Business 0, below 0 or
// Null sets noBusiness, with Null for the handler and -1 for the box. A target without a related
// object has no outside kind, so it is not refused for a missing business.
UFObjectChoice UFConditionEdit::ObjectChoiceFor() const {
    UFObjectChoice c;
    const TFilterData* f = CurrentCondition();
    if (!f || !f->Target)
        return c;
    const TObjData* obj = f->Target->relation();
    const qint64 business = m_business.isNull() ? 0 : m_business.toInt();
    c.extId = obj ? obj->ExtID : Value();
    c.noBusiness = business <= 0 && !c.extId.isNull();
    c.business = business > 0 ? Value(business) : Value();
    c.caption = f->Target->Name;
    c.objKind = f->Target->ID;
    c.minLen = obj ? obj->MinLen : 0;
    c.boxBusiness = business > 0 ? business : -1;
    return c;
}

// Finds this task's counterpart of an item from another task by its ids, as the pointers differ.
// Null means that ids are missing or nothing matches.
TUFDBObj* UFConditionEdit::ownItem(const TUFDBObj& item) const {
    const Value rel = item.GetRelID();
    if (rel.isNull())
        return nullptr;
    const Value prop = item.GetPropID();
    if (!prop.isNull())
        return m_task->FindProp(static_cast<int>(prop.toInt()), static_cast<int>(rel.toInt()));
    const Value obj = item.GetObjID();
    return obj.isNull() ? nullptr
                        : m_task->FindObj(static_cast<int>(obj.toInt()), static_cast<int>(rel.toInt()));
}

bool UFConditionEdit::IsUsedExtParam(const TUFDBObj* item) const {
    if (!item || !ufIsObject(item) || !item->GetIsExtParam())
        return false;
    // The Used mark is read from this task's item, because the tree's item belongs to a task with
    // other conditions.
    const TUFDBObj* own = ownItem(*item);
    return own && own->Used;
}

// A property can be added again and again; an object is refused when it is a detail or an
// extra-data parameter already in use.
bool UFConditionEdit::CanAdd(const TUFDBObj* item) const {
    if (!item)
        return false;
    if (!ufIsObject(item))
        return true;
    return !item->GetIsDetail() && !IsUsedExtParam(item);
}

bool UFConditionEdit::CanDelete() const {
    return Count() > 0;
}

bool UFConditionEdit::CanMoveUp() const {
    return m_current > 0;
}

bool UFConditionEdit::CanMoveDown() const {
    return m_current >= 0 && m_current < Count() - 1;
}

// The new condition is expected at the end of the list, which is why the last index is selected.
int UFConditionEdit::Add(const TUFDBObj& item) {
    if (!CanAdd(&item) ||
        !AddCondition(*m_task, item.GetPropID(), item.GetObjID(), item.GetRelID(), 0, QString(), QString()))
        return -1;
    Select(Count() - 1);
    return m_current;
}

// The count is read after the delete and must already lack the condition. Deleting index 2 of
// three selects min(2, 1) = 1; deleting the sole condition gives min(0, -1) = -1, so none is
// current.
void UFConditionEdit::DeleteCurrent() {
    const int at = m_current;
    if (!CurrentCondition())
        return;
    delete m_task->GetFilter(at);
    Select(qMin(at, Count() - 1));
}

void UFConditionEdit::Clear() {
    m_task->ClearFilters();
    Select(-1);
}

// The moved condition ends up at m_current - 1, while the index now points at the neighbour that
// took its place. A caller that wants to follow the moved one must select it.
void UFConditionEdit::MoveUp() {
    if (!CanMoveUp())
        return;
    m_task->ExchangeFilters(m_current, m_current - 1);
    Select(m_current);
}

void UFConditionEdit::MoveDown() {
    if (!CanMoveDown())
        return;
    m_task->ExchangeFilters(m_current, m_current + 1);
    Select(m_current);
}

// When nothing is incomplete, the current condition stays as it was.
int UFConditionEdit::CheckComplete() {
    const int incomplete = m_task->FirstIncompleteFilter();
    if (incomplete >= 0)
        Select(incomplete);
    return incomplete;
}

// With force the description is made anew, which is needed after a change of value; without it a
// present one is kept.
void UFConditionEdit::refresh(bool force) {
    if (TFilterData* f = CurrentCondition())
        RefreshConditionCaption(*f, force, &m_connection);
}
