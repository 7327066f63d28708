/*
 * Keeps one ware in a client dataset from reading to saving. load fills the dataset, or appends a
 * blank record for a new ware; the setters change that record, check reads it back and asks the
 * server about name and code, and save sends its values in one transaction. The id, -1 until a new
 * ware is committed, decides between adding and editing. The category is held both in m_category
 * and in the record, and check and save use the member.
 */
#include "catalogs/wares/model/WarePropModel.h"

#include "catalogs/wares/model/WareTexts.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <utility>

using ravel::Value;
namespace names = ravel::names;

namespace {

// An emptied text is stored as Null, so a Null field and an empty input compare as equal in
// setText and count as no change.
Value textOrNull(const QString& text) {
    return text.isEmpty() ? Value() : Value(text);
}

// The optional texts in the order of the change list's neighbours.
const std::pair<const char*, QString WareFields::*> TextFields[] = {
    {"ShortName", &WareFields::shortName},
    {"BarCode", &WareFields::barCode},
    {"GTD", &WareFields::gtd},
    {"Country", &WareFields::country},
    {"DocNomCode", &WareFields::docNomCode},
    {"DocPriceCode", &WareFields::docPriceCode},
    {"DocArt", &WareFields::docArt},
    {"DocNumber", &WareFields::docNumber},
};

} // namespace

WarePropModel::WarePropModel(DataModule& session) : m_session(session) {
    cdsGoodsProp.setProvider(m_session.rsCA, names::provider::dsGoodsProp);
}

// The category argument matters for a new ware; for a stored one the record's own category
// replaces it. The unverified node becomes Null, which also skips the name lookup.
void WarePropModel::load(const Value& category, qint64 id, qint64 business) {
    m_business = business;
    m_id = Value(id);
    const bool unverified = !category.isNull() && category.toInt() == UnverifiedWares;
    m_category = unverified ? Value() : category;
    m_categoryName.clear();
    cdsGoodsProp.close();
    cdsGoodsProp.setParam(QStringLiteral("@id_Goods"), Value(id));
    cdsGoodsProp.open();
    // The dataset is opened for id -1 as well, since the append below needs its fields. An id the
    // server has no row for also takes the append branch, yet isNew() stays false because it looks
    // at m_id.
    m_stored = id != -1 && !cdsGoodsProp.isEmpty();
    if (m_stored) {
        m_category = cdsGoodsProp.fieldByName(QStringLiteral("id_Ctg_Goods"))->value();
    } else {
        cdsGoodsProp.append();
        cdsGoodsProp.fieldByName(QStringLiteral("Disabled"))->setValue(Value(false));
        cdsGoodsProp.fieldByName(QStringLiteral("id_Ctg_Goods"))->setValue(m_category);
    }
    if (!unverified && !m_category.isNull() && m_category.toInt() > 0) {
        QVector<Value> args{Value(0), m_category, Value()};
        if (m_session.rsCA->call(names::method::CtgByID, args).toBool())
            m_categoryName = args[2].toString();
    }
}

WareFields WarePropModel::fields() const {
    auto text = [this](const char* f) { return cdsGoodsProp.fieldByName(QLatin1String(f))->asString(); };
    WareFields w;
    w.name = text("Name");
    w.disabled = cdsGoodsProp.fieldByName(QStringLiteral("Disabled"))->asBoolean();
    for (const auto& [field, member] : TextFields)
        w.*member = text(field);
    return w;
}

void WarePropModel::ensureEditing() {
    if (cdsGoodsProp.state() == ravel::DataSetState::Browse)
        cdsGoodsProp.edit();
}

// Returns whether the field was written, which lets setFields tell a real edit from an untouched
// record.
bool WarePropModel::setText(const QString& field, const QString& text) {
    ravel::Field* f = cdsGoodsProp.fieldByName(field);
    const Value v = textOrNull(text);
    if (Value::sameValue(f->value(), v))
        return false;
    f->setValue(v);
    return true;
}

void WarePropModel::setFields(const WareFields& w) {
    // Must be read before ensureEditing changes the state. An edit already open, from setCategory,
    // setMeasure or the append in load, has to be posted even if no text differs; cancelling it
    // would lose that change.
    const bool wasEditing = cdsGoodsProp.state() != ravel::DataSetState::Browse;
    ensureEditing();
    bool changed = false;
    ravel::Field* name = cdsGoodsProp.fieldByName(QStringLiteral("Name"));
    // The Null test makes an empty name on a new record get written as an empty string, although
    // both read as empty text.
    if (name->asString() != w.name || name->isNull()) {
        name->setValue(Value(w.name));
        changed = true;
    }
    ravel::Field* disabled = cdsGoodsProp.fieldByName(QStringLiteral("Disabled"));
    if (disabled->asBoolean() != w.disabled || disabled->isNull()) {
        disabled->setValue(Value(w.disabled));
        changed = true;
    }
    // setText stands left of || so that it runs for each field; with the operands swapped, the
    // first change would short-circuit the rest and their values would be lost.
    for (const auto& [field, member] : TextFields)
        changed = setText(QLatin1String(field), w.*member) || changed;
    // An untouched record must not count as changed: posting an edit marks the row.
    if (changed || wasEditing)
        cdsGoodsProp.post();
    else
        cdsGoodsProp.cancel();
}

// Leaves the record in edit state; the next setFields sees that and posts it.
void WarePropModel::setCategory(const Value& id, const QString& name) {
    m_category = id;
    m_categoryName = name;
    ensureEditing();
    cdsGoodsProp.fieldByName(QStringLiteral("id_Ctg_Goods"))->setValue(id);
}

Value WarePropModel::measureId() const {
    return cdsGoodsProp.fieldByName(QStringLiteral("id_Measure"))->value();
}

QString WarePropModel::measureName() const {
    return cdsGoodsProp.fieldByName(QStringLiteral("MeasureName"))->asString();
}

void WarePropModel::setMeasure(const Value& id, const QString& name) {
    ensureEditing();
    cdsGoodsProp.fieldByName(QStringLiteral("id_Measure"))->setValue(id);
    cdsGoodsProp.fieldByName(QStringLiteral("MeasureName"))->setValue(Value(name));
}

// Rules are tried in order: name, its uniqueness in the category, bar code, measure. The first
// failure returns, so the later server calls are not made.
ModelCheck WarePropModel::check() {
    const QString name = cdsGoodsProp.fieldByName(QStringLiteral("Name"))->asString();
    if (name.trimmed().isEmpty())
        return ModelCheck::fail(TxtNotAllData, TxtNoName, QStringLiteral("Name"));
    QVector<Value> unique{Value(1), m_category, Value(name), m_id};
    // Here -1 alone means the name is taken, whereas the bulk creation goes on with a name just
    // when the answer is 1.
    if (m_session.rsCA->call(names::method::UN_Check_Ware, unique).toInt() == -1)
        return ModelCheck::fail(CapWareNameTaken, TxtWareNameTaken, QStringLiteral("Name"));
    const QString code = cdsGoodsProp.fieldByName(QStringLiteral("BarCode"))->asString();
    if (!code.trimmed().isEmpty()) {
        QVector<Value> args{Value(code.trimmed())};
        const qint64 owner = m_session.rsCA->call(names::method::CheckGoods, args).toInt();
        // A code owned by this same ware passes: for ware 42 the answers -1 and 42 are accepted
        // and 57 is refused. A new ware has id -1, so an existing owner of the code fails it.
        if (owner != -1 && owner != m_id.toInt())
            return ModelCheck::fail(CapCodeUnique,
                                    QStringLiteral("Код ") + code +
                                        QStringLiteral(" уже используется! Введите уникальный код."),
                                    QStringLiteral("BarCode"));
    }
    if (measureName().trimmed().isEmpty())
        return ModelCheck::fail(TxtNotAllData, TxtNoMeasure, QStringLiteral("MeasureName"));
    return ModelCheck::ok();
}

QStringList WarePropModel::changeList() {
    QStringList list;
    if (isNew())
        return list;
    const std::pair<const char*, const char*> fields[] = {
        {"Name", "Название"},
        {"ShortName", "Короткое название"},
        {"BarCode", "Код"},
        {"Disabled", "Заблокировано"},
        {"Country", "Страна"},
        {"GTD", "ГТД"},
        {"DocNomCode", "Код продукции"},
        {"DocPriceCode", "Номер прейскуранта"},
        {"DocArt", "Артикул"},
        {"DocNumber", "№ по складской картотеке"},
    };
    for (const auto& [field, caption] : fields)
        LogFieldChange(cdsGoodsProp, QString::fromUtf8(field), QString::fromUtf8(caption), list, true,
                       QStringLiteral("0.##"));
    return list;
}

bool WarePropModel::save() {
    if (cdsGoodsProp.changeCount() == 0)
        return true;
    ServerTransGuard tr(m_session.rsCA);
    auto v = [this](const char* f) { return cdsGoodsProp.fieldByName(QLatin1String(f))->value(); };
    // load already turns the unverified node into Null, but setCategory stores the id as given, so
    // it is translated again here.
    const Value ctg =
        !m_category.isNull() && m_category.toInt() == UnverifiedWares ? Value() : m_category;
    ravel::Field* measure = cdsGoodsProp.findField(QStringLiteral("id_Measure"));
    // The order is positional and shared by WareEdit and WareAdd. WareEdit gets the ware id in
    // front of it; WareAdd does not, and the bulk creation fills the same thirteen slots, so a
    // change here has to be made there too.
    QVector<Value> values{ctg,
                          Value(v("Name").toString()),
                          v("ShortName"),
                          v("BarCode"),
                          Value(v("Disabled").toBool()),
                          measure ? measure->value() : Value(),
                          v("GTD"),
                          v("Country"),
                          v("DocNomCode"),
                          v("DocPriceCode"),
                          v("DocArt"),
                          v("DocNumber")};
    if (!isNew()) {
        QVector<Value> args{Value(0), m_id};
        args += values;
        // The two calls answer differently: an edit succeeds with 1, while an add returns the new
        // id and signals refusal with -1.
        if (m_session.rsCA->call(names::method::WareEdit, args).toInt() != 1)
            return false;
        tr.Commit();
        return true;
    }
    QVector<Value> args{Value(0)};
    args += values;
    const qint64 id = m_session.rsCA->call(names::method::WareAdd, args).toInt();
    if (id == -1)
        return false;
    // A failing commit keeps the ware new: the id went with the rollback.
    tr.Commit();
    // From here isNew() is false, so a later save of further changes goes through WareEdit.
    m_id = Value(id);
    return true;
}

// With business number 7, ware 42 gives "7-1-00042"; an id longer than five digits, such as
// 1234567, is kept whole.
QString WarePropModel::makeCode() {
    QVector<Value> args{m_id};
    const Value business = m_session.rsCA->call(names::method::UNSel_PL_GoodsInf, args);
    QString num;
    m_session.GetBsnNum(business, num);
    return num + QStringLiteral("-1-") + QStringLiteral("%1").arg(m_id.toInt(), 5, 10, QLatin1Char('0'));
}
