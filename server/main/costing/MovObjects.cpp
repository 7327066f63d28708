/*
 * Turns the lists in a request into the ids of warehouses, counterparties and wares that a report
 * may cover. The constructor settles once which businesses count and whether permits apply, and
 * the later checks of places rest on that stored state. Single ids are tested by allowed, while
 * lists go through objects, which builds one query for both kinds of place. Id lists enter SQL as
 * JSON arrays read by json_each.
 */
#include "server/main/costing/MovObjects.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/access/RightsCheck.h"
#include "server/main/service/packets/IdList.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

// Where each kind of object lives: its table, key, group column and the group tree's kind.
struct MovKind {
    const char* table;
    const char* key;
    const char* group;
};
// These names are inserted into the SQL text, since tables and columns cannot be bound as
// parameters. They must therefore stay constants of the code.
constexpr MovKind MovWarehouses{"WH_WareHouse", "id_Warehouse", "id_Warehouse_Group"};
constexpr MovKind MovCounterparties{"CA_ContrAgent", "id_ContrAgent", "id_CAGroup"};

// An isPPP user's counterparties are those his groups' permits name (v_UserObj).
const char* const MovPermitted = " AND EXISTS (SELECT 1 FROM v_UserObj uo WHERE uo.id_User = :u AND "
                                 "uo.ObjKind = 5 AND uo.ID = o.id_ContrAgent)";

} // namespace

// Keeps each visible business that passes both tests: it is the one asked for, if any, and the
// user holds func there. Asking for a business without the right leaves the set empty, and then no
// warehouse or counterparty is allowed.
MovObjects::MovObjects(Session& s, int func, const Value& business) : m_session(s) {
    qint64 only = 0;
    if (!business.isNull() && !business.isUnassigned())
        only = SentNumber::whole(business, QStringLiteral("@id_business"));
    // From here on 0 stands for no narrowing, so the all-businesses id and negative values are
    // folded into it.
    if (only == names::id::AllBusinesses || only < 0)
        only = 0;
    for (qint64 b : RightsCheck::visibleBusinesses(s.db(), s.userId(), true))
        if ((only == 0 || b == only) && RightsCheck::holds(s.db(), s.userId(), func, Value(b)))
            m_businesses.insert(b);
    m_ppp = isPPP(s);
}

// Looks up the business that owns the object and tests it against the allowed set. An id that does
// not exist yields Null and is refused just like one in a foreign business, so the caller cannot
// tell the two apart.
bool MovObjects::allowed(const char* table, const char* key, qint64 id) const {
    if (id <= 0)
        return false;
    const Value b = m_session.db().scalar(QStringLiteral("SELECT id_business FROM %1 WHERE %2 = ?")
                                              .arg(QLatin1String(table), QLatin1String(key)),
                                          {id});
    return !b.isNull() && m_businesses.contains(b.toInt());
}

bool MovObjects::warehouseAllowed(qint64 id) const {
    return allowed(MovWarehouses.table, MovWarehouses.key, id);
}

// The business test comes first and applies to everyone; an isPPP user also needs a permit row for
// this counterparty, the same condition that MovPermitted puts on lists.
bool MovObjects::counterpartyAllowed(qint64 id) const {
    if (!allowed(MovCounterparties.table, MovCounterparties.key, id))
        return false;
    if (!m_ppp)
        return true;
    return !m_session.db()
                .scalar(
                    QStringLiteral("SELECT 1 FROM v_UserObj WHERE id_User = ? AND ObjKind = 5 AND ID = ?"),
                    {m_session.userId(), id})
                .isNull();
}

// Selects from the object table and filters it, so an object that is both listed and in a listed
// group comes out once: with 7 listed and a group holding 7 and 8, the result is 7 and 8. An empty
// set of businesses becomes an empty array and gives no rows.
QVector<qint64> MovObjects::objects(const Params& p, const char* listParam, const char* groupParam,
                                    bool counterparties) const {
    const MovKind& k = counterparties ? MovCounterparties : MovWarehouses;
    const QVector<qint64> listed = IdList::parse(paramValue(p, QString::fromLatin1(listParam)));
    const QVector<qint64> groups = IdList::parse(paramValue(p, QString::fromLatin1(groupParam)));
    QVector<qint64> business(m_businesses.cbegin(), m_businesses.cend());
    // Listed objects, or the members of the listed groups and their subgroups, or every object when
    // nothing is listed; always within the allowed businesses.
    QString chosen;
    // One list may be empty while the other is not; its array then matches nothing and the other
    // side of the OR decides. UNION in the group walk drops repeated ids, so a loop among the
    // groups still ends.
    if (!listed.isEmpty() || !groups.isEmpty())
        chosen =
            QStringLiteral(" AND (o.%1 IN (SELECT value FROM json_each(:listed)) OR o.%2 IN ("
                           "WITH RECURSIVE g(id) AS (SELECT value FROM json_each(:groups) UNION "
                           "SELECT c.id_Group FROM Obj_Group c JOIN g ON c.PID = g.id) SELECT id FROM g))")
                .arg(QLatin1String(k.key), QLatin1String(k.group));
    // arg is applied to each literal before the pieces are joined, so the placeholders of one
    // piece are never filled by the arguments of another.
    const QString sql = QStringLiteral("SELECT o.%1 FROM %2 o WHERE o.id_business IN (SELECT value FROM "
                                       "json_each(:bsn))")
                            .arg(QLatin1String(k.key), QLatin1String(k.table)) +
                        chosen + (counterparties && m_ppp ? QLatin1String(MovPermitted) : QLatin1String()) +
                        QStringLiteral(" ORDER BY o.NameKey, o.%1").arg(QLatin1String(k.key));
    Statement st = m_session.db().prepare(sql);
    st.bind(":bsn", Value(jsonIds(business)));
    // The bindings repeat the conditions under which the pieces of SQL were added; a new optional
    // piece needs the same pairing.
    if (!chosen.isEmpty()) {
        st.bind(":listed", Value(jsonIds(listed)));
        st.bind(":groups", Value(jsonIds(groups)));
    }
    if (counterparties && m_ppp)
        st.bind(":u", Value(m_session.userId()));
    QVector<qint64> out;
    while (st.step())
        out.append(st.columnInt(0));
    return out;
}

QVector<qint64> MovObjects::warehouses(const Params& p) const {
    return objects(p, "@IDWHList", "@IDWHGroupList", false);
}

QVector<qint64> MovObjects::counterparties(const Params& p) const {
    return objects(p, "@IDContrAgentList", "@IDContrAgentGroupList", true);
}

QVector<qint64> MovObjects::counterparties(const Params& p, const char* listParam,
                                           const char* groupParam) const {
    return objects(p, listParam, groupParam, true);
}

// Joins the listed wares with those of the listed categories and all their subcategories. With
// ware 5 listed and a category holding 5 and 9, the set is 5 and 9. No filter at all is
// std::nullopt, so that it differs from categories that turn out to be empty.
std::optional<QSet<qint64>> MovObjects::wares(const Params& p) const {
    const QVector<qint64> listed = IdList::parse(paramValue(p, QStringLiteral("@IDGoodsList")));
    const QVector<qint64> categories = IdList::parse(paramValue(p, QStringLiteral("@IDGoodsGroupList")));
    if (listed.isEmpty() && categories.isEmpty())
        return std::nullopt;
    QSet<qint64> out(listed.cbegin(), listed.cend());
    Statement st = m_session.db().prepare(
        QStringLiteral("WITH RECURSIVE c(id) AS (SELECT value FROM json_each(:ctg) UNION "
                       "SELECT k.id_Ctg_Goods FROM PL_ctg_Goods k JOIN c ON k.id_BaseCtg_Goods = c.id) "
                       "SELECT g.id_Goods FROM PL_Goods g WHERE g.id_Ctg_Goods IN (SELECT id FROM c)"));
    st.bind(":ctg", Value(jsonIds(categories)));
    while (st.step())
        out.insert(st.columnInt(0));
    return out;
}

// The ids 4 and 9 give [4,9], and no ids give [], which json_each reads as no rows. Only numbers
// are written, so nothing needs quoting.
QString MovObjects::jsonIds(const QVector<qint64>& ids) {
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace ravel::server
