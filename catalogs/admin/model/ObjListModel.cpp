/*
 * Keeps a list of catalog objects of chosen kinds in two client tables: mtType holds the kinds
 * offered with their captions, mtList the rows picked. Rows come from the server-named path
 * (addObject, fillFromParamBlnc), from a chooser (addChosen) or from the per-user store
 * (restoreFrom), and appendRow adds the row in each case. The kinds, limit and store flag that
 * canAdd, saveTo and restoreFrom rely on are set by init, so it has to run before them. The
 * current row is the cursor of mtList, which a successful search in contains moves.
 */
#include "catalogs/admin/model/ObjListModel.h"

#include "catalogs/base/model/CatalogFields.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"
#include "platform/settings/UserStore.h"

#include <QStringList>

using ravel::Value;

namespace {

const QString FIDType = QStringLiteral("IDType");
const QString FNN = QStringLiteral("NN");

// The add menu's order.
constexpr int MenuOrder[] = {2, 10, 3, 11, 4, 12, 5, 6, 8, 15, 7};

// The server methods naming one object or group; other kinds have none.
QString nameMethod(int kind) {
    // Kinds 4, 8, 12 and 15 end in the default, so addObject refuses them; they enter the list
    // through addChosen or restoreFrom.
    switch (kind) {
    case 2:
        return ravel::names::method::GetAccName;
    case 3:
        return ravel::names::method::GetWHName;
    case 5:
        return ravel::names::method::GetCAName;
    case 6:
        return ravel::names::method::GetCAGroupName;
    case 10:
        return ravel::names::method::GetAccGroupName;
    case 11:
        return ravel::names::method::GetWHGroupName;
    default:
        return {};
    }
}

// Null and text never match here, so init takes a business that is not a number on either side as
// a changed one.
bool sameNumericId(const Value& a, const Value& b) {
    return a.isNumeric() && b.isNumeric() && a.toInt() == b.toInt();
}

// Null, text, 0 and negative numbers fail, so the starting value -1 of m_bsn counts as no business
// chosen yet.
bool realBusiness(const Value& bsn) {
    return bsn.isNumeric() && bsn.toInt() > 0;
}

} // namespace

// Kind 7 stands in MenuOrder but has no caption here, so menuKinds leaves it out even when its bit
// is set.
QString ObjListModel::kindName(int kind) {
    switch (kind) {
    case 2:
        return QStringLiteral("Счет");
    case 10:
        return QStringLiteral("Группа счетов");
    case 3:
        return QStringLiteral("Склад");
    case 11:
        return QStringLiteral("Группа складов");
    case 4:
        return QStringLiteral("Производство");
    case 12:
        return QStringLiteral("Группа производств");
    case 5:
        return QStringLiteral("Контрагент");
    case 6:
        return QStringLiteral("Группа контрагентов");
    case 8:
        return QStringLiteral("Товар");
    case 15:
        return QStringLiteral("Категория товаров");
    default:
        return {};
    }
}

ObjListModel::ObjListModel(DataModule& session) : m_session(session) {
    mtType.addField(FIDType, ravel::FieldType::Integer);
    mtType.addField(FName, ravel::FieldType::String, 255);
    mtList.addField(FNN, ravel::FieldType::Integer, 0, ravel::FieldKind::Calculated);
    mtList.addField(FID, ravel::FieldType::Integer);
    mtList.addField(FName, ravel::FieldType::String, 255);
    mtList.addField(FIDType, ravel::FieldType::Integer);
    mtList.addField(FTypeName, ravel::FieldType::String, 100);
    // The row number is derived from the record position, so the code that adds or deletes rows
    // does no renumbering.
    mtList.onCalcFields = [](ravel::ClientDataSet& ds) { ds.fieldByName(FNN)->setValue(ds.recNo()); };
}

bool ObjListModel::init(quint16 kinds, const Value& bsn, int maxCount, bool keepInStore) {
    // A Null business matches only a Null one, but canAdd wants a positive business, so the early
    // return is reached for a real business only. On that path the earlier limit and store flag
    // stay in force, since the new ones are taken further down.
    const bool sameBusiness = bsn.isNull() ? m_bsn.isNull() : sameNumericId(bsn, m_bsn);
    if (sameBusiness && kinds == m_kinds && canAdd())
        return false;
    mtType.close();
    mtList.close();
    m_maxCount = maxCount;
    m_kinds = kinds;
    m_bsn = bsn;
    m_keepInStore = keepInStore;
    mtType.createDataSet();
    mtList.createDataSet();
    for (int kind : MenuOrder) {
        // Bit n stands for kind n: kinds 0x0404 has bits 2 and 10 set, so mtType gets kind 2 and
        // then kind 10, in the order of MenuOrder.
        if (!(kinds & (1u << kind)))
            continue;
        mtType.append();
        mtType.fieldByName(FIDType)->setValue(kind);
        mtType.fieldByName(FName)->setValue(kindName(kind));
        mtType.post();
    }
    return true;
}

QVector<int> ObjListModel::menuKinds() const {
    QVector<int> out;
    for (int kind : MenuOrder) {
        if ((m_kinds & (1u << kind)) && !kindName(kind).isEmpty())
            out.append(kind);
    }
    return out;
}

QString ObjListModel::typeName(int kind) const {
    if (!mtType.active())
        return {};
    for (int i = 0; i < mtType.recordCount(); ++i) {
        if (mtType.valueAt(i, mtType.fieldIndex(FIDType)).toInt() == kind)
            return mtType.valueAt(i, mtType.fieldIndex(FName)).toString();
    }
    return {};
}

// The type caption is copied from mtType at this moment, so a kind that init did not offer gets an
// empty one. Duplicates are not looked for here; addObject and addChosen ask contains first.
void ObjListModel::appendRow(const Value& id, int kind, const QString& name) {
    if (!mtList.active())
        mtList.createDataSet();
    mtList.append();
    mtList.fieldByName(FID)->setValue(id);
    mtList.fieldByName(FIDType)->setValue(kind);
    mtList.fieldByName(FName)->setValue(name);
    mtList.fieldByName(FTypeName)->setValue(typeName(kind));
    mtList.post();
}

int ObjListModel::count() const {
    return mtList.active() ? mtList.recordCount() : 0;
}

bool ObjListModel::contains(int kind, const Value& id) {
    if (!mtList.active())
        mtList.createDataSet();
    // Both fields make up the key, because ids are unique only within a kind: account 7 and
    // warehouse 7 are two different rows.
    return mtList.locate(FIDType + QLatin1Char(';') + FID, {Value(kind), id});
}

// The duplicate test comes first, which spares the server call for an object already listed.
bool ObjListModel::addObject(int kind, const Value& id) {
    if (contains(kind, id))
        return false;
    const QString method = nameMethod(kind);
    if (method.isEmpty())
        return false;
    QVector<Value> args{Value(id.toInt())};
    const QString name = m_session.rsCA->call(method, args).toString();
    if (name.isEmpty())
        return false;
    appendRow(id, kind, name);
    return true;
}

bool ObjListModel::addChosen(int kind, const Value& id, const QString& name) {
    if (contains(kind, id))
        return false;
    appendRow(id, kind, name);
    return true;
}

// Rows already listed stay, and the offered kinds are not consulted. The result of addObject is
// ignored, so a member that is listed already or that the server does not name is passed over and
// the others still go in.
void ObjListModel::fillFromParamBlnc(const TParamBlnc& p) {
    m_bsn = p.id_business;
    const std::pair<int, const Value*> members[] = {{2, &p.id_Acc},        {10, &p.id_AccGroup},
                                                    {3, &p.id_Warehouse},  {11, &p.id_WHGroup},
                                                    {5, &p.id_ContrAgent}, {6, &p.id_CAGroup}};
    for (const auto& [kind, value] : members) {
        if (!value->isNull())
            addObject(kind, *value);
    }
}

// With the rows (2, 7), (3, 5), (2, 12), given as kind and id, kind 2 yields "7,12", kind 3 yields
// "5" and kind 5 yields Null rather than an empty text.
Value ObjListModel::idList(int kind) const {
    if (!mtList.active())
        return Value();
    QStringList ids;
    const int idCol = mtList.fieldIndex(FID);
    const int typeCol = mtList.fieldIndex(FIDType);
    for (int i = 0; i < mtList.recordCount(); ++i) {
        if (mtList.valueAt(i, typeCol).toInt() == kind)
            ids << QString::number(mtList.valueAt(i, idCol).toInt());
    }
    return ids.isEmpty() ? Value() : Value(ids.join(QLatin1Char(',')));
}

// 0 is the answer for an empty list; it is not among the kinds in MenuOrder.
int ObjListModel::currentKind() const {
    return count() > 0 ? static_cast<int>(mtList.fieldByName(FIDType)->asInteger()) : 0;
}

Value ObjListModel::currentId() const {
    return count() > 0 ? mtList.fieldByName(FID)->value() : Value();
}

int ObjListModel::currentRow() const {
    return count() > 0 ? mtList.recNo() : 0;
}

// Only the id and the name change; the kind and its caption stay. Giving a row its own id again
// also answers false, since contains then finds that very row.
bool ObjListModel::replaceRow(int recNo, const Value& id, const QString& name) {
    if (recNo < 1 || recNo > count())
        return false;
    mtList.setRecNo(recNo);
    const bool listed = contains(currentKind(), id);
    // A hit in contains leaves the cursor on the duplicate, so it is set back before the edit or
    // the return; otherwise the wrong row would be current.
    mtList.setRecNo(recNo);
    if (listed)
        return false;
    mtList.edit();
    mtList.fieldByName(FID)->setValue(id);
    mtList.fieldByName(FName)->setValue(name);
    mtList.post();
    return true;
}

QStringList ObjListModel::names() const {
    QStringList out;
    if (!mtList.active())
        return out;
    const int nameCol = mtList.fieldIndex(FName);
    for (int n = 0; n < count(); ++n)
        out.append(mtList.valueAt(n, nameCol).toString());
    return out;
}

QString ObjListModel::deleteQuestion() const {
    if (count() == 0)
        return {};
    return TxtObjListDeleteQuestion.arg(mtList.fieldByName(FTypeName)->asString(),
                                        mtList.fieldByName(FName)->asString());
}

void ObjListModel::deleteCurrent() {
    if (count() > 0)
        mtList.deleteRecord();
}

// With a limit of 3, two rows leave room and three do not; -1 switches the limit off.
bool ObjListModel::canAdd() const {
    return m_kinds != 0 && realBusiness(m_bsn) && (m_maxCount == -1 || count() < m_maxCount);
}

Value ObjListModel::chooserBusiness() const {
    return m_bsn.isNull() ? Value(ravel::names::id::AllBusinesses) : m_bsn;
}

bool ObjListModel::keepsInStore() const {
    return realBusiness(m_bsn) && m_keepInStore;
}

void ObjListModel::saveTo(const QString& key) const {
    if (!keepsInStore())
        return;
    ravel::RegistryKey reg;
    // The old key goes first because restoreFrom reads on until a number is missing: after five
    // rows were kept and three are saved now, the old rows 3 and 4 would otherwise come back.
    reg.deleteKey(key);
    if (!reg.openKey(key, true))
        return;
    const int idCol = mtList.fieldIndex(FID);
    const int typeCol = mtList.fieldIndex(FIDType);
    const int nameCol = mtList.fieldIndex(FName);
    for (int n = 0; n < count(); ++n) {
        const QString suffix = QString::number(n);
        reg.writeInteger(FID + suffix, mtList.valueAt(n, idCol).toInt());
        reg.writeInteger(FIDType + suffix, mtList.valueAt(n, typeCol).toInt());
        reg.writeString(FName + suffix, mtList.valueAt(n, nameCol).toString());
    }
    reg.closeKey();
}

void ObjListModel::restoreFrom(const QString& key) {
    // A filled list is left alone, since appendRow would put the stored rows in a second time.
    if (!keepsInStore() || count() > 0)
        return;
    ravel::RegistryKey reg;
    if (!reg.openKey(key, false)) {
        mtList.close();
        mtList.createDataSet();
        return;
    }
    // Reading ends at the first missing number. A skipped kind does not end it, as n still
    // advances: if row 1 of the rows 0, 1, 2 is no longer offered, rows 0 and 2 are added.
    for (int n = 0; reg.valueExists(FID + QString::number(n)); ++n) {
        const QString suffix = QString::number(n);
        const int kind = static_cast<int>(reg.readInteger(FIDType + suffix));
        if (!(m_kinds & (1u << kind)))
            continue;
        appendRow(Value(reg.readInteger(FID + suffix)), kind, reg.readString(FName + suffix));
    }
    // Appending leaves the cursor on the last row, so the first one is made current.
    if (mtList.active())
        mtList.first();
}
