/*
 * Keeps the in-memory model of a filter task: relations, their properties and the conditions on
 * them, held as raw pointers in the task's registries. Constructors enter an item in its registry,
 * and destructors take it out and undo the links other items hold to it, so items can be freed
 * singly or all together. The order of freeing matters, because a dying item still reaches into
 * its target, owner or group.
 */
#include "filter/model/UniverseFilter.h"

#include "filter/model/FilterTexts.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/Error.h"

using namespace ravel;

namespace {

// Entering an item twice has no effect; a second entry would outlive the item and be freed again
// by freeAll.
template <class T> void enter(QVector<T*>& registry, T* item) {
    if (!registry.contains(item))
        registry.append(item);
}

template <class T> void leave(QVector<T*>& registry, T* item) {
    registry.removeOne(item);
}

// Frees the registry's items last first; each leaves the registry as it goes.
template <class T> void freeAll(QVector<T*>& registry) {
    // The loop ends only because each destructor removes its own item. Deleting may also shrink
    // other registries, as an object takes its properties along.
    while (!registry.isEmpty())
        delete registry.last();
}

// A condition never points at an item that is gone.
void forgetTarget(TTaskMasterClass* task, const TUFDBObj* item) {
    if (!task)
        return;
    // The condition stays in the task with a null Target, so code that walks conditions must test
    // Target first, as the save does.
    for (TFilterData* f : task->Filters)
        if (f->Target == item)
            f->Target = nullptr;
}

[[noreturn]] void badAccess() {
    throw Error(filtertext::BadAccess);
}

} // namespace

// --- TUFDBObj
// ------------------------------------------------------------------------------------------------

const TObjData* TUFDBObj::relation() const {
    if (const auto* o = dynamic_cast<const TObjData*>(this))
        return o;
    // Null for a property without an owner; the accessors below then answer with an empty value.
    if (const auto* p = dynamic_cast<const TPropData*>(this))
        return p->Owner;
    return nullptr;
}

// A property inherits an ID_Rel field of its own, but the answer comes from its owner's.
Value TUFDBObj::GetRelID() const {
    const TObjData* o = relation();
    return o ? o->ID_Rel : Value();
}

Value TUFDBObj::GetRelParentID() const {
    const TObjData* o = relation();
    return o ? o->id_RelParent : Value();
}

// For a property with ID 7 whose owner has ID 3 this gives 3, while GetPropID gives 7.
Value TUFDBObj::GetObjID() const {
    const TObjData* o = relation();
    return o ? Value(qint64(o->ID)) : Value();
}

bool TUFDBObj::GetIsDetail() const {
    const TObjData* o = relation();
    return o && o->isDetail;
}

bool TUFDBObj::GetIsExtParam() const {
    const TObjData* o = relation();
    return o && o->isExtParam;
}

QString TUFDBObj::GetKeyField() const {
    const TObjData* o = relation();
    return o ? o->KeyField : QString();
}

QString TUFDBObj::GetRelField() const {
    const TObjData* o = relation();
    return o ? o->RelField.toString() : QString();
}

QString TUFDBObj::GetTableName() const {
    const TObjData* o = relation();
    return o ? o->TableName : QString();
}

Value TUFDBObj::GetPropID() const {
    return dynamic_cast<const TPropData*>(this) ? Value(qint64(ID)) : Value();
}

QString TUFDBObj::GetFieldName() const {
    const auto* p = dynamic_cast<const TPropData*>(this);
    return p ? p->FieldName : QString();
}

// Unlike the accessors that go through relation(), this one does not turn to a property's owner: a
// property gets Null.
Value TUFDBObj::GetNameField() const {
    const auto* o = dynamic_cast<const TObjData*>(this);
    return o ? o->NameField : Value();
}

int TUFDBObj::GetMinLen() const {
    const auto* o = dynamic_cast<const TObjData*>(this);
    if (!o)
        badAccess();
    return o->MinLen;
}

// Marking a property marks its whole relation, so its sibling properties answer GetIsExtParam
// alike.
void TUFDBObj::SetIsExtParam(bool value) {
    if (auto* o = dynamic_cast<TObjData*>(this))
        o->isExtParam = value;
    else if (auto* p = dynamic_cast<TPropData*>(this); p && p->Owner)
        p->Owner->isExtParam = value;
}

QString TUFDBObj::GetFullName() const {
    const auto* p = dynamic_cast<const TPropData*>(this);
    if (!p)
        return Name;
    QString out;
    // The root's name is left out: a root property Город in group Адрес gives "Адрес/Город".
    if (p->Owner && !p->Owner->id_RelParent.isNull())
        out += p->Owner->Name + QLatin1Char('.');
    if (p->Group)
        out += p->Group->Name + QLatin1Char('/');
    return out + Name;
}

namespace {

// The common guard of the object setters: they do not pass a property's call on to its owner but
// throw.
TObjData& objectOrThrow(TUFDBObj* item) {
    auto* o = dynamic_cast<TObjData*>(item);
    if (!o)
        badAccess();
    return *o;
}

} // namespace

void TUFDBObj::SetIsDetail(bool value) {
    objectOrThrow(this).isDetail = value;
}

void TUFDBObj::SetTableName(const QString& value) {
    objectOrThrow(this).TableName = value;
}

void TUFDBObj::SetRelField(const Value& value) {
    objectOrThrow(this).RelField = value;
}

void TUFDBObj::SetKeyField(const QString& value) {
    objectOrThrow(this).KeyField = value;
}

void TUFDBObj::SetID_Rel(const Value& value) {
    objectOrThrow(this).ID_Rel = value;
}

// A Null parent is what makes a relation the root for FindRoot and GetFullName.
void TUFDBObj::SetRelParent(const Value& value) {
    objectOrThrow(this).id_RelParent = value;
}

void TUFDBObj::SetNameField(const Value& value) {
    objectOrThrow(this).NameField = value;
}

void TUFDBObj::SetFieldName(const QString& value) {
    auto* p = dynamic_cast<TPropData*>(this);
    if (!p)
        badAccess();
    p->FieldName = value;
}

// --- TObjData, TPropData
// -------------------------------------------------------------------------------------

TObjData::TObjData(TTaskMasterClass* task) : TUFDBObj(task) {
    DataType = fieldtype::Object;
    if (Task)
        enter(Task->Objects, this);
}

// Each deleted property removes itself from PropList through its Owner, which is what lets the
// loop end.
TObjData::~TObjData() {
    // The properties leave the task's registry as they go.
    while (!PropList.isEmpty())
        delete PropList.last();
    // Groups go after the properties, because ~TPropData still removes itself from its Group.
    qDeleteAll(Groups);
    // Conditions on the properties were detached as those went; this detaches the ones on the
    // object itself.
    forgetTarget(Task, this);
    if (Task)
        leave(Task->Objects, this);
}

// Enters only the task's registry. Owner and PropList are linked by whoever makes the property,
// and both sides are needed for ~TObjData to free it.
TPropData::TPropData(TTaskMasterClass* task) : TUFDBObj(task) {
    if (Task)
        enter(Task->Props, this);
}

TPropData::~TPropData() {
    if (Owner)
        Owner->PropList.removeOne(this);
    if (Group)
        Group->Props.removeOne(this);
    forgetTarget(Task, this);
    if (Task)
        leave(Task->Props, this);
}

// --- TFilterData
// ---------------------------------------------------------------------------------------------

TFilterData::TFilterData(TTaskMasterClass* task) : TUFClass(task) {
    if (Task)
        enter(Task->Filters, this);
}

// Writes to the target, so the target must still exist; forgetTarget guarantees this by nulling
// Target when an item goes first.
TFilterData::~TFilterData() {
    if (Target)
        Target->Used = false;
    if (Task)
        leave(Task->Filters, this);
}

// The old mark is cleared before the new one is set, so setting the same item again leaves it
// marked. Null detaches the condition.
void TFilterData::SetTarget(TUFDBObj* item) {
    if (Target)
        Target->Used = false;
    Target = item;
    if (Target)
        Target->Used = true;
}

// Par2 itself keeps its text when the code changes: with Equal and Par2 "5" this gives an empty
// text, and with Between it gives "5".
QString TFilterData::GetPar2() const {
    return CondCode == condcode::Between || CondCode == condcode::NotBetween ? Par2 : QString();
}

// A filled Caption is returned as it is, so whoever changes the condition must empty it to get a
// new description. Without a connection an empty text comes back and nothing is cached.
QString TFilterData::GetCaption() {
    if (Caption.isEmpty() && Task && Task->Connection)
        Caption = ConditionDescription(*this, Task->Connection);
    return Caption;
}

QString TFilterData::GetFirstName() const {
    return Names.isEmpty() ? QString() : Names.first();
}

// --- TTaskMasterClass
// ----------------------------------------------------------------------------------------

TTaskMasterClass::TTaskMasterClass(ServerConnection* connection) : Connection(connection) {}

TTaskMasterClass::~TTaskMasterClass() {
    // Conditions go first, while the targets whose Used mark they clear still exist.
    freeAll(Filters);
    freeAll(Objects);
    // Properties made without an owner.
    freeAll(Props);
}

// Conditions survive this with a null Target; properties go with the objects that own them.
void TTaskMasterClass::ClearObjects() {
    freeAll(Objects);
}

void TTaskMasterClass::ClearFilters() {
    freeAll(Filters);
}

TObjData* TTaskMasterClass::FindRoot() const {
    for (TObjData* o : Objects)
        if (o->id_RelParent.isNull())
            return o;
    return nullptr;
}

// Both ids must match, and a relation whose ID_Rel is Null is never found.
TObjData* TTaskMasterClass::FindObj(int id_Obj, int ID_Rel) const {
    for (TObjData* o : Objects)
        if (o->ID == id_Obj && !o->ID_Rel.isNull() && o->ID_Rel.toInt() == ID_Rel)
            return o;
    return nullptr;
}

// Compares the owner's ID_Rel, so a property without an owner is never found.
TPropData* TTaskMasterClass::FindProp(int id_Prop, int ID_Rel) const {
    for (TPropData* p : Props)
        if (p->ID == id_Prop && p->Owner && !p->Owner->ID_Rel.isNull() && p->Owner->ID_Rel.toInt() == ID_Rel)
            return p;
    return nullptr;
}

TObjData* TTaskMasterClass::FindRel(const Value& ID_Rel) const {
    if (ID_Rel.isNull())
        return nullptr;
    for (TObjData* o : Objects)
        if (!o->ID_Rel.isNull() && o->ID_Rel.toInt() == ID_Rel.toInt())
            return o;
    return nullptr;
}

int TTaskMasterClass::FirstIncompleteFilter() const {
    for (int i = 0; i < Filters.size(); ++i) {
        const TFilterData* f = Filters[i];
        const int code = f->CondCode;
        if (code == 0)
            return i;
        // One value is needed by codes 3 to 8 and 13 to 20, two by 9 and 10, and none by 1, 2, 11
        // and 12. Between with "5" and an empty Par2 is therefore incomplete.
        const bool oneValue = (code >= condcode::Equal && code <= condcode::LessOrEqual) ||
                              (code >= condcode::Contains && code <= condcode::NotInList);
        if (oneValue && f->Par1.isEmpty())
            return i;
        if ((code == condcode::Between || code == condcode::NotBetween) &&
            (f->Par1.isEmpty() || f->Par2.isEmpty()))
            return i;
    }
    return -1;
}

// Both indexes must be valid. The order matters beyond display, since conditions are saved in
// registry order.
void TTaskMasterClass::ExchangeFilters(int a, int b) {
    Filters.swapItemsAt(a, b);
}
