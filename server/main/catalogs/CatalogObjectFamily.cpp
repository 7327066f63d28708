/*
 * Answers two kinds of request about business objects: lookups that succeed when the user has
 * exactly one usable account, counterparty, manufacture or warehouse, and a filtered list of
 * accounts. Both build their SQL text at registration and bind the user when called. Rows pass
 * through v_UserBsn, which limits them to the user's businesses; accounts and counterparties also
 * pass through the permit clause. groupedListOpen stands outside the anonymous namespace, so
 * another list can use it if its SQL names the same three parameters.
 */
#include "server/main/catalogs/CatalogObjectFamily.h"

#include "common/Names.h"
#include "server/db/Statement.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"

namespace ravel::server {

namespace {

// Objects an isPPP user may use are limited to his permits (v_UserObj); others see every object of
// the businesses open to them.
QString objectPermitClause(int objKind, const QString& idColumn) {
    // Both subqueries use :u, so a query that includes this clause must bind it. The column is
    // pasted in as text and therefore has to be a name from code.
    return QStringLiteral("((SELECT isPPP FROM Usr_User WHERE id_User = :u) = 0 OR EXISTS (SELECT 1 FROM "
                          "v_UserObj uo WHERE uo.id_User = :u AND uo.ObjKind = %1 AND uo.ID = %2))")
        .arg(objKind)
        .arg(idColumn);
}

struct SingleObjectSource {
    QLatin1StringView method;
    const char* table;
    const char* idColumn;
    int permitKind; // 0: not limited by permits
};

// (id_User, var Name, var Id, var BsnName, var Bsn): 1 and the four values when the user has exactly one
// usable object of the kind; 0 and the arguments untouched otherwise.
MethodDef singleObject(const SingleObjectSource& src) {
    // The inner joins drop objects of disabled businesses and of businesses not open to the user.
    // For accounts the text begins SELECT o.Name, o.id_Acc, b.Name and reads from Acc_Acc.
    QString sql = QStringLiteral("SELECT o.Name, o.%1, b.Name, o.id_business FROM %2 o "
                                 "JOIN Bsn_Business b ON b.id_business = o.id_business AND b.Disabled = 0 "
                                 "JOIN v_UserBsn ub ON ub.id_business = o.id_business AND ub.id_User = :u "
                                 "WHERE o.Disabled = 0")
                      .arg(QLatin1String(src.idColumn), QLatin1String(src.table));
    if (src.permitKind != 0)
        sql +=
            QStringLiteral(" AND ") + objectPermitClause(src.permitKind, QStringLiteral("o.") + src.idColumn);
    // Two rows are enough to tell a single object from several, so the rest need not be read.
    sql += QStringLiteral(" LIMIT 2");
    MethodDef def;
    def.name = src.method;
    def.minArgs = 5;
    def.maxArgs = 5;
    def.handler = [sql](Session& s, QVector<Value>& a) {
        const qint64 user = s.checkUserArg(a[0]);
        Statement st = s.db().prepare(sql);
        st.bind(":u", Value(user));
        const QVector<Row> rows = st.all();
        // None and several both end here, before the var arguments are written.
        if (rows.size() != 1)
            return Value(0);
        const Row& r = rows.first();
        a[1] = r[0].toString();
        a[2] = r[1];
        a[3] = r[2].toString();
        a[4] = r[3];
        return Value(1);
    };
    def.access = Access::read();
    return def;
}

} // namespace

std::function<void(Session&, Params&, RowSink&)> groupedListOpen(const QVector<FieldDef>& fields,
                                                                 const QString& sql, int verColumn) {
    // The lambda copies the fields and the SQL, because it runs after the caller's locals are
    // gone.
    return [fields, sql, verColumn](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        st.bind(":u", Value(s.userId()));
        st.bind(":bsn", paramValue(params, QStringLiteral("@ID_Business")));
        st.bind(":grp", paramValue(params, QStringLiteral("@id_Group")));
        streamRowsWithVersion(st, fields, verColumn, sink);
    };
}

void CatalogObjectFamily::registerIn(ServiceRegistry& reg) {
    for (const SingleObjectSource& src :
         {SingleObjectSource{names::method::SnglObj_Acc, "Acc_Acc", "id_Acc", 2},
          SingleObjectSource{names::method::SnglObj_CA, "CA_ContrAgent", "id_ContrAgent", 5},
          SingleObjectSource{names::method::SnglObj_MN, "MN_Manufact", "id_Manufact", 0},
          SingleObjectSource{names::method::SnglObj_wh, "WH_WareHouse", "id_Warehouse", 0}})
        reg.addMethod(singleObject(src));

    // "@ID_Business" -13: every business open to the user. "@id_Group" Null (or the -2/-3 nodes): every
    // group, -1: accounts without a group.
    ProviderDef accs;
    accs.name = names::provider::dsGetAccs;
    const QVector<FieldDef> fields = fieldDefs({
        {"id_Acc", FieldType::AutoInc},
        {"id_business", FieldType::Integer, 0, 0},
        {"Name", FieldType::String, 50, 0},
        {"Bank", FieldType::String, 50, 0},
        {"PrsnAccName", FieldType::String, 50, 0},
        {"CorrAccName", FieldType::String, 50, 0},
        {"INN", FieldType::String, 20, 0},
        {"BIK", FieldType::String, 20, 0},
        {"Disabled", FieldType::Boolean, 0, 0},
        {"LastUpdated", FieldType::Bytes, 8},
        {"ID_Main", FieldType::Integer, 0, 0},
        {"BusinessName", FieldType::String, 50},
        {"NeedSend", FieldType::Boolean, 0, 0},
        {"id_Acc_Group", FieldType::Integer, 0, 0},
        {"GroupName", FieldType::String, 255},
    });
    // The selected columns stand in the order of the fields, with a.ver filling LastUpdated. A
    // :grp of 7 satisfies just the last alternative and gives the accounts of group 7. Disabled
    // accounts stay in this list, unlike in the single-object lookup.
    const QString sql =
        QStringLiteral("SELECT a.id_Acc, a.id_business, a.Name, a.Bank, a.PrsnAccName, a.CorrAccName, a.INN, "
                       "a.BIK, a.Disabled, a.ver, a.ID_Main, b.Name, a.NeedSend, a.id_Acc_Group, g.Name "
                       "FROM Acc_Acc a JOIN Bsn_Business b ON b.id_business = a.id_business "
                       "JOIN v_UserBsn ub ON ub.id_business = a.id_business AND ub.id_User = :u "
                       "LEFT JOIN Obj_Group g ON g.id_Group = a.id_Acc_Group "
                       "WHERE (:bsn = %1 OR a.id_business = :bsn) "
                       "AND (:grp IS NULL OR :grp IN (%2, %3) OR (:grp = %4 AND a.id_Acc_Group IS NULL) "
                       "OR a.id_Acc_Group = :grp) AND ")
            .arg(names::id::AllBusinesses)
            .arg(names::id::FullListNode)
            .arg(names::id::AllRepresentativesNode)
            .arg(names::id::NoGroup) +
        objectPermitClause(2, QStringLiteral("a.id_Acc")) + QStringLiteral(" ORDER BY a.Name, a.id_Acc");
    // Counted from zero: id_Acc is 0, Disabled is 8 and LastUpdated is 9. A column inserted before
    // it means changing this number.
    const int verColumn = 9;
    accs.open = groupedListOpen(fields, sql, verColumn);
    reg.addProvider(accs);
}

} // namespace ravel::server
