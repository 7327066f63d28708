#include "server/filter/FltSearchFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/filter/FilterUniverse.h"
#include "server/filter/QueryTextParser.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace ravel::server {

namespace {

// Every search runs in the universe of operations, the one the filter window opens.
constexpr int SearchUniverse = 1;

struct SetTexts {
    QString sql;
    QString ext;
    bool hasSql = false;
};

QString textParam(const Param& p) {
    if (p.value.kind() != Value::Kind::String)
        throw ServerFault(QStringLiteral("Параметр «%1» должен быть текстом").arg(p.name));
    return p.value.asString();
}

// The root's columns that an index of the kept archive rows K serves alone (0005). A counterparty's rows
// lie in the table's order in its index; a range of sums does not, and is read through its operations.
const QVector<FltIndexedColumn> IndexedColumns{
    {QStringLiteral("id_ContrAgent"), QString()},
    {QStringLiteral("SummOper"), QStringLiteral("K.SummOper_m4 / 10000.0")}};

// The search's condition on the root row T<root>.
struct SetsSql {
    QString any;   // "(set 0) OR (set 1) ..."
    bool narrowed; // a single set whose condition one of those indexes serves
    QString keyed; // that set's conditions over K that choose its operations, or empty
};

// Each set's task query and extra-data lines; at least one set, at most MaxSets.
SetsSql setsCondition(QueryTextParser& parser, const Params& params) {
    static const QRegularExpression numbered(QStringLiteral("^@(SQLText|FltExtPatam)([0-9]{1,4})$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QMap<int, SetTexts> sets;
    QMap<int, QString> spelt;
    for (const Param& p : params) {
        const QRegularExpressionMatch m = numbered.match(p.name);
        if (!m.hasMatch() || p.value.isNull())
            continue;
        const int n = m.captured(2).toInt();
        const bool task = m.captured(1).compare(QLatin1String("SQLText"), Qt::CaseInsensitive) == 0;
        const QString key = (task ? QStringLiteral("t") : QStringLiteral("e")) + QString::number(n);
        if (spelt.contains(n) && spelt.value(n).contains(key))
            throw ServerFault(QStringLiteral("Параметр «%1» задан дважды").arg(p.name));
        spelt[n] += key + QLatin1Char(' ');
        SetTexts& s = sets[n];
        if (task) {
            s.sql = textParam(p);
            s.hasSql = true;
        } else {
            s.ext = textParam(p);
        }
        if (sets.size() > FltSearchFamily::MaxSets)
            throw ServerFault(QStringLiteral("Слишком много наборов условий: допускается не более %1")
                                  .arg(FltSearchFamily::MaxSets));
    }
    if (sets.isEmpty())
        throw ServerFault(QStringLiteral("Не заданы условия поиска"));
    QStringList any;
    parser.setIndexedColumns(IndexedColumns);
    SetsSql out{QString(), false, QString()};
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        if (!it->hasSql)
            throw ServerFault(
                QStringLiteral("Для параметра «@FltExtPatam%1» не задан «@SQLText%1»").arg(it.key()));
        const QString task = parser.taskCondition(it->sql, QStringLiteral("@SQLText%1").arg(it.key()));
        const QString ext = parser.extCondition(it->ext, QStringLiteral("@FltExtPatam%1").arg(it.key()));
        if (sets.size() == 1) {
            out.narrowed = parser.narrowedByIndex();
            out.keyed = parser.keyedCondition();
        }
        any << QStringLiteral("(%1 AND %2)").arg(task, ext);
    }
    out.any = any.join(QStringLiteral(" OR "));
    return out;
}

qint64 businessOf(const Params& params) {
    const Value b = paramValue(params, QStringLiteral("@id_business"));
    if (b.isNull())
        throw ServerFault(QStringLiteral("Не выбран бизнес"));
    return SentNumber::whole(b, QStringLiteral("@id_business"));
}

// The rows of the root the search may show: the business asked for, seen by the session user.
QString shownRows(const FilterUniverse& u) {
    const QString r = QStringLiteral("T%1").arg(u.root().id);
    return QStringLiteral(" FROM %1 %2").arg(u.root().table, r);
}

// Without statistics the planner takes the business's index of dates for any search of one business; a set
// that an index of its own serves better is read by that one (the business then compared row by row), or
// through the operations that index chooses, their rows read by the operation's index.
QString shownWhere(const FilterUniverse& u, const SetsSql& sets) {
    const QString r = QStringLiteral("T%1").arg(u.root().id);
    QString where = QStringLiteral(" WHERE %1%2.id_business = :fb AND ")
                        .arg(sets.narrowed ? QStringLiteral("+") : QString(), r) +
                    ArcRowShape::visibleTo(r, QStringLiteral(":fu"));
    if (!sets.keyed.isEmpty())
        where += QStringLiteral(" AND %1.%2 IN (SELECT K.id_Oper FROM op_ArcLine K WHERE %3)")
                     .arg(r, u.root().keyField, sets.keyed);
    return where + QStringLiteral(" AND (%1)").arg(sets.any);
}

// The parser's values that the statement names (a keyed condition left out leaves its own unnamed).
void bindParsed(Statement& st, const QueryTextParser& parser) {
    for (const auto& [name, value] : parser.bindings())
        if (st.parameterIndex(name) != 0)
            st.bind(name, value);
}

void bindSearch(Statement& st, Session& s, qint64 business, const QueryTextParser& parser) {
    st.bind(":fb", Value(business));
    st.bind(":fu", Value(s.userId()));
    bindParsed(st, parser);
}

// Operations taken one by one from an index cost a sort of their rows; past an eighth of the kept rows'
// extent the business's index of dates reads them faster, in order. Counting stops at that bound; below
// a thousand rows either way is quick.
void keepKeyedIfFew(Database& db, const QueryTextParser& parser, SetsSql& sets) {
    if (sets.keyed.isEmpty())
        return;
    const qint64 bound =
        std::max<qint64>(db.scalar(QStringLiteral("SELECT max(rowid) FROM op_ArcLine")).toInt() / 8, 1000);
    Statement st =
        db.prepare(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM op_ArcLine K WHERE %1 LIMIT :bound)")
                       .arg(sets.keyed));
    st.bind(":bound", Value(bound + 1));
    bindParsed(st, parser);
    if (st.step() && st.columnInt(0) <= bound)
        return;
    sets.keyed.clear();
    sets.narrowed = false;
}

Access searchRight() {
    return Access::read({func::ArchiveView}, BusinessOf::param(QStringLiteral("@id_business")));
}

ProviderDef foundOperations() {
    ProviderDef def;
    def.name = names::provider::dsGetData2;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = fieldDefs(ArcRowShape::fields());
        const qint64 business = businessOf(params);
        const FilterUniverse u = FilterUniverse::load(s.db(), SearchUniverse);
        QueryTextParser parser(u);
        SetsSql sets = setsCondition(parser, params);
        keepKeyedIfFew(s.db(), parser, sets);
        const QString r = QStringLiteral("T%1").arg(u.root().id);
        Statement st = s.db().prepare(
            QStringLiteral("SELECT ") + ArcRowShape::columns(r) + shownRows(u) + shownWhere(u, sets) +
            QStringLiteral(" ORDER BY %1.DateCreate, %1.id_Oper, %1.is_Mirr, %1.id_OperWare").arg(r));
        bindSearch(st, s, business, parser);
        streamRows(st, fields, sink);
    };
    def.openAccess = searchRight();
    return def;
}

ProviderDef groupingRows() {
    ProviderDef def;
    def.name = names::provider::dsGetDataTree;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const qint64 business = businessOf(params);
        const FilterUniverse u = FilterUniverse::load(s.db(), SearchUniverse);
        QueryTextParser parser(u);
        const Value tree = paramValue(params, QStringLiteral("@TreeSQL"));
        if (tree.isNull())
            throw ServerFault(QStringLiteral("Не задан запрос группировки"));
        if (tree.kind() != Value::Kind::String)
            throw ServerFault(QStringLiteral("Параметр «@TreeSQL» должен быть текстом"));
        const FltTreeQuery q = parser.treeQuery(tree.asString(), QStringLiteral("@TreeSQL"));
        SetsSql sets = setsCondition(parser, params);
        keepKeyedIfFew(s.db(), parser, sets);
        // The rows are chosen in a subquery the planner keeps whole (a LIMIT keeps it from being merged
        // into the grouping): there it leaves out the archive row's joins that no column reads, which
        // a grouping query over the same joins would make for every row.
        QStringList values;
        for (int i = 0; i < q.values.size(); ++i)
            values << QStringLiteral("%1 AS V%2").arg(q.values[i]).arg(i);
        QStringList columns;
        QStringList order;
        for (int i = 0; i < q.values.size(); ++i) {
            if (i < q.groupColumns) {
                columns << QStringLiteral("V%1").arg(i);
                order << QString::number(i + 1);
            } else {
                columns << QStringLiteral("%1(V%2)").arg(q.functions[i - q.groupColumns]).arg(i);
            }
        }
        QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                      QStringLiteral(" FROM (SELECT ") + values.join(QStringLiteral(", ")) + shownRows(u) +
                      parser.joinSql(q.joins) + shownWhere(u, sets) + QStringLiteral(" LIMIT -1)");
        if (q.groupColumns > 0)
            sql += QStringLiteral(" GROUP BY ") + columns.mid(0, q.groupColumns).join(QStringLiteral(", ")) +
                   QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        Statement st = s.db().prepare(sql);
        bindSearch(st, s, business, parser);
        streamRows(st, q.fields, sink);
    };
    def.openAccess = searchRight();
    return def;
}

} // namespace

void FltSearchFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(foundOperations());
    reg.addProvider(groupingRows());
}

} // namespace ravel::server
