#include "server/main/documents/DdFamily.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

namespace ravel::server {

namespace {

const Value Done(1);

bool seen(Session& s, const Value& business) {
    return business.isNumeric() && business.toInt() > 0 && RightsGuard::seesBusiness(s, business);
}

// "DD_DayGetProp" (business): the open day, Null when none is open or the business is not the user's.
Value openDay(Session& s, QVector<Value>& a) {
    return seen(s, a[0]) ? Figures::openDay(s.db(), a[0]) : Value();
}

// "DD_MaxDay" (business): the last closed day, Null when there is none.
Value maxDay(Session& s, QVector<Value>& a) {
    return seen(s, a[0]) ? Figures::lastClosedDate(s.db(), a[0]) : Value();
}

// "DD_DayOpen" (business, date): refused while a day is open, and for a day that the closed-day rule
// blocks, the same rule every operation write is judged by.
Value dayOpen(Session& s, QVector<Value>& a) {
    if (!seen(s, a[0]) || !(a[1].isNumeric() || a[1].kind() == Value::Kind::DateTime))
        return Refused;
    const DateTime day =
        DateTime{arg::date(a[1], fault::argument(2, names::method::DD_DayOpen)).toInt()}.dayStart();
    if (!Figures::openDay(s.db(), a[0]).isNull() || Figures::blocked(s.db(), a[0], day.ms))
        return Refused;
    s.db().execute(QStringLiteral("INSERT INTO DD_Day (id_business, DayDate, State, DateOpen, id_UserOpen) "
                                  "VALUES (?, ?, 1, ?, ?)"),
                   {a[0].toInt(), day.ms, DateTime::now().ms, s.userId()});
    return Done;
}

// "DD_DayClose" (business): the open day becomes closed, and with it every operation dated in it or before.
Value dayClose(Session& s, QVector<Value>& a) {
    if (!seen(s, a[0]))
        return Refused;
    s.db().execute(QStringLiteral("UPDATE DD_Day SET State = 2, DateClose = ?, id_UserClose = ? "
                                  "WHERE id_business = ? AND State = 1"),
                   {DateTime::now().ms, s.userId(), a[0].toInt()});
    return s.db().changes() > 0 ? Done : Refused;
}

// "DD_Cancel" (business): forgets the open day.
Value dayCancel(Session& s, QVector<Value>& a) {
    if (!seen(s, a[0]))
        return Refused;
    s.db().execute(QStringLiteral("DELETE FROM DD_Day WHERE id_business = ? AND State = 1"), {a[0].toInt()});
    return s.db().changes() > 0 ? Done : Refused;
}

// Any right in the business lets a user move its operating day; the business is the first argument.
Access dayWrite() {
    return Access::write({}, BusinessOf::arg(0)).refusedWith(Refused);
}

} // namespace

void DdFamily::registerIn(ServiceRegistry& reg) {
    // The user's businesses that have no open operating day.
    reg.addProvider(sqlProvider(names::provider::dsClsdDayList,
                                {{"id_business", FieldType::Integer}, {"Name", FieldType::String, 50}},
                                QStringLiteral("SELECT b.id_business, b.Name FROM Bsn_Business b "
                                               "JOIN v_UserBsn ub ON ub.id_business = b.id_business "
                                               "AND ub.id_User = :session_user "
                                               "WHERE b.Disabled = 0 AND NOT EXISTS (SELECT 1 FROM DD_Day d "
                                               "WHERE d.id_business = b.id_business AND d.State = 1) "
                                               "ORDER BY b.Name")));
    reg.addMethod({.name = names::method::DD_DayGetProp,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = openDay,
                   .access = Access::read()});
    reg.addMethod({.name = names::method::DD_MaxDay,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = maxDay,
                   .access = Access::read()});
    reg.addMethod({.name = names::method::DD_DayOpen,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = dayOpen,
                   .access = dayWrite()});
    reg.addMethod({.name = names::method::DD_DayClose,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = dayClose,
                   .access = dayWrite()});
    reg.addMethod({.name = names::method::DD_Cancel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = dayCancel,
                   .access = dayWrite()});
}

} // namespace ravel::server
