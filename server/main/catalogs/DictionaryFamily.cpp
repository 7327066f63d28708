/*
 * Serves small per-business dictionaries and the users' messages to clients, as list providers
 * that stream rows and as methods that change them. Registration builds the SQL texts and hands
 * the registry handlers that keep their own copies of them; nothing touches the database until a
 * session opens a list or calls a method. The handlers share no state in memory: what one call
 * writes reaches the next through the tables. A method's access declaration names the right and,
 * for the dictionaries, the business it applies to, and the handlers then check the row or the
 * role themselves. Refusals come back as result values. The numbered extra parameters need their
 * rows created per business first, since the method here edits existing rows.
 */
#include "server/main/catalogs/DictionaryFamily.h"

#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/AdminCommon.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/References.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

namespace ravel::server {

using namespace admin;

namespace {

// Describes one name dictionary: its list, its table with the key column, and its three methods.
// The table and key are spliced into SQL text rather than bound, so they must stay constants from
// the code and never come from a request.
struct Distribution {
    QLatin1StringView provider;
    const char* table;
    const char* key;
    QLatin1StringView add;
    QLatin1StringView edit;
    QLatin1StringView del;
};

// A further entry gets the same list and methods without new code, provided its table has the
// columns id_business, Name, NameKey and Deleted that the shared SQL uses.
const Distribution Distributions[] = {
    {names::provider::dsFormal, "OP_FormalDistrib", "id_FormalDistrib", names::method::OP_FormalDistribAdd,
     names::method::OP_FormalDistribEdit, names::method::OP_FormalDistribDel},
    {names::provider::dsFunc, "OP_FuncDistrib", "id_FuncDistrib", names::method::OP_FuncDistribAdd,
     names::method::OP_FuncDistribEdit, names::method::OP_FuncDistribDel},
};

// Registers the list and the add, edit and delete methods for one entry. The handlers run long
// after this function has returned, so they capture the table and key strings by value instead of
// referring to the locals.
void addDistribution(ServiceRegistry& reg, const Distribution& d) {
    const QString table = QLatin1String(d.table);
    const QString key = QLatin1String(d.key);
    // The join with v_UserBsn makes the list empty for a business that is not among the session
    // user's, rather than failing. Rows marked deleted are left out.
    reg.addProvider(
        sqlProvider(d.provider, {{key, FieldType::AutoInc}, {"Name", FieldType::String, 50, 0}},
                    QStringLiteral("SELECT t.%1, t.Name FROM %2 t JOIN v_UserBsn u ON u.id_business = "
                                   "t.id_business AND u.id_User = :session_user WHERE t.id_business = "
                                   ":id_Bsn AND t.Deleted = 0 ORDER BY t.Name")
                        .arg(key, table)));
    // Compares folded forms, so the match is against NameKey and not the displayed Name. The row
    // given as except does not count: renaming row 7 to the name it already has finds no clash,
    // while the same name on row 9 of that business does. Rows marked deleted do not block a name.
    auto nameTaken = [table, key](Session& s, const Value& business, const QString& name, qint64 except) {
        return s.db()
                   .scalar(QStringLiteral(
                               "SELECT COUNT(*) FROM %1 WHERE id_business = ? AND NameKey = fold(?) AND "
                               "Deleted = 0 AND %2 <> ?")
                               .arg(table, key),
                           {business, name, except})
                   .toInt() > 0;
    };
    // A new entry has no row yet, so its business comes from the second argument; edit and delete
    // below derive it from the stored row instead.
    const Access inBusiness =
        Access::write({DictionaryFamily::DictionaryFunc}, BusinessOf::arg(1)).refusedWith(Failed);
    const Access ofRow =
        Access::write({DictionaryFamily::DictionaryFunc}, BusinessOf::row(0, table, key)).refusedWith(Failed);
    // (var name, var business): the new id, -2 for a repeated name, -1 for an empty one or without the right.
    reg.addMethod(
        {.name = d.add,
         .minArgs = 2,
         .maxArgs = 2,
         .handler =
             [table, nameTaken](Session& s, QVector<Value>& a) {
                 const QString name = arg::text(a[0], 50);
                 if (name.isEmpty())
                     return Failed;
                 // Generated keys start above 0, so passing 0 excludes no row from the comparison.
                 if (nameTaken(s, a[1].toInt(), name, 0))
                     return NameTaken;
                 // Name and NameKey are written from the same string and must always change
                 // together, otherwise the duplicate check would compare against an outdated key.
                 s.db().execute(
                     QStringLiteral("INSERT INTO %1 (id_business, Name, NameKey) VALUES (?, ?, fold(?))")
                         .arg(table),
                     {a[1].toInt(), name, name});
                 return Value(s.db().lastInsertId());
             },
         .access = inBusiness});
    // A non-numeric id is turned into Null before the lookup, and the handlers treat a Null
    // business as a refusal.
    auto businessOf = [table, key](Session& s, const Value& id) {
        return RightsGuard::businessOf(s, table, key, id.isNumeric() ? id : Value());
    };
    // (var id, var name): 1, -2 for a repeated name, or -1 when refused.
    reg.addMethod(
        {.name = d.edit,
         .minArgs = 2,
         .maxArgs = 2,
         .handler =
             [table, key, nameTaken, businessOf](Session& s, QVector<Value>& a) {
                 // The business is read from the row because the caller sends only id and name;
                 // the duplicate check then runs within that business.
                 const Value business = businessOf(s, a[0]);
                 const QString name = arg::text(a[1], 50);
                 if (name.isEmpty() || business.isNull())
                     return Failed;
                 if (nameTaken(s, business, name, a[0].toInt()))
                     return NameTaken;
                 s.db().execute(
                     QStringLiteral("UPDATE %1 SET Name = ?, NameKey = fold(?) WHERE %2 = ?").arg(table, key),
                     {name, name, a[0].toInt()});
                 return Value(1);
             },
         .access = ofRow});
    // (id): 1; a distribution that operations still name is only marked deleted.
    reg.addMethod({.name = d.del,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler =
                       [table, key, businessOf](Session& s, QVector<Value>& a) {
                           if (businessOf(s, a[0]).isNull())
                               return Failed;
                           // Deleting a referenced row would leave operations pointing at nothing,
                           // so it is kept with Deleted = 1, which hides it from the list and
                           // frees its name for a new entry. Both texts take the same placeholders
                           // and the same bound id, so one execute call serves either.
                           const QString sql = References::to(s.db(), table, a[0].toInt()).isEmpty()
                                                   ? QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                                   : QStringLiteral("UPDATE %1 SET Deleted = 1 WHERE %2 = ?");
                           s.db().execute(sql.arg(table, key), {a[0].toInt()});
                           return Value(1);
                       },
                   .access = ofRow});
}

// Registers the list of extra parameters and the method that edits them. There is no add or delete
// here: the rows come from createExtDataNames, and a client changes their name, flags and place.
void addExtData(ServiceRegistry& reg) {
    // The Visible filter is reduced to 0 or 1 by the comparison with 0, so a True sent as -1 still
    // matches a stored 1; Null turns the filter off. Rows without a place sort last, because
    // "OrdNum IS NULL" yields 0 for placed rows and 1 for the others.
    reg.addProvider(sqlProvider(
        names::provider::dsExtDataDict,
        {{"id_Oper_ExtDataNames", FieldType::Integer},
         {"id_business", FieldType::Integer},
         {"Type", FieldType::Integer},
         {"NumPrm", FieldType::Integer},
         {"ParName", FieldType::String, 100, 0},
         {"Visible", FieldType::Boolean, 0, 0},
         {"NeedSend", FieldType::Boolean, 0, 0},
         {"OrdNum", FieldType::Integer, 0, 0}},
        QStringLiteral(
            "SELECT e.id_Oper_ExtDataNames, e.id_business, e.Type, e.NumPrm, e.ParName, e.Visible, "
            "e.NeedSend, "
            "e.OrdNum FROM OP_Oper_ExtDataNames e JOIN v_UserBsn u ON u.id_business = e.id_business AND "
            "u.id_User = :session_user WHERE e.id_business = :id_business AND (:Visible IS NULL OR "
            "e.Visible = (:Visible <> 0)) ORDER BY e.OrdNum IS NULL, e.OrdNum, e.Type, e.NumPrm")));
    // (var id, var business, var type, var number, var name, visible, passed on, place or Null): 1, -1 when
    // refused. Id -1 names the parameter by business, type and number.
    reg.addMethod(
        {.name = names::method::OP_Oper_ExtDataNamesEdit,
         .minArgs = 8,
         .maxArgs = 8,
         .handler =
             [](Session& s, QVector<Value>& a) {
                 const qint64 business = a[1].toInt();
                 // A positive number is taken as the row's id; Null, zero, a negative number or
                 // text falls through to the lookup by business, type and number.
                 Value id = a[0].isNumeric() && a[0].toInt() > 0 ? Value(a[0].toInt()) : Value();
                 if (id.isNull())
                     id =
                         s.db().scalar(QStringLiteral("SELECT id_Oper_ExtDataNames FROM OP_Oper_ExtDataNames "
                                                      "WHERE id_business = ? AND Type = ? AND NumPrm = ?"),
                                       {business, a[2].toInt(), a[3].toInt()});
                 if (id.isNull())
                     return Failed;
                 // A Null place keeps the stored one through COALESCE, so a place can be changed
                 // but not cleared here. The business in the WHERE clause makes an id from another
                 // business update zero rows, which ends as Failed.
                 const int changed = s.db().execute(
                     QStringLiteral("UPDATE OP_Oper_ExtDataNames SET ParName = ?, Visible = ?, NeedSend = ?, "
                                    "OrdNum = COALESCE(?, OrdNum) WHERE id_Oper_ExtDataNames = ? AND "
                                    "id_business = ?"),
                     {arg::text(a[4], 100), arg::flag(a[5]), arg::flag(a[6]),
                      a[7].isNull() ? Value() : Value(a[7].toInt()), id.toInt(), business});
                 // Hands the real id back through the argument, so a caller that sent -1 learns
                 // which row was meant.
                 a[0] = id;
                 return changed == 1 ? Value(1) : Failed;
             },
         .access =
             Access::write({DictionaryFamily::DictionaryFunc}, BusinessOf::arg(1))
                 .refusedWith(Failed)
                 .withRef(0, QStringLiteral("OP_Oper_ExtDataNames"), QStringLiteral("id_Oper_ExtDataNames"),
                          QStringLiteral("Поле дополнительных данных"), QStringLiteral("id_business"),
                          true)});
}

// The one definition of who answers messages; the lists and the methods below all ask it, so a
// change here shifts what is visible and what may be written at the same time.
bool isResponder(Session& s) {
    return mayAdministerUsers(s);
}

// The fields stand in the same order as the columns of MessageSelect; change the two together.
const QVector<SqlField> MessageFields{
    {"id_Msg", FieldType::AutoInc, 0, FieldReadOnly}, {"Body", FieldType::String, 8000, 0},
    {"DateCreate", FieldType::DateTime, 0, 0},        {"id_User", FieldType::Integer, 0, 0},
    {"FIO", FieldType::String, 152, FieldReadOnly},   {"WasRead", FieldType::Boolean, 0, 0},
    {"RepBody", FieldType::String, 8000, 0},          {"id_State", FieldType::Integer, 0, 0},
    {"StateName", FieldType::String, 50, 0},          {"DateClose", FieldType::DateTime, 0, 0}};

// Authors see their own messages; responders see everyone's.
const QString MessageSelect =
    QStringLiteral("SELECT m.id_Msg, m.Body, m.DateCreate, m.id_User, n.FIO, m.WasRead, m.RepBody, "
                   "m.id_State, st.StateName, "
                   "m.DateClose FROM MSG_Msg m LEFT JOIN v_UserName n ON n.id_User = m.id_User "
                   "LEFT JOIN MSG_State st ON st.id_State = m.id_State "
                   "WHERE (m.id_User = :session_user OR :responder = 1) ");

// Builds a message list from the common select and an extra condition. The condition must begin
// with AND, as the select ends inside its WHERE clause; the parentheses around the
// author-or-responder test there keep the added part applying to both cases.
void addMessageList(ServiceRegistry& reg, const QString& name, const QString& where) {
    const QVector<FieldDef> fields = fieldDefs(MessageFields);
    const QString sql = MessageSelect + where;
    reg.addProvider({name,
                     [fields, sql](Session& s, Params& params, RowSink& sink) {
                         // Works on a copy so the caller's parameters stay unchanged. The
                         // responder flag is worked out from the session at each opening, not at
                         // registration.
                         Params p = params;
                         setParam(p, QStringLiteral("@responder"), Value(isResponder(s) ? 1 : 0));
                         Statement st = s.db().prepare(sql);
                         bindParams(s, st, p);
                         streamRows(st, fields, sink);
                     },
                     {},
                     {},
                     {},
                     {}});
}

// The state of a message that decides what may be done to it. The defaults describe a missing
// message, so check found before relying on the other fields.
struct Message {
    bool found = false;
    qint64 author = 0;
    bool read = false;
    bool closed = false;
};

// Loads the state for one id. A Null or non-numeric id gives the same result as an unknown one:
// found stays false.
Message messageOf(Session& s, const Value& id) {
    Message m;
    if (id.isNull() || !id.isNumeric())
        return m;
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_User, WasRead, DateClose FROM MSG_Msg WHERE id_Msg = ?"), {id.toInt()});
    if (rows.size() != 1)
        return m;
    m.found = true;
    m.author = rows.first()[0].toInt();
    m.read = arg::flag(rows.first()[1]);
    // There is no separate closed flag: a message is closed exactly when it has a close date.
    m.closed = !rows.first()[2].isNull();
    return m;
}

// Keeps Null apart from a number, because a stored Null means open, while even a date of 0 would
// count as closed.
Value dateOrNull(const Value& v) {
    return v.isNull() ? Value() : Value(v.toInt());
}

void addMessages(ServiceRegistry& reg) {
    reg.addProvider(
        sqlProvider(names::provider::dsMSGState,
                    {{"id_State", FieldType::Integer},
                     {"StateName", FieldType::String, 50},
                     {"OrdNum", FieldType::Integer}},
                    QStringLiteral("SELECT id_State, StateName, OrdNum FROM MSG_State ORDER BY OrdNum")));
    // "@Closed" pairs the other way round from "@WasRead": False lists the closed messages, True the open
    // ones.
    addMessageList(
        reg, names::provider::dsMSG,
        QStringLiteral("AND (:DateFrom IS NULL OR m.DateCreate >= :DateFrom) AND (:DateTo IS NULL OR "
                       "m.DateCreate <= :DateTo) AND (:WasRead IS NULL OR m.WasRead = (:WasRead <> 0)) "
                       "AND (:Closed IS NULL OR (m.DateClose IS NULL) = (:Closed <> 0)) AND (:id_User IS "
                       "NULL OR m.id_User = :id_User) ORDER BY m.DateCreate, m.id_Msg"));
    // The author-or-responder test still applies, so asking for someone else's message by id gives
    // an ordinary user an empty list.
    addMessageList(reg, names::provider::dsMSGPr, QStringLiteral("AND m.id_Msg = :id_MSG"));

    // (body, author, read, close date, reply, status): the new id, -1 when refused. Only a responder writes a
    // message already read, closed or answered.
    reg.addMethod(
        {.name = names::method::MSG_Add,
         .minArgs = 6,
         .maxArgs = 6,
         .handler =
             [](Session& s, QVector<Value>& a) {
                 // The author is what the session's check returns for the argument, not the raw
                 // value sent.
                 const qint64 author = s.checkUserArg(a[1]);
                 const QString body = arg::text(a[0], 8000);
                 if (body.isEmpty())
                     return Failed;
                 const bool responder = isResponder(s);
                 // For an ordinary user the extra values are dropped, not refused: sending read =
                 // True with a close date and a reply still stores an unread, open message with
                 // Null in those columns.
                 s.db().execute(
                     QStringLiteral("INSERT INTO MSG_Msg (id_User, Body, DateCreate, WasRead, DateClose, "
                                    "RepBody, id_State) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {author, body, DateTime::now().ms, responder && arg::flag(a[2]),
                      responder ? dateOrNull(a[3]) : Value(),
                      responder ? arg::textOrNull(a[4], 8000) : Value(),
                      responder ? arg::idOrNull(a[5]) : Value()});
                 return Value(s.db().lastInsertId());
             },
         .access = Access::own()});
    // (id, body, author, read, close date, reply, status): 1, -1 when refused. A closed message stays as it
    // is; its author may change the text until it is read, a responder answers it.
    reg.addMethod(
        {.name = names::method::MSG_Edit,
         .minArgs = 7,
         .maxArgs = 7,
         .handler =
             [](Session& s, QVector<Value>& a) {
                 const Message m = messageOf(s, a[0]);
                 const QString body = arg::text(a[1], 8000);
                 // These tests come before the split by role, so they bind responders too. A
                 // responder must send a non-empty body even when replying to someone else's
                 // message, where that text is not stored.
                 if (!m.found || m.closed || body.isEmpty())
                     return Failed;
                 const bool own = m.author == s.userId();
                 if (isResponder(s)) {
                     // The text changes only if the responder is also the author and the message
                     // was unread before this call; one call may therefore change the text and
                     // mark it read. The other columns take what was sent, so a Null reply or
                     // status clears the stored one, and a close date makes later edits fail.
                     s.db().execute(
                         QStringLiteral("UPDATE MSG_Msg SET Body = CASE WHEN ? THEN ? ELSE Body END, "
                                        "WasRead = ?, DateClose = ?, RepBody = ?, id_State = ?, "
                                        "id_UserReply = ? WHERE id_Msg = ?"),
                         {own && !m.read, body, arg::flag(a[3]), dateOrNull(a[4]),
                          arg::textOrNull(a[5], 8000), arg::idOrNull(a[6]), s.userId(), a[0].toInt()});
                     return Value(1);
                 }
                 // An ordinary author gets here with the read flag, date, reply and status
                 // ignored; only the text is stored.
                 if (!own || m.read)
                     return Failed;
                 s.db().execute(QStringLiteral("UPDATE MSG_Msg SET Body = ? WHERE id_Msg = ?"),
                                {body, a[0].toInt()});
                 return Value(1);
             },
         .access = Access::own()});
    // Responders only: the declaration asks for the coarse right, the handler for a responder's.
    const Access responder =
        Access::write({func::Admin, DictionaryFamily::ResponderFunc}).refusedWith(Value(0));
    // A Null flag counts as read, and False sets the message back to unread, which lets its author
    // edit the text again while it is open. Closed messages are accepted here, unlike in the edit
    // and close methods.
    reg.addMethod({.name = names::method::MSG_SetWasRead,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           const Message m = messageOf(s, a[0]);
                           if (!m.found || !isResponder(s))
                               return Value(0);
                           s.db().execute(QStringLiteral("UPDATE MSG_Msg SET WasRead = ? WHERE id_Msg = ?"),
                                          {a[1].isNull() || arg::flag(a[1]), a[0].toInt()});
                           return Value(1);
                       },
                   .access = responder});
    reg.addMethod(
        {.name = names::method::MSG_SetClosed,
         .minArgs = 2,
         .maxArgs = 2,
         .handler =
             [](Session& s, QVector<Value>& a) {
                 const Message m = messageOf(s, a[0]);
                 // Refusing a message that is already closed keeps its first close date and the
                 // user recorded with it.
                 if (!m.found || m.closed || !isResponder(s))
                     return Value(0);
                 // Without a date the server's current time is used. The session user is recorded
                 // as the one who replied, while the reply text, status and read flag stay as they
                 // were.
                 s.db().execute(
                     QStringLiteral("UPDATE MSG_Msg SET DateClose = ?, id_UserReply = ? WHERE id_Msg = ?"),
                     {a[1].isNull() ? DateTime::now().ms : a[1].toInt(), s.userId(), a[0].toInt()});
                 return Value(1);
             },
         .access = responder});
}

} // namespace

// Prepares the full grid of parameters for a business, one unnamed and hidden row per type and
// number, both counted from 1. With 2 types of 3 slots that would be (1,1), (1,2), (1,3), (2,1),
// (2,2), (2,3). A row that would break a uniqueness rule of the table is skipped, leaving the
// existing one with its name and flags.
void DictionaryFamily::createExtDataNames(Database& db, qint64 business) {
    Statement st =
        db.prepare(QStringLiteral("INSERT OR IGNORE INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm, "
                                  "ParName, Visible, NeedSend) VALUES (?, ?, ?, '', 0, 0)"));
    for (int type = 1; type <= operheader::ExtraTypes; ++type) {
        for (int n = 1; n <= operheader::ExtraSlots; ++n) {
            // One prepared statement serves the whole grid; bindAll must supply all three values
            // before each exec.
            st.bindAll({business, type, n});
            st.exec();
        }
    }
}

void DictionaryFamily::registerIn(ServiceRegistry& reg) {
    for (const Distribution& d : Distributions)
        addDistribution(reg, d);
    addExtData(reg);
    addMessages(reg);
}

} // namespace ravel::server
