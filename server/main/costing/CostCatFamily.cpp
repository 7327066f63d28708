/*
 * Serves the costing reports: the editing of their category trees and category values, and the
 * report rows computed from them. Categories are added and deleted by methods but changed through
 * a packet, and both ways share the same refusal checks. For the report itself a CostClassifier
 * assigns each operation of the period to a category, to the rate differences or to no category.
 * Depending on the request, the callbacks then build a tree with branch sums, a list of payments
 * under the top categories, or the archive rows behind one figure. The negative ids of the summary
 * rows can be sent back to ask for their operations.
 */
#include "server/main/costing/CostCatFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/CostClassifier.h"
#include "server/main/costing/InvCommon.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"
#include "server/main/service/packets/SentNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace ravel::server {

namespace {

// Shared by the field lists and the packet specs, so that both name the same columns.
const QString CatTable = QStringLiteral("CustRep_Cat");
const QString CatKey = QStringLiteral("id_Cat");
const QString RepKey = QStringLiteral("id_Rep");

// The two reports' rights: the first version's (2005) or the second's (2004), in the costing business.
Access costReportRead() {
    return Access::read({func::Report2005, func::MonthlyCosts}, inv::costingBusiness());
}

Access costReportWrite() {
    return Access::write({func::Report2005, func::MonthlyCosts}, inv::costingBusiness());
}

// The scalar is Null when no row matches, so selecting the constant 1 serves as an existence test.
bool reportExists(Session& s, qint64 report) {
    return !s.db().scalar(QStringLiteral("SELECT 1 FROM CustRep_Rep WHERE id_Rep = ?"), {report}).isNull();
}

// Reads a sent report id and throws when there is no such report, so callers can use the result
// without another check.
qint64 existingReport(Session& s, const Value& v) {
    const qint64 report = SentNumber::whole(v, QStringLiteral("Отчет"));
    if (!reportExists(s, report))
        throw ServerFault(QStringLiteral("Отчет с кодом %1 не существует").arg(report));
    return report;
}

// A counterparty or kind kept as text must read as a whole number (or be empty); the counterparty one of
// the costing business. Answers the refusal, empty when the text is sound.
QString numberTextRefusal(Session& s, const Value& v, bool counterparty) {
    // Null and empty text both mean that no restriction is set, and pass.
    if (v.isNull())
        return QString();
    qint64 n = 0;
    const SentNumber::Status st = SentNumber::wholeOf(v, &n);
    if (st == SentNumber::Status::Empty)
        return QString();
    const QString what = counterparty ? QStringLiteral("Контрагент") : QStringLiteral("Вид операции");
    if (st != SentNumber::Status::Number)
        return QStringLiteral("%1: нужно целое число, получено \"%2\"")
            .arg(what, SentNumber::shown(v.toString()));
    if (!counterparty)
        return QString();
    const Value business =
        s.db().scalar(QStringLiteral("SELECT id_business FROM CA_ContrAgent WHERE id_ContrAgent = ?"), {n});
    // A Null business also covers a counterparty that does not exist, so both cases get the same
    // refusal.
    if (business.isNull() || business.toInt() != inv::CostingBusiness)
        return QStringLiteral("Контрагент с кодом %1 не из бизнеса калькуляции").arg(n);
    return QString();
}

// Null, zero and negative ids stand for no account and pass; any other must be an account of the
// costing business. An unknown id reads as a Null business and is refused too.
QString accountRefusal(Session& s, const Value& v) {
    if (v.isNull() || v.toInt() <= 0)
        return QString();
    const Value business =
        s.db().scalar(QStringLiteral("SELECT id_business FROM Acc_Acc WHERE id_Acc = ?"), {v.toInt()});
    if (business.isNull() || business.toInt() != inv::CostingBusiness)
        return QStringLiteral("Счет с кодом %1 не из бизнеса калькуляции").arg(v.toInt());
    return QString();
}

// The parent of a category (id 0: a new one) must be a category of the same report and not the category
// itself or one below it.
QString parentRefusal(Session& s, qint64 report, qint64 id, const Value& parent) {
    // No parent, or an id that is not positive, means a top-level category, which needs no check.
    if (parent.isNull() || parent.toInt() <= 0)
        return QString();
    qint64 at = parent.toInt();
    const Value parentReport =
        s.db().scalar(QStringLiteral("SELECT id_Rep FROM CustRep_Cat WHERE id_Cat = ?"), {at});
    // Catches an unknown parent as well, since its report reads as Null.
    if (parentReport.isNull() || parentReport.toInt() != report)
        return QStringLiteral("Родительский раздел с кодом %1 не из этого отчета").arg(at);
    Statement up = s.db().prepare(QStringLiteral("SELECT PID FROM CustRep_Cat WHERE id_Cat = ?"));
    // Climbs from the new parent to the root looking for the category itself. With 5 under 3 under
    // 1, moving 1 below 5 visits 5, 3, 1 and is refused. A new category has id 0, which the loop
    // never compares because it stops at 0. The counter bounds the walk should the stored parents
    // already form a ring.
    for (int guard = 0; at > 0 && guard < 10000; ++guard) {
        if (at == id)
            return QStringLiteral("Раздел не может быть вложен в самого себя");
        up.reset();
        up.bind(1, Value(at));
        // A missing row and a Null parent both give 0, which ends the climb.
        at = up.step() && !up.isNull(0) ? up.columnInt(0) : 0;
    }
    return QString();
}

// "CustRep_RepGetProp" (var report): its name.
Value reportName(Session& s, QVector<Value>& a) {
    const qint64 report = existingReport(s, a[0]);
    return s.db().scalar(QStringLiteral("SELECT Name FROM CustRep_Rep WHERE id_Rep = ?"), {report});
}

// "CustRep_CatAdd" (report, name, parent, value, formal, functional, own object, flag, plan,
// counterparty): the new category's id.
Value addCategory(Session& s, QVector<Value>& a) {
    // The report is checked first because the parent check below compares against it.
    const qint64 report = existingReport(s, a[0]);
    const QString name = a[1].toString().trimmed();
    if (name.isEmpty())
        throw ServerFault(QStringLiteral("Не введено название"));
    // Any id that is not positive is stored as Null, so top-level categories have a single form in
    // the table.
    const Value parent = a[2].isNull() || a[2].toInt() <= 0 ? Value() : Value(a[2].toInt());
    // All three checks run while the list is being built; the first refusal in the order parent,
    // account, counterparty is the one reported.
    for (const QString& refusal :
         {parentRefusal(s, report, 0, parent), accountRefusal(s, a[6]), numberTextRefusal(s, a[9], true)})
        if (!refusal.isEmpty())
            throw ServerFault(refusal);
    // Keeps Null as Null; a plain toInt would be stored as a number and lose the difference
    // between unset and zero.
    auto whole = [](const Value& v) { return v.isNull() ? Value() : Value(v.toInt()); };
    // Blank text is stored as Null, and longer text is cut to the 255 characters the fields
    // declare.
    auto text = [](const Value& v) {
        return v.isNull() || v.toString().trimmed().isEmpty() ? Value() : Value(v.toString().left(255));
    };
    // The plan goes into a column of ten-thousandths, which "dsCCP" divides by 10000.0 on reading:
    // a plan of 12.5 is kept as 125000. The operation kind, order number and grouping flag are not
    // set here; they are given afterwards through the packet of "dsCCP".
    s.db().execute(
        QStringLiteral(
            "INSERT INTO CustRep_Cat (id_Rep, Name, PID, ExtStr, id_FormalDistrib, id_FuncDistrib, "
            "id_Acc, isCat, APlan_m4, F_id_ContrAgent) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {report, name.left(255), parent, text(a[3]), whole(a[4]), whole(a[5]),
         a[6].isNull() || a[6].toInt() <= 0 ? Value() : Value(a[6].toInt()), Value(a[7].toBool() ? 1 : 0),
         m4(a[8]), text(a[9])});
    // Must directly follow the insert: another insert on the same connection would replace this
    // id.
    return Value(s.db().lastInsertId());
}

// "CustRep_CatDel" (category): it goes with its values and every category below it.
Value deleteCategory(Session& s, QVector<Value>& a) {
    // A malformed, non-positive or unknown id answers 0 instead of throwing, and nothing is
    // deleted.
    qint64 id = 0;
    if (SentNumber::wholeOf(a[0], &id) != SentNumber::Status::Number || id <= 0 ||
        s.db().scalar(QStringLiteral("SELECT 1 FROM CustRep_Cat WHERE id_Cat = ?"), {id}).isNull())
        return Value(0);
    // Collects the category and all its descendants. UNION, unlike UNION ALL, drops ids already
    // found, so the recursion ends even if the parents form a ring.
    const QString branch = QStringLiteral("WITH RECURSIVE b(id) AS (SELECT ? UNION SELECT c.id_Cat FROM "
                                          "CustRep_Cat c JOIN b ON c.PID = b.id) ");
    // The values must go first: the branch is found through the category rows, and once those are
    // deleted the values of the lower categories could no longer be reached.
    s.db().execute(branch + QStringLiteral("DELETE FROM CustRep_Flt WHERE id_Cat IN (SELECT id FROM b)"),
                   {id});
    // One statement: the branch's parent keys are checked once it is gone whole.
    s.db().execute(branch + QStringLiteral("DELETE FROM CustRep_Cat WHERE id_Cat IN (SELECT id FROM b)"),
                   {id});
    return Value(1);
}

// The order follows the SELECT of categoryProvider, which delivers its columns by position; a new
// field has to be added at the same place in both. APlan is the plain amount, not the stored
// ten-thousandths.
QVector<SqlField> categoryFields() {
    return {{CatKey, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
            {RepKey, FieldType::Integer, 0, FieldParent},
            {QStringLiteral("Name"), FieldType::String, 255, 0},
            {QStringLiteral("PID"), FieldType::Integer, 0, 0},
            {QStringLiteral("ExtStr"), FieldType::String, 255, 0},
            {QStringLiteral("id_Acc"), FieldType::Integer, 0, 0},
            {QStringLiteral("F_id_ContrAgent"), FieldType::String, 255, 0},
            {QStringLiteral("id_FormalDistrib"), FieldType::Integer, 0, 0},
            {QStringLiteral("id_FuncDistrib"), FieldType::Integer, 0, 0},
            {QStringLiteral("APlan"), FieldType::Float, 0, 0},
            {QStringLiteral("isCat"), FieldType::Boolean, 0, 0},
            {QStringLiteral("F_OperVid"), FieldType::String, 255, 0},
            {QStringLiteral("OrdNum"), FieldType::Integer, 0, 0},
            {QStringLiteral("GrpOper"), FieldType::Boolean, 0, 0}};
}

// A change of an existing category: the same checks as an added one, in its own report.
void checkCategoryChange(PacketRow& row) {
    // The packet serves changes only. Insertion and deletion have their own methods, which check
    // the parent and take the whole branch along.
    if (row.kind() == RowChange::Kind::Insert)
        row.refuse(QStringLiteral("Раздел добавляется методом \"CustRep_CatAdd\""));
    if (row.kind() == RowChange::Kind::Delete)
        row.refuse(QStringLiteral("Раздел удаляется методом \"CustRep_CatDel\""));
    Session& s = row.session();
    // The report is read from the stored row, not taken from the packet, and must agree with the
    // report the packet was sent for. A category that no longer exists gives Null and is refused
    // here too.
    const Value report =
        s.db().scalar(QStringLiteral("SELECT id_Rep FROM CustRep_Cat WHERE id_Cat = ?"), {row.key().toInt()});
    if (report.isNull() || report.toInt() != row.stamp().toInt())
        row.refuse(QStringLiteral("Раздел с кодом %1 не из отчета %2")
                       .arg(row.key().toInt())
                       .arg(row.stamp().toInt()));
    // Only changed fields are checked, so an old value that would not pass today does not block an
    // edit of another field.
    if (row.changed(QStringLiteral("Name")) &&
        row.value(QStringLiteral("Name")).toString().trimmed().isEmpty())
        row.refuse(QStringLiteral("Не введено название"));
    QStringList refusals;
    // Passing the category's own id lets the check find a move below itself or below one of its
    // descendants.
    if (row.changed(QStringLiteral("PID")))
        refusals << parentRefusal(s, report.toInt(), row.key().toInt(), row.value(QStringLiteral("PID")));
    if (row.changed(QStringLiteral("id_Acc")))
        refusals << accountRefusal(s, row.value(QStringLiteral("id_Acc")));
    if (row.changed(QStringLiteral("F_id_ContrAgent")))
        refusals << numberTextRefusal(s, row.value(QStringLiteral("F_id_ContrAgent")), true);
    if (row.changed(QStringLiteral("F_OperVid")))
        refusals << numberTextRefusal(s, row.value(QStringLiteral("F_OperVid")), false);
    for (const QString& r : refusals)
        if (!r.isEmpty())
            row.refuse(r);
}

// "dsCCP": "@id_Cat" one category; -1 with "@id_Rep" every category of the report.
ProviderDef categoryProvider() {
    const QVector<SqlField> fields = categoryFields();
    // Only a positive "@id_Cat" or exactly -1 selects rows; 0 and other negative values give an
    // empty result. Categories without an order number come after the numbered ones, since "IS
    // NULL" sorts as 1 after 0; name and id settle ties.
    ProviderDef def = sqlProvider(
        names::provider::dsCCP, fields,
        QStringLiteral("SELECT c.id_Cat, c.id_Rep, c.Name, c.PID, c.ExtStr, c.id_Acc, c.F_id_ContrAgent, "
                       "c.id_FormalDistrib, c.id_FuncDistrib, c.APlan_m4 / 10000.0, c.isCat, c.F_OperVid, "
                       "c.OrdNum, c.GrpOper FROM CustRep_Cat c WHERE (:id_Cat > 0 AND c.id_Cat = :id_Cat) "
                       "OR (:id_Cat = -1 AND c.id_Rep = :id_Rep) "
                       "ORDER BY c.OrdNum IS NULL, c.OrdNum, c.Name, c.id_Cat"));
    def.openAccess = costReportRead();
    PacketSpec spec;
    spec.table = CatTable;
    spec.fields = fields;
    spec.keyFields = {CatKey};
    // The report id ties the packet's rows to their report. It is left out of the writable fields
    // below, so an edit cannot move a category to another report.
    spec.stampField = RepKey;
    spec.writable = {QStringLiteral("Name"),
                     QStringLiteral("PID"),
                     QStringLiteral("ExtStr"),
                     QStringLiteral("id_Acc"),
                     QStringLiteral("F_id_ContrAgent"),
                     QStringLiteral("id_FormalDistrib"),
                     QStringLiteral("id_FuncDistrib"),
                     QStringLiteral("APlan"),
                     QStringLiteral("isCat"),
                     QStringLiteral("F_OperVid"),
                     QStringLiteral("OrdNum"),
                     QStringLiteral("GrpOper")};
    // The client's field and the table column differ in name and scale; the SELECT above does the
    // opposite conversion.
    spec.columns.insert(QStringLiteral("APlan"), QStringLiteral("APlan_m4"));
    // Called for its exception only; the returned id is not needed.
    spec.checkParent = [](Session& s, const Value& stamp) { existingReport(s, stamp); };
    spec.before = checkCategoryChange;
    def.apply = packetWriter(spec);
    def.applyAccess = costReportWrite();
    return def;
}

// "dsCCFlt": the values of one category.
ProviderDef valueProvider() {
    // The same list describes the rows sent and the rows accepted back, and its order must match
    // the SELECT below.
    const QVector<SqlField> fields{
        {QStringLiteral("id_FLT"), FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
        {CatKey, FieldType::Integer, 0, FieldParent},
        {QStringLiteral("F_OperVid"), FieldType::String, 255, 0},
        {QStringLiteral("F_id_ContrAgent"), FieldType::String, 255, 0},
        {QStringLiteral("ExtStr"), FieldType::String, 255, 0}};
    ProviderDef def = sqlProvider(names::provider::dsCCFlt, fields,
                                  QStringLiteral("SELECT f.id_FLT, f.id_Cat, f.F_OperVid, f.F_id_ContrAgent, "
                                                 "f.ExtStr FROM CustRep_Flt f WHERE f.id_Cat = :id_Cat "
                                                 "ORDER BY f.id_FLT"));
    def.openAccess = costReportRead();
    PacketSpec spec;
    spec.table = QStringLiteral("CustRep_Flt");
    spec.fields = fields;
    spec.keyFields = {QStringLiteral("id_FLT")};
    spec.stampField = CatKey;
    // The category key is writable here, unlike the report key in "dsCCP": values are also
    // inserted through this packet, and a new row has to name its category.
    spec.writable = {CatKey, QStringLiteral("F_OperVid"), QStringLiteral("F_id_ContrAgent"),
                     QStringLiteral("ExtStr")};
    // Refuses a packet whose category does not exist, for example one deleted while its values
    // were being edited.
    spec.checkParent = [](Session& s, const Value& stamp) {
        if (s.db()
                .scalar(QStringLiteral("SELECT 1 FROM CustRep_Cat WHERE id_Cat = ?"), {stamp.toInt()})
                .isNull())
            throw ServerFault(QStringLiteral("Раздел с кодом %1 не существует").arg(stamp.toInt()));
    };
    // A deletion has no new values to check. Inserted and changed rows pass the same number checks
    // as the matching fields of a category.
    spec.before = [](PacketRow& row) {
        if (row.kind() == RowChange::Kind::Delete)
            return;
        QStringList refusals;
        if (row.changed(QStringLiteral("F_id_ContrAgent")))
            refusals << numberTextRefusal(row.session(), row.value(QStringLiteral("F_id_ContrAgent")), true);
        if (row.changed(QStringLiteral("F_OperVid")))
            refusals << numberTextRefusal(row.session(), row.value(QStringLiteral("F_OperVid")), false);
        for (const QString& r : refusals)
            if (!r.isEmpty())
                row.refuse(r);
    };
    def.apply = packetWriter(spec);
    def.applyAccess = costReportWrite();
    return def;
}

// --- "dsCRep" ---------------------------------------------------------------------------------------------

constexpr qint64 RateDifferenceRow = -11;
// Like the rate difference id, this one stands in id_Cat of a summary row and is accepted as
// "@id_X". Both are negative so that they cannot meet a real category id.
constexpr qint64 UndeterminedRow = -12;
// Accepted only as "@id_X". It takes in the operations of every category and of none, but leaves
// out the rate differences.
constexpr qint64 EveryOperation = -13;
// A second "@id_X" value with the same effect as UndeterminedRow.
constexpr qint64 Undetermined = -1000;

// A bound that was not sent stays at the end of the time range, so the period is open on that
// side.
struct CostPeriod {
    qint64 from = DateTime::MinMs;
    qint64 to = DateTime::MaxMs;
};

CostPeriod costPeriod(const Params& params) {
    CostPeriod p;
    const Value from = moment(paramValue(params, QStringLiteral("@DateFrom")), QStringLiteral("@DateFrom"));
    const Value to = moment(paramValue(params, QStringLiteral("@DateTo")), QStringLiteral("@DateTo"));
    if (!from.isNull())
        p.from = from.toInt();
    if (!to.isNull())
        p.to = to.toInt();
    return p;
}

// Keeps a branch without any plan apart from one whose plan is zero: the first gives Null, the
// second 0.
Value sumOrNull(double v, bool any) {
    return any ? Value(v) : Value();
}

// The second version's rows: the categories in tree order with their branch sums, the operations of a
// category that groups them, then the rate differences and the operations of no category.
void secondVersionRows(CostClassifier& cc, const CostPeriod& p, RowSink& sink) {
    // Every row written below fills these columns by position. XXX tells the row sorts apart: 0 a
    // category, 1 an operation, 2 a summary. ID and PID are numbers made for this answer, not
    // database keys; the category's own id is in id_Cat.
    static const QVector<FieldDef> fields =
        fieldDefs({{QStringLiteral("ID"), FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                   {QStringLiteral("PID"), FieldType::Integer},
                   {QStringLiteral("ALevel"), FieldType::Integer},
                   {QStringLiteral("XXX"), FieldType::Integer},
                   {QStringLiteral("OrdNum"), FieldType::Integer},
                   {QStringLiteral("GrpOper"), FieldType::Boolean},
                   {QStringLiteral("id_Cat"), FieldType::Integer},
                   {QStringLiteral("id_Oper"), FieldType::Integer},
                   {QStringLiteral("Name"), FieldType::String, 255},
                   {QStringLiteral("F_OperVid"), FieldType::String, 255},
                   {QStringLiteral("F_id_ContrAgent"), FieldType::String, 255},
                   {QStringLiteral("ExtStr"), FieldType::String, 255},
                   {QStringLiteral("id_FormalDistrib"), FieldType::Integer},
                   {QStringLiteral("id_FuncDistrib"), FieldType::Integer},
                   {QStringLiteral("id_Acc"), FieldType::Integer},
                   {QStringLiteral("DateCreate"), FieldType::DateTime},
                   {QStringLiteral("S_IN"), FieldType::Float},
                   {QStringLiteral("S_OUT"), FieldType::Float},
                   {QStringLiteral("APlan"), FieldType::Float},
                   {QStringLiteral("OperVid"), FieldType::Integer}});
    const QVector<CostClassifier::Category>& cats = cc.categories();
    const int n = static_cast<int>(cats.size());
    // These lists run parallel to the classifier's categories: index i is the same category in all
    // of them.
    QVector<double> in(n, 0), out(n, 0);
    QVector<bool> seen(n, false);
    QVector<QVector<CostClassifier::Operation>> grouped(n);
    double rateIn = 0, rateOut = 0, noneIn = 0, noneOut = 0;
    bool anyRate = false, anyNone = false;
    QVector<bool> groups(n, false);
    bool anyGroup = false;
    for (int i = 0; i < n; ++i) {
        // Setting 13 is the grouping flag, as its use in the GrpOper column below shows.
        groups[i] = cats[i].settings[13].toBool();
        anyGroup = anyGroup || groups[i];
    }
    // The third argument is true only when some category lists its operations. The rows of such
    // operations need a label and a kind; the sums alone do not.
    cc.classify(p.from, p.to, anyGroup, [&](const CostClassifier::Operation& op, int cat) {
        // A category index picks that category's sum. A negative value goes to the rate
        // differences or, for anything else, to the operations of no category.
        double& inSum = cat >= 0 ? in[cat] : (cat == CostClassifier::RateDifference ? rateIn : noneIn);
        double& outSum = cat >= 0 ? out[cat] : (cat == CostClassifier::RateDifference ? rateOut : noneOut);
        (op.incoming ? inSum : outSum) += op.sum;
        if (cat >= 0) {
            seen[cat] = true;
            // The operation is kept at the category it was assigned to and not at the parents, so
            // it is listed once even when several levels group.
            if (groups[cat])
                grouped[cat].append(op);
        } else if (cat == CostClassifier::RateDifference) {
            anyRate = true;
        } else {
            anyNone = true;
        }
    });
    // Branch sums: children come after their parents, so a backward pass adds each into its parent.
    QVector<double> plan(n, 0);
    QVector<bool> hasPlan(n, false);
    for (int i = 0; i < n; ++i) {
        hasPlan[i] = !cats[i].settings[9].isNull();
        plan[i] = cats[i].settings[9].toDouble();
    }
    // For a chain A, B, C with own sums 0, 5 and 7, the pass first makes B 12 and then A 12.
    // Running forwards, A would get only 5, because B would be added before it had received C.
    for (int i = n - 1; i >= 0; --i) {
        const int up = cats[i].parentIndex;
        if (up < 0)
            continue;
        in[up] += in[i];
        out[up] += out[i];
        seen[up] = seen[up] || seen[i];
        // A parent's own plan is added to those below it: 100 on the parent with 30 and 20 on its
        // children shows 150.
        plan[up] += plan[i];
        hasPlan[up] = hasPlan[up] || hasPlan[i];
    }
    sink.fields(fields);
    // One counter numbers categories, operations and summaries alike, which keeps ID unique over
    // the whole answer.
    qint64 nextId = 1;
    QVector<qint64> rowId(n, 0);
    for (int i = 0; i < n; ++i) {
        const CostClassifier::Category& c = cats[i];
        const Row& st = c.settings;
        rowId[i] = nextId++;
        // Uses the row number of the parent, which is already set because parents come before
        // their children. The settings are read by position, so a change of their order in the
        // classifier would silently shift these columns.
        sink.row({Value(rowId[i]),
                  c.parentIndex < 0 ? Value() : Value(rowId[c.parentIndex]),
                  Value(c.depth),
                  Value(0),
                  st[12],
                  Value(st[13].toBool()),
                  Value(c.id),
                  Value(),
                  st[2],
                  st[11],
                  st[6],
                  st[4],
                  st[7],
                  st[8],
                  st[5],
                  Value(),
                  Value(in[i]),
                  Value(out[i]),
                  sumOrNull(plan[i], hasPlan[i]),
                  Value()});
        // Listed right below their category and ahead of its child categories, one level deeper.
        // They detail sums already counted in the category row and must not be added to it again.
        for (const CostClassifier::Operation& op : grouped[i])
            sink.row({Value(nextId++),
                      Value(rowId[i]),
                      Value(c.depth + 1),
                      Value(1),
                      Value(),
                      Value(false),
                      Value(c.id),
                      Value(op.id),
                      Value(op.label),
                      Value(),
                      Value(),
                      Value(),
                      Value(),
                      Value(),
                      Value(),
                      Value(DateTime{op.date}),
                      op.incoming ? Value(op.sum) : Value(0.0),
                      op.incoming ? Value(0.0) : Value(op.sum),
                      Value(),
                      Value(op.kind)});
    }
    // Summary rows have no parent and stand beside the top categories. Their sums are contained in
    // no category row, so they have to be added to the top rows to reach the total.
    auto summary = [&](qint64 id, const char* name, double sIn, double sOut) {
        sink.row({Value(nextId++), Value(),    Value(0),
                  Value(2),        Value(),    Value(false),
                  Value(id),       Value(),    Value(QString::fromUtf8(name)),
                  Value(),         Value(),    Value(),
                  Value(),         Value(),    Value(),
                  Value(),         Value(sIn), Value(sOut),
                  Value(),         Value()});
    };
    // Depends on whether such operations occurred, not on the sums, so the row also appears when
    // its sums are zero.
    if (anyRate)
        summary(RateDifferenceRow, "Курсовые разницы", rateIn, rateOut);
    if (anyNone)
        summary(UndeterminedRow, "Не определенные операции", noneIn, noneOut);
}

// The rate of the US dollar in roubles on the operation's day, read once per day.
class DollarRate {
public:
    explicit DollarRate(Database& db) : m_db(db) {
        // A dollar entry of the costing business wins over a shared one: "id_Bsn IS NULL" is 0 for
        // the former and sorts first.
        m_currency = db.scalar(QStringLiteral("SELECT Id_Currency FROM Crn_Currency WHERE ISOCode = 'USD' "
                                              "AND (id_Bsn IS NULL OR id_Bsn = ?) ORDER BY id_Bsn IS NULL, "
                                              "Id_Currency LIMIT 1"),
                               {names::id::CostingBusiness});
        m_base = Figures::businessCurrency(db, Value(names::id::CostingBusiness));
    }
    Value at(qint64 ms) {
        // All moments of one day share a key, so many payments on a day cost one lookup.
        const qint64 day = DateTime{ms}.dayStart().ms;
        auto it = m_days.constFind(day);
        if (it != m_days.constEnd())
            return *it;
        Value rate;
        if (!m_currency.isNull()) {
            const Value business(names::id::CostingBusiness);
            // The rate is taken at the end of the day, which makes the answer independent of the
            // payment that asked first.
            const Value usd = Figures::rateAt(m_db, m_currency, business, DateTime{day}.dayEnd().ms);
            // Without a base currency the dollar's rate is used as it stands, by dividing by 1.
            const Value base = m_base.isNull()
                                   ? Value(1.0)
                                   : Figures::rateAt(m_db, m_base, business, DateTime{day}.dayEnd().ms);
            // Dividing gives the price of one dollar in the base currency: rates of 90 and 1 give
            // 90, rates of 1 and 0.0125 give 80. The test on the base protects this division, the
            // one on the dollar the division by the result in firstVersionRows.
            if (!usd.isNull() && !base.isNull() && base.toDouble() != 0 && usd.toDouble() != 0)
                rate = Value(usd.toDouble() / base.toDouble());
        }
        // A Null is remembered as well, so a day without a rate is not looked up again.
        m_days.insert(day, rate);
        return rate;
    }

private:
    // Held by reference: the database must outlive this object.
    Database& m_db;
    Value m_currency;
    Value m_base;
    QHash<qint64, Value> m_days;
};

// The first version's rows: each top-level category with the payments of its branch below it.
void firstVersionRows(Session& s, CostClassifier& cc, const CostPeriod& p, RowSink& sink) {
    static const QVector<FieldDef> fields =
        fieldDefs({{QStringLiteral("ID"), FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                   {QStringLiteral("PID"), FieldType::Integer},
                   {CatKey, FieldType::Integer},
                   {QStringLiteral("XXX"), FieldType::Integer},
                   {QStringLiteral("id_Oper"), FieldType::Integer},
                   {QStringLiteral("LS"), FieldType::String, 255},
                   {QStringLiteral("SRub"), FieldType::Float},
                   {QStringLiteral("DateCreate"), FieldType::DateTime},
                   {QStringLiteral("RateCB"), FieldType::Float},
                   {QStringLiteral("S_USD"), FieldType::Float},
                   {QStringLiteral("OperVid"), FieldType::Integer}});
    const QVector<CostClassifier::Category>& cats = cc.categories();
    const int n = static_cast<int>(cats.size());
    // For each category, the index of its top-level ancestor. One forward pass is enough because a
    // parent's entry is filled before its children ask for it: with B under A and C under B, C
    // takes over A from B.
    QVector<int> top(n, -1);
    for (int i = 0; i < n; ++i)
        top[i] = cats[i].parentIndex < 0 ? i : top[cats[i].parentIndex];
    QVector<QVector<CostClassifier::Operation>> payments(n);
    // Payments gather at the top category whatever their depth. Rate differences and operations of
    // no category have a negative index and do not appear in this version.
    cc.classify(p.from, p.to, true, [&](const CostClassifier::Operation& op, int cat) {
        if (cat >= 0)
            payments[top[cat]].append(op);
    });
    DollarRate dollar(s.db());
    sink.fields(fields);
    qint64 nextId = 1;
    for (int i = 0; i < n; ++i) {
        if (cats[i].parentIndex >= 0)
            continue;
        const qint64 catRow = nextId++;
        double total = 0;
        // Outgoing sums count as negative: 100 in and 30 out give 70. A category without payments
        // still gets its row, with 0.
        for (const CostClassifier::Operation& op : payments[i])
            total += op.incoming ? op.sum : -op.sum;
        sink.row({Value(catRow), Value(), Value(cats[i].id), Value(0), Value(), cats[i].settings[2],
                  Value(total), Value(), Value(), Value(), Value()});
        for (const CostClassifier::Operation& op : payments[i]) {
            const double rub = op.incoming ? op.sum : -op.sum;
            const Value rate = dollar.at(op.date);
            // SRub keeps its sign, and S_USD follows it: -900 at a rate of 90 gives -10. With no
            // rate for the day both RateCB and S_USD are Null, while the payment itself stays
            // listed.
            sink.row({Value(nextId++), Value(catRow), Value(cats[i].id), Value(1), Value(op.id),
                      Value(op.label.left(255)), Value(rub), Value(DateTime{op.date}), rate,
                      rate.isNull() ? Value() : Value(rub / rate.toDouble()), Value(op.kind)});
        }
    }
}

// The operations behind a row of the second version, as archive rows with their two sums.
void detailRows(Session& s, CostClassifier& cc, const CostPeriod& p, qint64 x, RowSink& sink) {
    // The two sums are appended after the archive columns, in the same place as the two CASE
    // columns of the SELECT below.
    static const QVector<FieldDef> fields = [] {
        QVector<SqlField> f = ArcRowShape::fields();
        f.append({QStringLiteral("S_IN"), FieldType::Float, 0, FieldReadOnly});
        f.append({QStringLiteral("S_OUT"), FieldType::Float, 0, FieldReadOnly});
        return fieldDefs(f);
    }();
    QVector<bool> wanted(cc.categories().size(), false);
    // Marks the category and everything below it, in line with the branch sums of the report. An
    // id outside this report marks nothing, so the answer is empty.
    if (x > 0) {
        const int at = cc.indexOf(x);
        if (at >= 0)
            for (int i : cc.branch(at))
                wanted[i] = true;
    }
    QJsonArray ids;
    // The conditions mirror the way secondVersionRows distributes its sums, so both must change
    // together. Only the ids are kept here, hence no operation details are asked for.
    cc.classify(p.from, p.to, false, [&](const CostClassifier::Operation& op, int cat) {
        bool take = false;
        if (x == EveryOperation)
            take = cat != CostClassifier::RateDifference;
        else if (x == Undetermined || x == UndeterminedRow)
            take = cat == CostClassifier::NoCategory;
        else if (x == RateDifferenceRow)
            take = cat == CostClassifier::RateDifference;
        else
            take = cat >= 0 && wanted[cat];
        if (take)
            ids.append(op.id);
    });
    // The ids travel as one JSON array in a single parameter, so their number is not bound by the
    // limit on SQL parameters. The user condition can drop operations that the report has summed,
    // so the listed rows may come to less than the figure they explain.
    const QString sql =
        QStringLiteral("SELECT ") + ArcRowShape::columns(QStringLiteral("a")) +
        QStringLiteral(", CASE WHEN a.OperTypeIn <> 0 THEN a.OperSumCalced ELSE 0 END, "
                       "CASE WHEN a.OperTypeIn <> 0 THEN 0 ELSE a.OperSumCalced END "
                       "FROM v_ArcRow a WHERE a.id_Oper IN (SELECT value FROM json_each(:ids)) "
                       "AND a.is_Mirr = 0 AND ") +
        ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
        QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.id_OperWare");
    Statement st = s.db().prepare(sql);
    st.bind(":ids", Value(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))));
    st.bind(":u", Value(s.userId()));
    streamRows(st, fields, sink);
}

ProviderDef reportProvider() {
    ProviderDef def;
    def.name = names::provider::dsCRep;
    def.openAccess = costReportRead();
    def.open = [](Session& s, Params& params, RowSink& sink) {
        // Checked before the classifier is created, so an unknown report gives a clear error
        // instead of an empty answer.
        const qint64 report = existingReport(s, paramValue(params, QStringLiteral("@id_Rep")));
        const CostPeriod period = costPeriod(params);
        const Value v = paramValue(params, QStringLiteral("@V"));
        const Value x = paramValue(params, QStringLiteral("@id_X"));
        CostClassifier cc(s.db(), report);
        // A missing "@V", or any number but 2, selects the first version, which ignores "@id_X".
        if (v.isNull() || SentNumber::whole(v, QStringLiteral("@V")) != 2)
            return firstVersionRows(s, cc, period, sink);
        // A missing "@id_X" counts as -1 and asks for the whole report; any other value asks for
        // the operations behind one row.
        const qint64 what = x.isNull() ? -1 : SentNumber::whole(x, QStringLiteral("@id_X"));
        if (what == -1)
            return secondVersionRows(cc, period, sink);
        detailRows(s, cc, period, what, sink);
    };
    return def;
}

} // namespace

// The fixed argument counts matter to the handlers: they index the argument list without checking
// its size, addCategory up to a[9]. "dsCRep" has no apply function, so it can only be read.
void CostCatFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(reportProvider());
    reg.addProvider(categoryProvider());
    reg.addProvider(valueProvider());
    reg.addMethod({.name = names::method::CustRep_RepGetProp,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = reportName,
                   .access = costReportRead()});
    reg.addMethod({.name = names::method::CustRep_CatAdd,
                   .minArgs = 10,
                   .maxArgs = 10,
                   .handler = addCategory,
                   .access = costReportWrite()});
    reg.addMethod({.name = names::method::CustRep_CatDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = deleteCategory,
                   .access = costReportWrite()});
}

} // namespace ravel::server
