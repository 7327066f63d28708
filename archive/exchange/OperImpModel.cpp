/*
 * Imports an operation export file into a business on the server. LoadFile comes first, since it
 * fills cdsExp and picks the key field the other steps read; BuildExtDataMap then pairs the file's
 * extra fields with those of the target business. Import groups the rows into operations and
 * creates them in one transaction, noting each new id beside the file's key in cdsLog. VisaAll and
 * SaveAnswer work from that log, so they belong after Import.
 */
#include "archive/exchange/OperImpModel.h"

#include "archive/exchange/file/ExchangeFile.h"
#include "common/Names.h"
#include "core/ServerTrans.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"

#include <QRegularExpression>
#include <algorithm>

using namespace ravel;

namespace {

// The DCh_Oper call takes its arguments by position; createOperation fills indexes 0 to 27, and
// the two must change together.
constexpr int OperArgs = 28;

} // namespace

OperImpModel::OperImpModel(QObject* parent) : QObject(parent) {
    // Each log row pairs the id the server gave with the key the operation had in the file.
    cdsLog.addField(QStringLiteral("id_Oper"), FieldType::Integer);
    cdsLog.addField(QStringLiteral("id_LC_Oper"), FieldType::Integer);
    cdsLog.createDataSet();
    if (DM) {
        cdsRPList.setProvider(DM->rsCA, names::provider::dsRPList);
        cdsExtDataDict.setProvider(DM->rsCA, names::provider::dsExtDataDict);
    }
}

void OperImpModel::LoadFile(const QString& path) {
    // The map describes the previous file's extra fields, so it must be built again after each
    // load.
    m_map.clear();
    ExchangeFile::loadOperExport(cdsExp, path);
    m_key = ExchangeFile::keyField(cdsExp);
}

void OperImpModel::OpenReplicators(qint64 business) {
    cdsRPList.close();
    cdsRPList.setParam(QStringLiteral("@id_Business"), Value(business));
    if (cdsRPList.provider())
        cdsRPList.open();
}

// Header rows of the file, marked by key -1, hold a field name in OperNum and its title in
// WareName. The same title is built from the business's dictionary, and a match links the two. A
// dictionary entry "Проект" of type 2 and number 4 gives "Бюджет|Проект@2"; a header row with that
// title and "Str3" then stores STR3 as {2, 4}. Fields without a match stay out of the map and are
// not imported.
void OperImpModel::BuildExtDataMap(qint64 business) {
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
        // Entries outside three types of fifteen fields each have no counterpart in the file.
        if (type < 1 || type > 3 || num < 1 || num > 15)
            continue;
        const QString title =
            QStringLiteral("Бюджет|") +
            cdsExtDataDict.valueAt(r, cdsExtDataDict.fieldIndex("ParName")).toString().trimmed() +
            QLatin1Char('@') + QString::number(type);
        byTitle.insert(title, {type, num});
    }
    cdsExtDataDict.close();
    const int key = cdsExp.fieldIndex(m_key);
    const int operNum = cdsExp.fieldIndex(QStringLiteral("OperNum"));
    const int ware = cdsExp.fieldIndex(QStringLiteral("WareName"));
    if (operNum < 0 || ware < 0)
        return;
    for (int r = 0; r < cdsExp.recordCount(); ++r) {
        if (cdsExp.valueAt(r, key).toInt() != -1)
            continue;
        const auto it = byTitle.constFind(cdsExp.valueAt(r, ware).toString().trimmed());
        const QString field = cdsExp.valueAt(r, operNum).toString().trimmed();
        // Only the file's own extra fields can carry a value.
        static const QRegularExpression Extra(QStringLiteral("^(Dig|Str|Date)([1-9]|1[0-5])$"),
                                              QRegularExpression::CaseInsensitiveOption);
        if (it == byTitle.constEnd() || !Extra.match(field).hasMatch() || !cdsExp.findField(field))
            continue;
        // Stored in upper case, because mappedField looks names up that way and the pattern
        // accepts any case.
        m_map.insert(field.toUpper(), it.value());
    }
}

// The pair {0, 0} means not mapped; it cannot be mistaken for a real one, as types and numbers
// start at 1.
QPair<int, int> OperImpModel::mappedField(const QString& field) const {
    return m_map.value(field.toUpper(), {0, 0});
}

// Compares each row with the first, so an empty file or a single row counts as one business.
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
        // Drops rows that are no operation of their own: those without a key, the header rows with
        // key -1, and mirrored rows when the file has that column.
        if (k.isNull() || k.toInt() <= 0 || (mirr >= 0 && cdsExp.valueAt(r, mirr).toBool()))
            continue;
        rows.push_back({k.toInt(), r});
    }
    // The sort must be stable, or the goods lines of one operation would lose their file order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<QVector<int>> out;
    // A new group starts where the key changes. Keys 5, 3, 5 in rows 0, 1, 2 give the groups {1}
    // and {0, 2}.
    for (int i = 0; i < rows.size(); ++i) {
        if (i == 0 || rows[i].first != rows[i - 1].first)
            out.push_back({});
        out.back().push_back(rows[i].second);
    }
    return out;
}

// Creates one operation from its rows, which must not be empty: the header and extra values come
// from the first row, the goods lines from each row. The server's answer decides the course: a
// positive id goes on, 0 means the operation is already there and its lines are skipped, and a
// negative or null answer throws, which ends the whole import.
void OperImpModel::createOperation(const QVector<int>& rows, qint64 business, const Value& replicator,
                                   Result& result) {
    const int first = rows.first();
    // A column the file lacks reads as a null value, so files with fewer columns still pass.
    auto v = [&](int row, const char* name) {
        const int i = cdsExp.fieldIndex(QLatin1String(name));
        return i < 0 ? Value() : cdsExp.valueAt(row, i);
    };
    auto f = [&](const char* name) { return v(first, name); };
    // Falls back to the short name when the full one is null or empty.
    auto either = [&](const char* name, const char* shortName) {
        const Value n = f(name);
        return n.isNull() || n.toString().isEmpty() ? f(shortName) : n;
    };
    // SrcName and ReprName are shared by several kinds of participant. The name is passed on only
    // in the slot whose id is filled, so an account's name does not also arrive as a warehouse.
    auto when = [&](const char* id, const char* name) { return f(id).isNull() ? Value() : f(name); };
    // Without a ware, price and sum belong to the operation itself; with one, they travel with the
    // goods lines below and stay null here.
    const bool noWare = f("WareName").isNull() || f("WareName").toString().isEmpty();
    const Value key = f(m_key.toLatin1().constData());
    QVector<Value> a(OperArgs);
    a[0] = Value(business);
    a[1] = f("OperVid");
    a[2] = DM->id_User;
    a[3] = f("CheckDate");
    a[4] = Value(f("Correct").toBool());
    a[5] = Value(f("OperTypeIn").toBool());
    a[6] = either("CurrencyOperName", "CurrencyOperShortName");
    a[7] = noWare ? f("PriceOper") : Value();
    a[8] = either("CurrencySysName", "CurrencySysShortName");
    a[9] = noWare ? f("SummSys") : Value();
    a[10] = when("id_Acc", "SrcName");
    a[11] = when("id_Acc_Ext", "ReprName");
    a[12] = when("id_Warehouse", "SrcName");
    a[13] = when("id_Warehouse_Ext", "ReprName");
    a[14] = when("id_Manufact", "SrcName");
    a[15] = when("id_Manufact_Ext", "ReprName");
    a[16] = when("id_Repr", "ReprName");
    a[17] = ownFile() ? f("ContrAgentName") : Value();
    a[18] = f("Koeff");
    a[19] = f("FormalDistribName");
    a[20] = f("FuncDistribName");
    a[21] = f("Imp_PayBasic");
    a[22] = f("AccInv_PayAssignment");
    a[23] = f("OpComment");
    a[24] = f("Contract");
    a[25] = ownFile() ? when("id_Repr_Ex", "ReprName") : Value();
    a[26] = replicator;
    a[27] = key;
    const Value answer = DM->rsCA->call(names::method::DCh_Oper, a);
    const qint64 id = answer.isNull() ? -1 : answer.toInt();
    if (id == 0) {
        ++result.already;
        return;
    }
    if (id < 0)
        throw Error(QStringLiteral("сервер не создал операцию %1").arg(key.toString()));
    result.created.push_back(id);
    // Logged only for newly created operations, so those already on the server are neither
    // approved by VisaAll nor written by SaveAnswer.
    cdsLog.append();
    cdsLog.fieldByName(QStringLiteral("id_Oper"))->setValue(Value(id));
    cdsLog.fieldByName(QStringLiteral("id_LC_Oper"))->setValue(key);
    cdsLog.post();
    // Each value goes alone: nothing of one operation's values reaches the next call.
    for (auto it = m_map.constBegin(); it != m_map.constEnd(); ++it) {
        // Taken from the first row alone; a null value makes no call.
        const Value value = v(first, it.key().toLatin1().constData());
        if (value.isNull())
            continue;
        const int type = it.value().first;
        QVector<Value> e = {Value(id), Value(type), Value(it.value().second), Value(), Value(), Value()};
        if (type == 2)
            e[4] = Value(value.toString());
        else
            e[3] = value;
        DM->rsCA->call(names::method::OP_OperExtDataEdit_v2, e);
    }
    // An operation whose rows have no goods gets no lines, which is not an error.
    for (int r : rows) {
        if (v(r, "id_Goods").isNull())
            continue;
        const Value ware = v(r, "WareName");
        QVector<Value> l = {Value(id),
                            v(r, "CtgName"),
                            ware.isNull() || ware.toString().isEmpty() ? Value() : ware,
                            v(r, "MeasureName"),
                            Value(v(r, "AmountOper").toDouble()),
                            v(r, "PriceOper"),
                            v(r, "SummSys")};
        const Value line = DM->rsCA->call(names::method::DCh_OperWare, l);
        // A refused line throws as well, so an operation is not committed with part of its goods.
        if (line.isNull() || line.toInt() == -1)
            throw Error(QStringLiteral("сервер не добавил строку товара «%1» операции %2")
                            .arg(ware.toString(), key.toString()));
    }
}

// Commit is reached only after the last operation went through; a throw from any of them leaves
// before it.
OperImpModel::Result OperImpModel::Import(qint64 business, const Value& replicator) {
    Result result;
    // Emptied first, so that the log speaks of this import alone.
    cdsLog.emptyDataSet();
    ServerTransGuard trans(DM->rsCA);
    for (const QVector<int>& rows : operations())
        createOperation(rows, business, replicator, result);
    trans.Commit();
    return result;
}

// Sets the check date on each logged operation in calls of its own, outside Import's transaction.
// An answer other than 1 is counted and the loop goes on, so one refusal does not hold back the
// rest; 0 means all were accepted.
int OperImpModel::VisaAll() {
    int refused = 0;
    const int id = cdsLog.fieldIndex(QStringLiteral("id_Oper"));
    for (int r = 0; r < cdsLog.recordCount(); ++r) {
        const Value answer =
            DM->rsCA->call(names::method::OP_OperSetCheckDate_v2, {cdsLog.valueAt(r, id), DM->id_User});
        if (answer.isNull() || answer.toInt() != 1)
            ++refused;
    }
    return refused;
}

void OperImpModel::SaveAnswer(const QString& path) const {
    cdsLog.saveToFile(path);
}
