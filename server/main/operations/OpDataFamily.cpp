#include "server/main/operations/OpDataFamily.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "server/db/Database.h"
#include "server/main/catalogs/WareFamily.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/operations/LineMeasure.h"
#include "server/main/operations/OperBudgetLines.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/Access.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"

#include <cmath>
#include <set>

namespace ravel::server {

namespace {

using T = FieldType;

const QStringList LineWritable = {"id_Goods",  "id_Measure", "RealKoef", "AmountOper",
                                  "PriceOper", "SummSys",    "PriceInv"};

// The client edits every field of a line but its key (the names go with the ware and measure chosen); the
// operation stays marked as the lines' parent.
QVector<SqlField> editable(QVector<SqlField> fields) {
    for (SqlField& f : fields)
        if (!(f.flags & FieldKey))
            f.flags &= FieldParent;
    return fields;
}

// What a line packet stores; the names and the server's own figures of the provider are left out, so that
// a name changed along with its ware is ignored rather than refused.
QVector<SqlField> storedLineFields(const QVector<SqlField>& fields) {
    QVector<SqlField> out;
    for (const SqlField& f : fields)
        if (f.name == u"id_OperWare" || f.name == u"id_Oper" || LineWritable.contains(f.name))
            out.append(f);
    return out;
}

// The line fields as the editor's grid titles them.
QHash<QString, QString> lineCaptions() {
    return {{QStringLiteral("id_Oper"), QStringLiteral("Операция")},
            {QStringLiteral("id_Goods"), QStringLiteral("Наименование")},
            {QStringLiteral("id_Measure"), QStringLiteral("Ед. изм")},
            {QStringLiteral("RealKoef"), QStringLiteral("Ед. изм")},
            {QStringLiteral("AmountOper"), QStringLiteral("Кол-во")},
            {QStringLiteral("PriceOper"), QStringLiteral("Цена")},
            {QStringLiteral("SummSys"), QStringLiteral("Зачтено")},
            {QStringLiteral("PriceInv"), QStringLiteral("Себест.")}};
}

QVector<SqlField> lineFields() {
    return {{"id_OperWare", T::AutoInc, 0, FieldKey | FieldReadOnly},
            {"id_Oper", T::Integer, 0, FieldParent},
            {"id_Measure", T::Integer, 0, 0},
            {"id_Goods", T::Integer, 0, 0},
            {"MeasureName", T::String, 10},
            {"RealKoef", T::Float, 0, 0},
            {"AmountOperBaseMS", T::Float},
            {"WareName", T::String, 255},
            {"WareID_Main", T::Integer},
            {"AmountOper", T::Float, 0, 0},
            {"PriceOper", T::Float, 0, 0},
            {"SummSys", T::Float, 0, 0},
            {"PriceInv", T::Float, 0, 0}};
}

// The lines of a reservation with what child ware operations wrote out (_2) and, of that, what is visaed
// (_1), counted per ware as the reservations view does.
QVector<SqlField> reservationFields() {
    return {{"id_OperWare", T::AutoInc, 0, FieldKey | FieldReadOnly},
            {"id_Oper", T::Integer, 0, FieldParent},
            {"AmountOper", T::Float, 0, 0},
            {"id_Measure", T::Integer, 0, 0},
            {"PriceOper", T::Float, 0, 0},
            {"SummSys", T::Float, 0, 0},
            {"PriceInv", T::Float, 0, 0},
            {"id_Goods", T::Integer, 0, 0},
            {"MeasureName", T::String, 10},
            {"RealKoef", T::Float, 0, 0},
            {"AmountOperBaseMS", T::Float},
            {"WareName", T::String, 255},
            {"WareID_Main", T::Integer},
            {"AmountOperBaseMS_2", T::Float},
            {"AmountOperBaseMS_1", T::Float},
            {"id_Raw", T::Integer},
            {"id_ExtRaw", T::Integer},
            {"id_Service", T::Integer},
            {"SummOper_2", T::Float},
            {"SummSys_2", T::Float},
            {"PriceInv_2", T::Float},
            {"DMName", T::String, 10},
            {"SummOper_1", T::Float},
            {"SummSys_1", T::Float},
            {"PriceInv_1", T::Float}};
}

QString visible() {
    return ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":session_user"));
}

// The header first (CROSS JOIN keeps the order): its visibility is judged once, not once per line.
QString linesSql() {
    return QStringLiteral(
               "SELECT w.id_OperWare, w.id_Oper, w.id_Measure, w.id_Goods, COALESCE(m.ShortName, m.Name), "
               "w.RealKoef, w.AmountOperBaseMS, g.Name, g.ID_Main, w.AmountOper, w.PriceOper_m4 / 10000.0, "
               "w.SummSys_m4 / 10000.0, w.PriceInv_m4 / 10000.0 "
               "FROM op_Oper2 o CROSS JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
               "LEFT JOIN PL_Goods g ON g.id_Goods = w.id_Goods "
               "LEFT JOIN PL_Measure m ON m.id_Measure = w.id_Measure "
               "WHERE o.id_Oper = :id_Oper AND ") +
           visible() + QStringLiteral(" ORDER BY w.id_OperWare");
}

// A total over the lines of the same ware in the reservation's child ware operations.
QString childTotal(const QString& expr, bool visaedOnly) {
    return withKinds(QStringLiteral("(SELECT TOTAL(%1) FROM op_Oper2 k JOIN op_OperWare cw ON "
                                    "cw.id_Oper = k.id_Oper WHERE k.id_OperParent = w.id_Oper AND "
                                    "k.HidedOper = 0 AND k.Deleted = 0 AND k.OperVid = {Ware} AND "
                                    "cw.id_Goods = w.id_Goods%2)"))
        .arg(expr, visaedOnly ? QStringLiteral(" AND k.CheckDate IS NOT NULL") : QString());
}

QString reservationSql() {
    const QString sum = QStringLiteral("CASE WHEN COALESCE(cw.AmountOper, 0) = 0 THEN cw.PriceOper_m4 "
                                       "ELSE ROUND(cw.AmountOper * cw.PriceOper_m4) END / 10000.0");
    const QString sys = QStringLiteral("cw.SummSys_m4 / 10000.0");
    const QString inv = QStringLiteral("cw.AmountOper * cw.PriceInv_m4 / 10000.0");
    QStringList done;
    for (bool visaed : {false, true})
        done << childTotal(sum, visaed) << childTotal(sys, visaed) << childTotal(inv, visaed);
    return QStringLiteral(
               "SELECT w.id_OperWare, w.id_Oper, w.AmountOper, w.id_Measure, w.PriceOper_m4 / 10000.0, "
               "w.SummSys_m4 / 10000.0, w.PriceInv_m4 / 10000.0, w.id_Goods, "
               "COALESCE(m.ShortName, m.Name), w.RealKoef, w.AmountOperBaseMS, g.Name, g.ID_Main, "
               "%1, %2, w.id_Raw, w.id_ExtRaw, w.id_Service, %3, %4, %5, COALESCE(gm.ShortName, gm.Name), "
               "%6, %7, %8 "
               "FROM op_Oper2 o CROSS JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
               "LEFT JOIN PL_Goods g ON g.id_Goods = w.id_Goods "
               "LEFT JOIN PL_Measure m ON m.id_Measure = w.id_Measure "
               "LEFT JOIN PL_Measure gm ON gm.id_Measure = g.id_Measure "
               "WHERE o.id_Oper = :id_Oper AND ")
               .arg(childTotal(QStringLiteral("cw.AmountOperBaseMS"), false),
                    childTotal(QStringLiteral("cw.AmountOperBaseMS"), true), done[0], done[1], done[2],
                    done[3], done[4], done[5]) +
           visible() + QStringLiteral(" ORDER BY w.id_OperWare");
}

// The packet's operation: one the session may change now, of a kind with lines; the change is noted
// (version, history with the state before) before the first row is written, all in the packet's
// transaction. The stock is noted by the first row that can move it (checkLine).
void checkLinesParent(Session& s, const Value& stamp) {
    const std::optional<OperRecord::Head> head = OperRecord::load(s.db(), stamp.toInt());
    if (!head)
        OperRecord::noSuchOperation(stamp.toInt());
    if (const int refused = OperRecord::writable(s, *head))
        throw ServerFault(OperRecord::refusalText(refused));
    if (!OpDataFamily::hasLines(head->kind))
        OperRecord::noWareLines();
    OperRecord::recordOnce(s, head->id, QStringLiteral("lines"));
}

// A row that adds, removes or changes a quantity, ware or operation: what stock the operation holds
// before its first such row is what the packet's end judges against (a changed price moves no stock).
bool movesStock(const PacketRow& row, const Value& baseAmount) {
    if (row.kind() != RowChange::Kind::Modify)
        return true;
    for (const char* f : {"id_Goods", "AmountOper", "RealKoef", "id_Oper"})
        if (row.changed(QString::fromLatin1(f)))
            return true;
    // The base amount is no field of the packet (its old value there is always Null): the stored one
    // says whether it moves, so that a changed price costs no stock pass over the whole operation.
    const Value stored = row.session().db().scalar(
        QStringLiteral("SELECT AmountOperBaseMS FROM op_OperWare WHERE id_OperWare = ?"), {row.key()});
    return !Value::sameValue(baseAmount, stored);
}

void checkLine(PacketRow& row) {
    if (row.kind() == RowChange::Kind::Delete) {
        WareStockRule::note(row.session(), row.stamp().toInt());
        return;
    }
    Database& db = row.session().db();
    const Row op = OpDataFamily::lineHeader(db, row.stamp().toInt());
    const Value goods = row.value(QStringLiteral("id_Goods"));
    const QString refused =
        OpDataFamily::lineRefusal(db, op[0].toInt(), goods, row.value(QStringLiteral("id_Measure")));
    if (!refused.isEmpty())
        row.refuse(refused);
    const Value amount = row.value(QStringLiteral("AmountOper"));
    const Value sentKoef = row.value(QStringLiteral("RealKoef"));
    const Value koef = LineMeasure::koef(db, goods, row.value(QStringLiteral("id_Measure")), sentKoef);
    if (!Value::sameValue(koef, sentKoef))
        row.set(QStringLiteral("RealKoef"), koef);
    // Not a field of the packet: stored as the column keeps it.
    const Value base =
        amount.isNull() ? Value() : Value(amount.toDouble() * (koef.isNull() ? 1.0 : koef.toDouble()));
    if (movesStock(row, base))
        WareStockRule::note(row.session(), row.stamp().toInt());
    row.set(QStringLiteral("AmountOperBaseMS"), base);
    // Whatever cost the client sends (what it read, or the average it asked for now) the line is costed
    // here, from the line and its operation as they stand in this transaction.
    row.set(QStringLiteral("PriceInv"),
            OpDataFamily::lineCost(db, op, goods, koef, row.value(QStringLiteral("PriceOper")),
                                   op[1].toInt() == 0));
}

ProviderDef linesProvider(const QString& name, const QVector<SqlField>& declared, const QString& sql) {
    const QVector<SqlField> fields = editable(declared);
    ProviderDef def = sqlProvider(name, fields, sql);
    PacketSpec spec;
    spec.table = QStringLiteral("op_OperWare");
    spec.fields = storedLineFields(fields);
    spec.keyFields = {QStringLiteral("id_OperWare")};
    spec.stampField = QStringLiteral("id_Oper");
    spec.writable = LineWritable;
    // The coefficient follows the measure, the cost the line and its operation: what the client read of
    // them is no check of another user's change (a header saved before the lines re-costs them).
    spec.derived = {QStringLiteral("RealKoef"), QStringLiteral("PriceInv")};
    spec.captions = lineCaptions();
    spec.columns = {{QStringLiteral("PriceOper"), QStringLiteral("PriceOper_m4")},
                    {QStringLiteral("SummSys"), QStringLiteral("SummSys_m4")},
                    {QStringLiteral("PriceInv"), QStringLiteral("PriceInv_m4")}};
    spec.checkParent = checkLinesParent;
    spec.before = checkLine;
    // The stock rule over the lines as stored (and the header if saved with them), once per operation.
    spec.afterPacket = [](Session& s, const std::vector<PacketRow>& rows) {
        std::set<qint64> opers;
        for (const PacketRow& r : rows)
            opers.insert(r.stamp().toInt());
        for (qint64 id : opers)
            WareStockRule::judge(s, id);
    };
    def.apply = packetWriter(spec);
    def.applyAccess = OperRecord::access(
        BusinessOf::stamp(QStringLiteral("id_Oper"), QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")));
    return def;
}

QVector<SqlField> extDataFields() {
    return {{"id_Oper_ExtData", T::Integer},
            {"id_Oper", T::Integer},
            {"Type", T::Integer},
            {"NumPrm", T::Integer},
            {"ParName", T::String, 100},
            {"Visible", T::Boolean},
            {"DigVal", T::Float},
            {"StrVal", T::String, 100},
            {"DateVal", T::DateTime}};
}

// A new operation (no id) gets the business's visible definitions with empty values; an operation gets
// them with its values, and every value it has besides (a hidden slot, a definition gone): a slot missing
// from the list is sent unassigned on saving and keeps what is stored.
ProviderDef extDataProvider() {
    ProviderDef def;
    def.name = names::provider::dsExtData_v2;
    const QVector<FieldDef> fields = fieldDefs(editable(extDataFields()));
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        Value oper = paramValue(params, QStringLiteral("@id_Oper"));
        Value business = paramValue(params, QStringLiteral("@id_business"));
        if (!oper.isNull() && oper.toInt() > 0) {
            // The operation's business when the user sees it, in one statement: every open asks it.
            static const QString seen =
                QStringLiteral("SELECT o.id_business FROM op_Oper2 o WHERE o.id_Oper = :op AND ") +
                ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":u"));
            Statement st = s.db().prepare(seen);
            st.bind(":op", Value(oper.toInt()));
            st.bind(":u", Value(s.userId()));
            business = st.step() ? st.column(0) : Value();
            oper = Value(oper.toInt());
        } else {
            oper = Value();
            if (!business.isNull() && !RightsGuard::seesBusiness(s, business))
                business = Value();
        }
        Statement st = s.db().prepare(QStringLiteral(
            "SELECT x.id_Oper_ExtData, x.id_Oper, n.Type, n.NumPrm, n.ParName, n.Visible, x.DigVal, "
            "x.StrVal, "
            "x.DateVal FROM OP_Oper_ExtDataNames n LEFT JOIN op_OperExtData x ON x.id_Oper = :op "
            "AND x.Type = n.Type AND x.NumPrm = n.NumPrm WHERE n.id_business = :bsn "
            "AND (n.Visible = 1 OR x.id_Oper_ExtData IS NOT NULL) "
            "UNION ALL SELECT x.id_Oper_ExtData, x.id_Oper, x.Type, x.NumPrm, NULL, 0, x.DigVal, x.StrVal, "
            "x.DateVal FROM op_OperExtData x WHERE x.id_Oper = :op AND :bsn IS NOT NULL AND NOT EXISTS ("
            "SELECT 1 FROM OP_Oper_ExtDataNames n WHERE n.id_business = :bsn AND n.Type = x.Type "
            "AND n.NumPrm = x.NumPrm) ORDER BY 3, 4"));
        st.bind(":op", oper);
        st.bind(":bsn", business.isNull() ? Value() : Value(business.toInt()));
        streamRows(st, fields, sink);
    };
    return def;
}

} // namespace

bool OpDataFamily::hasLines(int kind) {
    using namespace ravel::operkind;
    return kind == Ware || kind == Service || kind == WareOpening || kind == ServiceOpening ||
           kind == Reservation;
}

Row OpDataFamily::lineHeader(Database& db, qint64 id_Oper) {
    const QVector<Row> ops = db.query(
        QStringLiteral("SELECT id_business, OperTypeIn, id_Warehouse, id_Manufact, RateOper, RateInv, "
                       "COALESCE(NULLIF(RateMain, 0), 1), DateCreate, id_Repr, id_Repr_Ex, id_Oper "
                       "FROM op_Oper2 WHERE id_Oper = ?"),
        {Value(id_Oper)});
    if (ops.isEmpty())
        OperRecord::noSuchOperation(id_Oper);
    return ops.first();
}

QString OpDataFamily::lineRefusal(Database& db, qint64 business, const Value& goods, const Value& measure) {
    if (goods.isNull())
        return QStringLiteral("В строке не указан товар");
    const Value owner =
        db.scalar(QStringLiteral("SELECT id_business FROM PL_Goods WHERE id_Goods = ?"), {goods});
    if (owner.isNull())
        return QStringLiteral("Товар с кодом %1 не существует").arg(goods.toInt());
    if (owner.toInt() != business)
        return QStringLiteral("Товар с кодом %1 принадлежит другому бизнесу").arg(goods.toInt());
    if (!measure.isNull() &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM PL_Measure WHERE id_Measure = ?"), {measure})
                .toInt() == 0)
        return OperRecord::noSuchMeasure(measure.toInt());
    return QString();
}

// An outgoing line takes the average cost at its place, an incoming one its own price, both in the
// operation's cost currency.
Value OpDataFamily::lineCost(Database& db, const Row& op, const Value& goods, const Value& koefValue,
                             const Value& price, bool atAverage) {
    const double koef = koefValue.isNull() ? 1.0 : koefValue.toDouble();
    const double rateInv = op[5].isNull() || op[5].toDouble() == 0 ? op[6].toDouble() : op[5].toDouble();
    if (rateInv == 0)
        return Value();
    if (!atAverage) {
        if (price.isNull() || op[4].isNull())
            return Value();
        return Value(price.toDouble() * op[4].toDouble() / rateInv);
    }
    const bool warehouse = !op[2].isNull();
    const Value place = warehouse ? op[2] : op[3];
    if (place.isNull() || goods.isNull())
        return Value();
    // The operation's own lines make no part of its cost: a line edited is costed as when it was first
    // saved, not against its own old cost.
    const WareStock stock = WareFamily::stockAt(db, goods.toInt(), warehouse ? 'W' : 'M', place.toInt(),
                                                op[7].toInt(), op[10].toInt());
    if (stock.price.isNull())
        return Value();
    return Value(stock.price.toDouble() * koef * op[6].toDouble() / rateInv);
}

Row OpDataFamily::costBasis(Database& db, qint64 id_Oper) {
    const Row op = lineHeader(db, id_Oper);
    return {op[1], op[2], op[3], op[4], op[5], op[6], op[7]};
}

void OpDataFamily::recostLines(Database& db, qint64 id_Oper) {
    const Row op = lineHeader(db, id_Oper);
    const QVector<Row> lines =
        db.query(QStringLiteral("SELECT id_OperWare, id_Goods, RealKoef, PriceOper_m4 / 10000.0, PriceInv_m4 "
                                "FROM op_OperWare WHERE id_Oper = ?"),
                 {Value(id_Oper)});
    Statement put =
        db.prepare(QStringLiteral("UPDATE op_OperWare SET PriceInv_m4 = ? WHERE id_OperWare = ?"));
    for (const Row& l : lines) {
        const Value cost = lineCost(db, op, l[1], l[2], l[3], op[1].toInt() == 0);
        const Value m4 =
            cost.isNull() ? Value() : Value(static_cast<qint64>(std::llround(cost.toDouble() * 10000.0)));
        if (Value::sameValue(m4, l[4]))
            continue;
        put.bindAll({m4, l[0]});
        put.exec();
        put.reset();
    }
}

void OpDataFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(linesProvider(QString(names::provider::dsOperWare), lineFields(), linesSql()));
    reg.addProvider(
        linesProvider(QString(names::provider::dsOperWare201), reservationFields(), reservationSql()));
    reg.addProvider(extDataProvider());
    reg.addProvider(OperBudgetLines::provider());
}

} // namespace ravel::server
