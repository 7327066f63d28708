/*
 * Lets a user collect operations into named buffers and read them back as archive rows. registerIn
 * publishes a provider listing the buffers, a provider for the rows of one buffer that also takes
 * changes, and four methods for single edits. Access rests on two checks that the writing paths
 * share: ownsBuffer for an existing buffer and seesOperation for an operation about to be added.
 * The methods answer a failed check with -1, while the packet path reports an error for the row
 * and stops.
 */
#include "server/main/OpBuffFamily.h"

#include "server/db/Database.h"
#include "server/main/ArcRowShape.h"
#include "server/main/PacketWriter.h"
#include "server/main/ServerFault.h"
#include "server/main/ServiceRegistry.h"
#include "server/main/Session.h"
#include "server/main/SqlProvider.h"

namespace ravel::server {

namespace {

// Serves both as the cut in bufferName and as the declared size of the Name field in bufferList,
// so that a stored name fits the field that carries it.
constexpr int NameLength = 255;

// A buffer is only ever its owner's.
bool ownsBuffer(Session& s, const Value& buff) {
    // A null key is answered before the query, so callers can pass an argument or a packet field
    // on unchecked.
    if (buff.isNull())
        return false;
    return s.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM OP_Buff WHERE id_Buff = ? AND id_User = ?"),
                       {buff.toInt(), s.userId()})
               .toInt() > 0;
}

bool seesOperation(Session& s, qint64 oper) {
    // Visibility comes from the same ArcRowShape condition that bufferRows puts into its query, so
    // an operation accepted here is judged by the same rule when the buffer is read.
    Statement st = s.db().prepare(QStringLiteral("SELECT COUNT(*) FROM v_Op o WHERE o.id_Oper = :op AND ") +
                                  ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":u")));
    st.bind(":op", Value(oper));
    st.bind(":u", Value(s.userId()));
    return st.scalar().toInt() > 0;
}

// Ids arrive as whatever the caller typed into a list; anything but a whole number is a broken call.
qint64 wholeNumber(const Value& v, const char* what) {
    if (v.kind() == Value::Kind::Integer)
        return v.asInt();
    // Spaces around the number are allowed, so " 12 " reads as 12; text that does not convert goes
    // on to the throw.
    if (v.kind() == Value::Kind::String) {
        bool ok = false;
        const qint64 i = v.asString().trimmed().toLongLong(&ok);
        if (ok)
            return i;
    }
    if (v.kind() == Value::Kind::Float &&
        v.asFloat() == static_cast<double>(static_cast<qint64>(v.asFloat())))
        return static_cast<qint64>(v.asFloat());
    throw ServerFault(QStringLiteral("%1: не целое число \"%2\"").arg(QLatin1String(what), v.toString()));
}

QString bufferName(const Value& v) {
    return v.toString().trimmed().left(NameLength);
}

Value addBuffer(Session& s, QVector<Value>& a) {
    const QString name = bufferName(a[0]);
    // The name is already trimmed, so one made of spaces is refused as well.
    if (name.isEmpty())
        return -1;
    s.db().execute(QStringLiteral("INSERT INTO OP_Buff (id_User, Name, DateCreate) VALUES (?, ?, ?)"),
                   {s.userId(), name, DateTime::now().ms});
    // The caller gets the key of the new buffer, where the other methods return a plain 1.
    return s.db().lastInsertId();
}

Value editBuffer(Session& s, QVector<Value>& a) {
    const QString name = bufferName(a[1]);
    // The UPDATE below filters by id_Buff alone, so this check is what keeps one user from
    // renaming another's buffer.
    if (!ownsBuffer(s, a[0]) || name.isEmpty())
        return -1;
    s.db().execute(QStringLiteral("UPDATE OP_Buff SET Name = ? WHERE id_Buff = ?"), {name, a[0].toInt()});
    return 1;
}

Value deleteBuffer(Session& s, QVector<Value>& a) {
    if (!ownsBuffer(s, a[0]))
        return -1;
    // The items go first, so that no item is left pointing to a buffer that is gone.
    s.db().execute(QStringLiteral("DELETE FROM OP_BuffItem WHERE id_Buff = ?"), {a[0].toInt()});
    s.db().execute(QStringLiteral("DELETE FROM OP_Buff WHERE id_Buff = ?"), {a[0].toInt()});
    return 1;
}

// Adds (buffer, operation, side) once; the item's key either way.
qint64 addItem(Session& s, qint64 buff, qint64 oper, bool mirr) {
    // The conflict target needs a unique key over these three columns. The same operation may
    // stand in a buffer twice, once for each side.
    s.db().execute(QStringLiteral("INSERT INTO OP_BuffItem (id_Buff, id_Oper, is_Mirr) VALUES (?, ?, ?) "
                                  "ON CONFLICT (id_Buff, id_Oper, is_Mirr) DO NOTHING"),
                   {buff, oper, mirr ? 1 : 0});
    // The key is looked up rather than taken from lastInsertId, because an insert skipped as a
    // duplicate creates no row.
    return s.db()
        .scalar(QStringLiteral("SELECT id_BuffItem FROM OP_BuffItem WHERE id_Buff = ? AND id_Oper = ? AND "
                               "is_Mirr = ?"),
                {buff, oper, mirr ? 1 : 0})
        .toInt();
}

Value addBufferItem(Session& s, QVector<Value>& a) {
    // Runs before the checks, so a malformed operation id throws a ServerFault, while a
    // well-formed one the user cannot see gives -1.
    const qint64 oper = wholeNumber(a[1], "Операция");
    if (!ownsBuffer(s, a[0]) || !seesOperation(s, oper))
        return -1;
    // This method adds only the plain side (is_Mirr = 0); the mirrored one comes in through
    // applyItems. A repeated add changes nothing and still returns 1.
    addItem(s, a[0].toInt(), oper, false);
    return 1;
}

// Carries the refusal of one row to the catch in applyItems. A ServerFault is not caught there and
// leaves the function.
struct Refused {
    QString message;
};

// Items are added and removed, never edited: an edit would silently move an operation between buffers.
ApplyResult applyItems(Session& s, const Params&, const ChangePacket& p) {
    const int key = packetField(p, QStringLiteral("id_BuffItem"));
    const int buff = packetField(p, QStringLiteral("id_Buff"));
    const int oper2 = packetField(p, QStringLiteral("id_Oper2"));
    const int oper = packetField(p, QStringLiteral("id_Oper"));
    const int mirr = packetField(p, QStringLiteral("is_Mirr"));
    // Only these two fields are required. The other three may be missing, and their negative index
    // is tested before each use.
    if (key < 0 || buff < 0)
        throw ServerFault(QStringLiteral("В пакете нет полей \"id_BuffItem\" и \"id_Buff\""));
    ApplyResult result;
    for (int i = 0; i < p.changes.size(); ++i) {
        const RowChange& c = p.changes[i];
        try {
            // A deleted row is known by its old values, the other kinds by their new ones.
            const Row& row = c.kind == RowChange::Kind::Delete ? c.oldValues : c.newValues;
            if (row.size() != p.fields.size())
                throw Refused{QStringLiteral("Строка пакета не соответствует полям")};
            if (!ownsBuffer(s, row[buff]))
                throw Refused{QStringLiteral("Буфер не найден")};
            switch (c.kind) {
            case RowChange::Kind::Insert: {
                // id_Oper2 is the item's own copy of the operation id and takes precedence;
                // id_Oper is the fallback when that field is missing or null.
                Value id = oper2 >= 0 ? row[oper2] : Value();
                if (id.isNull() && oper >= 0)
                    id = row[oper];
                if (id.isNull() || !seesOperation(s, id.toInt()))
                    throw Refused{QStringLiteral("Операция не найдена")};
                Row applied = row;
                // The row goes back with the stored key, which for a duplicate is the key of the
                // existing item. Without an is_Mirr field the plain side is meant.
                applied[key] = addItem(s, row[buff].toInt(), id.toInt(), mirr >= 0 && row[mirr].toBool());
                result.applied.append(applied);
                break;
            }
            case RowChange::Kind::Delete:
                // Already gone is what was asked for.
                s.db().execute(
                    QStringLiteral("DELETE FROM OP_BuffItem WHERE id_BuffItem = ? AND id_Buff = ?"),
                    {row[key].toInt(), row[buff].toInt()});
                // An empty row keeps the applied rows in step with the changes, one for each.
                result.applied.append(Row());
                break;
            case RowChange::Kind::Modify:
                // A change to any field that identifies the item is refused. Changes to other
                // fields are accepted and echoed back, but nothing is written for them.
                for (int f = 0; f < p.fields.size(); ++f)
                    if (c.oldValues.value(f) != c.newValues.value(f) &&
                        (f == key || f == buff || f == oper2 || f == oper || f == mirr))
                        throw Refused{QStringLiteral("Поле \"%1\" нельзя изменить").arg(p.fields[f].name)};
                result.applied.append(c.newValues);
                break;
            }
        } catch (const Refused& r) {
            result.errors.append({i, r.message});
            // The first refusal ends the packet: the result holds that one error with its row
            // index and no applied rows.
            result.applied.clear();
            break; // the session rolls the packet back
        }
    }
    return result;
}

QVector<FieldDef> bufferRowFields() {
    QVector<SqlField> fields = ArcRowShape::fields();
    // These three fields follow the order in which bufferRows selects its last three columns; the
    // third, id_Oper2, is filled from bi.id_Oper. Change both places together.
    fields.append({QStringLiteral("id_BuffItem"), FieldType::AutoInc, 0, FieldKey | FieldReadOnly});
    fields.append({QStringLiteral("id_Buff"), FieldType::Integer, 0, 0});
    fields.append({QStringLiteral("id_Oper2"), FieldType::Integer, 0, 0});
    // What a new item names: the operation and its side.
    for (SqlField& f : fields)
        if (f.name == u"id_Oper" || f.name == u"is_Mirr")
            f.flags = 0;
    return fieldDefs(fields);
}

ProviderDef bufferRows() {
    ProviderDef def;
    def.name = QStringLiteral("dsOPBuff");
    const QVector<FieldDef> fields = bufferRowFields();
    // An item brings in every archive row with its operation and side, and those rows share its
    // id_BuffItem. The join to OP_Buff makes another user's buffer come back empty rather than as
    // an error, and visibleTo hides operations the user cannot see now, although their items stay
    // stored.
    const QString sql =
        QStringLiteral("SELECT ") + ArcRowShape::columns(QStringLiteral("a")) +
        QStringLiteral(
            ", bi.id_BuffItem, bi.id_Buff, bi.id_Oper FROM v_ArcRow a "
            "JOIN OP_BuffItem bi ON bi.id_Oper = a.id_Oper AND bi.is_Mirr = a.is_Mirr "
            "JOIN OP_Buff b ON b.id_Buff = bi.id_Buff AND b.id_User = :u "
            "WHERE bi.id_Buff = :b AND a.id_Oper IN (SELECT id_Oper FROM OP_BuffItem WHERE id_Buff = :b) "
            "AND ") +
        ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
        QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare");
    // The fields and the SQL text are captured by value because the provider outlives this
    // function.
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        st.bind(":u", Value(s.userId()));
        st.bind(":b", paramValue(params, QStringLiteral("@id_Buff")));
        streamRows(st, fields, sink);
    };
    def.apply = applyItems;
    return def;
}

ProviderDef bufferList() {
    ProviderDef def;
    def.name = QStringLiteral("dsBuffList");
    const QVector<FieldDef> fields = fieldDefs({{"id_Buff", FieldType::AutoInc},
                                                {"id_User", FieldType::Integer},
                                                {"Name", FieldType::String, NameLength},
                                                {"DateCreate", FieldType::DateTime}});
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        // The id used in the query is the one checkUserArg returns, not the raw parameter.
        const qint64 user = s.checkUserArg(paramValue(params, QStringLiteral("@id_User")));
        Statement st = s.db().prepare(QStringLiteral(
            "SELECT id_Buff, id_User, Name, DateCreate FROM OP_Buff WHERE id_User = ? ORDER BY id_Buff"));
        st.bindAll({user});
        streamRows(st, fields, sink);
    };
    return def;
}

} // namespace

void OpBuffFamily::registerIn(ServiceRegistry& reg) {
    // Buffers are their owner's rows: no function right, the handlers keep to the session user's buffers.
    reg.addProvider(bufferList());
    // Only this provider has an apply handler, so only it needs an access rule for changes.
    ProviderDef rows = bufferRows();
    rows.applyAccess = Access::own();
    reg.addProvider(rows);
    reg.addMethod(
        {.name = "OP_BuffAdd", .minArgs = 1, .maxArgs = 1, .handler = addBuffer, .access = Access::own()});
    // The handlers index their arguments directly, so minArgs must cover the highest index used:
    // here a[1], hence 2.
    reg.addMethod(
        {.name = "OP_BuffEdit", .minArgs = 2, .maxArgs = 2, .handler = editBuffer, .access = Access::own()});
    reg.addMethod(
        {.name = "OP_BuffDel", .minArgs = 1, .maxArgs = 1, .handler = deleteBuffer, .access = Access::own()});
    reg.addMethod({.name = "OP_BuffAddItem",
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = addBufferItem,
                   .access = Access::own()});
}

} // namespace ravel::server
