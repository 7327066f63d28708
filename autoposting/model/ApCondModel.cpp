/*
 * Holds one condition for its editor: reads it, answers what each editor row shows, and writes it
 * back. load() fills m_p from a header record and coded value rows, then adds the names of the
 * objects the ids point to. save() first drops values that do not fit the kind of operation, then
 * sends the header and, through eachCondRow(), the value rows under the same codes that readRows()
 * understands. m_id decides between the two ways of saving: above 0 the stored condition is
 * changed, otherwise a new one is made. The kind, 1 for stock and 4 for offset, steers both the
 * visible rows and that clean-up.
 */
#include "autoposting/model/ApCondModel.h"

#include "autoposting/model/ApSaveCalls.h"
#include "autoposting/model/ApTexts.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "core/model/ServerTransBatch.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace apchoices {

// The first entry, with a null value, lets the user leave the field unset. The list is a static,
// so the reference stays valid after the call.
const QVector<ApChoice>& kinds() {
    static const QVector<ApChoice> list{
        {{}, Value()}, {"Складская", 1}, {"Финансовая", 2}, {"Взаимозачетная", 4}};
    return list;
}

const QVector<ApChoice>& yesNo() {
    static const QVector<ApChoice> list{{{}, Value()}, {"Да", true}, {"Нет", false}};
    return list;
}

const QVector<ApChoice>& directions() {
    static const QVector<ApChoice> list{
        {{}, Value()}, {"Приходная операция", true}, {"Расходная операция", false}};
    return list;
}

// The blank entry and 0 are different choices: null means no purpose is set, while 0 is a
// settlement with the counterparty.
const QVector<ApChoice>& purposes() {
    static const QVector<ApChoice> list{
        {{}, Value()}, {"Расчет с контрагентом", 0}, {"Прибыль", 1}, {"Затрата", -1}};
    return list;
}

// Unlike the other lists this one has no blank entry. The entries stand in display order, so an
// operator has to be found by its value and not by its index: ">" is at index 1 but has the value
// 4.
const QVector<ApChoice>& operators() {
    static const QVector<ApChoice> list{{"=", 0},  {">", 4},  {"<", 2},    {">=", 5},
                                        {"<=", 3}, {"<>", 1}, {"между", 6}};
    return list;
}

// Gives an empty text both for a null value and for one that is not in the list, so a caller
// cannot tell the two apart by the result.
QString textOf(const QVector<ApChoice>& list, const Value& value) {
    if (value.isNull())
        return {};
    for (const ApChoice& c : list)
        if (!c.value.isNull() && Value::sameValue(c.value, value))
            return c.text;
    return {};
}

} // namespace apchoices

namespace {

// A stored flag or number as the choice lists hold it (the server sends booleans as booleans, the kinds
// and the purpose as whole numbers).
Value condFlag(const Value& v) {
    return v.isNull() ? Value() : Value(v.toBool());
}

Value condWhole(const Value& v) {
    return v.isNull() ? Value() : Value(v.toInt());
}

// A value as a condition row sends it: a sum's or a number field's number as a number (the server keeps the
// text of its 15 digits, as it keeps that text sent), a number in another row as that text, a date as a
// date, a text as is.
Value condSent(int code, const Value& v) {
    // Undoes the extra-field code for number fields: code -(ExtraNumber * 256 + 3) gives 3, which
    // lies within the slots, while a positive code gives a number below 1.
    const int extra = -code - apcond::ExtraNumber * 256;
    const bool numberRow = code == apcond::SumCode || code == apcond::OffsetSumCode ||
                           (extra >= 1 && extra <= apcond::ExtraSlots);
    // 15 digits drop the noise of binary fractions: 0.1 + 0.2 goes out as "0.3".
    if (!numberRow && (v.kind() == Value::Kind::Float || v.kind() == Value::Kind::Currency))
        return QString::number(v.toDouble(), 'g', 15);
    return v;
}

bool condEmpty(const Value& v) {
    return v.isNull() || (v.kind() == Value::Kind::String && v.toString().isEmpty());
}

const QVector<int> CondTextRows{apcond::PayBasic, apcond::PayAssignment, apcond::Contract, apcond::Comment};

} // namespace

// Names the kind of object by the first id that is set. The order of the tests must stay the same
// as in id(), or the kind and the id could come from different objects.
int ApPlace::kind() const {
    if (!acc.isNull())
        return 2;
    if (!wh.isNull())
        return 3;
    if (!mn.isNull())
        return 4;
    if (!repr.isNull())
        return 7;
    return 0;
}

Value ApPlace::id() const {
    for (const Value* v : {&acc, &wh, &mn, &repr})
        if (!v->isNull())
            return *v;
    return Value();
}

// Replaces the place by one object. The old one is cleared before the kind is checked, so a false
// result does not bring it back.
bool ApPlace::set(int kind, const Value& id, const QString& objectName, bool mayBeRepr) {
    clear();
    name = objectName;
    switch (kind) {
    case 2:
        acc = id;
        return true;
    case 3:
        wh = id;
        return true;
    case 4:
        mn = id;
        return true;
    case 7:
    // Kinds 7 and 9 are both stored as a representative, so a place set with 9 is reported as 7 by
    // kind(). A place that may not hold a representative refuses them.
    case 9:
        if (!mayBeRepr)
            return false;
        repr = id;
        return true;
    default:
        return false;
    }
}

ApCondModel::ApCondModel(DataModule& session) : m_session(session), m_lists(session) {}

const QVector<int>& ApCondModel::rowOrder() {
    using namespace apcond;
    static const QVector<int> order{
        Business, Kind, Direction, Correct,       Automatic, Own,     Other,   Counterparty, Ware,   Purpose,
        Formal,   Func, PayBasic,  PayAssignment, Contract,  Comment, SumOper, CurOper,      SumSys, CurSys};
    return order;
}

QString ApCondModel::caption(int row) {
    switch (row) {
    case apcond::Business:
        return QStringLiteral("Бизнес");
    case apcond::Kind:
        return QStringLiteral("Вид операции");
    case apcond::Direction:
        return QStringLiteral("Приход/расход");
    case apcond::Correct:
        return QStringLiteral("Коррекционная");
    case apcond::Automatic:
        return QStringLiteral("Автоматическая");
    case apcond::Own:
        return QStringLiteral("Свой объект");
    case apcond::Other:
        return QStringLiteral("Чужой объект");
    case apcond::Counterparty:
        return QStringLiteral("Контрагент");
    case apcond::Ware:
        return QStringLiteral("Товар");
    case apcond::Purpose:
        return QStringLiteral("Суть операции");
    case apcond::Formal:
        return QStringLiteral("Формальное распределение");
    case apcond::Func:
        return QStringLiteral("Функциональное распределение");
    case apcond::PayBasic:
        return QStringLiteral("Осн. платежа/накладная");
    case apcond::PayAssignment:
        return QStringLiteral("Пл. поручение/Счет фактура");
    case apcond::Contract:
        return QStringLiteral("Договор");
    case apcond::Comment:
        return QStringLiteral("Комментарий");
    case apcond::SumOper:
        return QStringLiteral("Сумма операции");
    case apcond::CurOper:
        return QStringLiteral("Валюта операции");
    case apcond::SumSys:
        return QStringLiteral("Сумма зачета");
    case apcond::CurSys:
        return QStringLiteral("Валюта зачета");
    default:
        return {};
    }
}

// Decides by the kind alone. Kind 1 shows the goods and hides both sums and both currencies; kind
// 4 hides the own object, the purpose, the offset sum and its currency, but keeps the operation's
// sum. With no kind set, only the goods row is hidden.
bool ApCondModel::rowShown(int row) const {
    const bool ware = Value::sameValue(m_p.operVid, Value(1));
    const bool offset = Value::sameValue(m_p.operVid, Value(4));
    switch (row) {
    case apcond::Own:
    case apcond::Purpose:
        return !offset;
    case apcond::Ware:
        return ware;
    case apcond::SumOper:
    case apcond::CurOper:
        return !ware;
    case apcond::SumSys:
    case apcond::CurSys:
        return !ware && !offset;
    default:
        return true;
    }
}

QString ApCondModel::rowCaption(int row) const {
    if (row == apcond::Other && Value::sameValue(m_p.operVid, Value(4)))
        return aptext::Representative;
    return caption(row);
}

// For kind 4 the other object's row stands for a representative, so an account, warehouse or
// manufacturer chosen earlier is cleared. The remaining values foreign to the kind stay until
// save(), so switching the kind back and forth before that does not lose them.
void ApCondModel::setKind(const Value& kind) {
    m_p.operVid = kind;
    if (Value::sameValue(kind, Value(4)) && m_p.other.repr.isNull())
        m_p.other.clear();
}

// Text that does not read as a number gives null, which the rest of the model treats as no value.
Value ApCondModel::numberOf(const QString& text) {
    double v = 0;
    if (NumberParser().readDouble(text, &v) != NumberParser::Status::Number)
        return Value();
    return v;
}

// Starts from empty parameters. With an id of 0 or less it sets up a new condition in the given
// business; a stored one takes its business from its header. With copy, the stored values are read
// but saved later as a new condition.
void ApCondModel::load(qint64 id, qint64 business, bool copy) {
    m_p = ApCondParams();
    m_p.business = business;
    m_id = id;
    // The header and the rows are read as one request, in one state of the data, straight from their
    // packets.
    ApRecordRead header(m_session.rsCA, names::provider::dsAPObj, QStringLiteral("@id_AP_Obj"), m_id);
    ApRecordRead rows(m_session.rsCA, names::provider::dsAPCond, QStringLiteral("@id_AP_Obj"), m_id);
    if (id > 0) {
        ApRecordRead::readTogether({&header, &rows});
        readHeader(header);
    }
    // Comes after the header, which may have replaced the business passed in.
    m_lists.load(m_p.business);
    m_p.businessName = m_lists.businessName();
    if (id > 0)
        readRows(rows);
    readNames();
    // Dropping the id after the reads is what makes save() create a second condition rather than
    // overwrite the one copied.
    if (copy) {
        m_id = -1;
        m_p.name = aptext::CondNew;
    }
}

// Fills the parameters from the one header record. The names of the objects stay empty here;
// readNames() looks them up from the ids.
void ApCondModel::readHeader(ApRecordRead& obj) {
    obj.take(aptext::CondCaption);
    auto f = [&obj](const char* name) { return obj.value(0, QLatin1String(name)); };
    m_p.business = f("id_business").toInt();
    m_p.name = f("Name").toString();
    m_p.user = f("id_User");
    m_p.operVid = condWhole(f("OperVid"));
    m_p.operTypeIn = condFlag(f("OperTypeIn"));
    m_p.correct = condFlag(f("Correct"));
    m_p.autoGen = condFlag(f("AutoGen"));
    m_p.curOper = f("Id_CurrencyOper");
    m_p.curSys = f("Id_CurrencySys");
    // The own object has no representative column, so that id is always null, whereas the other
    // object can have one.
    m_p.own = {f("id_Acc"), f("id_Warehouse"), f("id_Manufact"), Value(), {}};
    m_p.other = {f("id_Acc_Ext"), f("id_Warehouse_Ext"), f("id_Manufact_Ext"), f("id_Repr"), {}};
    m_p.counterparty = f("id_ContrAgent");
    m_p.koeff = condWhole(f("Koeff"));
    m_p.formal = f("id_FormalDistrib");
    m_p.func = f("id_FuncDistrib");
    m_p.texts[apcond::Comment] = f("OpComment");
    m_p.texts[apcond::PayBasic] = f("Imp_PayBasic");
    m_p.texts[apcond::PayAssignment] = f("AccInv_PayAssignment");
    m_p.texts[apcond::Contract] = f("Contract");
    m_p.goods = f("id_Goods");
}

// Sorts each row by its code: the two sums, the carried codes, and the negative codes of the
// extra-data fields.
void ApCondModel::readRows(ApRecordRead& rows) {
    rows.take();
    // The columns are found once: a condition has up to a hundred rows.
    const int extId = rows.column(QLatin1String("ExtID"));
    const int op = rows.column(QLatin1String("APCond"));
    const int firstValue = rows.column(QLatin1String("V_Str"));
    const int secondValue = rows.column(QLatin1String("V_Str2"));
    for (qsizetype r = 0; r < rows.rows(); ++r) {
        const int code = static_cast<int>(rows.value(r, extId).toInt());
        const Value first = rows.value(r, firstValue);
        // The sums are tested before the carried range, so they get their operator and second
        // value. Both values arrive as text and are turned into numbers; text that does not parse
        // becomes null.
        if (code == apcond::SumCode || code == apcond::OffsetSumCode) {
            ApCondSum& sum = code == apcond::SumCode ? m_p.sum : m_p.offsetSum;
            sum.op = static_cast<int>(rows.value(r, op).toInt());
            const Value second = rows.value(r, secondValue);
            sum.first = first.isNull() ? Value() : numberOf(first.toString());
            sum.second = second.isNull() ? Value() : numberOf(second.toString());
        } else if (code >= apcond::FirstCarried && code <= apcond::LastCarried) {
            m_p.carried[code] = first;
        } else if (code < 0 && !first.isNull()) {
            // Splits the code back into type and number: -259 gives 259 / 256 = 1 for the type and
            // 259 % 256 = 3 for the number. It is the reverse of ApExtraField::code(), and the two
            // must change together.
            const int type = -code / 256;
            const int number = -code % 256;
            // A number outside 1 to ExtraSlots has no field to go to and is skipped.
            if (number < 1 || number > apcond::ExtraSlots)
                continue;
            // The server keeps a number with a point and a date as its milliseconds.
            if (type == apcond::ExtraNumber)
                m_p.extra[code] = numberOf(first.toString());
            else if (type == apcond::ExtraText)
                m_p.extra[code] = first;
            else if (type == apcond::ExtraDate)
                m_p.extra[code] = Value(DateTime{first.toString().toLongLong()});
        }
        // Rows of other codes stay on the server: a save clears only the codes it writes.
    }
}

QString ApCondModel::nameOf(const QString& method, const Value& id) const {
    return m_session.rsCA->call(method, {id}).toString();
}

// Looks up a display name for each id that is set, with a server call for each object and a
// dataset for the goods. An id that is null costs no request.
void ApCondModel::readNames() {
    if (!m_p.goods.isNull()) {
        ClientDataSet goods;
        goods.setProvider(m_session.rsCA, names::provider::dsGoodsProp);
        goods.setParam(QStringLiteral("@id_Goods"), m_p.goods);
        goods.open();
        // Goods the server does not return leave the name empty while the id is kept, so a save
        // still sends it.
        if (!goods.isEmpty())
            m_p.goodsName = goods.fieldByName(QStringLiteral("Name"))->value().toString();
    }
    for (ApPlace* place : {&m_p.own, &m_p.other}) {
        if (!place->acc.isNull())
            place->name = nameOf(names::method::GetAccName, place->acc);
        if (!place->wh.isNull())
            place->name = nameOf(names::method::GetWHName, place->wh);
        if (!place->mn.isNull())
            place->name = nameOf(names::method::GetMNName, place->mn);
        if (!place->repr.isNull())
            place->name = nameOf(names::method::GetReprName, place->repr);
    }
    if (!m_p.counterparty.isNull())
        m_p.counterpartyName = nameOf(names::method::GetCAName, m_p.counterparty);
}

// The arguments are matched by position, so their order is part of the call to AP_ObjEdit. The
// user sent is the one of the session, not the one read into m_p.user. A text that was never set
// goes as null, and display names are not sent.
QVector<Value> ApCondModel::objEditArgs(qint64 id) const {
    const ApCondParams& p = m_p;
    return {id,
            p.business,
            p.operVid,
            p.operTypeIn,
            p.correct,
            p.name,
            m_session.id_User,
            p.autoGen,
            p.curOper,
            p.curSys,
            p.own.acc,
            p.own.wh,
            p.own.mn,
            p.other.acc,
            p.other.wh,
            p.other.mn,
            p.other.repr,
            p.counterparty,
            p.koeff,
            p.formal,
            p.func,
            p.texts.value(apcond::Comment),
            p.texts.value(apcond::PayBasic),
            p.texts.value(apcond::PayAssignment),
            p.texts.value(apcond::Contract),
            p.goods};
}

namespace {

// Every row a save writes, in the order of its code (1 to 120, then the extra-data fields by type and
// number), as put(code, operator, value, second value) with the values as they are sent.
template <typename Put> void eachCondRow(const ApCondParams& p, Put&& put) {
    // A row goes out if either value is filled, so a sum with only its second value is still
    // written. A row with both empty is left out, which removes it from the server, as save()
    // clears the stored rows first.
    auto add = [&put](int code, int op, const Value& first, const Value& second) {
        if (!condEmpty(first) || !condEmpty(second))
            put(code, op, condSent(code, first), condSent(code, second));
    };
    for (int code = 1; code <= 120; ++code) {
        if (code == apcond::SumCode || code == apcond::OffsetSumCode) {
            const ApCondSum& s = code == apcond::SumCode ? p.sum : p.offsetSum;
            // A second value left from an earlier operator is not sent when the present one does
            // not use it.
            add(code, s.op, s.first, s.usesSecond() ? s.second : Value());
        } else if (const auto it = p.carried.constFind(code); it != p.carried.cend()) {
            add(code, 0, it.value(), Value());
        }
    }
    // The slots are walked by type and number instead of iterating the container, which keeps the
    // order fixed whatever the container's own order is.
    for (int type : {apcond::ExtraNumber, apcond::ExtraText, apcond::ExtraDate})
        for (int n = 1; n <= apcond::ExtraSlots; ++n)
            if (const auto it = p.extra.constFind(apcond::extraCode(type, n)); it != p.extra.cend())
                add(it.key(), 0, it.value(), Value());
}

} // namespace

// The rows as they would go out for the present parameters, without the condition's id. The
// clean-up by kind that save() makes is not applied here.
QVector<QVector<Value>> ApCondModel::condRows() const {
    QVector<QVector<Value>> out;
    eachCondRow(m_p, [&out](int code, int op, Value first, Value second) {
        out.append({code, op, std::move(first), std::move(second)});
    });
    return out;
}

// Changes the parameters themselves before sending, so the values dropped for the kind are gone
// from the model even if the request then fails.
void ApCondModel::save() {
    if (Value::sameValue(m_p.operVid, Value(4))) {
        m_p.own.clear();
        m_p.koeff = 0;
        m_p.curSys = Value();
        // With both values null the offset sum yields no row in eachCondRow().
        m_p.offsetSum.first = Value();
        m_p.offsetSum.second = Value();
    }
    // Goods belong to kind 1 only; an unset kind loses them too.
    if (!Value::sameValue(m_p.operVid, Value(1))) {
        m_p.goods = Value();
        m_p.goodsName.clear();
    }
    ServerConnection* c = m_session.rsCA;
    auto queueRows = [this](ServerTransBatch& batch, qint64 id) {
        // Clearing must be queued ahead of the additions, or it would wipe the rows just written.
        // With no rows to add, the clearing alone goes out and empties the condition.
        batch.Call(names::method::AP_CondClear, {id}, Value(1));
        // One item for all rows: "AP_CondAdd" runs once per row of arguments.
        QVector<Row> rows;
        // At most the two sums and a row per carried code and extra field.
        rows.reserve(2 + m_p.carried.size() + m_p.extra.size());
        eachCondRow(m_p, [&rows, id](int code, int op, Value first, Value second) {
            rows.append({id, code, op, std::move(first), std::move(second)});
        });
        if (!rows.isEmpty())
            batch.CallRows(names::method::AP_CondAdd, std::move(rows), Value(1));
    };
    if (m_id > 0) {
        // A stored condition knows its id: the whole save is one request.
        ServerTransBatch batch(c);
        batch.Call(names::method::AP_ObjEdit, objEditArgs(m_id), Value(m_id));
        queueRows(batch, m_id);
        m_trips = 1;
        if (!batch.Commit())
            ApThrowBatchError(batch);
        return;
    }
    // The rows need the id that the first call returns, so the header cannot share a batch with
    // them. The guard spans both steps, and its Commit() is reached only after the batch has
    // succeeded.
    ServerTransGuard guard(c);
    QVector<Value> args = objEditArgs(-1);
    const qint64 id = ApCallForNewId(c, names::method::AP_ObjEdit, args);
    ServerTransBatch batch(c);
    queueRows(batch, id);
    if (!batch.Commit())
        ApThrowBatchError(batch);
    guard.Commit();
    m_trips = 4;
    // Taken over last, so that a save that throws before this leaves the condition new and the
    // next attempt creates it again.
    m_id = id;
}
