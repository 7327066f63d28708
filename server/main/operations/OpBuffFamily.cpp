/*
 * Keeps each user's named lists of operations, the lists in OP_Buff and their contents in
 * OP_BuffItem. Ownership is tested by ownsBuffer before a buffer is changed, and an operation must
 * pass seesOperation before it is put in. Items arrive by two roads: addBufferItem inserts one
 * directly, while a client packet goes through the writer set up in bufferRows, which calls
 * resolveItem before storing a row. Both roads keep a single item per buffer, operation and side.
 * Reading joins the items back to the archive view, so the client gets full operation rows.
 */
#include "server/main/operations/OpBuffFamily.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

constexpr int NameLength = 255;

// A buffer is only ever its owner's.
bool ownsBuffer(Session& s, const Value& buff) {
    if (buff.isNull())
        return false;
    // A buffer that does not exist and one belonging to another user both count 0, so callers
    // answer them alike.
    return s.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM OP_Buff WHERE id_Buff = ? AND id_User = ?"),
                       {buff.toInt(), s.userId()})
               .toInt() > 0;
}

// Uses the same visibility condition as the reading query in bufferRows, so both adding and
// showing an operation depend on one rule.
bool seesOperation(Session& s, qint64 oper) {
    Statement st = s.db().prepare(QStringLiteral("SELECT COUNT(*) FROM v_Op o WHERE o.id_Oper = :op AND ") +
                                  ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":u")));
    st.bind(":op", Value(oper));
    st.bind(":u", Value(s.userId()));
    return st.scalar().toInt() > 0;
}

Value addBuffer(Session& s, QVector<Value>& a) {
    const QString name = arg::text(a[0], NameLength);
    // A nameless buffer is refused with -1, which cannot be mistaken for a new id.
    if (name.isEmpty())
        return -1;
    s.db().execute(QStringLiteral("INSERT INTO OP_Buff (id_User, Name, DateCreate) VALUES (?, ?, ?)"),
                   {s.userId(), name, DateTime::now().ms});
    return s.db().lastInsertId();
}

Value editBuffer(Session& s, QVector<Value>& a) {
    const QString name = arg::text(a[1], NameLength);
    // A buffer of another user and an empty new name give the same -1, and nothing is written.
    if (!ownsBuffer(s, a[0]) || name.isEmpty())
        return -1;
    s.db().execute(QStringLiteral("UPDATE OP_Buff SET Name = ? WHERE id_Buff = ?"), {name, a[0].toInt()});
    return 1;
}

Value deleteBuffer(Session& s, QVector<Value>& a) {
    if (!ownsBuffer(s, a[0]))
        return -1;
    // Items go first: once the OP_Buff row is gone, ownsBuffer fails for that id and its items
    // could no longer be removed through here.
    s.db().execute(QStringLiteral("DELETE FROM OP_BuffItem WHERE id_Buff = ?"), {a[0].toInt()});
    s.db().execute(QStringLiteral("DELETE FROM OP_Buff WHERE id_Buff = ?"), {a[0].toInt()});
    return 1;
}

// Adds (buffer, operation, side) once; the item's key either way.
qint64 addItem(Session& s, qint64 buff, qint64 oper, bool mirr) {
    // DO NOTHING relies on a unique key over exactly these three columns; SQL rejects the conflict
    // clause without one.
    s.db().execute(QStringLiteral("INSERT INTO OP_BuffItem (id_Buff, id_Oper, is_Mirr) VALUES (?, ?, ?) "
                                  "ON CONFLICT (id_Buff, id_Oper, is_Mirr) DO NOTHING"),
                   {buff, oper, mirr ? 1 : 0});
    // The key is selected rather than taken from lastInsertId(), because a skipped insert leaves
    // that value at some earlier row.
    return s.db()
        .scalar(QStringLiteral("SELECT id_BuffItem FROM OP_BuffItem WHERE id_Buff = ? AND id_Oper = ? AND "
                               "is_Mirr = ?"),
                {buff, oper, mirr ? 1 : 0})
        .toInt();
}

Value addBufferItem(Session& s, QVector<Value>& a) {
    // The operation number is parsed before any query, and the caption tells the user which value
    // was wrong.
    const qint64 oper = SentNumber::whole(a[1], QStringLiteral("Операция"));
    if (!ownsBuffer(s, a[0]) || !seesOperation(s, oper))
        return -1;
    // This road always adds the side with is_Mirr 0; the other side can only come in a packet. The
    // key is dropped, so the answer is 1 whether the item is new or was already there.
    addItem(s, a[0].toInt(), oper, false);
    return 1;
}

// A new item names its operation by the buffer's own "id_Oper2", else by "id_Oper"; one already in the
// buffer is answered, not added twice.
void resolveItem(PacketRow& row) {
    // Only new items need their operation worked out; a deletion is already identified by its key.
    if (row.kind() != RowChange::Kind::Insert)
        return;
    // With id_Oper2 = 41 and id_Oper = 40 the item is for 41; with id_Oper2 null it is for 40.
    Value oper = row.value(QStringLiteral("id_Oper2"));
    if (oper.isNull())
        oper = row.value(QStringLiteral("id_Oper"));
    // A missing operation and one hidden from the user get the same message, so the reply does not
    // reveal which it was.
    if (oper.isNull() || !seesOperation(row.session(), oper.toInt()))
        row.refuse(QStringLiteral("Операция не найдена"));
    // The chosen operation is written back to id_Oper, the column OP_BuffItem stores; id_Oper2 is
    // only the name under which the query sends it.
    row.set(QStringLiteral("id_Oper"), oper);
    // row.stamp() is the buffer, as set by stampField. The side is reduced to 1 or 0 just as
    // addItem stores it, so both roads find the same item.
    const Value existing = row.session().db().scalar(
        QStringLiteral(
            "SELECT id_BuffItem FROM OP_BuffItem WHERE id_Buff = ? AND id_Oper = ? AND is_Mirr = ?"),
        {row.stamp(), oper, row.value(QStringLiteral("is_Mirr")).toBool() ? 1 : 0});
    if (!existing.isNull())
        row.useStored(existing);
}

// The three appended fields must stay in this order, because bufferRows selects bi.id_BuffItem,
// bi.id_Buff and bi.id_Oper after the archive columns, the last of them filling id_Oper2.
QVector<SqlField> bufferRowFields() {
    QVector<SqlField> fields = ArcRowShape::fields();
    fields.append({QStringLiteral("id_BuffItem"), FieldType::AutoInc, 0, FieldKey | FieldReadOnly});
    fields.append({QStringLiteral("id_Buff"), FieldType::Integer, 0, FieldParent});
    fields.append({QStringLiteral("id_Oper2"), FieldType::Integer, 0, 0});
    // What a new item names: the operation and its side.
    for (SqlField& f : fields)
        if (f.name == u"id_Oper" || f.name == u"is_Mirr")
            f.flags = 0;
    return fields;
}

ProviderDef bufferRows() {
    ProviderDef def;
    def.name = names::provider::dsOPBuff;
    const QVector<SqlField> declared = bufferRowFields();
    const QVector<FieldDef> fields = fieldDefs(declared);
    // Joining on is_Mirr as well shows only the side that was put in. The join to OP_Buff makes
    // another user's buffer come out empty instead of failing. The IN list repeats what the item
    // join already implies, so it narrows the view without changing the result.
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
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        // Each name is bound once though it stands in more than one place in the statement.
        st.bind(":u", Value(s.userId()));
        st.bind(":b", paramValue(params, QStringLiteral("@id_Buff")));
        streamRows(st, fields, sink);
    };
    // Items are added and removed, never edited: an edit would silently move an operation between buffers.
    PacketSpec spec;
    spec.table = QStringLiteral("OP_BuffItem");
    spec.fields = declared;
    spec.keyFields = {QStringLiteral("id_BuffItem")};
    // The buffer id is each row's parent: checkParent receives it, and resolveItem reads it as
    // row.stamp().
    spec.stampField = QStringLiteral("id_Buff");
    spec.insertOnly = {QStringLiteral("id_Oper"), QStringLiteral("is_Mirr")};
    // A packet has no -1 to return, so a buffer that is not the user's stops it with a fault.
    spec.checkParent = [](Session& s, const Value& buff) {
        if (!ownsBuffer(s, buff))
            throw ServerFault(QStringLiteral("Буфер не найден"));
    };
    spec.before = resolveItem;
    // One item shows as a row per line of its operation: the second of them finds it gone.
    spec.goneIsDeleted = true;
    def.apply = packetWriter(spec);
    return def;
}

ProviderDef bufferList() {
    ProviderDef def;
    def.name = names::provider::dsBuffList;
    const QVector<FieldDef> fields = fieldDefs({{"id_Buff", FieldType::AutoInc},
                                                {"id_User", FieldType::Integer},
                                                {"Name", FieldType::String, NameLength},
                                                {"DateCreate", FieldType::DateTime}});
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        // The list is filtered by the id that checkUserArg returns, not by the raw parameter.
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
    // Held in a local so that the write access can be set before the provider is handed to the
    // registry.
    ProviderDef rows = bufferRows();
    rows.applyAccess = Access::own();
    reg.addProvider(rows);
    reg.addMethod({.name = names::method::OP_BuffAdd,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = addBuffer,
                   .access = Access::own()});
    // The handler reads a[0] and a[1] unchecked, so the argument count fixed here is what guards
    // it; the same holds for the other methods.
    reg.addMethod({.name = names::method::OP_BuffEdit,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = editBuffer,
                   .access = Access::own()});
    reg.addMethod({.name = names::method::OP_BuffDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = deleteBuffer,
                   .access = Access::own()});
    reg.addMethod({.name = names::method::OP_BuffAddItem,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = addBufferItem,
                   .access = Access::own()});
}

} // namespace ravel::server
