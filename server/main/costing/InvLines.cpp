/*
 * Reads and stores two sets of lines of a production order: its booked times and its planned
 * materials. Both reads also return rows that have no key yet, such as a time kind without a
 * booking or a fact without a plan. When such a row comes back changed, storingUnkeyed turns its
 * update into an insert before the packet writer gets it. Both writers use the order's id as stamp
 * and checkOrderOpen as the parent check, and take the business for access from the order.
 * timeRead and materialRead hand out the same statements and field lists as the registered
 * providers use.
 */
#include "server/main/costing/InvLines.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/InvCommon.h"
#include "server/main/costing/InvFact.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

using namespace inv;

const QString TimeKey = QStringLiteral("id_TimeItem");
const QString WareLineKey = QStringLiteral("id_Inv_Ware");

// A line the provider answered unstored (no key: a time kind the order has not booked yet, a fact no line
// plans) is stored on its first change: its update goes to the writer as an insert.
std::function<ApplyResult(Session&, const Params&, const ChangePacket&)>
storingUnkeyed(std::function<ApplyResult(Session&, const Params&, const ChangePacket&)> writer,
               const QString& key) {
    // The blocks' rows are sparse updates (keyed) and new rows: the writer takes them as they came.
    return passingBlocks([writer = std::move(writer), key](Session& s, const Params& params,
                                                           const ChangePacket& packet) {
        // Position of the key among the packet's fields, found without regard to case. It stays -1
        // when the packet does not carry the key, and then no row is converted.
        int at = -1;
        for (int i = 0; i < packet.fields.size(); ++i)
            if (packet.fields[i].name.compare(key, Qt::CaseInsensitive) == 0)
                at = i;
        bool unkeyed = false;
        // A sparse update carries its key always (a row without one goes whole).
        for (const RowChange& c : packet.changes)
            unkeyed = unkeyed || (at >= 0 && c.kind == RowChange::Kind::Modify && !c.sparse() &&
                                  at < c.oldValues.size() && c.oldValues[at].isNull());
        // Without an unkeyed row the packet goes on untouched; the copy below is made only when
        // some row must change its kind.
        if (!unkeyed)
            return writer(s, params, packet);
        ChangePacket stored = packet;
        for (RowChange& c : stored.changes) {
            // The same test as above, now for each row: one packet may mix keyed and unkeyed rows,
            // and the inserts, deletes, sparse rows and keyed updates keep their kind. The index
            // is not negative here, since unkeyed is set only when the key was found.
            if (c.kind != RowChange::Kind::Modify || c.sparse() || at >= c.oldValues.size() ||
                !c.oldValues[at].isNull())
                continue;
            c.kind = RowChange::Kind::Insert;
            // An insert has no former row to compare with, so the old values and the marks of
            // changed fields are dropped; the rest of the row stays as sent.
            c.oldValues.clear();
            c.changed.clear();
        }
        return writer(s, params, stored);
    });
}

// Every time kind of the dictionary with the order's booking of it, then the order's bookings of kinds
// gone from the dictionary; -1 (a new order) gives the kinds unbooked, -888 nothing.
QVector<SqlField> timeLineFields() {
    // The fields are filled by position from the first ten columns of timeLineSql, so both lists
    // must change together. The statement's last three columns (sec, ord, k) have no field and
    // serve the sorting only.
    return {{TimeKey, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
            {QStringLiteral("id_TimeDict"), FieldType::Integer, 0, 0},
            {ProjectKey, FieldType::Integer, 0, FieldParent},
            {QStringLiteral("id_Lines"), FieldType::Integer, 0, 0},
            {QStringLiteral("ExtID"), FieldType::Integer, 0, 0},
            {QStringLiteral("LName"), FieldType::String, 255, FieldReadOnly},
            {QStringLiteral("Name"), FieldType::String, 255, FieldReadOnly},
            {QStringLiteral("ValPlan"), FieldType::DateTime, 0, 0},
            {QStringLiteral("Val"), FieldType::DateTime, 0, 0},
            {QStringLiteral("TimePricePlan"), FieldType::Float, 0, FieldReadOnly}};
}

QString timeLineSql() {
    const QString price = hourPriceSql();
    // The two halves never return the same booking: the first joins bookings to their dictionary
    // kind, the second takes those whose kind is Null or no longer found. The latter get section 5
    // and no name, so they sort after sections 1 to 4. The order's id comes from a subselect, so
    // it is Null for an order that is not stored. A user without the costing business gets no rows
    // at all.
    return QStringLiteral(
               "SELECT * FROM (SELECT i.id_TimeItem, d.id_TimeDict, "
               "(SELECT p.id_Project FROM Inv_Project p WHERE p.id_Project = :id_Project), d.id_Lines, "
               "d.ExtID, "
               "l.LName, d.Name, i.ValPlan, i.Val, %1, l.Section AS sec, d.OrdNum AS ord, d.id_TimeDict AS k "
               "FROM Inv_TimeDict d JOIN Inv_Lines l ON l.id_Lines = d.id_Lines "
               "LEFT JOIN Inv_TimeItem i ON i.id_Project = :id_Project AND i.id_TimeDict = d.id_TimeDict "
               "WHERE :id_Project <> %2 "
               "UNION ALL SELECT i.id_TimeItem, i.id_TimeDict, i.id_Project, i.id_Lines, i.ExtID, l.LName, "
               "NULL, "
               "i.ValPlan, i.Val, %1, 5, 0, i.id_TimeItem FROM Inv_TimeItem i "
               "LEFT JOIN Inv_Lines l ON l.id_Lines = i.id_Lines "
               "WHERE i.id_Project = :id_Project AND (i.id_TimeDict IS NULL OR NOT EXISTS "
               "(SELECT 1 FROM Inv_TimeDict d WHERE d.id_TimeDict = i.id_TimeDict))) "
               "WHERE EXISTS (SELECT 1 FROM v_UserBsn ub WHERE ub.id_business = %3 AND ub.id_User = "
               ":session_user) "
               "ORDER BY sec, ord, k")
        .arg(price)
        .arg(names::id::NoParent)
        .arg(CostingBusiness);
}

ProviderDef timeLines() {
    const QVector<SqlField> fields = timeLineFields();
    ProviderDef def = sqlProvider(names::provider::dsTime, fields, timeLineSql());
    PacketSpec spec;
    spec.table = QStringLiteral("Inv_TimeItem");
    spec.fields = fields;
    spec.keyFields = {TimeKey};
    spec.stampField = ProjectKey;
    // The kind, the line and ExtID are writable because a row turned into an insert must store
    // which time kind it books. The names come from joined tables and are not written.
    spec.writable = {QStringLiteral("id_TimeDict"), QStringLiteral("id_Lines"), QStringLiteral("ExtID"),
                     QStringLiteral("ValPlan"), QStringLiteral("Val")};
    spec.checkParent = checkOrderOpen;
    def.apply = storingUnkeyed(packetWriter(spec), TimeKey);
    // The packet carries only the order's id, so the business to check is looked up through that
    // order's row.
    def.applyAccess = Access::write({CostingFunc}, BusinessOf::stamp(ProjectKey, ProjectTable, ProjectKey));
    return def;
}

// A catalog id a material line names must be one of the costing business; 0 and below are none.
void checkCostingRow(PacketRow& row, const QString& field, const QString& table, const QString& key,
                     const QString& what) {
    // An unchanged reference is not looked up again, so a line's amounts can be edited without its
    // ware being checked anew.
    if (!row.changed(field))
        return;
    const Value v = row.value(field);
    if (v.isNull())
        return;
    // A sent 0 or -1, for example, is stored as Null and needs no lookup.
    if (v.toInt() <= 0) {
        row.set(field, Value());
        return;
    }
    const Value business = row.session().db().scalar(
        QStringLiteral("SELECT id_business FROM %1 WHERE %2 = ?").arg(table, key), {v.toInt()});
    // An id missing from the catalog gives a Null business and is refused just like one of another
    // business.
    if (business.isNull() || business.toInt() != CostingBusiness)
        row.refuse(QStringLiteral("%1 с кодом %2 не из бизнеса калькуляции").arg(what).arg(v.toInt()));
}

void checkMaterialLine(PacketRow& row) {
    if (row.kind() == RowChange::Kind::Delete)
        return;
    // Asked row after row: made once.
    static const QString goods = QStringLiteral("PL_Goods");
    // Both id_Goods and PLLid_Goods hold ids of PL_Goods, so this name serves as a field of the
    // line and as the key column of the catalog.
    static const QString goodsKey = QStringLiteral("id_Goods");
    static const QString semiFinished = QStringLiteral("PLLid_Goods");
    static const QString section = QStringLiteral("id_Manufact");
    static const QString sections = QStringLiteral("MN_Manufact");
    static const QString ware = QStringLiteral("Товар");
    static const QString place = QStringLiteral("Участок");
    checkCostingRow(row, goodsKey, goods, goodsKey, ware);
    checkCostingRow(row, semiFinished, goods, goodsKey, ware);
    checkCostingRow(row, section, sections, section, place);
}

QVector<SqlField> materialLineFields() {
    // Thirteen fields, in the order of the first thirteen columns of materialLineSql. Amount and
    // Summ are the fact's quantity and cost, computed on reading and never written.
    return {{WareLineKey, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
            {ProjectKey, FieldType::Integer, 0, FieldParent},
            {QStringLiteral("id_Goods"), FieldType::Integer, 0, 0},
            {QStringLiteral("id_Measure"), FieldType::Integer, 0, 0},
            {QStringLiteral("id_Manufact"), FieldType::Integer, 0, 0},
            {QStringLiteral("PLLid_Goods"), FieldType::Integer, 0, 0},
            {QStringLiteral("AmountPlan"), FieldType::Float, 0, 0},
            {QStringLiteral("PricePlan"), FieldType::Float, 0, 0},
            {QStringLiteral("Amount"), FieldType::Float, 0, FieldReadOnly},
            {QStringLiteral("Summ"), FieldType::Float, 0, FieldReadOnly},
            {QStringLiteral("GName"), FieldType::String, 255, FieldReadOnly},
            {QStringLiteral("MSName"), FieldType::String, 50, FieldReadOnly},
            {QStringLiteral("MNName"), FieldType::String, 50, FieldReadOnly}};
}

// ?1 the number, ?2 the user, ?3 the order.
QString materialLineSql() {
    // The fact is summed by ware and receiving section. Planned lines come first (grp 0) with the
    // matching sum, then the sums no planned line matches (grp 1), which have no key. A fact
    // without a section equals no plan, so it lands in the second group. A stored PricePlan_m4 of
    // 125000 is read as 12.5. The final 5 in the sorting is the fifth column, id_Manufact, which
    // orders one ware's sections. The args fill only the last literal, not the text joined before
    // it.
    return InvFact::linesCte() +
           QStringLiteral(", ord_mat AS (SELECT f.id_Goods, f.RecvMN, SUM(f.Qty) AS Qty, SUM(f.Cost) AS Cost "
                          "FROM ord_line f "
                          "WHERE ") +
           InvFact::materialsOf() +
           QStringLiteral(
               " GROUP BY f.id_Goods, f.RecvMN) "
               "SELECT * FROM (SELECT w.id_Inv_Ware, w.id_Project, w.id_Goods, w.id_Measure, w.id_Manufact, "
               "w.PLLid_Goods, w.AmountPlan, w.PricePlan_m4 / 10000.0, f.Qty, f.Cost, g.Name, "
               "COALESCE(m.ShortName, m.Name), mn.Name, 0 AS grp, w.id_Inv_Ware AS k "
               "FROM Inv_Ware w LEFT JOIN ord_mat f ON f.id_Goods = w.id_Goods AND f.RecvMN = w.id_Manufact "
               "LEFT JOIN PL_Goods g ON g.id_Goods = w.id_Goods "
               "LEFT JOIN PL_Measure m ON m.id_Measure = w.id_Measure "
               "LEFT JOIN MN_Manufact mn ON mn.id_Manufact = w.id_Manufact WHERE w.id_Project = ?3 "
               "UNION ALL SELECT NULL, (SELECT p.id_Project FROM Inv_Project p WHERE p.id_Project = ?3), "
               "f.id_Goods, "
               "g.id_Measure, f.RecvMN, CASE WHEN g.id_Ctg_Goods = %1 THEN f.id_Goods END, NULL, NULL, "
               "f.Qty, "
               "f.Cost, g.Name, COALESCE(m.ShortName, m.Name), mn.Name, 1, f.id_Goods FROM ord_mat f "
               "JOIN PL_Goods g ON g.id_Goods = f.id_Goods LEFT JOIN PL_Measure m ON m.id_Measure = "
               "g.id_Measure "
               "LEFT JOIN MN_Manufact mn ON mn.id_Manufact = f.RecvMN "
               "WHERE NOT EXISTS (SELECT 1 FROM Inv_Ware w WHERE w.id_Project = ?3 AND w.id_Goods = "
               "f.id_Goods "
               "AND w.id_Manufact = f.RecvMN)) "
               "WHERE EXISTS (SELECT 1 FROM v_UserBsn ub WHERE ub.id_business = %2 AND ub.id_User = ?2) "
               "ORDER BY grp, k, 5")
               .arg(SemiFinishedCategory)
               .arg(CostingBusiness);
}

ProviderDef materialLines() {
    const QVector<SqlField> fields = materialLineFields();
    const QString sql = materialLineSql();
    ProviderDef def;
    def.name = names::provider::dsInvWare;
    const QVector<FieldDef> defs = fieldDefs(fields);
    def.open = [defs, sql](Session& s, Params& params, RowSink& sink) {
        qint64 mode = 0;
        // A missing or unreadable mode counts as mode 1.
        const bool linesMode = SentNumber::wholeOf(paramValue(params, QStringLiteral("@Mode")), &mode) !=
                                   SentNumber::Status::Number ||
                               mode == 1;
        qint64 order = 0;
        if (SentNumber::wholeOf(paramValue(params, QStringLiteral("@id_Project")), &order) !=
                SentNumber::Status::Number ||
            order == names::id::NoParent || !linesMode) {
            // The fields are sent even without rows, so the client still gets the shape of an
            // empty table.
            sink.fields(defs);
            return;
        }
        const QString number = InvFact::orderNumber(s, params);
        Statement st = s.db().prepare(sql);
        // The values follow the numbered places ?1, ?2 and ?3. An order without a number binds
        // Null rather than an empty text.
        st.bindAll({number.isEmpty() ? Value() : Value(number), Value(s.userId()), Value(order)});
        streamRows(st, defs, sink);
    };
    PacketSpec spec;
    spec.table = QStringLiteral("Inv_Ware");
    spec.fields = fields;
    spec.keyFields = {WareLineKey};
    spec.stampField = ProjectKey;
    spec.writable = {QStringLiteral("id_Goods"),    QStringLiteral("id_Measure"),
                     QStringLiteral("id_Manufact"), QStringLiteral("PLLid_Goods"),
                     QStringLiteral("AmountPlan"),  QStringLiteral("PricePlan")};
    // The field and its column differ in name because the column holds ten-thousandths.
    spec.columns.insert(QStringLiteral("PricePlan"), QStringLiteral("PricePlan_m4"));
    spec.checkParent = checkOrderOpen;
    spec.before = checkMaterialLine;
    // The same three references that checkMaterialLine looks at; keep both lists in step.
    spec.beforeWhenChanged = {QStringLiteral("id_Goods"), QStringLiteral("PLLid_Goods"),
                              QStringLiteral("id_Manufact")};
    // A fact line with no plan becomes a planned line once the user changes it, for example by
    // entering a planned amount.
    def.apply = storingUnkeyed(packetWriter(spec), WareLineKey);
    def.applyAccess = Access::write({CostingFunc}, BusinessOf::stamp(ProjectKey, ProjectTable, ProjectKey));
    return def;
}

} // namespace

InvLines::Read InvLines::timeRead() {
    return {timeLineSql(), fieldDefs(timeLineFields())};
}

// The statement alone does not include the mode and order checks made in materialLines, so the
// caller binds the three values itself and decides when to run it.
InvLines::Read InvLines::materialRead() {
    return {materialLineSql(), fieldDefs(materialLineFields())};
}

void InvLines::registerIn(ServiceRegistry& reg) {
    reg.addProvider(timeLines());
    // What gets registered is the provider returned by sectionOperations, which is given the
    // material lines to build on.
    reg.addProvider(InvFact::sectionOperations(materialLines()));
}

} // namespace ravel::server
