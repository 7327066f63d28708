/*
 * Edits one operation template of an auto-posting condition: it loads the stored item, keeps each
 * field as a mode with a value, applies the rules of the item's kind and saves the whole in one
 * server transaction. codesOf maps grid rows to field codes, while the two sums and their
 * currencies live in members of their own. The kind steers the rest: 1 brings in the ware list, 4
 * takes a representative and no own object. check finds missing entries and should run before
 * save, which repeats none of its tests.
 */
#include "autoposting/model/ApOperModel.h"

#include "autoposting/model/ApSaveCalls.h"
#include "autoposting/model/ApTexts.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "core/model/ServerTransBatch.h"
#include "platform/data/DataProvider.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace apmode {

// None has no code of its own and falls to 0, the code of AsSource; operRows therefore leaves out
// fields whose mode is None.
int stored(int mode) {
    switch (mode) {
    case Empty:
        return 2;
    case AsSource:
        return 0;
    case Given:
        return 1;
    case Fourth:
        return 3;
    case CurOper:
        return 4;
    case CurSys:
        return 5;
    default:
        return 0;
    }
}

// Reverses stored for the six modes. None comes only from Null or an unknown code, since 0 reads
// as AsSource.
int fromStored(const Value& code) {
    if (code.isNull())
        return None;
    switch (code.toInt()) {
    case 2:
        return Empty;
    case 0:
        return AsSource;
    case 1:
        return Given;
    case 3:
        return Fourth;
    case 4:
        return CurOper;
    case 5:
        return CurSys;
    default:
        return None;
    }
}

QString caption(int mode) {
    switch (mode) {
    case Empty:
        return QStringLiteral("пусто");
    case AsSource:
        return QStringLiteral("как в операции");
    case Given:
        return QStringLiteral("указать");
    case CurOper:
        return QStringLiteral("валюта операции");
    case CurSys:
        return QStringLiteral("валюта зачета");
    default:
        return {};
    }
}

} // namespace apmode

namespace {

const QVector<int> OperOwnCodes{apfield::OwnAcc, apfield::OwnWh, apfield::OwnMn};
const QVector<int> OperOtherCodes{apfield::OtherAcc, apfield::OtherWh, apfield::OtherMn, apfield::Repr};

// A field's value as it is sent: a number as its text with a point, a date as its milliseconds (the way
// conditions keep dates), anything else as is.
Value operSent(const Value& v) {
    // QString::number ignores the locale, and 15 significant digits keep decimals as entered: 0.1
    // goes out as "0.1", not with a binary tail.
    if (v.kind() == Value::Kind::Float || v.kind() == Value::Kind::Currency)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.kind() == Value::Kind::DateTime)
        return QString::number(v.toDateTime().ms);
    return v;
}

bool operEmpty(const Value& v) {
    return v.isNull() || (v.kind() == Value::Kind::String && v.toString().trimmed().isEmpty());
}

} // namespace

ApOperModel::ApOperModel(DataModule& session) : m_session(session), m_lists(session) {
    m_wares.setProvider(session.rsCA, names::provider::dsAPGoods);
    // The server reads a line's ware and measure names, yet a line added or copied here shows them until it
    // is saved: the client writes them (the server stores neither).
    m_wares.afterOpen = [](ClientDataSet& ds) {
        for (const QString& name : {QStringLiteral("WareName"), QStringLiteral("MeasureName")})
            if (Field* f = ds.findField(name))
                f->setReadOnly(false);
    };
}

void ApOperModel::setCondition(const Value& id, const QString& condName) {
    m_condition = id;
    m_conditionName = condName;
}

// Asks for up to four records at once, then takes the answers in order. The old ware list is
// closed because showWares leaves an open one alone. The lists are loaded before readNames, which
// looks the currencies up in them, and the header is read before showWares, which needs the kind.
void ApOperModel::load(qint64 id, qint64 condition, qint64 business, bool copy) {
    m_id = id;
    m_business = business;
    m_condition = condition;
    m_items.clear();
    sum = ApOperSum();
    offsetSum = ApOperSum();
    m_wares.close();
    // The condition, the header, the sums and the fields are asked for together: one round trip.
    ClientDataSet cond;
    ClientDataSet head;
    ClientDataSet sums;
    ClientDataSet rows;
    ServerConnection* c = m_session.rsCA;
    const QString byItem = QStringLiteral("@id_ObjItem");
    {
        // In one write: the server takes them in at once.
        const SendsTogether together(c);
        if (condition > 0)
            ApAskRecord(cond, c, names::provider::dsAPObj, QStringLiteral("@id_AP_Obj"), condition);
        if (id > 0) {
            ApAskRecord(head, c, names::provider::dsAPOI, byItem, id);
            ApAskRecord(sums, c, names::provider::dsAPSumm, byItem, id);
            ApAskRecord(rows, c, names::provider::dsAP, byItem, id);
        }
    }
    if (condition > 0) {
        ApOpenRecord(cond, c, names::provider::dsAPObj, QStringLiteral("@id_AP_Obj"), condition,
                     aptext::CondCaption);
        m_conditionName = cond.fieldByName(QStringLiteral("Name"))->value().toString();
    }
    m_lists.load(business);
    if (id > 0) {
        ApOpenRecord(head, c, names::provider::dsAPOI, byItem, id, aptext::OperCaption);
        auto f = [&head](const char* n) { return head.fieldByName(QLatin1String(n))->value(); };
        // Null is kept apart from 0 and false, because check reports a kind or direction that was
        // not entered.
        kind = f("OperVid").isNull() ? Value() : Value(f("OperVid").toInt());
        direction = f("OperTypeIn").isNull() ? Value() : Value(f("OperTypeIn").toBool());
        correct = f("Correct").isNull() ? Value() : Value(f("Correct").toBool());
        name = f("OpName").toString();
        readSums(sums);
        readItems(rows);
    }
    readNames();
    showWares();
    if (copy) {
        // A copy drops its ids only now, as the ware lines had to be read under the source item's
        // id. With these ids gone, save asks for a new item and sends both sums as new ones.
        m_id = -1;
        name = aptext::CondNew;
        sum.id = Value();
        offsetSum.id = Value();
        if (m_wares.active())
            ReloadKeepingRows(m_wares, QStringLiteral("id_ObjItem"), QStringLiteral("id_AP_Goods"));
    }
}

void ApOperModel::readSums(ClientDataSet& sums) {
    sums.open();
    for (sums.first(); !sums.eof(); sums.next()) {
        auto f = [&sums](const char* n) { return sums.fieldByName(QLatin1String(n))->value(); };
        ApOperSum& s = f("isSys").toBool() ? offsetSum : sum;
        s.mode = apmode::fromStored(f("Summ_Type"));
        s.curMode = apmode::fromStored(f("Currency_Type"));
        s.currency = f("id_Currency");
        s.id = f("id_ObjItemSumm");
        TSummData& d = s.data;
        d.business = m_business;
        d.formType = static_cast<int>(f("Summ_FormType").toInt());
        d.Summ_Formulas = f("Summ_Formulas");
        d.Summ_Koeff = f("Summ_Koeff");
        d.Summ_B = f("Summ_B");
        d.Summ_Znak = f("Summ_Znak");
        d.Summ_Koeff2 = f("Summ_Koeff2");
        d.Summ_Znak2 = f("Summ_Znak2");
        d.Summ_Koeff3 = f("Summ_Koeff3");
        d.Summ_Znak3 = f("Summ_Znak3");
        d.inPercent = f("inPercent").toBool();
        d.Summ_UseSys = f("Summ_UseSys").toBool();
        d.id_CnstItem = f("id_CnstItem");
        d.ZnakCnstItem = f("ZnakCnstItem");
        d.K_CnstItem = f("K_CnstItem");
        if (const std::optional<QString> name = cnstName(d.id_CnstItem))
            s.cnstName = *name;
    }
}

// Asks the server only for an id above 0. The name arrives in the second argument and counts only
// with an answer of 1.
std::optional<QString> ApOperModel::cnstName(const Value& id) const {
    if (id.isNull() || id.toInt() <= 0)
        return std::nullopt;
    QVector<Value> args{id, Value(), Value()};
    if (m_session.rsCA->call(names::method::AP_CnstGetProp, args).toInt() != 1)
        return std::nullopt;
    return args[1].toString();
}

void ApOperModel::setSum(bool offset, const TSummData& data) {
    ApOperSum& s = sumOf(offset);
    s.data = data;
    // The name is replaced even when the lookup gives none, so sumText does not show the former
    // constant.
    s.cnstName = cnstName(data.id_CnstItem).value_or(QString());
}

void ApOperModel::readItems(ClientDataSet& rows) {
    rows.open();
    const Field* extId = rows.fieldByName(QStringLiteral("ExtID"));
    const Field* paramType = rows.fieldByName(QStringLiteral("ParamType"));
    const Field* textValue = rows.fieldByName(QStringLiteral("V_Str"));
    const Field* numberValue = rows.fieldByName(QStringLiteral("V1"));
    for (rows.first(); !rows.eof(); rows.next()) {
        const int code = static_cast<int>(extId->value().toInt());
        const int mode = apmode::fromStored(paramType->value());
        const Value text = textValue->value();
        if (code == apfield::OwnAll || code == apfield::OtherAll) {
            // A row for a whole side is spread over the side's separate object codes, because the
            // other methods work with those alone.
            for (int c : code == apfield::OwnAll ? OperOwnCodes : OperOtherCodes)
                m_items[c] = {mode, text};
            continue;
        }
        // The type is settled in steps, a later one winning: the text, a whole number if it reads
        // as one, a number or date for extra-data codes, and last the numeric column when filled.
        // Code -259 gives 259 / 256 = 1, a number; -770 gives 3, a date, whose text holds
        // milliseconds as operSent sends them.
        Value value = text;
        qint64 whole = 0;
        if (!text.isNull() &&
            NumberParser().readInteger(text.toString(), &whole) == NumberParser::Status::Number)
            value = whole;
        if (code < 0 && -code / 256 == apcond::ExtraNumber && !text.isNull())
            value = ApCondModel::numberOf(text.toString());
        if (code < 0 && -code / 256 == apcond::ExtraDate && !text.isNull())
            value = Value(DateTime{text.toString().toLongLong()});
        if (!numberValue->value().isNull())
            value = numberValue->value();
        m_items[code] = {mode, value};
    }
}

QString ApOperModel::nameOf(const QString& method, const Value& id) const {
    return m_session.rsCA->call(method, {id}).toString();
}

void ApOperModel::readNames() {
    const struct {
        int code;
        QLatin1StringView method;
        bool own;
    } objects[] = {{apfield::OwnAcc, names::method::GetAccName, true},
                   {apfield::OwnWh, names::method::GetWHName, true},
                   {apfield::OwnMn, names::method::GetMNName, true},
                   {apfield::OtherAcc, names::method::GetAccName, false},
                   {apfield::OtherWh, names::method::GetWHName, false},
                   {apfield::OtherMn, names::method::GetMNName, false},
                   {apfield::Repr, names::method::GetReprName, false}};
    // A side has one name for all its codes; if several ids are present, the later entry's name
    // stays.
    for (const auto& o : objects) {
        const Value id = m_items.value(o.code).value;
        if (id.isNull())
            continue;
        (o.own ? ownName : otherName) = nameOf(o.method, id);
    }
    const Value repr = m_items.value(apfield::Repr).value;
    if (!repr.isNull()) {
        QVector<Value> args{repr, Value(), Value(), Value()};
        m_session.rsCA->call(names::method::UNSel_ReprBsn, args);
        // The call fills args, and its fourth element is the id of the representative's
        // counterparty.
        if (!args[3].isNull())
            counterpartyName = nameOf(names::method::GetCAName, args[3]);
    }
    for (ApOperSum* s : {&sum, &offsetSum})
        s->currencyName =
            m_lists.currencies.lookup(QStringLiteral("Id_Currency"), s->currency, QStringLiteral("Name"))
                .toString();
}

void ApOperModel::showWares() {
    // An open list is left as it is, so lines entered so far survive a change of kind away from 1
    // and back.
    if (!Value::sameValue(kind, Value(1)) || m_wares.active())
        return;
    m_wares.setParam(QStringLiteral("@id_ObjItem"), m_id);
    m_wares.open();
}

bool ApOperModel::addWare(const Value& ware, const QString& wareName) {
    // A ware can stand in the list only once; a repeated one is refused before the server is asked
    // for its measure.
    if (m_wares.locate(QStringLiteral("id_Goods"), ware))
        return false;
    QVector<Value> args{ware, Value(), Value()};
    const bool measured = m_session.rsCA->call(names::method::PL_WareMeasureGet, args).toInt() == 1;
    m_wares.append();
    m_wares.fieldByName(QStringLiteral("id_Goods"))->setValue(ware);
    m_wares.fieldByName(QStringLiteral("WareName"))->setValue(wareName);
    // Without an answer of 1 the line is still added, with no measure set here.
    if (measured) {
        m_wares.fieldByName(QStringLiteral("id_Measure"))->setValue(args[1]);
        m_wares.fieldByName(QStringLiteral("MeasureName"))->setValue(args[2]);
    }
    m_wares.post();
    return true;
}

void ApOperModel::clearWares() {
    // Rows are deleted one by one instead of closing the list, because save sends the ware list
    // only while it is active.
    while (!m_wares.isEmpty()) {
        m_wares.first();
        m_wares.deleteRecord();
    }
}

QVector<int> ApOperModel::codesOf(int row) {
    switch (row) {
    case apcond::Own:
        return OperOwnCodes;
    case apcond::Other:
        return OperOtherCodes;
    case apcond::Counterparty:
        return {apfield::Counterparty};
    case apcond::Purpose:
        return {apfield::Koeff};
    case apcond::Formal:
        return {apfield::Formal};
    case apcond::Func:
        return {apfield::Func};
    case apcond::PayBasic:
    case apcond::PayAssignment:
    case apcond::Contract:
    case apcond::Comment:
        // The four text rows run parallel to their codes: PayBasic (11) gives FirstText, Comment
        // (14) gives FirstText + 3.
        return {apfield::FirstText + row - apcond::PayBasic};
    default:
        // An extra-data row uses its negative parameter code as its row number; rows such as the
        // sums and currencies have no field code.
        return row < 0 ? QVector<int>{row} : QVector<int>{};
    }
}

int ApOperModel::rowMode(int row) const {
    switch (row) {
    case apcond::SumOper:
        return sum.mode;
    case apcond::SumSys:
        return offsetSum.mode;
    case apcond::CurOper:
        return sum.curMode;
    case apcond::CurSys:
        return offsetSum.curMode;
    default: {
        // The first code speaks for the whole row; setRowMode keeps this true by writing one mode
        // to all the row's codes.
        const QVector<int> codes = codesOf(row);
        return codes.isEmpty() ? apmode::None : m_items.value(codes.first()).mode;
    }
    }
}

void ApOperModel::setRowMode(int row, int mode) {
    switch (row) {
    case apcond::SumOper:
        sum.mode = mode;
        return;
    case apcond::SumSys:
        offsetSum.mode = mode;
        return;
    case apcond::CurOper:
        sum.curMode = mode;
        return;
    case apcond::CurSys:
        offsetSum.curMode = mode;
        return;
    default:
        for (int code : codesOf(row))
            m_items[code].mode = mode;
    }
}

// Kind 1 hides both sums and both currencies. Kind 4 hides the own object, the purpose and the
// offset sum with its currency, which save then fills itself.
bool ApOperModel::rowShown(int row) const {
    const bool ware = Value::sameValue(kind, Value(1));
    const bool offset = Value::sameValue(kind, Value(4));
    switch (row) {
    case apcond::Own:
    case apcond::Purpose:
        return !offset;
    case apcond::SumOper:
    case apcond::CurOper:
        return !ware;
    case apcond::SumSys:
    case apcond::CurSys:
        return !ware && !offset;
    case apcond::Automatic:
    case apcond::Ware:
        return false;
    default:
        return true;
    }
}

QString ApOperModel::rowCaption(int row) const {
    if (row == apcond::Other && Value::sameValue(kind, Value(4)))
        return aptext::Representative;
    return ApCondModel::caption(row);
}

void ApOperModel::setKind(const Value& k) {
    kind = k;
    // Kind 4 needs a representative, so another object is cleared with its name, while a
    // representative already chosen stays. The modes are left alone.
    if (Value::sameValue(k, Value(4)) && m_items.value(apfield::Repr).value.isNull()) {
        for (int code : OperOtherCodes)
            m_items[code].value = Value();
        otherName.clear();
    }
    showWares();
}

bool ApOperModel::setObject(bool own, int objKind, const Value& id, const QString& objName) {
    // The side's ids are cleared before the kind is judged, which keeps at most one set. A kind
    // the side cannot hold gives false with the old ids already gone; 7 and 9 fit only the other
    // object.
    for (int code : own ? OperOwnCodes : OperOtherCodes)
        m_items[code].value = Value();
    (own ? ownName : otherName) = objName;
    int code = 0;
    switch (objKind) {
    case 2:
        code = own ? apfield::OwnAcc : apfield::OtherAcc;
        break;
    case 3:
        code = own ? apfield::OwnWh : apfield::OtherWh;
        break;
    case 4:
        code = own ? apfield::OwnMn : apfield::OtherMn;
        break;
    case 7:
    case 9:
        code = own ? 0 : apfield::Repr;
        break;
    default:
        break;
    }
    if (code == 0)
        return false;
    m_items[code].value = id;
    return true;
}

QString ApOperModel::sumText(bool offset) const {
    const ApOperSum& s = offset ? offsetSum : sum;
    return SummFormulaText(s.data, s.cnstName);
}

// Stops at the first problem and names its grid row in the result. It can also change the model: a
// ware operation whose own or other mode is not Given is switched to Given before the failure is
// returned. With Own on AsSource and no object set, the first check reports OperWareOwn and the
// next one OperNoOwn.
ModelCheck ApOperModel::check() {
    using namespace apcond;
    auto fail = [](const QString& text, int row) {
        return ModelCheck::fail(aptext::CapNotAllEntered, text, QString::number(row));
    };
    const bool ware = Value::sameValue(kind, Value(1));
    const bool offset = Value::sameValue(kind, Value(4));
    auto objectMissing = [this](const QVector<int>& codes) {
        // Given needs at least one id among the codes; None and Empty count as missing, and the
        // remaining modes need no id.
        const int mode = m_items.value(codes.first()).mode;
        if (mode == apmode::None || mode == apmode::Empty)
            return true;
        if (mode != apmode::Given)
            return false;
        for (int c : codes)
            if (!m_items.value(c).value.isNull())
                return false;
        return true;
    };
    auto givenWithout = [this](int code) {
        const ApOperItem it = m_items.value(code);
        return it.mode == apmode::Given && operEmpty(it.value);
    };
    if (kind.isNull())
        return fail(aptext::NoKindForObject, Kind);
    if (direction.isNull())
        return fail(aptext::OperNoDirection, Direction);
    if (!offset && objectMissing(OperOwnCodes))
        return fail(aptext::OperNoOwn, Own);
    if (ware && rowMode(Own) != apmode::Given) {
        setRowMode(Own, apmode::Given);
        return fail(aptext::OperWareOwn, Own);
    }
    if (objectMissing(OperOtherCodes))
        return fail(offset ? aptext::OperNoRepr : aptext::OperNoOther, Other);
    if (ware && rowMode(Other) != apmode::Given) {
        setRowMode(Other, apmode::Given);
        return fail(aptext::OperWareOther, Other);
    }
    if (!offset && (rowMode(Purpose) == apmode::Empty || givenWithout(apfield::Koeff)))
        return fail(aptext::OperNoPurpose, Purpose);
    if (givenWithout(apfield::Formal))
        return fail(aptext::OperNoFormal, Formal);
    if (givenWithout(apfield::Func))
        return fail(aptext::OperNoFunc, Func);
    if (!ware) {
        if (sum.mode == apmode::None || sum.mode == apmode::Empty ||
            (sum.mode == apmode::Given && sum.data.formType == 0))
            return fail(aptext::NoSum, SumOper);
        if (sum.curMode == apmode::None || sum.curMode == apmode::Empty ||
            (sum.curMode == apmode::Given && sum.currency.isNull()))
            return fail(aptext::OperNoCurrency, CurOper);
    }
    if (!offset) {
        const ApOperSum& s = offsetSum;
        // An Empty offset sum passes only with an Empty currency: a currency mode such as Given or
        // CurSys fails here, and None fails in the next test.
        if (s.mode == apmode::None || (s.mode == apmode::Given && s.data.formType == 0) ||
            (s.mode == apmode::Empty && s.curMode != apmode::None && s.curMode != apmode::Empty))
            return fail(aptext::OperNoOffsetSum, SumSys);
        if (s.curMode == apmode::None || (s.curMode == apmode::Given && s.currency.isNull()) ||
            (s.currency.isNull() && (s.mode == apmode::AsSource || s.mode == apmode::Given)))
            return fail(aptext::OperNoOffsetCurrency, CurSys);
    }
    if (m_wares.active()) {
        // A third line without an amount is reported as "ware:3" and the cursor stays on it; if
        // all lines pass, the former position is restored.
        const int at = m_wares.recNo();
        for (int r = 1; r <= m_wares.recordCount(); ++r) {
            m_wares.setRecNo(r);
            if (m_wares.fieldByName(QStringLiteral("Amount_Znak"))->value().isNull())
                return ModelCheck::fail(aptext::CapNotAllEntered, aptext::OperNoAmount,
                                        QStringLiteral("ware:%1").arg(r));
        }
        if (at > 0)
            m_wares.setRecNo(at);
    }
    return ModelCheck::ok();
}

// Drops what the chosen modes leave without use. A cleared formula keeps inPercent and
// Summ_UseSys, which summArgs sends whatever the mode.
void ApOperModel::prepareSum(ApOperSum& s) {
    if (s.curMode != apmode::Given) {
        s.currency = Value();
        s.currencyName.clear();
    }
    TSummData& d = s.data;
    if (s.mode != apmode::Given) {
        TSummData cleared;
        cleared.business = d.business;
        cleared.inPercent = d.inPercent;
        cleared.Summ_UseSys = d.Summ_UseSys;
        d = cleared;
    }
    // The constant's sign and coefficient go together, and the order of the two tests matters: a
    // blank sign with coefficient 2 makes the coefficient Null, which then makes the sign Null. A
    // coefficient of 0 drops the sign but itself stays 0.
    if (operEmpty(d.ZnakCnstItem))
        d.K_CnstItem = Value();
    if (operEmpty(d.K_CnstItem) || d.K_CnstItem.toString() == QLatin1String("0"))
        d.ZnakCnstItem = Value();
}

QVector<Value> ApOperModel::summArgs(const ApOperSum& s, bool offset, qint64 id) const {
    const TSummData& d = s.data;
    // The arguments are positional. A sum without an id goes as -1, and a single mode left at None
    // is sent as 0.
    return {s.id.isNull() ? Value(-1) : s.id,
            id,
            offset,
            apmode::stored(s.mode),
            d.formType,
            d.Summ_Koeff,
            d.Summ_B,
            d.Summ_Znak,
            d.Summ_Koeff2,
            d.Summ_Znak2,
            d.Summ_Koeff3,
            d.Summ_Znak3,
            d.inPercent,
            s.curMode == apmode::Given ? s.currency : Value(),
            apmode::stored(s.curMode),
            d.Summ_Formulas,
            d.Summ_UseSys,
            d.id_CnstItem,
            d.ZnakCnstItem,
            d.K_CnstItem};
}

QVector<QVector<Value>> ApOperModel::operRows(qint64 id) const {
    QVector<QVector<Value>> out;
    // The map runs by ascending code, so the negative extra-data codes go first. A mode other than
    // Given sends no value, though m_items still holds it and shows it again once the mode returns
    // to Given.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const int code = it.key();
        if (code == apcond::SumCode || (code >= 11 && code <= 13) || code >= apfield::OwnAll ||
            it->mode == apmode::None)
            continue;
        const Value text = it->mode == apmode::Given ? operSent(it->value) : Value();
        out.append({code, id, apmode::stored(it->mode), text, Value()});
    }
    return out;
}

void ApOperModel::save(bool sendWares) {
    // Kind 4 hides these rows, so their values are fixed here. This changes the model itself and
    // stays even if the save then fails.
    if (Value::sameValue(kind, Value(4))) {
        m_items[apfield::Koeff] = {apmode::Given, 0};
        for (int code : OperOwnCodes)
            m_items[code].value = Value();
        ownName.clear();
        offsetSum.mode = apmode::Empty;
        offsetSum.curMode = apmode::Empty;
    }
    // The sums are prepared as copies, so the formulas entered in the model stay whatever the
    // outcome.
    ApOperSum sums[2] = {sum, offsetSum};
    for (ApOperSum& s : sums)
        prepareSum(s);
    ServerConnection* c = m_session.rsCA;
    ServerTransGuard guard(c);
    // Counted are the start of the transaction, the call for a new id, the batch and the commit: 3
    // for a stored item, 4 for a new one.
    m_trips = 1;
    qint64 id = m_id;
    auto headArgs = [this](qint64 itemId) {
        return QVector<Value>{itemId, m_condition, kind, direction, correct, name};
    };
    // A new item needs its id before the batch is built, since the sums, field rows and ware lines
    // refer to it. A stored item's header goes into the batch instead and must answer with the
    // same id.
    if (id <= 0) {
        QVector<Value> args = headArgs(-1);
        ++m_trips;
        id = ApCallForNewId(c, names::method::AP_ObjItemEdit, args);
    }
    // The sums go in the batch; an answer that is no id rolls the whole save back through the guard.
    ServerTransBatch batch(c);
    if (m_id > 0)
        batch.Call(names::method::AP_ObjItemEdit, headArgs(m_id), Value(m_id));
    int sumItems[2] = {ServerTransBatch::None, ServerTransBatch::None};
    // A sum is sent when either of its modes is set. It carries no expected answer, because its id
    // is not known beforehand; the answers are tested after the batch.
    for (int i = 0; i < 2; ++i)
        if (sums[i].mode != apmode::None || sums[i].curMode != apmode::None)
            sumItems[i] = batch.Call(names::method::AP_ObjItemSummAdd, summArgs(sums[i], i == 1, id));
    // The clearing must come before the rows, which are written anew by each save; a field now at
    // None is simply not written again.
    batch.Call(names::method::AP_OperClear, {id}, Value(1));
    for (const QVector<Value>& r : operRows(id))
        batch.Call(names::method::AP_OperAdd, r, Value(1));
    const int wareItem = sendWares && m_wares.active()
                             ? batch.Apply(m_wares, QStringLiteral("id_ObjItem"), id)
                             : ServerTransBatch::None;
    ++m_trips;
    if (!batch.Commit()) {
        // The comparison with None keeps a failure from being blamed on the ware lines when none
        // were sent.
        if (batch.Stopped() == wareItem && wareItem != ServerTransBatch::None)
            throw Error(aptext::OperWaresNotSaved);
        ApThrowBatchError(batch);
    }
    Value sumIds[2];
    for (int i = 0; i < 2; ++i) {
        if (sumItems[i] == ServerTransBatch::None)
            continue;
        const net::Reply* answer = batch.Answer(sumItems[i]);
        if (!answer || !answer->result.isNumeric() || answer->result.toInt() <= 0)
            throw Error(aptext::SaveFailed);
        sumIds[i] = answer->result;
    }
    guard.Commit();
    ++m_trips;
    // The ids are taken over only after the commit, so a failed save can be repeated with the
    // former ones. A sum that was not sent ends with a Null id.
    m_id = id;
    sum.id = sumIds[0];
    offsetSum.id = sumIds[1];
}
