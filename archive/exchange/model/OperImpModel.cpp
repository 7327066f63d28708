/*
 * Turns a loaded operation export file into operations of a chosen business on the server.
 * LoadFile comes first: it fills cdsExp and m_key, which the other steps read, and empties m_map,
 * so BuildExtDataMap has to run again after each load or no extra values are sent. Import groups
 * the rows by key, packs them through addOperation and hands each full chunk to send, which makes
 * the server call and notes the created ids in cdsLog. VisaAll and SaveAnswer work from cdsLog, so
 * they follow an import.
 */
#include "archive/exchange/model/OperImpModel.h"

#include "archive/exchange/file/ExchangeFile.h"
#include "archive/exchange/model/ExchangeTexts.h"
#include "common/Names.h"
#include "common/OperImportPack.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "operations/model/OperStateService.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace ravel;

// The answer list is built in memory from two integer fields and has no provider; the two lookup
// sets get theirs here and are opened later, once a business is known.
OperImpModel::OperImpModel(DataModule& dm, QObject* parent) : QObject(parent), m_dm(dm) {
    cdsLog.addField(QStringLiteral("id_Oper"), FieldType::Integer);
    cdsLog.addField(QStringLiteral("id_LC_Oper"), FieldType::Integer);
    cdsLog.createDataSet();
    cdsRPList.setProvider(dm.rsCA, names::provider::dsRPList);
    cdsExtDataDict.setProvider(dm.rsCA, names::provider::dsExtDataDict);
}

void OperImpModel::LoadFile(const QString& path) {
    // The old map names fields of the previous file, so it goes first: should the load throw, no
    // stale map is left.
    m_map.clear();
    ExchangeFile::loadOperExport(cdsExp, path);
    m_key = ExchangeFile::keyField(cdsExp);
}

void OperImpModel::OpenReplicators(qint64 business) {
    // Closed first so that the next open asks for the new business; without a provider the list
    // just stays closed.
    cdsRPList.close();
    cdsRPList.setParam(QStringLiteral("@id_Business"), Value(business));
    if (cdsRPList.provider())
        cdsRPList.open();
}

void OperImpModel::BuildExtDataMap(qint64 business) {
    // Cleared ahead of the early returns, so a missing file or provider leaves nothing mapped
    // instead of the last business's fields.
    m_map.clear();
    if (!cdsExp.active() || !cdsExtDataDict.provider())
        return;
    // The target business's fields by the title the exporter writes for them.
    QHash<QString, QPair<int, int>> byTitle;
    cdsExtDataDict.close();
    cdsExtDataDict.setParam(QStringLiteral("@id_business"), Value(business));
    cdsExtDataDict.setParam(QStringLiteral("@Visible"), Value());
    cdsExtDataDict.open();
    for (int r = 0; r < cdsExtDataDict.recordCount(); ++r) {
        const int type =
            static_cast<int>(cdsExtDataDict.valueAt(r, cdsExtDataDict.fieldIndex("Type")).toInt());
        const int num =
            static_cast<int>(cdsExtDataDict.valueAt(r, cdsExtDataDict.fieldIndex("NumPrm")).toInt());
        // Types 1 to 3 are the ones addOperation sends as number, text and date, and 1 to 15 are
        // the numbers the pattern below accepts; other dictionary rows are passed over.
        if (type < 1 || type > 3 || num < 1 || num > 15)
            continue;
        // A field "Проект" of type 2 gets the title "Бюджет|Проект@2". Both this name and the
        // file's title are trimmed, but their case has to match.
        const QString title =
            QStringLiteral("Бюджет|") +
            cdsExtDataDict.valueAt(r, cdsExtDataDict.fieldIndex("ParName")).toString().trimmed() +
            QLatin1Char('@') + QString::number(type);
        // Two fields of one name and type share a title, and the later one replaces the earlier.
        byTitle.insert(title, {type, num});
    }
    cdsExtDataDict.close();
    const int key = cdsExp.fieldIndex(m_key);
    const int operNum = cdsExp.fieldIndex(QStringLiteral("OperNum"));
    const int ware = cdsExp.fieldIndex(QStringLiteral("WareName"));
    // Without these two columns the map stays empty and an import runs without extra values.
    if (operNum < 0 || ware < 0)
        return;
    for (int r = 0; r < cdsExp.recordCount(); ++r) {
        // Key -1 marks a header row: OperNum names a column of the file and WareName holds its
        // title. "Str3" with "Бюджет|Проект@2" maps STR3 to {2, 7} if that field has number 7 in
        // the target business.
        if (cdsExp.valueAt(r, key).toInt() != -1)
            continue;
        const auto it = byTitle.constFind(cdsExp.valueAt(r, ware).toString().trimmed());
        const QString field = cdsExp.valueAt(r, operNum).toString().trimmed();
        // Only the file's own extra fields can carry a value.
        static const QRegularExpression Extra(QStringLiteral("^(Dig|Str|Date)([1-9]|1[0-5])$"),
                                              QRegularExpression::CaseInsensitiveOption);
        // A title the business lacks, a name outside the pattern such as "Str16", or a column
        // absent from the file leaves the field unmapped.
        if (it == byTitle.constEnd() || !Extra.match(field).hasMatch() || !cdsExp.findField(field))
            continue;
        // Upper case, because the pattern ignores case and mappedField looks names up in upper
        // case.
        m_map.insert(field.toUpper(), it.value());
    }
}

// Mapped types and numbers start at 1, so {0, 0} cannot be mistaken for a real mapping.
QPair<int, int> OperImpModel::mappedField(const QString& field) const {
    return m_map.value(field.toUpper(), {0, 0});
}

// Compares each row with row 0, header rows included, and stops at the first difference; a file of
// no rows or one row answers true.
bool OperImpModel::OneBusiness() const {
    const int b = cdsExp.fieldIndex(QStringLiteral("id_business"));
    for (int r = 1; r < cdsExp.recordCount(); ++r)
        if (cdsExp.valueAt(r, b) != cdsExp.valueAt(0, b))
            return false;
    return true;
}

// The operation rows by key, ascending; rows of one key, in file order, make one operation.
QVector<QVector<int>> OperImpModel::operations() const {
    const int key = cdsExp.fieldIndex(m_key);
    const int mirr = cdsExp.fieldIndex(QStringLiteral("is_Mirr"));
    QVector<QPair<qint64, int>> rows;
    for (int r = 0; r < cdsExp.recordCount(); ++r) {
        const Value k = cdsExp.valueAt(r, key);
        // Skips header rows, rows without a positive key and mirrored rows. unusableRows reports
        // on the same conditions, so the two have to change together.
        if (k.isNull() || k.toInt() <= 0 || (mirr >= 0 && cdsExp.valueAt(r, mirr).toBool()))
            continue;
        rows.push_back({k.toInt(), r});
    }
    // Stable, since addOperation reads an operation's own fields from the first row of its group.
    // Keys 7, 5, 7 in rows 0, 1, 2 give the groups {1} and {0, 2}.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<QVector<int>> out;
    for (int i = 0; i < rows.size(); ++i) {
        if (i == 0 || rows[i].first != rows[i - 1].first)
            out.push_back({});
        out.back().push_back(rows[i].second);
    }
    return out;
}

// The three packed tables of one call; objects go by name, never by id.
struct OperImpModel::Chunk {
    // A row's position in ops ties the tables together: lines and extras carry it as their first
    // value.
    DataPacket ops{OperImportPack::operations(), {}};
    DataPacket lines{OperImportPack::lines(), {}};
    DataPacket extras{OperImportPack::extras(), {}};
    // keys and dates run parallel to the rows of ops; send matches the answers to them by
    // position.
    QVector<Value> keys;
    QVector<Value> dates;
};

namespace {

// Goes through a temporary dataset to get the byte form; the server's answer comes back as bytes
// too and is read with loadFromBytes.
QByteArray packed(const DataPacket& p) {
    ClientDataSet ds;
    ds.setData(p);
    return ds.saveToBytes();
}

// Null and empty text both go out as null; a value of another kind is sent as its text.
Value textOrNull(const Value& v) {
    return v.isNull() || v.toString().isEmpty() ? Value() : Value(v.toString());
}

// Null passes, but a date written as text is not parsed: it throws and ends the import.
Value dateOrNull(const Value& v, const QString& field) {
    if (v.isNull())
        return Value();
    if (v.kind() != Value::Kind::DateTime)
        throw Error(QStringLiteral("Неверное значение поля %1").arg(field));
    return v;
}

// Numbers of whatever kind are sent as double; text throws even if it looks like a number.
Value numberOrNull(const Value& v, const QString& field) {
    if (v.isNull())
        return Value();
    if (!v.isNumeric())
        throw Error(QStringLiteral("Неверное значение поля %1").arg(field));
    return Value(v.toDouble());
}

} // namespace

// The first row supplies the operation's own fields and the extra values, and the rows with goods
// supply the lines. rows must not be empty, which operations() ensures by opening a group only
// when it has a row to put in.
void OperImpModel::addOperation(const QVector<int>& rows, Chunk& chunk) const {
    const int first = rows.first();
    // A column the file lacks reads as null, so optional columns need no check of their own.
    auto v = [&](int row, const char* name) {
        const int i = cdsExp.fieldIndex(QLatin1String(name));
        return i < 0 ? Value() : cdsExp.valueAt(row, i);
    };
    auto f = [&](const char* name) { return v(first, name); };
    // The full name wins; the short one steps in when the full one is null or empty.
    auto either = [&](const char* name, const char* shortName) {
        const Value n = f(name);
        return textOrNull(n.isNull() || n.toString().isEmpty() ? f(shortName) : n);
    };
    // SrcName and ReprName each serve several kinds of object, so the name is sent only in the
    // place whose id is filled: with id_Repr set and the other ids null, ReprName goes out once.
    auto when = [&](const char* id, const char* name) { return f(id).isNull() ? Value() : textOrNull(f(name)); };
    // 3.0 passes as 3, while 3.5 or text throws instead of being rounded.
    auto whole = [&](const char* name) {
        const Value n = f(name);
        if (n.isNull())
            return Value();
        if (!n.isNumeric() || n.toDouble() != std::trunc(n.toDouble()))
            throw Error(QStringLiteral("Неверное значение поля %1").arg(QLatin1String(name)));
        return Value(static_cast<qint64>(n.toDouble()));
    };
    // Price and sum belong to the operation only when its first row names no ware; otherwise they
    // go with the lines.
    const bool noWare = f("WareName").isNull() || f("WareName").toString().isEmpty();
    const Value key = f(m_key.toLatin1().constData());
    // Taken before the append, so it is the index the new row gets: 2 when the chunk already holds
    // two operations.
    const qint64 at = chunk.ops.rows.size();
    chunk.keys.push_back(key);
    chunk.dates.push_back(f("DateCreate"));
    // The values are positional and must keep the column order of OperImportPack::operations. The
    // agent's name and the id_Repr_Ex name are sent only from a file keyed by id_Oper.
    chunk.ops.rows.append({whole(m_key.toLatin1().constData()),
                           whole("OperVid"),
                           Value(f("Correct").toBool()),
                           Value(f("OperTypeIn").toBool()),
                           either("CurrencyOperName", "CurrencyOperShortName"),
                           noWare ? numberOrNull(f("PriceOper"), QStringLiteral("PriceOper")) : Value(),
                           either("CurrencySysName", "CurrencySysShortName"),
                           noWare ? numberOrNull(f("SummSys"), QStringLiteral("SummSys")) : Value(),
                           when("id_Acc", "SrcName"),
                           when("id_Acc_Ext", "ReprName"),
                           when("id_Warehouse", "SrcName"),
                           when("id_Warehouse_Ext", "ReprName"),
                           when("id_Manufact", "SrcName"),
                           when("id_Manufact_Ext", "ReprName"),
                           when("id_Repr", "ReprName"),
                           ownFile() ? textOrNull(f("ContrAgentName")) : Value(),
                           whole("Koeff"),
                           textOrNull(f("FormalDistribName")),
                           textOrNull(f("FuncDistribName")),
                           textOrNull(f("Imp_PayBasic")),
                           textOrNull(f("AccInv_PayAssignment")),
                           textOrNull(f("OpComment")),
                           textOrNull(f("Contract")),
                           ownFile() ? when("id_Repr_Ex", "ReprName") : Value(),
                           dateOrNull(f("DateCreate"), QStringLiteral("DateCreate"))});
    // Each value goes with its own operation: nothing of one operation's values reaches the next.
    for (auto it = m_map.constBegin(); it != m_map.constEnd(); ++it) {
        const Value value = v(first, it.key().toLatin1().constData());
        if (value.isNull())
            continue;
        const int type = it.value().first;
        // Operation, type and number, then one slot each for a number, a text and a date, of which
        // one gets filled. Text is cut to 100 characters, and a type 3 value that is not a date
        // throws.
        Row e = {Value(at), Value(type), Value(it.value().second), Value(), Value(), Value()};
        if (type == 1)
            e[3] = numberOrNull(value, it.key());
        else if (type == 2)
            e[4] = Value(value.toString().left(100));
        else if (value.kind() == Value::Kind::DateTime)
            e[5] = value;
        else
            throw Error(QStringLiteral("Неверное значение поля %1").arg(it.key()));
        chunk.extras.rows.append(e);
    }
    for (int r : rows) {
        if (v(r, "id_Goods").isNull())
            continue;
        // A missing amount is sent as 0, while a missing price or sum stays null.
        chunk.lines.rows.append({Value(at), textOrNull(v(r, "CtgName")), textOrNull(v(r, "WareName")),
                                 textOrNull(v(r, "MeasureName")),
                                 Value(v(r, "AmountOper").isNull() ? 0.0 : v(r, "AmountOper").toDouble()),
                                 numberOrNull(v(r, "PriceOper"), QStringLiteral("PriceOper")),
                                 numberOrNull(v(r, "SummSys"), QStringLiteral("SummSys"))});
    }
}

void OperImpModel::send(Chunk& chunk, qint64 business, const Value& replicator, Result& result) {
    // Import calls this once more after its loop, when nothing may be left to send.
    if (chunk.keys.isEmpty())
        return;
    QVector<Value> a = {Value(business), m_dm.id_User, replicator, Value(packed(chunk.ops)),
                        Value(packed(chunk.lines)), Value(packed(chunk.extras))};
    const Value answer = m_dm.rsCA->call(names::method::DCh_Oper, a);
    // A business the user may not write operations in is refused as a whole.
    if (answer.isNumeric() && answer.toInt() < 0)
        throw Error(QStringLiteral("сервер не создал операцию %1").arg(chunk.keys.first().toString()));
    if (answer.kind() != Value::Kind::Bytes)
        throw Error(QStringLiteral("сервер не ответил на импорт операций"));
    ClientDataSet answers;
    answers.loadFromBytes(answer.asBytes());
    const int idField = answers.fieldIndex(QStringLiteral("id_Oper"));
    const int reasonField = answers.fieldIndex(QStringLiteral("Reason"));
    // Answers are matched by position, so a differing count would tie ids to the wrong operations.
    // Reason may be absent, id_Oper may not.
    if (idField < 0 || answers.recordCount() != chunk.keys.size())
        throw Error(QStringLiteral("сервер не ответил на импорт операций"));
    // A first pass looks only for refusals, so a negative id throws before this chunk adds
    // anything to the result or the log.
    for (int i = 0; i < answers.recordCount(); ++i) {
        if (answers.valueAt(i, idField).isNull())
            continue;
        const qint64 id = answers.valueAt(i, idField).toInt();
        if (id < 0) {
            const QString reason = reasonField < 0 ? QString() : answers.valueAt(i, reasonField).toString();
            throw Error(QStringLiteral("сервер не создал операцию %1%2")
                            .arg(operationName(chunk.keys[i], chunk.dates[i]),
                                 reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        }
    }
    for (int i = 0; i < answers.recordCount(); ++i) {
        const Value key = chunk.keys[i];
        const Value answered = answers.valueAt(i, idField);
        if (answered.isNull())
            continue;
        const qint64 id = answered.toInt();
        // This value is a marker and not an id: the operation is listed as not imported and gets
        // no log row, so VisaAll does not meet it.
        if (id == OperImportPack::AlreadyImported) {
            ++result.already;
            result.notImported << operationName(key, chunk.dates[i]) + QStringLiteral(" — ") +
                                      ExchangeTexts::ImpBefore;
            continue;
        }
        result.created.push_back(id);
        cdsLog.append();
        cdsLog.fieldByName(QStringLiteral("id_Oper"))->setValue(Value(id));
        cdsLog.fieldByName(QStringLiteral("id_LC_Oper"))->setValue(key);
        cdsLog.post();
    }
    // Positions in lines and extras count from the start of a chunk, so the next one has to begin
    // empty.
    chunk = Chunk();
}

QString OperImpModel::operationName(const Value& key, const Value& date) {
    QString name = QStringLiteral("№ ") + key.toString();
    if (date.kind() == Value::Kind::DateTime)
        name += QStringLiteral(" от ") + date.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    return name;
}

// Gives one entry for each row without a usable key and one for each key seen only in mirrored
// rows. The latter are settled after the loop, since the own side may come later in the file.
QStringList OperImpModel::unusableRows() const {
    const int key = cdsExp.fieldIndex(m_key);
    const int mirr = cdsExp.fieldIndex(QStringLiteral("is_Mirr"));
    const int date = cdsExp.fieldIndex(QStringLiteral("DateCreate"));
    QStringList out;
    QHash<qint64, int> mirroredOnly; // key -> its first mirrored row, while no own side is seen
    QSet<qint64> ownSide;
    for (int r = 0; r < cdsExp.recordCount(); ++r) {
        const Value k = cdsExp.valueAt(r, key);
        if (!k.isNull() && k.toInt() == -1)
            continue; // a header row
        if (k.isNull() || k.toInt() <= 0) {
            out << ExchangeTexts::ImpNoKey.arg(r + 1);
            continue;
        }
        if (mirr >= 0 && cdsExp.valueAt(r, mirr).toBool()) {
            if (!mirroredOnly.contains(k.toInt()))
                mirroredOnly.insert(k.toInt(), r);
        } else {
            ownSide.insert(k.toInt());
        }
    }
    // A QHash yields its keys in no fixed order; sorting makes the list ascending.
    QList<qint64> keys = mirroredOnly.keys();
    std::sort(keys.begin(), keys.end());
    for (qint64 k : keys)
        if (!ownSide.contains(k))
            out << operationName(Value(k), date < 0 ? Value() : cdsExp.valueAt(mirroredOnly.value(k), date)) +
                       QStringLiteral(" — ") + ExchangeTexts::ImpMirrorOnly;
    return out;
}

OperImpModel::Result OperImpModel::Import(qint64 business, const Value& replicator) {
    Result result;
    // VisaAll goes through the whole log, so rows of an earlier import must not remain in it.
    cdsLog.emptyDataSet();
    const QVector<QVector<int>> all = operations();
    result.notImported = unusableRows();
    // Summed before sending, because send adds operations imported earlier to notImported, and
    // they are already in all. Ten groups and two unusable entries give 12 however many prove to
    // be imported before.
    result.inFile = static_cast<int>(all.size() + result.notImported.size());
    ServerTransGuard trans(m_dm.rsCA);
    Chunk chunk;
    for (const QVector<int>& rows : all) {
        addOperation(rows, chunk);
        // The size is tested between operations, so the rows of one operation travel in one call.
        if (chunk.keys.size() >= m_chunk)
            send(chunk, business, replicator, result);
    }
    send(chunk, business, replicator, result);
    // Reached only when every call has succeeded; an Error from addOperation or send leaves the
    // method before it.
    trans.Commit();
    return result;
}

// Works after Import has committed, so a refused visa is only counted and the created operation
// stays.
int OperImpModel::VisaAll() {
    int refused = 0;
    const int id = cdsLog.fieldIndex(QStringLiteral("id_Oper"));
    OperStateService state(*m_dm.rsCA);
    for (int r = 0; r < cdsLog.recordCount(); ++r)
        if (!state.visa(cdsLog.valueAt(r, id).toInt(), m_dm.id_User))
            ++refused;
    return refused;
}

void OperImpModel::SaveAnswer(const QString& path) const {
    cdsLog.saveToFile(path);
}

#include "moc_OperImpModel.cpp"
