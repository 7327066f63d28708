/*
 * Serves the costing orders: reading and writing the record, listing a period, setting the two
 * visas, deleting an order, and looking up tariffs, manufactures and prices. One table,
 * orderFields, feeds the SELECT, the packet's field list and the set of writable columns, which
 * keeps the three in step. Inserting an order leaves its id in the session, where a later call on
 * the same session picks it up. Visas and deletion have methods of their own because they depend
 * on the order's state, which the record's packet does not check.
 */
#include "server/main/costing/InvFamily.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/InvCommon.h"
#include "server/main/costing/InvFact.h"
#include "server/main/costing/InvLines.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

using namespace inv;

// One field of the order record: how it is read and, when the packet may write it, its column.
struct OrderField {
    QString name;
    FieldType type;
    // Given for text and byte fields; the other types leave it at 0.
    int size = 0;
    QString select; // the expression read
    QString column; // the stored column a packet writes; empty: read-only
};

// The sections' stored columns, by the name part of each section.
const char* const SectionParts[] = {"Form", "Print", "Lam", "Rez"};

// The position of an entry is its position both in the SELECT and in the packet, because
// recordFields and recordRead walk the same list. A field added here therefore appears in both at
// once, and becomes writable if it has a column.
QVector<OrderField> orderFields() {
    auto stored = [](const QString& name, FieldType type, int size = 0) {
        return OrderField{name, type, size, QStringLiteral("p.") + name, name};
    };
    // Money is stored in ten-thousandths under the name with "_m4" added: Price reads p.Price_m4 /
    // 10000.0, so a stored 125000 shows as 12.5. The column differs from the field name, which is
    // why orderRecord has to map it.
    auto money = [](const QString& name) {
        const QString column = name + QStringLiteral("_m4");
        return OrderField{name, FieldType::Float, 0, QStringLiteral("p.%1 / 10000.0").arg(column), column};
    };
    // The empty column is what keeps a packet from writing the field. The visa dates and their
    // users are listed this way, as they change only through setVisa, and so are the creator and
    // creation date, which the insert fills in.
    auto readOnly = [](const QString& name, FieldType type, const QString& select, int size = 0) {
        return OrderField{name, type, size, select, QString()};
    };
    QVector<OrderField> f{
        readOnly(ProjectKey, FieldType::AutoInc, QStringLiteral("p.id_Project")),
        readOnly(QStringLiteral("id_User"), FieldType::Integer, QStringLiteral("p.id_User")),
        stored(QStringLiteral("PrjNum"), FieldType::Integer),
        stored(QStringLiteral("PrjDate"), FieldType::DateTime),
        readOnly(QStringLiteral("DateCreate"), FieldType::DateTime, QStringLiteral("p.DateCreate")),
        stored(QStringLiteral("id_Inv"), FieldType::Integer),
        stored(QStringLiteral("Disabled"), FieldType::Boolean),
        stored(QStringLiteral("Name"), FieldType::String, 255),
        stored(QStringLiteral("OwnName"), FieldType::String, 255),
        stored(QStringLiteral("Komposit"), FieldType::String, 255),
        stored(QStringLiteral("Comment"), FieldType::String, 1000),
        stored(QStringLiteral("id_Goods"), FieldType::Integer),
        readOnly(QStringLiteral("WNAme"), FieldType::String, QStringLiteral("g.Name"), 255),
        stored(QStringLiteral("CalcDate"), FieldType::DateTime),
        readOnly(QStringLiteral("CheckDate"), FieldType::DateTime, QStringLiteral("p.CheckDate")),
        readOnly(QStringLiteral("CheckDateFact"), FieldType::DateTime, QStringLiteral("p.CheckDateFact")),
        readOnly(QStringLiteral("SendFact"), FieldType::DateTime, QStringLiteral("p.SendFact")),
        stored(QStringLiteral("xxxDate"), FieldType::DateTime),
        stored(QStringLiteral("ID_Main"), FieldType::Integer),
        stored(QStringLiteral("id_lc"), FieldType::Integer),
        readOnly(QStringLiteral("id_Checker"), FieldType::Integer, QStringLiteral("p.id_Checker")),
        readOnly(QStringLiteral("id_CheckerFFF"), FieldType::Integer, QStringLiteral("p.id_CheckerFFF")),
        readOnly(QStringLiteral("FIO"), FieldType::String, QStringLiteral("c1.FIO"), 152),
        readOnly(QStringLiteral("FIOFFF"), FieldType::String, QStringLiteral("c2.FIO"), 152),
        readOnly(QStringLiteral("LastUpdated"), FieldType::Bytes, QStringLiteral("p.ver"), 8),
        stored(QStringLiteral("Amount1"), FieldType::Float),
        stored(QStringLiteral("Amount2"), FieldType::Float),
    };
    for (const char* m : {"Inv1", "Inv2", "Price", "Klishe_Inv1", "Klishe_Inv2", "Klishe_Price"})
        f.append(money(QString::fromLatin1(m)));
    f.append(stored(QStringLiteral("Klishe_Amount"), FieldType::Float));
    f.append(money(QStringLiteral("Klishe_Price2")));
    f.append(stored(QStringLiteral("Klishe_Amount2"), FieldType::Float));
    // The spelling counts, KL_PRev included: each name goes as it stands into both the SQL and the
    // packet's field list.
    for (const char* m : {"Inv_Prev", "Inv_Real", "KL_PRev", "KL_Real", "KL_Price", "Price_Real"})
        f.append(money(QString::fromLatin1(m)));
    // Each section adds the same eleven fields. For "Lam" they run from Time_LamPrice, read from
    // Time_LamPrice_m4, to Raw_LamDelta.
    for (const char* part : SectionParts) {
        const QString s = QString::fromLatin1(part);
        f.append(money(QStringLiteral("Time_%1Price").arg(s)));
        f.append(stored(QStringLiteral("Time_%1_Time").arg(s), FieldType::DateTime));
        f.append(stored(QStringLiteral("Time_%1_Tuning").arg(s), FieldType::DateTime));
        f.append(stored(QStringLiteral("Time_%1Delta").arg(s), FieldType::DateTime));
        f.append(stored(QStringLiteral("Raw_%1Amount").arg(s), FieldType::Float));
        // Joined with + because arg() reads two digits after the percent sign: "Raw_%12" would
        // mean marker 12, not marker 1 followed by a 2. The other names ending in a digit are
        // built the same way.
        f.append(money(QStringLiteral("Raw_") + s + QStringLiteral("2")));
        f.append(money(QStringLiteral("Raw_%1PriceStat").arg(s)));
        f.append(money(QStringLiteral("Raw_") + s + QStringLiteral("1")));
        f.append(stored(QStringLiteral("Time_") + s + QStringLiteral("1"), FieldType::DateTime));
        f.append(stored(QStringLiteral("Time_") + s + QStringLiteral("2"), FieldType::DateTime));
        f.append(money(QStringLiteral("Raw_%1Delta").arg(s)));
    }
    return f;
}

// Left joins keep an order that has no visa, with Null for the names. The text relies on the order
// being aliased p and ends in a blank so that WHERE can follow.
const QString OrderVisaUsers = QStringLiteral("LEFT JOIN v_UserName c1 ON c1.id_User = p.id_Checker "
                                              "LEFT JOIN v_UserName c2 ON c2.id_User = p.id_CheckerFFF ");
// A condition, not a join, so an order cannot appear twice however many rows the view holds for
// the user. Statements using it must have :session_user bound.
const QString OrderSeen =
    QStringLiteral("EXISTS (SELECT 1 FROM v_UserBsn ub WHERE ub.id_business = p.id_business "
                   "AND ub.id_User = :session_user)");

// The session's last new order, for "Getid_Project": kept by the session, gone with a rolled-back
// transaction.
void rememberNewOrder(Session& s, qint64 id) {
    s.kept(Session::Kept::NewOrder).set(0, id);
}

Value lastNewOrder(Session& s, QVector<Value>&) {
    // Nothing is read from the database, and a session that has added no order gets Null.
    const std::optional<qint64> id = s.kept(Session::Kept::NewOrder).value(0);
    return id ? Value(*id) : Value();
}

QVector<SqlField> recordFields() {
    QVector<SqlField> fields;
    for (const OrderField& f : orderFields()) {
        const bool key = f.name == ProjectKey;
        // The key is tested first because its column is empty too, and it would otherwise pass for
        // a plain read-only field.
        const quint32 flags =
            key ? quint32(FieldKey | FieldReadOnly) : (f.column.isEmpty() ? quint32(FieldReadOnly) : 0u);
        fields.append({f.name, f.type, f.size, flags});
    }
    return fields;
}

// The order record's statement, binding :id_Project and :session_user; "LastUpdated" is its version.
InvLines::Read recordRead() {
    InvLines::Read read;
    read.fields = fieldDefs(recordFields());
    QStringList select;
    for (const OrderField& f : orderFields()) {
        // The index is the number of expressions gathered so far, so it has to be taken before
        // this one is added. LastUpdated is the 25th entry and gets index 24. Moving it within
        // orderFields needs no change here.
        if (f.name == QLatin1String("LastUpdated"))
            read.version = static_cast<int>(select.size());
        select << f.select;
    }
    // The ware is joined with LEFT JOIN, so an order without one is still read, with WNAme Null.
    read.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM Inv_Project p LEFT JOIN PL_Goods g ON g.id_Goods = p.id_Goods ") +
               OrderVisaUsers + QStringLiteral("WHERE p.id_Project = :id_Project AND ") + OrderSeen;
    return read;
}

// The order record: one order, -1 (a new one) and -888 give the field list alone.
ProviderDef orderRecord() {
    // Puts together both directions of the record: open streams the statement from recordRead, and
    // apply writes packets by the spec filled in below.
    const QVector<SqlField> fields = recordFields();
    PacketSpec spec;
    for (const OrderField& f : orderFields()) {
        if (!f.column.isEmpty()) {
            spec.writable << f.name;
            // Only fields whose column has another name need an entry, which here means the money
            // ones, such as Price to Price_m4.
            if (f.column != f.name)
                spec.columns.insert(f.name, f.column);
        }
    }
    ProviderDef def;
    def.name = names::provider::dsPP;
    // The statement text is built once, when the provider is created, and prepared anew on each
    // open. The ids -1 and -888 match no order, so nothing but the fields goes out.
    def.open = [read = recordRead()](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(read.sql);
        bindParams(s, st, params);
        streamRowsWithVersion(st, read.fields, read.version, sink);
    };
    spec.table = ProjectTable;
    spec.fields = fields;
    spec.keyFields = {ProjectKey};
    // Runs ahead of the write. A delete is refused because the packet would remove the order
    // alone, while deleteOrder also removes its lines and looks at the fact visa.
    spec.before = [](PacketRow& row) {
        if (row.kind() == RowChange::Kind::Delete)
            row.refuse(QStringLiteral("Заказ удаляется только методом \"Inv_ProjectDel\""));
        // The three values come from the server, as the client's packet cannot write them: the
        // business decides who sees the order, and the user and date record who created it and
        // when.
        if (row.kind() == RowChange::Kind::Insert) {
            row.set(QStringLiteral("id_business"), Value(CostingBusiness));
            row.set(QStringLiteral("id_User"), Value(row.session().userId()));
            row.set(QStringLiteral("DateCreate"), Value(DateTime{now()}));
        }
    };
    // After an insert the key is known and is kept for "Getid_Project". After an update ver goes
    // up by one, so the LastUpdated value that other clients hold no longer matches the row.
    spec.after = [](PacketRow& row) {
        if (row.kind() == RowChange::Kind::Insert)
            rememberNewOrder(row.session(), row.key().toInt());
        else
            row.session().db().execute(
                QStringLiteral("UPDATE Inv_Project SET ver = ver + 1 WHERE id_Project = ?"), {row.key()});
    };
    def.apply = packetWriter(spec);
    // The right is checked in the costing business itself and not in one read from the order's
    // row, since an order being added has no row yet.
    def.applyAccess = costingWrite();
    return def;
}

// The orders of a period by their date, for the order list.
ProviderDef orderList() {
    // The fields stand in the same order as the SELECT below, and a column added to one has to be
    // added to the other at the same place.
    const QVector<SqlField> fields{{ProjectKey, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                                   {QStringLiteral("Name"), FieldType::String, 255},
                                   {QStringLiteral("id_User"), FieldType::Integer},
                                   {QStringLiteral("PrjNum"), FieldType::Integer},
                                   {QStringLiteral("PrjDate"), FieldType::DateTime},
                                   {QStringLiteral("DateCreate"), FieldType::DateTime},
                                   {QStringLiteral("id_Inv"), FieldType::Integer},
                                   {QStringLiteral("Disabled"), FieldType::Boolean},
                                   {QStringLiteral("CalcDate"), FieldType::DateTime},
                                   {QStringLiteral("CheckDate"), FieldType::DateTime},
                                   {QStringLiteral("ID_Main"), FieldType::Integer},
                                   {QStringLiteral("Komposit"), FieldType::String, 255},
                                   {QStringLiteral("OwnName"), FieldType::String, 255},
                                   {QStringLiteral("CheckDateFact"), FieldType::DateTime},
                                   {QStringLiteral("SendFact"), FieldType::DateTime},
                                   {QStringLiteral("id_Checker"), FieldType::Integer},
                                   {QStringLiteral("id_CheckerFFF"), FieldType::Integer},
                                   {QStringLiteral("FIO"), FieldType::String, 152},
                                   {QStringLiteral("FIOFFF"), FieldType::String, 152}};
    // A Null bound leaves its end of the period open. DateTo is compared as a full moment, so an
    // order dated later on the same day than the moment sent is left out. An order without PrjDate
    // shows only when both bounds are Null.
    return sqlProvider(
        names::provider::dsPrjList, fields,
        QStringLiteral(
            "SELECT p.id_Project, p.Name, p.id_User, p.PrjNum, p.PrjDate, p.DateCreate, p.id_Inv, "
            "p.Disabled, p.CalcDate, p.CheckDate, p.ID_Main, p.Komposit, p.OwnName, p.CheckDateFact, "
            "p.SendFact, p.id_Checker, p.id_CheckerFFF, c1.FIO, c2.FIO FROM Inv_Project p ") +
            OrderVisaUsers +
            QStringLiteral("WHERE p.id_business = %1 AND (:DateFrom IS NULL OR p.PrjDate >= :DateFrom) "
                           "AND (:DateTo IS NULL OR p.PrjDate <= :DateTo) AND ")
                .arg(CostingBusiness) +
            OrderSeen + QStringLiteral(" ORDER BY p.PrjDate, p.id_Project"));
}

// The visa of an order: (var order, date). Which one is set is the caller's.
struct VisaColumns {
    QString date;
    QString user;
    // Tells setVisa which rules apply and which queried column holds the present state.
    bool fact = false;
};

// These names are put into the UPDATE of setVisa as text and not bound, so they have to stay
// constants of the program.
const VisaColumns PlanVisa{QStringLiteral("CheckDate"), QStringLiteral("id_Checker"), false};
const VisaColumns FactVisa{QStringLiteral("CheckDateFact"), QStringLiteral("id_CheckerFFF"), true};

// A date sets the visa to the server's moment and user, Null clears it. The plan visa stays while the fact
// one stands; the fact visa needs the plan one and stays once the fact has been sent on.
Value setVisa(Session& s, QVector<Value>& a, const VisaColumns& visa) {
    // Answers 1 when the visa is in the wanted state at the end, and 0 when the order is unknown
    // or a rule forbids the change. The usual course is plan visa, fact visa, sending; undoing
    // goes backwards, so the fact visa has to be cleared before the plan one.
    qint64 order = 0;
    if (SentNumber::wholeOf(a[0], &order) != SentNumber::Status::Number || order <= 0)
        return Value(0);
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT CheckDate, CheckDateFact, SendFact FROM Inv_Project WHERE id_Project = ? "
                       "AND id_business = ?"),
        {order, CostingBusiness});
    if (rows.isEmpty())
        return Value(0);
    const Row& r = rows.first();
    const bool fact = visa.fact;
    // Only the presence of a date matters: the value sent picks between setting and clearing and
    // is not stored.
    const bool setting = !moment(a[1], QStringLiteral("Дата визы")).isNull();
    const bool isSet = !r[fact ? 1 : 0].isNull();
    // Setting a visa that already stands changes nothing, so the first moment and user remain and
    // ver does not move.
    if (setting == isSet)
        return Value(1);
    // From here on the call is a real change. The indexes follow the SELECT: 0 is the plan date, 1
    // the fact date, 2 the sending. An order with CheckDate Null therefore stops here when a fact
    // visa is asked for.
    if (fact && setting && r[0].isNull())
        return Value(0);
    if (fact && !setting && !r[2].isNull())
        return Value(0);
    if (!fact && !setting && !r[1].isNull())
        return Value(0);
    // Date and user are written, or cleared, in one statement so that neither stands without the
    // other. Raising ver marks the record as changed for clients that have it open.
    s.db().execute(QStringLiteral("UPDATE Inv_Project SET %1 = ?, %2 = ?, ver = ver + 1 WHERE id_Project = ?")
                       .arg(visa.date, visa.user),
                   {setting ? Value(now()) : Value(), setting ? Value(s.userId()) : Value(), order});
    return Value(1);
}

// "Inv_ProjectDel" (order): the order with its lines; one whose fact has a visa stays.
Value deleteOrder(Session& s, QVector<Value>& a) {
    // A malformed or non-positive id answers 0. The plan visa alone does not hold an order back;
    // only the fact visa does.
    qint64 order = 0;
    if (SentNumber::wholeOf(a[0], &order) != SentNumber::Status::Number || order <= 0)
        return Value(0);
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT CheckDateFact FROM Inv_Project WHERE id_Project = ? AND id_business = ?"),
        {order, CostingBusiness});
    // An order that is already gone counts as deleted, so repeating the call answers 1 again.
    if (rows.isEmpty())
        return Value(1);
    if (!rows.first()[0].isNull())
        return Value(0);
    // The lines go before the order, so at no step do they refer to an order that has been
    // removed.
    s.db().execute(QStringLiteral("DELETE FROM Inv_TimeItem WHERE id_Project = ?"), {order});
    s.db().execute(QStringLiteral("DELETE FROM Inv_Ware WHERE id_Project = ?"), {order});
    s.db().execute(QStringLiteral("DELETE FROM Inv_Project WHERE id_Project = ?"), {order});
    return Value(1);
}

// "GetINV_Form" (var business, code): the tariff, Null when none or the business is not seen.
Value tariff(Session& s, QVector<Value>& a) {
    qint64 business = 0;
    qint64 code = 0;
    // Both numbers must parse before the business is checked. A business the user does not see
    // gives the same Null as a missing tariff, so the caller cannot tell the two apart.
    if (SentNumber::wholeOf(a[0], &business) != SentNumber::Status::Number ||
        SentNumber::wholeOf(a[1], &code) != SentNumber::Status::Number ||
        !RightsGuard::seesBusiness(s, Value(business)))
        return Value();
    return s.db().scalar(InvFamily::tariffSql(), {business, code});
}

// "Inv_GetMN" (code): the manufacture of a section code.
Value sectionManufacture(Session& s, QVector<Value>& a) {
    // The code is one from Inv_MN, such as the 18 or 21 that sectionCodes returns, and not the
    // section's number from 1 to 4.
    qint64 code = 0;
    if (SentNumber::wholeOf(a[0], &code) != SentNumber::Status::Number || !seesCosting(s))
        return Value();
    return s.db().scalar(InvFamily::manufactureSql(), {code});
}

// "INV_LinesPrice" (section, code, var line, var price): 1 with the section's line and hour price.
Value sectionLine(Session& s, QVector<Value>& a) {
    qint64 section = 0;
    qint64 code = 0;
    // The two var arguments are cleared before the checks, so a call that answers 0 hands back
    // Null and not the values the client sent in.
    a[2] = Value();
    a[3] = Value();
    if (SentNumber::wholeOf(a[0], &section) != SentNumber::Status::Number ||
        SentNumber::wholeOf(a[1], &code) != SentNumber::Status::Number || !seesCosting(s))
        return Value(0);
    const QVector<Row> rows = s.db().query(InvFamily::sectionLineSql(), {section, code});
    if (rows.isEmpty())
        return Value(0);
    // The places follow sectionLineSql: the line's id first, then its hour price, which is the
    // stored tariff where there is one.
    a[2] = rows.first()[0];
    a[3] = rows.first()[1];
    return Value(1);
}

// "PL_LastPrice" (ware): the cost of a base unit on its last incoming line; 0 when it has none.
Value lastPrice(Session& s, QVector<Value>& a) {
    // Divides the sum of the newest incoming line by its quantity in the base measure: 150 for 60
    // units gives 2.5. Lines of every business the user sees are searched, not just those of the
    // costing one.
    qint64 ware = 0;
    if (SentNumber::wholeOf(a[0], &ware) != SentNumber::Status::Number)
        return Value(0.0);
    // Lines with no quantity or a zero one are left out, which keeps the division defined, and
    // those without a sum are passed over in favour of an older line. Of two lines with the same
    // date, the one with the higher operation id wins.
    const Value price = s.db().scalar(
        QStringLiteral("SELECT l.CRN_OperSum_Inv / l.AmountOperBaseMS FROM op_ArcLine l "
                       "JOIN v_UserBsn ub ON ub.id_business = l.id_business AND ub.id_User = ? "
                       "WHERE l.id_Goods = ? AND l.is_Mirr = 0 AND l.OperVid IN (1, 101) AND l.Deleted = 0 "
                       "AND l.HidedOper = 0 AND l.OperTypeIn <> 0 AND l.CRN_OperSum_Inv IS NOT NULL "
                       "AND COALESCE(l.AmountOperBaseMS, 0) <> 0 "
                       "ORDER BY l.DateCreate DESC, l.id_Oper DESC LIMIT 1"),
        {s.userId(), ware});
    return price.isNull() ? Value(0.0) : Value(price.toDouble());
}

} // namespace

// Hands out the record's own read, so that code outside uses the same fields, statement and
// version index as the provider.
InvLines::Read InvFamily::orderRead() {
    return recordRead();
}

// The places are filled by position: business first, then code.
QString InvFamily::tariffSql() {
    return QStringLiteral("SELECT Val FROM Inv_Form WHERE id_business = ? AND Code = ?");
}

QString InvFamily::manufactureSql() {
    return QStringLiteral("SELECT id_Manufact FROM Inv_MN WHERE Code = ?");
}

// Binds the section, then the code. The table has to be aliased l, because the expression from
// hourPriceSql refers to l.Section and l.Price_m4.
QString InvFamily::sectionLineSql() {
    return QStringLiteral("SELECT l.id_Lines, ") + hourPriceSql() +
           QStringLiteral(" FROM Inv_Lines l WHERE l.Section = ? AND l.Code = ?");
}

// Adds the two order providers, lets the lines and the fact add theirs, and then registers the
// methods. The argument counts matter: handlers index their arguments without checking the size,
// so minArgs has to cover the highest index they use.
void InvFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(orderRecord());
    reg.addProvider(orderList());
    InvLines::registerIn(reg);
    InvFact::registerIn(reg);
    reg.addMethod({.name = names::method::Getid_Project, .handler = lastNewOrder, .access = Access::read()});
    // For the visas and the deletion the business is read from the row of the order named by the
    // first argument. A caller without the right gets 0, the same answer the handlers give when
    // they refuse.
    const Access visa =
        Access::write({CostingFunc}, BusinessOf::row(0, ProjectTable, ProjectKey)).refusedWith(Value(0));
    reg.addMethod({.name = names::method::Inv_ProjectSetCheckDate,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = [](Session& s, QVector<Value>& a) { return setVisa(s, a, PlanVisa); },
                   .access = visa});
    reg.addMethod({.name = names::method::Inv_ProjectSetCheckDateFact,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = [](Session& s, QVector<Value>& a) { return setVisa(s, a, FactVisa); },
                   .access = visa});
    reg.addMethod({.name = names::method::Inv_ProjectDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = deleteOrder,
                   .access = visa});
    // Registered as a plain read, because the business is an argument and the handler checks for
    // itself that the user sees it.
    reg.addMethod({.name = names::method::GetINV_Form,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = tariff,
                   .access = Access::read()});
    reg.addMethod({.name = names::method::Inv_GetMN,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = sectionManufacture,
                   .access = Access::read()});
    // All four arguments are required, although two only carry results back: the handler writes to
    // the third and fourth places.
    reg.addMethod({.name = names::method::INV_LinesPrice,
                   .minArgs = 4,
                   .maxArgs = 4,
                   .handler = sectionLine,
                   .access = Access::read()});
    // Needs no check in the handler, since the query itself is limited to the businesses the user
    // sees.
    reg.addMethod({.name = names::method::PL_LastPrice,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = lastPrice,
                   .access = Access::read()});
}

} // namespace ravel::server
