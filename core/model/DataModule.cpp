/*
 * Holds the datasets and server calls the client shares, above all those for operations and their
 * buffers. Server methods are called through rsCA with a vector of arguments whose further slots
 * bring back the results, so rsCA must be set before the server-backed methods run. Shared
 * datasets are bound by bindShared, then closed, given parameters and reopened for a new request,
 * so two uses of one dataset must not overlap. The operation buffer has two forms: cdsLCBuff,
 * built here from a column list, and cdsOPBuff, read from the server and saved through
 * ApplyDataSet.
 */
#include "core/model/DataModule.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/net/ServerConnection.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

using ravel::ClientDataSet;
using ravel::Field;
using ravel::FieldType;
using ravel::NumberParser;
using ravel::Value;
namespace names = ravel::names;

namespace {

const QString ParamReturn = QStringLiteral("@RETURN_VALUE");
const QString ParamUser = QStringLiteral("@id_User");
const QString ParamBuff = QStringLiteral("@id_Buff");
const QString FieldIdOper = QStringLiteral("id_Oper");
const QString FieldIdBuff = QStringLiteral("id_Buff");

// Columns of the local operation buffer: name, then type (I integer, F float, S text of n, B Boolean,
// D date-time).
const char* const LocalBufferColumns =
    "id_Oper:I id_OperParent:I id_old_Oper:I DateCreate:D id_LC_Oper:I OperVid:I id_Replicator:I "
    "ReplicatorShortName:S5 id_UserCreator:I CreatorFIO:S152 id_business:I Id_CurrencyBsn:I "
    "BusinessName:S50 BusinessNum:S5 DateLocal:D Correct:B OperTypeIn:B Id_CurrencyOper:I "
    "CurrencyOperName:S30 CurrencyOperShortName:S10 AmountOper:F AmountOper2:F PriceOper:F RateOper:F "
    "id_Measure:I MeasureName:S10 RealKoef:F AmountOperBaseMS:F Id_CurrencySys:I CurrencySysName:S30 "
    "CurrencySysShortName:S10 SummSys:F RateSys:F id_Acc:I id_Warehouse:I id_Manufact:I SrcName:S50 "
    "SrcID_Main:I id_Repr:I id_CAWhouse:I id_Acc_Ext:I id_Warehouse_Ext:I id_Manufact_Ext:I "
    "id_Equipment:I ReprName:S255 ReprID_Main:I ReprWHName:S50 ReprWHID_Main:I Id_CurrencyInv:I "
    "PriceInv:F RateInv:F CurrencyInvName:S30 CurrencyInvShortName:S10 id_Goods:I WareName:S255 "
    "WareID_Main:I Koeff:I KoeffName:S50 CheckDate:D id_UserChecker:I CheckerFIO:S152 id_FormalDistrib:I "
    "FormalDistribName:S50 id_FuncDistrib:I FuncDistribName:S50 Deleted:B id_ContrAgent:I "
    "ContrAgentName:S50 id_CAGroup:I SummOper:F TypeName:S30 OperNum:S255 OperDelta:F OperRateDelta:F "
    "OperTotalDelta:F DTDiff:I HasViza:B OperState:I HidedOper:B OperSummSys:F RateMain:F id_Repr_Ex:I "
    "id_DocType:I Imp_PayBasic:S1000 AccInv_PayAssignment:S1000 Contract:S1000 OperDeltaCrn:F "
    "OperRateDeltaCrn:F OperTotalDeltaCrn:F OperCrnName:S10 OperSum_Offer:F OperSum_Inv:F "
    "CRN_OLD_OperSum:F CRN_OLD_OperSum_Offer:F CRN_OperSum_Inv:F OperSumCalced:F OperSum_OfferCalced:F "
    "Blocked:B CurrencyBsnName:S30 OperTypeSIGN:I HasChild:I Dig1:F Dig2:F Dig3:F Dig4:F Dig5:F Dig6:F "
    "Dig7:F Dig8:F Dig9:F Dig10:F Dig11:F Dig12:F Dig13:F Dig14:F Dig15:F Str1:S100 Str2:S100 Str3:S100 "
    "Str4:S100 Str5:S100 Str6:S100 Str7:S100 Str8:S100 Str9:S100 Str10:S100 Str11:S100 Str12:S100 "
    "Str13:S100 Str14:S100 Str15:S100 OperVidName:S255 is_MIrr:B AutoGen:B VatIn:B";

// Copies the source's current row by field name, led by the target's fields: a column the source
// lacks keeps its value in the target, and a source column without a counterpart is ignored. The
// target must already be in append or edit state. Calculated fields are left to the dataset;
// skipReadOnly is used for the server buffer, while the local one takes every other field.
void copyRow(const ClientDataSet& source, ClientDataSet& target, bool skipReadOnly) {
    for (int i = 0; i < target.fieldCount(); ++i) {
        Field* to = target.field(i);
        if (to->isCalculated() || (skipReadOnly && to->readOnly()))
            continue;
        if (Field* from = source.findField(to->fieldName()))
            to->setValue(from->value());
    }
}

// The user goes in as slot 0 and the call fills slots 1 to 4. An answer other than 1 leaves the
// four output values untouched, so the result must be tested before they are read.
bool singleObject(ravel::ServerConnection* c, const QString& method, const Value& user, Value& name,
                  Value& id, Value& bsnName, Value& bsn) {
    QVector<Value> args{user, Value(), Value(), Value(), Value()};
    if (c->call(method, args).toInt() != 1)
        return false;
    name = args[1];
    id = args[2];
    bsnName = args[3];
    bsn = args[4];
    return true;
}

// A business's text that a method answers in its second argument; empty for no business or a refusal.
QString businessText(ravel::ServerConnection* c, const QString& method, const Value& bsn) {
    if (bsn.isNull())
        return QString();
    QVector<Value> args{bsn, Value()};
    return c->call(method, args).toInt() == 1 ? args[1].toString() : QString();
}

// Closes a shared dataset on every way out.
struct CloseAfter {
    // Held by reference, so the dataset must outlive this object. Errors from close() are
    // swallowed because an exception leaving the destructor would end the program.
    ClientDataSet& ds;
    ~CloseAfter() {
        try {
            ds.close();
        } catch (...) {
        }
    }
};

} // namespace

DataModule::DataModule(QObject* parent) : QObject(parent) {}

DataModule::~DataModule() {
    // Last item first; nothing here may stop the shutdown.
    while (!BsnList.isEmpty())
        delete BsnList.takeLast();
}

// The list owns its objects. The old ones are deleted before the server is asked, so pointers
// taken from the list earlier become invalid, and the list stays empty if the call throws.
void DataModule::LoadBusinesses(QList<TBsnObj*>& list, const ravel::Value& userId, const ravel::Value& uid) {
    while (!list.isEmpty())
        delete list.takeLast();
    ravel::Params params{{ParamReturn, ravel::Value()}, {ParamUser, userId}, {QStringLiteral("@UID"), uid}};
    const ravel::DataPacket packet = rsCA->openProvider(names::provider::dsBsnByFunc, params);
    const int idCol = packet.fieldIndex(QStringLiteral("id_business"));
    const int nameCol = packet.fieldIndex(QStringLiteral("Name"));
    for (const ravel::Row& r : packet.rows)
        list.append(new TBsnObj(r.value(idCol), r.value(nameCol).toString()));
}

void DataModule::ReloadBusinesses() {
    LoadBusinesses(BsnList, id_User, ravel::Value());
}

bool DataModule::HasRight(int func, const ravel::Value& bsn) {
    try {
        return rsCA->call(names::method::Rights_GetUserRights, {func, bsn, id_User}).toInt() >= 1;
    } catch (const std::exception&) {
        // Menus ask before anything is shown: a server that cannot answer simply grants nothing.
        return false;
    }
}

QStringList DataModule::DocOrgDetails(const Value& detailType, const Value& id_Doc_Org, Value& defaultValue) {
    bindShared(cdsDList, names::provider::dsOrgDet);
    cdsDList.close();
    cdsDList.setParam(QStringLiteral("@id_Doc_Org"), id_Doc_Org);
    cdsDList.setParam(QStringLiteral("@DT"), detailType);
    QStringList values;
    defaultValue = Value();
    // Set up before open(), so the shared dataset is closed after the last row and also when
    // open() or a field lookup throws.
    CloseAfter closer{cdsDList};
    cdsDList.open();
    Field* val = cdsDList.fieldByName(QStringLiteral("Val"));
    Field* def = cdsDList.fieldByName(QStringLiteral("DefDet"));
    for (cdsDList.first(); !cdsDList.eof(); cdsDList.next()) {
        values.append(val->asString());
        // The first row flagged as default with a non-Null value wins. FillDocOrgPickList differs:
        // there the last flagged row wins.
        if (defaultValue.isNull() && def->asBoolean())
            defaultValue = val->value();
    }
    return values;
}

// Gives the 1-based position of the last ch, or -1 without one. For "Ab (c)" and "(" the index 3
// becomes 4, so left(p - 1) is the text before the bracket and mid(p) the text after it.
int LastPos(const QString& text, QChar ch) {
    const int i = static_cast<int>(text.lastIndexOf(ch));
    return i < 0 ? -1 : i + 1;
}

// Repeated calls are harmless, so each user of a shared dataset can start with this. The provider
// name is set only when the connection changes; a dataset already bound to rsCA keeps its old one,
// so a dataset must be used with one provider throughout.
void DataModule::bindShared(ClientDataSet& ds, const QString& provider) {
    if (ds.provider() != rsCA)
        ds.setProvider(rsCA, provider);
    // Looking at the first entry is enough to keep the return value in front and to avoid adding
    // it again on the next call.
    if (ds.params().isEmpty() || ds.params().first().name != ParamReturn)
        ds.params().prepend({ParamReturn, Value()});
}

void DataModule::bindOperDataSets() {
    bindShared(cdsOperFin, names::provider::dsOperProp_v2);
    bindShared(cdsOperWare, names::provider::dsOperWare);
    bindShared(cdsOperWare201, names::provider::dsOperWare201);
}

void DataModule::GetBsnName(const Value& bsn, QString& name) {
    name.clear(); // empty too when the call fails
    name = businessText(rsCA, names::method::BsnByID, bsn);
}

void DataModule::GetBsnNum(const Value& bsn, QString& num) {
    num.clear(); // empty too when the call fails
    num = businessText(rsCA, names::method::BsnNumByID, bsn);
}

int DataModule::GetDefPrice(qint64 id_Goods, const Value& warehouse, Value& price, Value& extra,
                            double& amount) {
    price = Value();
    extra = Value();
    // Without a warehouse the server is not asked: price and extra are Null, and amount keeps the
    // caller's value.
    if (warehouse.isNull())
        return 0;
    // Slots 0 and 1 only go in, slots 2 and 3 come back as price and extra, and slot 4 carries the
    // amount both ways.
    QVector<Value> args{id_Goods, warehouse, Value(), Value(), amount};
    const int answer = static_cast<int>(rsCA->call(names::method::PL_GetDefPriceGoods, args).toInt());
    // A missing price becomes 0, so after a completed call price is not Null, unlike extra.
    price = args[2].isNull() ? Value(0) : args[2];
    extra = args[3];
    amount = args[4].toDouble();
    return answer;
}

bool DataModule::SingleAcc(Value& name, Value& id, Value& bsnName, Value& bsn) {
    return singleObject(rsCA, names::method::SnglObj_Acc, id_User, name, id, bsnName, bsn);
}

bool DataModule::SingleCA(Value& name, Value& id, Value& bsnName, Value& bsn) {
    return singleObject(rsCA, names::method::SnglObj_CA, id_User, name, id, bsnName, bsn);
}

bool DataModule::SingleMN(Value& name, Value& id, Value& bsnName, Value& bsn) {
    return singleObject(rsCA, names::method::SnglObj_MN, id_User, name, id, bsnName, bsn);
}

bool DataModule::SingleWH(Value& name, Value& id, Value& bsnName, Value& bsn) {
    return singleObject(rsCA, names::method::SnglObj_wh, id_User, name, id, bsnName, bsn);
}

bool DataModule::GetDefOrg(qint64 bsn, DefOrg& org) {
    QVector<Value> args{Value(bsn)};
    args.resize(10);
    if (rsCA->call(names::method::GetDefOrg, args).toInt() != 1)
        return false;
    // The order of this array is the order of the server's answer: slot 1 goes to id_Doc_Org and
    // slot 9 to Address. Moving an entry would put values into the wrong fields. When the call
    // does not answer 1, org stays as it was.
    Value* out[] = {&org.id_Doc_Org, &org.Name, &org.INN,  &org.KPP,    &org.Chief,
                    &org.Accountant, &org.OKPO, &org.OKPD, &org.Address};
    for (int i = 0; i < 9; ++i)
        *out[i] = args[i + 1];
    return true;
}

bool DataModule::GetOnlyAccount(qint64 bsn, qint64& id_Acc, QString& name) {
    bindShared(cdsAccs, names::provider::dsGetAccs);
    cdsAccs.close();
    cdsAccs.setParam(QStringLiteral("@ID_Business"), bsn);
    cdsAccs.setParam(QStringLiteral("@id_Group"), Value());
    cdsAccs.setParam(ParamUser, id_User);
    CloseAfter closer{cdsAccs};
    cdsAccs.open();
    // No account and several accounts both give false, with id_Acc and name left as the caller had
    // them.
    if (cdsAccs.recordCount() != 1)
        return false;
    cdsAccs.first();
    id_Acc = cdsAccs.fieldByName(QStringLiteral("id_Acc"))->asInteger();
    name = cdsAccs.fieldByName(QStringLiteral("Name"))->asString();
    return true;
}

void DataModule::GetUnopenedDays(QString& names) {
    names.clear();
    try {
        bindShared(cdsClsdDayList, names::provider::dsClsdDayList);
        cdsClsdDayList.close();
        cdsClsdDayList.setParam(ParamUser, id_User);
        cdsClsdDayList.open();
        Field* name = cdsClsdDayList.fieldByName(QStringLiteral("Name"));
        QStringList lines;
        for (cdsClsdDayList.first(); !cdsClsdDayList.eof(); cdsClsdDayList.next()) {
            lines.append(name->asString());
            // Rebuilt after each row rather than once at the end, so a failure halfway still
            // leaves the caller the names read so far.
            names = lines.join(QStringLiteral("\r\n"));
        }
    } catch (const std::exception&) {
        // A reminder only: whatever was read is enough.
    }
}

void DataModule::GetWorkDate(int, Value& date) {
    date = ravel::DateTime::now().dayStart();
}

void DataModule::createLocalBuffer() {
    // The columns are defined only once; a second pass would add them again. This says nothing
    // about the dataset being open, which is why the callers also test active().
    if (cdsLCBuff.fieldCount() > 0)
        return;
    // Captures name, type letter and optional length: "CreatorFIO:S152" gives CreatorFIO, S and
    // 152, while "id_Oper:I" has an empty length, which toInt turns into 0.
    static const QRegularExpression item(QStringLiteral("(\\w+):([IFSBD])(\\d*)"));
    for (auto it = item.globalMatch(QLatin1String(LocalBufferColumns)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        FieldType type = FieldType::Integer;
        switch (m.captured(2).at(0).unicode()) {
        case 'F':
            type = FieldType::Float;
            break;
        case 'S':
            type = FieldType::String;
            break;
        case 'B':
            type = FieldType::Boolean;
            break;
        case 'D':
            type = FieldType::DateTime;
            break;
        // Reached by "I" alone, since the pattern admits no other letter; the type stays Integer.
        default:
            break;
        }
        cdsLCBuff.addField(m.captured(1), type, m.captured(3).toInt());
    }
    cdsLCBuff.createDataSet();
}

void DataModule::AddToBuffer(ClientDataSet& source, qint64 id_Buff) {
    if (id_Buff == names::id::LocalBuffer)
        AddToLocalBuffer(source);
    else
        AddToServerBuffer(source, id_Buff);
}

void DataModule::AddToLocalBuffer(ClientDataSet& source) {
    createLocalBuffer();
    if (!cdsLCBuff.active())
        cdsLCBuff.createDataSet();
    ravel::ControlsDisabler quiet(cdsLCBuff);
    const Value oper = source.fieldByName(FieldIdOper)->value();
    // An operation stands in the buffer at most once, so adding it again ends quietly and leaves
    // the existing row unchanged.
    if (cdsLCBuff.locate(FieldIdOper, oper))
        return;
    cdsLCBuff.append();
    copyRow(source, cdsLCBuff, false);
    cdsLCBuff.post();
}

void DataModule::AddToServerBuffer(ClientDataSet& source, qint64 id_Buff) {
    bindShared(cdsOPBuff, names::provider::dsOPBuff);
    // Another buffer id needs a fresh read. Null is tested separately so that a parameter not yet
    // set cannot pass for a match, whatever number it converts to.
    if (cdsOPBuff.param(ParamBuff).toInt() != id_Buff || cdsOPBuff.param(ParamBuff).isNull()) {
        cdsOPBuff.close();
        cdsOPBuff.setParam(ParamBuff, id_Buff);
    }
    if (!cdsOPBuff.active())
        cdsOPBuff.open();
    const Value oper = source.fieldByName(FieldIdOper)->value();
    if (cdsOPBuff.locate(FieldIdOper, oper))
        return;
    cdsOPBuff.append();
    copyRow(source, cdsOPBuff, true);
    cdsOPBuff.post();
    // The row was posted to the dataset only; this step saves it, and a refusal becomes an
    // exception so that the caller does not take the operation as stored.
    if (!ApplyDataSet(cdsOPBuff, FieldIdBuff, id_Buff, false))
        throw ravel::Error(TxtBufferSaveError);
}

// Returns the shared member itself, defined and open, so changes made through the reference are
// changes to the local buffer.
ClientDataSet& DataModule::OpenLocalBuffer() {
    createLocalBuffer();
    if (!cdsLCBuff.active())
        cdsLCBuff.createDataSet();
    return cdsLCBuff;
}

// The bulk form of AddToBuffer: known ids are collected in a set instead of being located row by
// row, and a server buffer is saved once at the end rather than after each row.
void DataModule::AddRowsToBuffer(ClientDataSet& source, const QVector<int>& visibleRows, qint64 id_Buff) {
    if (visibleRows.isEmpty())
        return;
    const bool local = id_Buff == names::id::LocalBuffer;
    ClientDataSet& buffer = local ? cdsLCBuff : cdsOPBuff;
    if (local) {
        OpenLocalBuffer();
    } else {
        bindShared(cdsOPBuff, names::provider::dsOPBuff);
        if (cdsOPBuff.param(ParamBuff).toInt() != id_Buff || cdsOPBuff.param(ParamBuff).isNull()) {
            cdsOPBuff.close();
            cdsOPBuff.setParam(ParamBuff, id_Buff);
        }
        if (!cdsOPBuff.active())
            cdsOPBuff.open();
    }
    // The loop moves the source's current row, so the position is kept here to be restored
    // afterwards.
    const int current = source.currentRow();
    {
        // The inner block ends both guards before the save below, which may throw.
        ravel::ControlsDisabler quietSource(source);
        ravel::ControlsDisabler quiet(buffer);
        const int idIndex = source.fieldIndex(FieldIdOper);
        // Starts with the ids already in the buffer and grows with each row added, so it also
        // catches repeats within the selection. With 5 in the buffer, a selection of 5, 7, 7 adds
        // a single row for 7.
        QSet<qint64> present;
        for (int row = 0; row < buffer.visibleRowCount(); ++row)
            present.insert(buffer.valueAt(row, buffer.fieldIndex(FieldIdOper)).toInt());
        for (int row : visibleRows) {
            const Value oper = source.valueAt(row, idIndex);
            if (oper.isNull() || present.contains(oper.toInt()))
                continue;
            present.insert(oper.toInt());
            // copyRow reads field values, which belong to the current row, so the source has to
            // stand on the row being copied.
            source.setCurrentRow(row);
            buffer.append();
            copyRow(source, buffer, !local);
            buffer.post();
        }
        if (current >= 0 && current < source.visibleRowCount())
            source.setCurrentRow(current);
    }
    // Nothing is sent when every selected row was skipped and no change is pending.
    if (!local && buffer.changeCount() > 0 && !ApplyDataSet(cdsOPBuff, FieldIdBuff, id_Buff, false))
        throw ravel::Error(TxtBufferSaveError);
}

void DataModule::DeleteRowsFromBuffer(ClientDataSet& buffer, const QVector<int>& visibleRows) {
    if (!buffer.active() || visibleRows.isEmpty())
        return;
    {
        ravel::ControlsDisabler quiet(buffer);
        QVector<int> rows = visibleRows;
        // Highest row first, because a deletion moves the later rows up: removing row 2 would turn
        // row 5 into 4, while removing 5 first leaves 2 in place. The indexes must be distinct, as
        // a repeated one would hit the row that has moved up.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int row : rows) {
            if (row < 0 || row >= buffer.visibleRowCount())
                continue;
            buffer.setCurrentRow(row);
            buffer.deleteRecord();
        }
    }
    // Compared by address: only the shared server buffer is saved, under the id it was read with.
    // For another dataset, such as the local buffer, the deletion stays in memory.
    if (&buffer == &cdsOPBuff &&
        !ApplyDataSet(cdsOPBuff, FieldIdBuff, cdsOPBuff.param(ParamBuff).toInt(), false))
        throw ravel::Error(TxtBufferSaveError);
}

void DataModule::DeleteFromBuffer(ClientDataSet& buffer) {
    if (buffer.active() && !buffer.isEmpty())
        buffer.deleteRecord();
    if (&buffer == &cdsOPBuff &&
        !ApplyDataSet(cdsOPBuff, FieldIdBuff, cdsOPBuff.param(ParamBuff).toInt(), false))
        throw ravel::Error(TxtBufferSaveError);
}

QStringList DataModule::FillDocOrgPickList(ClientDataSet* data, const QString& field, qint64 id_Doc_Org,
                                           int mode) {
    bindShared(cdsDList, names::provider::dsOrgDet);
    cdsDList.close();
    cdsDList.setParam(QStringLiteral("@id_Doc_Org"), id_Doc_Org);
    cdsDList.setParam(QStringLiteral("@DT"), 1);
    QStringList values;
    QString lastDefault;
    {
        // This scope closes the shared dataset before the loop over data begins; values and
        // lastDefault carry over all that is still needed.
        CloseAfter closer{cdsDList};
        cdsDList.open();
        Field* val = cdsDList.fieldByName(QStringLiteral("Val"));
        Field* def = cdsDList.fieldByName(QStringLiteral("DefDet"));
        for (cdsDList.first(); !cdsDList.eof(); cdsDList.next()) {
            values.append(val->asString());
            if (def->asBoolean())
                lastDefault = val->asString();
        }
    }
    // Only mode -1 writes into data; in other modes the method just returns the list.
    if (mode == -1 && data && data->active() && !values.isEmpty()) {
        // Without a flagged row, or with a flagged but empty text, the first value serves as the
        // default.
        const QString defaultValue = lastDefault.isEmpty() ? values.first() : lastDefault;
        Field* target = data->fieldByName(field);
        for (data->first(); !data->eof(); data->next()) {
            // Only blank fields are filled, so text already entered is kept.
            if (target->isNull() || target->asString().isEmpty()) {
                data->edit();
                target->setAsString(defaultValue);
                data->post();
            }
        }
        // The loop ends behind the last record; data is left on its first one, not on the record
        // where the caller had it.
        data->first();
    }
    return values;
}

void DataModule::LocateDocCurrency(ClientDataSet& currencies, ClientDataSet* data, const QString& field,
                                   qint64 bsn, int mode, const Value& id_DocCur) {
    currencies.close();
    currencies.setParam(QStringLiteral("@id_bsn"), bsn);
    currencies.open();
    ravel::LocateOptions o;
    o.caseInsensitive = true;
    o.partialKey = true;
    currencies.locate(QStringLiteral("id_DocCur"), id_DocCur, o);
    // Mode -1 also writes the currency of the list's current row into the current record of data;
    // other modes only position the list.
    if (mode == -1 && data && data->active()) {
        data->edit();
        data->fieldByName(field)->setValue(currencies.fieldByName(QStringLiteral("id_DocCur"))->value());
        data->post();
    }
}

QString DataModule::StripBracketPart(const QString& text) {
    const int p = LastPos(text, QLatin1Char('('));
    // Cuts at the last opening bracket only: "A (x) (y)" gives "A (x)". Text without a bracket
    // comes back as it is, untrimmed.
    return p < 0 ? text : text.left(p - 1).trimmed();
}

QString DataModule::BracketPart(const QString& text) {
    const int p = LastPos(text, QLatin1Char('('));
    if (p < 0)
        return QString();
    // The closing bracket of the last part, not the first one of the whole text: "A (x) B (y)" gives "y".
    QString part = text.mid(p);
    const int close = static_cast<int>(part.indexOf(QLatin1Char(')')));
    // An unclosed bracket takes all the rest, so "A (x" gives "x".
    if (close >= 0)
        part.truncate(close);
    return part.trimmed().left(255);
}

void DataModule::ParseOperNum(const QString& text, Value& value) {
    const QString trimmed = text.trimmed();
    // Blank text means no number and gives Null, as distinct from the -1 below for text in which
    // no number was found.
    if (trimmed.isEmpty()) {
        value = Value();
        return;
    }
    const NumberParser numbers;
    qint64 n = 0;
    if (numbers.readInteger(trimmed, &n) == NumberParser::Status::Number) {
        value = n;
        return;
    }
    const QStringList pieces = trimmed.split(QLatin1Char('-'));
    // Tries at most three pieces from the right: "A-12-B" fails on "B" and yields 12, while in
    // "12-A-B-C" the 12 is the fourth piece and is not reached.
    for (int i = static_cast<int>(pieces.size()) - 1, tried = 0; i >= 0 && tried < 3; --i, ++tried) {
        if (numbers.readInteger(pieces[i], &n) == NumberParser::Status::Number) {
            value = n;
            return;
        }
    }
    value = -1;
}

void DataModule::DeleteZeroRows(Field& field) {
    ClientDataSet* ds = field.dataSet();
    // Record numbers start at 1. Going backwards keeps the numbers still to be visited valid after
    // a deletion.
    for (int rec = ds->recordCount(); rec >= 1; --rec) {
        ds->setRecNo(rec);
        // Anything that rounds to less than a hundredth counts as zero: 0.004 and -0.004 are
        // deleted, 0.005 stays.
        if (field.isNull() || std::fabs(field.asFloat()) < 0.005)
            ds->deleteRecord();
    }
}

void DataModule::cdsOperWareCalcFields(ClientDataSet& ds) {
    const double amount = ds.fieldByName(QStringLiteral("AmountOper"))->asFloat();
    const double price = ds.fieldByName(QStringLiteral("PriceOper"))->asFloat();
    // With a zero amount the price itself is the sum: 0 and 150 give 150, whereas 3 and 150 give
    // 450.
    ds.fieldByName(QStringLiteral("SummOper2"))->setValue(amount == 0 ? price : amount * price);
}

void DataModule::cdsAPNGenCalcFields(ClientDataSet& ds) {
    Field* rate = ds.fieldByName(QStringLiteral("APrc"));
    Field* ar = ds.fieldByName(QStringLiteral("AR"));
    Field* cur = ds.fieldByName(QStringLiteral("id_Cur"));
    Field* arc = ds.fieldByName(QStringLiteral("ARC"));
    // Without a percentage the row keeps its own sum, currency and currency name, and the second
    // currency is not used.
    if (rate->isNull()) {
        ar->setValue(ds.fieldByName(QStringLiteral("ASumm"))->value());
        cur->setValue(ds.fieldByName(QStringLiteral("Id_Currency"))->value());
        arc->setValue(ds.fieldByName(QStringLiteral("CRNName"))->value());
        return;
    }
    // The rate is a percentage of APPP: 20 and 500 give 100.
    ar->setValue(rate->asFloat() * ds.fieldByName(QStringLiteral("APPP"))->asFloat() / 100.0);
    const Value cur2 = ds.fieldByName(QStringLiteral("Id_Currency2"))->value();
    cur->setValue(cur2);
    // The name can be looked up only while the currency list is open; until then it is Null.
    arc->setValue(cdsCur.active()
                      ? cdsCur.lookup(QStringLiteral("Id_Currency"), cur2, QStringLiteral("ShortName"))
                      : Value());
}

#include "moc_DataModule.cpp"
