/*
 * Turns the "@" parameters of an archive request into SQL conditions on the row `a` and the values
 * bound to them. The constructor does the work in one pass: a condition that needs a client value
 * takes its placeholder from bind(), so the text and the values grow together. Afterwards sql()
 * and bindings() only read the two lists, and a statement needs both of them.
 */
#include "server/main/archive/ArcRowFilter.h"

#include "common/Names.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

// The kinds each flag of the type menu stands for.
struct KindFlag {
    const char* param;
    const char* kinds;
};
// The kind lists are pasted into the SQL unbound, so they must stay fixed literals that are valid
// inside an IN list.
const KindFlag KindFlags[] = {
    {"@OperWare", "1, 101"}, {"@OperFin", "2, 102"}, {"@OperService", "3, 103"}, {"@OperOffset", "4"},
    {"@OperCrn", "-1"},      {"@OperEmpty", "0"},    {"@Oper201", "201"},
};

bool flagOf(const Value& v, const QString& name) {
    if (v.kind() == Value::Kind::Boolean)
        return v.asBool();
    return SentNumber::whole(v, name) != 0;
}

// A DateTime goes on as it is; a value of another kind must first read as a whole number. Both
// steps receive the parameter's name for their faults.
Value dateOf(const Value& v, const QString& name) {
    return arg::date(v.kind() == Value::Kind::DateTime ? v : Value(SentNumber::whole(v, name)),
                     fault::parameter(name));
}

} // namespace

ArcRowFilter::ArcRowFilter(const Params& p) {
    auto param = [&p](const char* name) { return paramValue(p, QString::fromLatin1(name)); };

    const Value bsn = param("@id_business");
    if (!bsn.isNull()) {
        const qint64 id = SentNumber::whole(bsn, QStringLiteral("@id_business"));
        if (id != names::id::AllBusinesses)
            m_conditions << QStringLiteral("a.id_business = ") + bind(Value(id));
    }
    const Value from = param("@DateFrom");
    if (!from.isNull())
        m_conditions << QStringLiteral("a.DateCreate >= ") + bind(dateOf(from, QStringLiteral("@DateFrom")));
    const Value to = param("@DateTo");
    if (!to.isNull())
        m_conditions << QStringLiteral("a.DateCreate <= ") + bind(dateOf(to, QStringLiteral("@DateTo")));

    equal(QStringLiteral("HasViza"), param("@HasViza"), true);
    equal(QStringLiteral("Correct"), param("@Correct"), true);
    equal(QStringLiteral("Deleted"), param("@Deleted"), true);
    equal(QStringLiteral("OperVid"), param("@OperVid"));
    equal(QStringLiteral("Koeff"), param("@Koeff"));
    equal(QStringLiteral("id_OperParent"), param("@id_OperParent"));
    equal(QStringLiteral("id_Repr"), param("@id_Repr"));
    equal(QStringLiteral("id_Warehouse"), param("@id_Warehouse"));
    equal(QStringLiteral("id_Acc"), param("@id_Acc"));
    equal(QStringLiteral("id_Manufact"), param("@id_Manufact"));
    equal(QStringLiteral("id_ContrAgent"), param("@id_ContrAgent"));

    const Value none = param("@CANone");
    // A False flag counts like a missing one, so the group can still narrow the rows.
    if (!none.isNull() && flagOf(none, QStringLiteral("@CANone")))
        m_conditions << QStringLiteral("a.id_ContrAgent IS NULL");
    else
        equal(QStringLiteral("id_CAGroup"), param("@id_CAGroup"));

    QStringList left;
    for (const KindFlag& f : KindFlags) {
        const Value v = param(f.param);
        // Only a flag that was sent and is False removes its kinds: "@OperFin" and "@Oper201" both
        // False give NOT IN (2, 102, 201).
        if (!v.isNull() && !flagOf(v, QString::fromLatin1(f.param)))
            left << QString::fromLatin1(f.kinds);
    }
    if (!left.isEmpty())
        m_conditions << QStringLiteral("a.OperVid NOT IN (") + left.join(QStringLiteral(", ")) +
                            QLatin1Char(')');

    const Value mirr = param("@is_Mirr");
    if (!mirr.isNull() && !flagOf(mirr, QStringLiteral("@is_Mirr")))
        m_conditions << QStringLiteral("a.is_Mirr = 0");

    const Value up = param("@DoUP");
    const Value down = param("@DoDOWN");
    const bool wantUp = !up.isNull() && flagOf(up, QStringLiteral("@DoUP"));
    const bool wantDown = !down.isNull() && flagOf(down, QStringLiteral("@DoDOWN"));
    // Wanting both directions, or neither, leaves the rows unrestricted.
    if (wantUp != wantDown)
        m_conditions << (wantUp ? QStringLiteral("a.OperTypeIn = 1") : QStringLiteral("a.OperTypeIn = 0"));
}

// The parameter's name for faults is rebuilt from the column, so pass a column only with the
// parameter of the same name.
void ArcRowFilter::equal(const QString& column, const Value& v, bool asBool) {
    if (v.isNull())
        return;
    const QString name = QLatin1Char('@') + column;
    const Value bound = asBool ? Value(flagOf(v, name) ? 1 : 0) : Value(SentNumber::whole(v, name));
    m_conditions << QStringLiteral("a.") + column + QStringLiteral(" = ") + bind(bound);
}

QString ArcRowFilter::bind(const Value& v) {
    // The number is taken before the append, so the first value is ":f1" and a name's number is
    // its place in the list plus one.
    const QString name = QStringLiteral(":f") + QString::number(m_bindings.size() + 1);
    m_bindings.append({name, v});
    return name;
}

// The text starts with " AND ", so the statement it is added to must already have a condition in
// its WHERE clause.
QString ArcRowFilter::sql() const {
    QString out;
    for (const QString& c : m_conditions)
        out += QStringLiteral(" AND ") + c;
    return out;
}

} // namespace ravel::server
