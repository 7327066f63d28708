#include "server/main/catalogs/CurrencyFamily.h"

#include "common/Names.h"
#include "server/db/Statement.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"

namespace ravel::server {

void CurrencyFamily::registerIn(ServiceRegistry& reg) {
    // The shared currencies and those of "@id_Bsn" (-1: the shared ones only; a business the user does not
    // see adds nothing). "@FastAccess" and "@AvForPay" restrict when they are not Null.
    ProviderDef cur;
    cur.name = names::provider::dsCur2;
    const QVector<FieldDef> fields = fieldDefs({
        {"Id_Currency", FieldType::AutoInc},
        {"Name", FieldType::String, 30},
        {"ShortName", FieldType::String, 10},
        {"ISOCode", FieldType::String, 3},
        {"NumberCode", FieldType::String, 3},
        {"FastAccess", FieldType::Boolean},
        {"Value", FieldType::Integer},
        {"Rate", FieldType::Float},
        {"AvForPay", FieldType::Boolean},
        {"Base", FieldType::Boolean},
        {"LastUpdated", FieldType::Bytes, 8},
        {"Id_URL", FieldType::Integer},
    });
    const int verColumn = 10;
    // A business can set its own rate of a shared currency: the latest of its own and the shared rates
    // counts, its own on the same date.
    const QString sql = QStringLiteral(
        "SELECT c.Id_Currency, c.Name, c.ShortName, c.ISOCode, c.NumberCode, c.FastAccess, c.Value, "
        "COALESCE((SELECT r.Rate FROM Crn_Rate r WHERE r.Id_Currency = c.Id_Currency "
        "AND (r.id_business = :bsn OR r.id_business IS NULL) "
        "ORDER BY r.DateAssign DESC, r.id_business IS NULL LIMIT 1), c.Rate), "
        "c.AvForPay, c.Base, c.ver, c.Id_URL FROM Crn_Currency c "
        "WHERE (c.id_Bsn IS NULL OR (c.id_Bsn = :bsn AND EXISTS (SELECT 1 FROM v_UserBsn ub "
        "WHERE ub.id_User = :u AND ub.id_business = c.id_Bsn))) "
        "AND (:fast IS NULL OR c.FastAccess = :fast) AND (:pay IS NULL OR c.AvForPay = :pay) "
        "ORDER BY c.Base DESC, c.Id_Currency");
    cur.open = [fields, sql, verColumn](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        st.bind(":u", Value(s.userId()));
        st.bind(":bsn", paramValue(params, QStringLiteral("@id_Bsn")));
        st.bind(":fast", paramValue(params, QStringLiteral("@FastAccess")));
        st.bind(":pay", paramValue(params, QStringLiteral("@AvForPay")));
        streamRowsWithVersion(st, fields, verColumn, sink);
    };
    reg.addProvider(cur);
}

} // namespace ravel::server
