#include "core/model/ServerTrans.h"

#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/net/ServerConnection.h"

#include <utility>

using namespace ravel;

namespace {

ServerConnection* mainConnection(ServerConnection* c) {
    return c;
}

void callTrans(ServerConnection* c, const QString& method) {
    ServerConnection* conn = mainConnection(c);
    if (!conn)
        throw Error(QStringLiteral("Нет соединения с сервером"));
    conn->call(method);
}

// Runs a function when the scope ends, however it ends.
template <class F> class ScopeExit {
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) {}
    ~ScopeExit() { m_f(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F m_f;
};

struct CopyField {
    const char* name;
    FieldType type;
    int size;
};

const CopyField kExtDataFields[] = {
    {"Type", FieldType::Integer, 0},        {"NumPrm", FieldType::Integer, 0},
    {"DigVal", FieldType::Float, 0},        {"StrVal", FieldType::String, 100},
    {"DateVal", FieldType::DateTime, 0},    {"ParName", FieldType::String, 100},
    {"CommentType", FieldType::Integer, 0}, {"id_User", FieldType::Integer, 0},
    {"Comment", FieldType::String, 50},
};

const CopyField kWareLineFields[] = {
    {"AmountOper", FieldType::Float, 0},     {"id_Measure", FieldType::Integer, 0},
    {"PriceOper", FieldType::Float, 0},      {"SummSys", FieldType::Float, 0},
    {"PriceInv", FieldType::Float, 0},       {"id_Goods", FieldType::Integer, 0},
    {"MeasureName", FieldType::String, 100}, {"RealKoef", FieldType::Float, 0},
    {"WareName", FieldType::String, 255},
};

const CopyField kBJLineFields[] = {
    {"id_BJ_Obj", FieldType::Integer, 0},  {"NotUse", FieldType::Boolean, 0},
    {"id_BJ_Item", FieldType::Integer, 0}, {"id_Oper", FieldType::Integer, 0},
    {"BJ_Name", FieldType::String, 255},   {"Name", FieldType::String, 255},
};

bool mayWrite(const Field* f) {
    return f && !f->readOnly() && !f->isCalculated();
}

// Copies the rows into an in-memory table of the listed fields, empties ds by `empty`, and appends them
// back as new rows.
template <size_t N>
void copyAsNewRows(ClientDataSet& ds, const CopyField (&fields)[N], const std::function<void()>& empty,
                   bool detachBeforeInsert) {
    if (ds.isEmpty())
        return;
    ClientDataSet mem;
    for (const CopyField& cf : fields)
        mem.addField(QString::fromLatin1(cf.name), cf.type, cf.size);
    mem.createDataSet();
    for (int row = 0; row < ds.visibleRowCount(); ++row) {
        mem.append();
        for (int i = 0; i < mem.fieldCount(); ++i) {
            const int src = ds.fieldIndex(mem.field(i)->fieldName());
            if (src >= 0)
                mem.field(i)->setValue(ds.valueAt(row, src));
        }
        mem.post();
    }
    empty();
    ClientDataSet::Handler beforeInsert = ds.beforeInsert;
    if (detachBeforeInsert)
        ds.beforeInsert = nullptr;
    ScopeExit restore([&] {
        if (detachBeforeInsert)
            ds.beforeInsert = beforeInsert;
    });
    for (mem.first(); !mem.eof(); mem.next()) {
        ds.append();
        for (int i = 0; i < mem.fieldCount(); ++i) {
            Field* target = ds.findField(mem.field(i)->fieldName());
            if (mayWrite(target))
                target->setValue(mem.field(i)->value());
        }
        ds.post();
    }
}

// Reopens a line dataset for no operation: it comes back with its columns and without rows.
void reopenForNoOperation(ClientDataSet& ds, bool business) {
    ds.close();
    ds.setParam(QStringLiteral("@id_oper"), Value(-1));
    if (business)
        ds.setParam(QStringLiteral("@id_business"), Value(-1));
    ds.open();
}

QString formatNumber(const Value& v, const QString& format) {
    return DisplayFormat::formatValue(v, format);
}

} // namespace

void BeginServerTrans(ServerConnection* connection, ServerTransObject object) {
    callTrans(connection,
              object == ServerTransObject::Filter ? names::method::BeginTrans : names::method::BeginTruns);
}

void CommitServerTrans(ServerConnection* connection) {
    callTrans(connection, names::method::CommitTrans);
}

void RollbackServerTrans(ServerConnection* connection) {
    callTrans(connection, names::method::RollbackTrans);
}

ServerTransGuard::ServerTransGuard(ServerConnection* connection, ServerTransObject object)
    : m_connection(mainConnection(connection)) {
    BeginServerTrans(m_connection, object);
}

ServerTransGuard::~ServerTransGuard() {
    if (!m_open)
        return;
    try {
        RollbackServerTrans(m_connection);
    } catch (const std::exception&) {
    }
}

void ServerTransGuard::Commit() {
    // A commit the server refused keeps its level there: the guard still rolls it back, or the next
    // transaction would nest inside it and never be stored.
    CommitServerTrans(m_connection);
    m_open = false;
}

void ServerTransGuard::Rollback() {
    m_open = false;
    RollbackServerTrans(m_connection);
}

void StampParentKey(ClientDataSet& ds, const QString& keyField, qint64 keyValue) {
    if (keyField.isEmpty())
        return;
    Field* key = ds.fieldByName(keyField);
    const int column = ds.fieldIndex(keyField);
    const Value stamp(keyValue);
    // A parent saved before: every row holds its key, and the grids need not be rebuilt for nothing. The
    // rows before the first one due hold it too, so neither pass below reads them again.
    int firstDue = 0;
    while (firstDue < ds.recordCount() && ds.valueAt(firstDue, column) == stamp)
        ++firstDue;
    if (firstDue == ds.recordCount())
        return;
    ControlsDisabler quiet(ds);
    // Rows that cannot move are written in place: moving the cursor to each one rebuilds the row positions
    // after every post, which makes a big list quadratic.
    if (!ds.filtered() && ds.indexName().isEmpty() && ds.indexFieldNames().isEmpty() && !key->readOnly()) {
        ds.checkBrowseMode();
        const Bookmark current = ds.currentRow() >= 0 ? ds.bookmark() : -1;
        const QVector<int> columns{column};
        const QVector<Value> values{stamp};
        // A row of a parent saved before holds its key already and stays as it is: asked first, without
        // the write's checks and copies.
        for (int row = firstDue; row < ds.recordCount(); ++row)
            if (!(ds.valueAt(row, column) == stamp))
                ds.setValuesAt(row, columns, values);
        if (current >= 0 && ds.bookmarkValid(current))
            ds.gotoBookmark(current);
        return;
    }
    // Read in place: the rows of a parent saved before hold its key already, and moving the cursor over a
    // thousand of them costs more than the save. Bookmarks, since a stamped row may move under an index.
    QVector<Bookmark> due;
    for (int row = firstDue; row < ds.recordCount(); ++row)
        if (!(ds.valueAt(row, column) == stamp))
            due.append(ds.bookmarkAt(row));
    for (const Bookmark mark : std::as_const(due)) {
        ds.gotoBookmark(mark);
        ds.edit();
        key->setValue(stamp);
        ds.post();
    }
}

bool ApplyDataSet(ClientDataSet& ds, const QString& keyField, qint64 keyValue, bool force) {
    ds.checkBrowseMode();
    if (ds.changeCount() == 0 && !force)
        return true;
    const bool filtered = ds.filtered();
    const Bookmark mark = ds.currentRow() >= 0 ? ds.bookmark() : -1;
    ClientDataSet::Handler afterPost = ds.afterPost;
    bool ok = false;
    // A lost connection is no refusal of the provider: it goes on as itself, so that it is said as one.
    std::exception_ptr lost;
    try {
        // Rows the filter hides belong to the parent too.
        ds.setFiltered(false);
        ds.afterPost = nullptr;
        StampParentKey(ds, keyField, keyValue);
        ds.afterPost = afterPost;
        ok = ds.applyUpdates(0) == 0;
    } catch (const std::exception& e) {
        if (dynamic_cast<const ConnectionError*>(&e))
            lost = std::current_exception();
        if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
            ds.cancel();
        ds.afterPost = afterPost;
        ok = false;
    }
    try {
        ds.setFiltered(filtered);
        if (mark >= 0 && ds.bookmarkValid(mark))
            ds.gotoBookmark(mark);
    } catch (const std::exception&) {
    }
    if (lost)
        std::rethrow_exception(lost);
    return ok;
}

void ReopenKeepRecord(ClientDataSet& ds, const QString& keyField, qint64 id) {
    int recNo = -1;
    if (ds.active()) {
        recNo = ds.recNo();
        if (id <= 0) {
            const Field* key = ds.findField(keyField);
            id = key && !ds.isEmpty() ? key->asInteger() : 0;
        }
    } else {
        id = -1;
    }
    ds.close();
    ds.open();
    if (ds.locate(keyField, Value(id), LocateOptions{true, false}))
        return;
    if (recNo > 0 && !ds.isEmpty())
        ds.setRecNo(qMin(recNo, ds.recordCount()));
}

void ReloadKeepingRows(ClientDataSet& ds, const QString& paramName, const QString& skippedField) {
    ClientDataSet::Handler onCalc = ds.onCalcFields;
    ClientDataSet::Handler afterPost = ds.afterPost;
    ds.onCalcFields = nullptr;
    ds.afterPost = nullptr;
    ds.disableControls();
    ScopeExit restore([&] {
        ds.onCalcFields = onCalc;
        ds.afterPost = afterPost;
        ds.enableControls();
    });

    const QStringList names = ds.fieldNames();
    QVector<Row> rows;
    if (ds.active()) {
        for (int row = 0; row < ds.visibleRowCount(); ++row) {
            Row r;
            for (int f = 0; f < ds.fieldCount(); ++f)
                r.append(ds.valueAt(row, f));
            rows.append(r);
        }
    }
    ds.close();
    ds.setParam(QStringLiteral("@") + paramName, Value(names::id::NoParent));
    ds.open();
    while (!ds.isEmpty()) {
        ds.first();
        ds.deleteRecord();
    }
    for (const Row& r : rows) {
        ds.append();
        for (int f = 0; f < names.size(); ++f) {
            if (names[f].compare(skippedField, Qt::CaseInsensitive) == 0)
                continue;
            Field* target = ds.findField(names[f]);
            if (mayWrite(target))
                target->setValue(r[f]);
        }
        ds.post();
    }
    ds.first();
}

void CopyExtData(ClientDataSet& ds) {
    copyAsNewRows(
        ds, kExtDataFields, [&ds] { ds.emptyDataSet(); }, false);
}

void CopyWareLines(ClientDataSet& ds) {
    copyAsNewRows(
        ds, kWareLineFields, [&ds] { reopenForNoOperation(ds, false); }, true);
}

void CopyBJLines(ClientDataSet& ds) {
    copyAsNewRows(
        ds, kBJLineFields, [&ds] { reopenForNoOperation(ds, true); }, true);
}

QString ValueText(const Value& value, bool quoted, const QString& numberFormat) {
    auto withQuotes = [quoted](const QString& text) {
        return quoted ? QStringLiteral("\"%1\"").arg(text) : text;
    };
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return withQuotes(QStringLiteral("не задано"));
    switch (value.kind()) {
    case Value::Kind::Boolean:
        return withQuotes(value.asBool() ? QStringLiteral("Да") : QStringLiteral("Нет"));
    case Value::Kind::Integer:
    case Value::Kind::Float:
    case Value::Kind::Currency:
        return formatNumber(value, numberFormat);
    default:
        return withQuotes(value.toString().trimmed());
    }
}

namespace {

// A field the server sent empty that loading or a control then set to its kind's empty value (0, No, a blank
// text) holds what it held: the user sees both alike.
bool filledInEmpty(const Value& oldValue, const Value& newValue) {
    if (!oldValue.isNull())
        return false;
    switch (newValue.kind()) {
    case Value::Kind::Boolean:
        return !newValue.asBool();
    case Value::Kind::Integer:
    case Value::Kind::Float:
    case Value::Kind::Currency:
        return newValue.toDouble() == 0;
    default:
        return newValue.isNull() || newValue.toString().trimmed().isEmpty();
    }
}

} // namespace

void ChangeLine(const Value& oldValue, const Value& newValue, const QString& caption, QStringList& list,
                bool showValues, const QString& numberFormat) {
    if (oldValue.toString().trimmed() == newValue.toString().trimmed() || filledInEmpty(oldValue, newValue))
        return;
    QString line = QStringLiteral("изменено ") + caption;
    if (showValues)
        line += QStringLiteral(": ") + ValueText(oldValue, true, numberFormat) + QStringLiteral(" -> ") +
                ValueText(newValue, true, numberFormat);
    list.append(line);
}

void LogFieldChange(ClientDataSet& ds, const QString& fieldName, const QString& caption, QStringList& list,
                    bool showValues, const QString& numberFormat) {
    if (!ds.active() || ds.changeCount() == 0)
        return;
    const Field* f = ds.findField(fieldName);
    if (!f)
        return;
    ChangeLine(f->oldValue(), f->newValue(), caption, list, showValues, numberFormat);
}
