#include "server/main/archive/ArcFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/archive/ArcRowFilter.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsCheck.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/IdList.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

// Live operations only (archived ones leave v_OpLive), seen by the session user, in the order the archive
// shows them: by date, an operation's sides and lines together.
QString rowsSql(const QString& conditions) {
    return QStringLiteral("SELECT ") + ArcRowShape::columns(QStringLiteral("a")) +
           QStringLiteral(" FROM v_ArcRow a JOIN v_OpLive l ON l.id_Oper = a.id_Oper WHERE ") +
           ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) + conditions +
           QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare");
}

// The archive right is checked in the business asked for before the rows are read; a request for every
// business keeps to those where the user holds it (ids from the database, never from the request).
QString rightedBusinesses(Session& s, const Params& params) {
    const Value b = paramValue(params, QStringLiteral("@id_business"));
    if (!b.isNull() && SentNumber::whole(b, QStringLiteral("@id_business")) != names::id::AllBusinesses)
        return QString();
    QStringList ids;
    for (qint64 id : RightsCheck::visibleBusinesses(s.db(), s.userId(), true))
        if (RightsCheck::holds(s.db(), s.userId(), func::ArchiveView, Value(id)))
            ids << QString::number(id);
    return ids.isEmpty() ? QStringLiteral(" AND 0")
                         : QStringLiteral(" AND a.id_business IN (") + ids.join(QStringLiteral(", ")) +
                               QLatin1Char(')');
}

Access archiveRight() {
    return Access::read({func::ArchiveView},
                        BusinessOf::param(QStringLiteral("@id_business")).orAnyWhenAbsent());
}

void streamArcRows(Session& s, const QString& conditions, const ArcRowFilter& filter,
                   const QVector<qint64>& listed, RowSink& sink) {
    static const QVector<FieldDef> fields = fieldDefs(ArcRowShape::fields());
    Statement st = s.db().prepare(rowsSql(conditions));
    st.bind(":u", Value(s.userId()));
    for (const auto& [name, value] : filter.bindings())
        st.bind(name, value);
    for (int i = 0; i < listed.size(); ++i)
        st.bind(QStringLiteral(":o") + QString::number(i + 1), Value(listed[i]));
    streamRows(st, fields, sink);
}

ProviderDef arcRows() {
    ProviderDef def;
    def.name = names::provider::dsArc2;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const ArcRowFilter filter(params);
        streamArcRows(s, filter.sql() + rightedBusinesses(s, params), filter, {}, sink);
    };
    def.openAccess = archiveRight();
    return def;
}

// The rows of the operations named by "@id_OperList" that the archive's parameters let through; an empty
// list names none. The whole archive row, so that rows appended on the client lack no name or rate.
ProviderDef arcRowsOfOperations() {
    ProviderDef def;
    def.name = names::provider::dsArcBy_Ones;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const QVector<qint64> listed = IdList::parse(paramValue(params, QStringLiteral("@id_OperList")));
        if (listed.size() > MaxListedOperations)
            throw ServerFault(
                QStringLiteral("@id_OperList: не более %1 операций").arg(MaxListedOperations));
        const ArcRowFilter filter(params);
        QStringList marks;
        for (int i = 0; i < listed.size(); ++i)
            marks << QStringLiteral(":o") + QString::number(i + 1);
        const QString inList = listed.isEmpty() ? QStringLiteral(" AND 0")
                                                : QStringLiteral(" AND a.id_Oper IN (") +
                                                      marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        streamArcRows(s, filter.sql() + rightedBusinesses(s, params) + inList, filter, listed, sink);
    };
    def.openAccess = archiveRight();
    return def;
}

} // namespace

void ArcFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(arcRows());
    reg.addProvider(arcRowsOfOperations());
}

} // namespace ravel::server
