/*
 * Keeps one category as a record in cdsCtgGoodsProp, which load fills from the server or starts
 * afresh. The setters change that record, check and changeList read it, and save sends its values
 * through server methods instead of applying the data set. load must come first, since the other
 * methods rely on its record and on the id and business it stores. An id of -1 marks a new
 * category until save has committed and put the server's id in its place.
 */
#include "catalogs/wares/model/WareCtgPropModel.h"

#include "catalogs/wares/model/WareTexts.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using ravel::Value;
namespace names = ravel::names;

WareCtgPropModel::WareCtgPropModel(DataModule& session) : m_session(session) {
    cdsCtgGoodsProp.setProvider(m_session.rsCA, names::provider::dsCtgGoodsProp);
}

// The data set is opened even for id -1, because append needs its fields. An id whose row is not
// found, say 12, also gets a fresh record: it is then not stored, yet not new either, since m_id
// stays 12.
void WareCtgPropModel::load(qint64 id, qint64 business, const Value& parent) {
    m_id = Value(id);
    m_business = business;
    m_parent = !parent.isNull() && parent.toInt() == UnverifiedWares ? Value() : parent;
    cdsCtgGoodsProp.close();
    cdsCtgGoodsProp.setParam(QStringLiteral("@id_Ctg"), Value(id));
    cdsCtgGoodsProp.open();
    m_stored = id != -1 && !cdsCtgGoodsProp.isEmpty();
    if (m_stored)
        return;
    cdsCtgGoodsProp.append();
    cdsCtgGoodsProp.fieldByName(QStringLiteral("Disabled"))->setValue(Value(false));
    cdsCtgGoodsProp.fieldByName(QStringLiteral("id_business"))->setValue(Value(business));
    cdsCtgGoodsProp.fieldByName(QStringLiteral("id_BaseCtg_Goods"))->setValue(m_parent);
    // The call answers whether the parent was found and returns its name in args[2]. ParentName
    // serves display only; save sends the parent's id.
    if (!m_parent.isNull()) {
        QVector<Value> args{Value(0), m_parent, Value()};
        if (m_session.rsCA->call(names::method::CtgByID, args).toBool())
            cdsCtgGoodsProp.fieldByName(QStringLiteral("ParentName"))->setValue(args[2]);
    }
    cdsCtgGoodsProp.post();
}

QString WareCtgPropModel::name() const {
    return cdsCtgGoodsProp.fieldByName(QStringLiteral("Name"))->asString();
}

QString WareCtgPropModel::shortName() const {
    return cdsCtgGoodsProp.fieldByName(QStringLiteral("ShortName"))->asString();
}

bool WareCtgPropModel::disabled() const {
    return cdsCtgGoodsProp.fieldByName(QStringLiteral("Disabled"))->asBoolean();
}

QString WareCtgPropModel::parentName() const {
    return cdsCtgGoodsProp.fieldByName(QStringLiteral("ParentName"))->asString();
}

QString WareCtgPropModel::businessName() const {
    QString name;
    m_session.GetBsnName(Value(m_business), name);
    return name;
}

// An edit or insert already under way is left alone, so its pending values are kept.
void WareCtgPropModel::editIfBrowsing() {
    if (cdsCtgGoodsProp.state() == ravel::DataSetState::Browse)
        cdsCtgGoodsProp.edit();
}

void WareCtgPropModel::setValues(const QString& name, const QString& shortName, bool disabled) {
    // Compares before editing, so the record enters edit mode at the first real difference. If
    // only the short name differs, Name is skipped, ShortName opens the edit, Disabled is skipped
    // and a single post follows.
    auto put = [this](const char* field, const Value& v) {
        ravel::Field* f = cdsCtgGoodsProp.fieldByName(QLatin1String(field));
        if (Value::sameValue(f->value(), v))
            return;
        editIfBrowsing();
        f->setValue(v);
    };
    put("Name", Value(name));
    put("ShortName", Value(shortName));
    put("Disabled", Value(disabled));
    if (cdsCtgGoodsProp.state() != ravel::DataSetState::Browse)
        cdsCtgGoodsProp.post();
}

// Posts at once, apart from setValues. The id and the name are set together so that the displayed
// parent matches the one save sends; an empty name is stored as Null.
void WareCtgPropModel::setParent(const Value& id, const QString& name) {
    editIfBrowsing();
    cdsCtgGoodsProp.fieldByName(QStringLiteral("id_BaseCtg_Goods"))->setValue(id);
    cdsCtgGoodsProp.fieldByName(QStringLiteral("ParentName"))
        ->setValue(name.isEmpty() ? Value() : Value(name));
    cdsCtgGoodsProp.post();
}

// Counted from zero: "Tea/Coffee" gives 3.
int WareCtgPropModel::slashPosition() const {
    return int(name().indexOf(CtgNameSlash));
}

// The local rules come first, so the server is asked only about a name that is filled in and has
// no slash.
ModelCheck WareCtgPropModel::check() {
    const QString text = name();
    if (text.trimmed().isEmpty())
        return ModelCheck::fail(TxtNotAllData, TxtNoName, QStringLiteral("Name"));
    if (text.contains(CtgNameSlash))
        return ModelCheck::fail(CapSlashInName, TxtSlashInName, QStringLiteral("Name"));
    // Uniqueness is asked for within the business and the parent, with the name untrimmed. The
    // category's own id goes along, -1 while it is new; an answer of -1 means the name is taken.
    QVector<Value> unique{Value(1), Value(m_business),
                          cdsCtgGoodsProp.fieldByName(QStringLiteral("id_BaseCtg_Goods"))->value(),
                          Value(text), m_id};
    if (m_session.rsCA->call(names::method::UN_Check_Ctg_Ware, unique).toInt() == -1)
        return ModelCheck::fail(CapCtgNameTaken, TxtCtgNameTaken, QStringLiteral("Name"));
    return ModelCheck::ok();
}

// A new category has no earlier values to compare with, so it returns before any field is looked
// at.
QStringList WareCtgPropModel::changeList() {
    QStringList list;
    if (isNew())
        return list;
    const QString format = QStringLiteral("0.##");
    LogFieldChange(cdsCtgGoodsProp, QStringLiteral("Name"), QStringLiteral("Название"), list, true, format);
    LogFieldChange(cdsCtgGoodsProp, QStringLiteral("ShortName"), QStringLiteral("Короткое название"), list,
                   true, format);
    LogFieldChange(cdsCtgGoodsProp, QStringLiteral("Disabled"), QStringLiteral("Заблокировать"), list, false,
                   format);
    return list;
}

// The guard spans the whole save: a return or an exception before Commit leaves nothing stored.
bool WareCtgPropModel::save() {
    ServerTransGuard tr(m_session.rsCA);
    auto v = [this](const char* f) { return cdsCtgGoodsProp.fieldByName(QLatin1String(f))->value(); };
    const Value business = v("id_business");
    const Value parent = v("id_BaseCtg_Goods");
    // These three are converted to plain text and a flag before sending, while business and parent
    // go as they are, so a Null parent stays Null and means the root.
    const Value name(v("Name").toString());
    const Value shortName(v("ShortName").toString());
    const Value disabled(v("Disabled").toBool());
    // The two methods answer differently: the edit succeeds only with 1, whereas the add returns
    // the new id, or -1 when refused. Their arguments match except for the id in front of the
    // edit's.
    if (!isNew()) {
        QVector<Value> args{m_id, business, parent, name, shortName, disabled};
        if (m_session.rsCA->call(names::method::Ctg_GoodsEdit, args).toInt() != 1)
            return false;
        tr.Commit();
        return true;
    }
    QVector<Value> args{business, parent, name, shortName, disabled};
    const qint64 id = m_session.rsCA->call(names::method::Ctg_GoodsAdd, args).toInt();
    if (id == -1)
        return false;
    // A failing commit keeps the category new: the id went with the rollback.
    tr.Commit();
    m_id = Value(id);
    return true;
}
