/*
 * Serves the administration of businesses: reading, creating, editing, hiding and erasing them,
 * tying a currency to one, and checking or reindexing a fixed set of tables. registerIn binds each
 * handler to its access rule, and the handlers then check their arguments against the database and
 * answer refusals with a result code. A new business is created first with a currency that belongs
 * to no business, and a separate call then ties that currency to it. Erasing reads the foreign
 * keys from the schema and deletes dependent rows before the rows they point to.
 */
#include "server/main/rights/AdminFamily.h"

#include "common/Names.h"
#include "server/db/Statement.h"
#include "server/main/catalogs/DictionaryFamily.h"
#include "server/main/service/AdminCommon.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsCheck.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

#include <QHash>
#include <QSet>

namespace ravel::server {

using namespace admin;

namespace {

// (business, var text): 1 and the column's text for a business the user sees, else 0.
MethodDef businessText(QLatin1StringView method, const char* column) {
    // A column name cannot be a bound parameter, so it is put into the text; it comes from the
    // literals in registerIn, not from a client. The finished text is captured by value because
    // the handler outlives this call.
    const QString sql =
        QStringLiteral("SELECT %1 FROM Bsn_Business WHERE id_business = ?").arg(QLatin1String(column));
    return {.name = method,
            .minArgs = 2,
            .maxArgs = 2,
            .handler =
                [sql](Session& s, QVector<Value>& a) {
                    // A refusal leaves the var argument as the client sent it.
                    if (!RightsGuard::seesBusiness(s, a[0]))
                        return Value(0);
                    a[1] = s.db().scalar(sql, {a[0].toInt()}).toString();
                    return Value(1);
                },
            .access = Access::read()};
}

// Null and non-numeric ids are turned away before the query, so callers may pass a client's
// argument as it came and call toInt() on it afterwards.
bool businessExists(Session& s, const Value& id) {
    return !id.isNull() && id.isNumeric() &&
           s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Bsn_Business WHERE id_business = ?"),
                         {id.toInt()})
                   .toInt() == 1;
}

// A business currency: a shared base currency, or a currency of no business yet (it is tied to the new
// business right after) or of this business.
bool fitsAsBusinessCurrency(Session& s, const Value& currency, const Value& business) {
    if (currency.isNull() || !currency.isNumeric() || currency.toInt() <= 0)
        return false;
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_Bsn, Base FROM Crn_Currency WHERE Id_Currency = ?"), {currency.toInt()});
    if (rows.size() != 1)
        return false;
    // With a Null business, as at creation, only a currency without an owner passes. A currency
    // owned by business 7 passes for 7 and is refused for 8 or Null.
    const Value owner = rows.first()[0];
    return owner.isNull() || (!business.isNull() && owner.toInt() == business.toInt());
}

// Names are compared by their folded form, so NameKey has to be rewritten together with Name
// wherever a business is saved. A Null exception compares with all businesses; an edit passes its
// own id, otherwise saving a business under its unchanged name would be refused.
bool businessNameTaken(Session& s, const QString& name, const Value& except) {
    return s.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Bsn_Business WHERE NameKey = fold(?1) "
                                      "AND (?2 IS NULL OR id_business <> ?2)"),
                       {name, except})
               .toInt() > 0;
}

// (var call type, var id, name, short name, var currency, code, flag): the business id, -1 when refused.
// Hide (2) and restore (3) take the id alone.
Value setBusinessDetail(Session& s, QVector<Value>& a) {
    const int type = callTypeOf(a[0]);
    if (type < 0)
        wrongCallType();
    // Handled before the texts are read, because these two calls may leave them empty and would
    // fail the check below.
    if (type == Remove || type == Restore) {
        if (!businessExists(s, a[1]))
            return Failed;
        // Removing only sets the Disabled flag and keeps the business and its rows, which is why
        // restoring can simply clear it. Erasing for good is eraseAll's work.
        s.db().execute(
            QStringLiteral("UPDATE Bsn_Business SET Disabled = ?, ver = ver + 1 WHERE id_business = ?"),
            {type == Remove ? 1 : 0, a[1].toInt()});
        return Value(a[1].toInt());
    }
    // The limits of 50, 5 and 5 are the field widths the providers here declare for the same
    // columns; change them together.
    const QString name = arg::text(a[2], 50);
    const QString shortName = arg::text(a[3], 5);
    const QString code = arg::text(a[5], 5);
    if (name.isEmpty() || shortName.isEmpty() || code.isEmpty())
        return Failed;
    if (type == Edit) {
        if (!businessExists(s, a[1]))
            return Failed;
        if (businessNameTaken(s, name, a[1].toInt()))
            return NameTaken;
        // The business currency is chosen once, at creation: an edit sends 0.
        s.db().execute(
            QStringLiteral("UPDATE Bsn_Business SET Name = ?, NameKey = fold(?), ShortName = ?, Num = ?, "
                           "ver = ver + 1 WHERE id_business = ?"),
            {name, name, shortName, code, a[1].toInt()});
        return Value(a[1].toInt());
    }
    // The name is checked before the currency, so a call wrong in both is answered with NameTaken.
    if (businessNameTaken(s, name, Value()))
        return NameTaken;
    if (!fitsAsBusinessCurrency(s, a[4], Value()))
        return Failed;
    s.db().execute(QStringLiteral("INSERT INTO Bsn_Business (Name, NameKey, ShortName, Num, Id_Currency) "
                                  "VALUES (?, fold(?), ?, ?, ?)"),
                   {name, name, shortName, code, a[4].toInt()});
    // The id has to be taken before anything else inserts a row on this connection, as a later
    // insert would replace it.
    const qint64 id = s.db().lastInsertId();
    // A new business is its own main one. Its id is known only after the insert, hence the second
    // statement.
    s.db().execute(QStringLiteral("UPDATE Bsn_Business SET ID_Main = id_business WHERE id_business = ?"),
                   {id});
    DictionaryFamily::createExtDataNames(s.db(), id);
    // The client gets the new id both in the var argument and as the result.
    a[1] = Value(id);
    return Value(id);
}

// (var currency, var business): ties a currency of no business to a business; 1, or -1 when refused.
// Only a currency no other business uses can be taken: a shared one in use stays shared.
Value setCurrencyBusiness(Session& s, QVector<Value>& a) {
    if (!businessExists(s, a[1]) || a[0].isNull() || !a[0].isNumeric())
        return Failed;
    const qint64 currency = a[0].toInt();
    const qint64 business = a[1].toInt();
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_Bsn, Base FROM Crn_Currency WHERE Id_Currency = ?"), {currency});
    // A base currency is never tied to one business, whoever uses it.
    if (rows.size() != 1 || arg::flag(rows.first()[1]))
        return Failed;
    // Repeating the call for the same business succeeds without writing anything; a currency tied
    // to another business is refused.
    if (!rows.first()[0].isNull())
        return rows.first()[0].toInt() == business ? Value(1) : Failed;
    // Use by others means being another business's own currency or having a rate recorded under
    // another business. Either is enough: 0 businesses and 1 foreign rate give 1, and the call is
    // refused. Rates without a business do not count, as they are taken over below.
    const qint64 users =
        s.db()
            .scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM Bsn_Business WHERE Id_Currency = ? AND id_business <> ?"),
                    {currency, business})
            .toInt() +
        s.db()
            .scalar(
                QStringLiteral("SELECT COUNT(*) FROM Crn_Rate WHERE Id_Currency = ? AND id_business IS NOT "
                               "NULL AND id_business <> ?"),
                {currency, business})
            .toInt();
    if (users > 0)
        return Failed;
    s.db().execute(QStringLiteral("UPDATE Crn_Currency SET id_Bsn = ?, ver = ver + 1 WHERE Id_Currency = ?"),
                   {business, currency});
    // The currency's rates that had no business follow it to its new owner; the count above has
    // made sure that no other business has rates of its own in it.
    s.db().execute(
        QStringLiteral("UPDATE Crn_Rate SET id_business = ? WHERE Id_Currency = ? AND id_business IS NULL"),
        {business, currency});
    return Value(1);
}

// (var business): 1 when erased, 0 when refused.
Value eraseAll(Session& s, QVector<Value>& a) {
    // An unknown or Null id is answered with 0 before any deletion starts.
    if (!businessExists(s, a[0]))
        return Value(0);
    AdminFamily::eraseBusiness(s.db(), a[0].toInt());
    return Value(1);
}

// The EXISTS condition ties the record to the session's user: for a business that user does not
// see, the result is empty, the same as for an unknown id.
ProviderDef businessRecord() {
    return plainParamProvider(
        names::provider::dsGetBusiness,
        fieldDefs({{"Name", FieldType::String, 50},
                   {"ShortName", FieldType::String, 5},
                   {"Num", FieldType::String, 5},
                   {"id_Currency", FieldType::Integer}}),
        QStringLiteral("SELECT b.Name, b.ShortName, b.Num, b.Id_Currency FROM Bsn_Business b "
                       "WHERE b.id_business = :Id AND (EXISTS (SELECT 1 FROM v_UserBsn u WHERE "
                       "u.id_User = :session_user AND u.id_business = b.id_business)) "));
}

// Gives back the list's own spelling, never the client's text, because the callers put the name
// straight into SQL. Case and outer blanks do not matter: " pl_goods " gives PL_Goods. Null
// becomes an empty name, matches nothing and ends in the fault.
QString maintainedTable(const Value& name) {
    const QString wanted = name.isNull() ? QString() : name.toString().trimmed();
    for (const QString& t : AdminFamily::maintainedTables()) {
        if (t.compare(wanted, Qt::CaseInsensitive) == 0)
            return t;
    }
    throw ServerFault(QStringLiteral("Таблица \"%1\" не обслуживается").arg(wanted));
}

// (table): 1000000 less the damaged share in percent: the client shows the difference as fragmentation.
Value showContig(Session& s, QVector<Value>& a) {
    const QString table = maintainedTable(a[0]);
    if (!s.db().hasTable(table))
        return Value(qint64(1000000)); // its subsystem is not installed yet: nothing to check
    // SQLite answers a clean check with the single row "ok" and otherwise with a row per problem,
    // so both the count and the text are tested.
    const QVector<Row> rows = s.db().query(QStringLiteral("PRAGMA integrity_check(\"%1\")").arg(table));
    const bool ok = rows.size() == 1 && rows.first().value(0).toString() == QLatin1String("ok");
    // The result knows two states only: 1000000 for a sound table, or 999900, whose difference of
    // 100 reads as full damage.
    return Value(qint64(ok ? 1000000 : 1000000 - 100));
}

// Rebuilds all indexes of the table. A listed table that does not exist yet is passed over and
// still answered with 1.
Value dbReindex(Session& s, QVector<Value>& a) {
    const QString table = maintainedTable(a[0]);
    if (s.db().hasTable(table))
        s.db().exec(QStringLiteral("REINDEX \"%1\"").arg(table));
    return Value(1);
}

// One foreign key column: table.column holds values of parentColumn in the table under which the
// link is filed.
struct ChildLink {
    QString table;
    QString column;
    QString parentColumn;
};

// The referencing columns of every table, by referenced table (names from the schema, never from a client).
QHash<QString, QVector<ChildLink>> childLinks(Database& db) {
    QHash<QString, QVector<ChildLink>> links;
    const QVector<Row> tables = db.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    for (const Row& t : tables) {
        const QString child = t[0].toString();
        for (const Row& fk : db.query(QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(child))) {
            QString parentColumn = fk[4].isNull() ? QString() : fk[4].toString();
            const QString parent = fk[2].toString();
            // A foreign key that names only its parent table has no referenced column here and
            // means the parent's primary key. In table_info column 5 is the position within the
            // primary key, counted from 1 and 0 for other columns, so 1 picks its first column.
            if (parentColumn.isEmpty()) {
                for (const Row& c : db.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(parent)))
                    if (c[5].toInt() == 1)
                        parentColumn = c[1].toString();
            }
            // Filed in lower case because SQLite table names ignore case and a reference may be
            // spelled unlike the table itself; lookups must lower the name too.
            links[parent.toLower()].append({child, fk[3].toString(), parentColumn});
        }
    }
    return links;
}

// Deletes depth first. Dependants are found by a subselect over the parent's rows, so these must
// still exist while the children go. The condition nests with each level: for Bsn_Business with
// id_business = 7, a child's column is matched against the id_business values selected from
// Bsn_Business under that same condition. The path is passed by value, so it holds the tables
// above the current one, and a table reached by two routes is handled on both.
void deleteWithDependants(Database& db, const QHash<QString, QVector<ChildLink>>& links, const QString& table,
                          const QString& where, QSet<QString> path) {
    path.insert(table.toLower());
    for (const ChildLink& l : links.value(table.toLower())) {
        if (path.contains(l.table.toLower()))
            continue; // a cycle or a self-reference: those rows go with their own table's delete
        deleteWithDependants(db, links, l.table,
                             QStringLiteral("\"%1\" IN (SELECT \"%2\" FROM \"%3\" WHERE %4)")
                                 .arg(l.column, l.parentColumn, table, where),
                             path);
    }
    // The condition is raw SQL, so callers must build it from schema names and numbers, never from
    // a client's text.
    db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE %2").arg(table, where));
}

} // namespace

ProviderDef AdminFamily::businessListProvider() {
    ProviderDef def;
    def.name = names::provider::dsBsnByFunc;
    // The order here must match the SELECT below column by column, as rows are copied by position.
    const QVector<FieldDef> fields = fieldDefs({{"id_business", FieldType::AutoInc},
                                                {"Id_Currency", FieldType::Integer},
                                                {"Name", FieldType::String, 50},
                                                {"ShortName", FieldType::String, 5},
                                                {"Num", FieldType::String, 5},
                                                {"Disabled", FieldType::Boolean},
                                                {"LastUpdated", FieldType::Bytes, 8},
                                                {"ID_Main", FieldType::Integer},
                                                {"CurrencyName", FieldType::String, 30}});
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        // A Null user asks for every business, hidden ones too; only the administration may ask so.
        const Value userParam = paramValue(params, "@id_User");
        const qint64 user = s.checkUserArg(userParam);
        const Value uid = paramValue(params, "@UID");
        const bool everything = userParam.isNull() && uid.isNull() && mayAdministerUsers(s);
        sink.fields(fields);
        Statement st =
            s.db().prepare(QStringLiteral("SELECT b.id_business, b.Id_Currency, b.Name, b.ShortName, b.Num, "
                                          "b.Disabled, b.ver, b.ID_Main, c.Name "
                                          "FROM Bsn_Business b LEFT JOIN Crn_Currency c ON c.Id_Currency = "
                                          "b.Id_Currency ORDER BY b.id_business"));
        // The visible businesses are gathered once before the loop, so the rows need no query of
        // their own for this test.
        const QSet<qint64> seen = [&] {
            QSet<qint64> out;
            for (qint64 b : RightsCheck::visibleBusinesses(s.db(), user))
                out.insert(b);
            return out;
        }();
        while (st.step()) {
            const Row r = st.row();
            const qint64 b = r[0].toInt();
            // Without the administrator's full view a business must be visible to the user and not
            // hidden. When @UID is given, it is the number of a function the user must also hold
            // in that business; a Null @UID skips that test.
            if (!everything) {
                if (!seen.contains(b) || arg::flag(r[5]))
                    continue;
                if (!uid.isNull() &&
                    !RightsCheck::holds(s.db(), user, static_cast<int>(uid.toInt()), Value(b)))
                    continue;
            }
            Row out(fields.size());
            for (int i = 0; i < fields.size(); ++i)
                out[i] = wireValue(r[i], fields[i].type);
            // Replaces what the loop put at position 6: the stored version counter goes out in the
            // byte form of the LastUpdated field.
            out[6] = versionBytes(r[6]);
            sink.row(out);
        }
    };
    return def;
}

// Also the complete list of names showContig and dbReindex accept; a table added here becomes open
// to both.
const QStringList& AdminFamily::maintainedTables() {
    static const QStringList tables{"op_Oper2",      "op_OperWare", "PL_Goods",     "PL_ctg_Goods", "CA_Repr",
                                    "CA_ContrAgent", "Acc_Acc",     "WH_WareHouse", "MN_Manufact"};
    return tables;
}

void AdminFamily::eraseBusiness(Database& db, qint64 business) {
    // Rows of other tables that point at the ones going are found through the schema; the checks wait for the
    // end of the transaction because the business and its currency refer to each other.
    db.exec(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
    // The schema's links are read once and shared by all the deletes below, which change rows but
    // not the schema.
    const QHash<QString, QVector<ChildLink>> links = childLinks(db);
    const QVector<Row> tables =
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                "'sqlite_%' AND name <> 'Bsn_Business'"));
    // The id is put into the conditions as text, which is harmless for a number formatted from an
    // integer.
    const QString id = QString::number(business);
    for (const Row& t : tables) {
        const QString table = t[0].toString();
        // Any column named id_business or id_Bsn, in whatever case, marks rows of the business. A
        // table having both is gone through once for each.
        for (const Row& c : db.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
            const QString column = c[1].toString();
            if (column.compare(QLatin1String("id_business"), Qt::CaseInsensitive) == 0 ||
                column.compare(QLatin1String("id_Bsn"), Qt::CaseInsensitive) == 0)
                deleteWithDependants(db, links, table, QStringLiteral("\"%1\" = %2").arg(column, id),
                                     {QStringLiteral("bsn_business")});
        }
    }
    // Comes last, with an empty path, and so also reaches tables that refer to the business
    // through a column of another name.
    deleteWithDependants(db, links, QStringLiteral("Bsn_Business"),
                         QStringLiteral("id_business = %1").arg(id), {});
}

void AdminFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod(businessText(names::method::BsnByID, "Name"));
    reg.addMethod(businessText(names::method::BsnNumByID, "Num"));
    reg.addProvider(businessRecord());
    // Businesses are the administrator's: his function granted without a business.
    const Access administrator = Access::write({func::Admin}, BusinessOf::global());
    // The numbers given to withRef are positions in the handler's arguments, from 0: the business
    // id is 1 and the currency 4. They have to move along if the argument order changes. A refusal
    // by the access rule gives the same Failed as one by the handler.
    reg.addMethod({.name = names::method::SetBusinessDetail,
                   .minArgs = 7,
                   .maxArgs = 7,
                   .handler = setBusinessDetail,
                   .access = administrator.refusedWith(Failed)
                                 .withRef(1, "Bsn_Business", "id_business", "Бизнес", "id_business")
                                 .withRef(4, "Crn_Currency", "Id_Currency", "Валюта", "id_Bsn")});
    // Here the currency comes first and the business second, the reverse of the call above.
    reg.addMethod({.name = names::method::SetCurid_Bsn,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = setCurrencyBusiness,
                   .access = administrator.refusedWith(Failed)
                                 .withRef(0, "Crn_Currency", "Id_Currency", "Валюта", "id_Bsn")
                                 .withRef(1, "Bsn_Business", "id_business", "Бизнес", "id_business")});
    // Erasing is granted per business: the administrator's function in the business erased.
    reg.addMethod({.name = names::method::Bsn_DellAll,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = eraseAll,
                   .access = Access::write({func::Admin}, BusinessOf::arg(0))
                                 .refusedWith(Value(0))
                                 .withRef(0, "Bsn_Business", "id_business", "Бизнес", "id_business")});
    // SHOWCONTIG only reads, but it is the administrator's alone and the bracket is short.
    reg.addMethod({.name = names::method::SHOWCONTIG,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = showContig,
                   .access = administrator});
    reg.addMethod({.name = names::method::DBREINDEX,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = dbReindex,
                   .access = administrator});
}

} // namespace ravel::server
