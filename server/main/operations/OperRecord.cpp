#include "server/main/operations/OperRecord.h"

#include "common/Funcs.h"
#include "server/db/Database.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace ravel::server {

namespace {

// Per session, whichever connection its requests borrow; rolled back with the level that changed it, so
// a save rolled back leaves the version the session had seen before it.
KeptMap& seenOf(Session& s) {
    return s.kept(Session::Kept::OperSeen);
}

// The version of every operation of a table of ids (its column id_Oper), as the session has now seen it.
void recordSeenOf(Session& s, const QString& idTable) {
    Statement st = s.db().prepare(
        QStringLiteral("SELECT o.id_Oper, o.ver FROM %1 k JOIN op_Oper2 o ON o.id_Oper = k.id_Oper")
            .arg(idTable));
    KeptMap& seen = seenOf(s);
    while (st.step())
        seen.set(st.column(0).toInt(), st.column(1).toInt());
}

// A string value as QJsonDocument writes it: quotes, backslashes and control characters escaped.
void appendJsonString(QString& out, const QString& text) {
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != u'"' && u != u'\\') {
            out += c;
            continue;
        }
        out += QLatin1Char('\\');
        switch (u) {
        case u'"':
            out += QLatin1Char('"');
            break;
        case u'\\':
            out += QLatin1Char('\\');
            break;
        case 0x8:
            out += QLatin1Char('b');
            break;
        case 0xc:
            out += QLatin1Char('f');
            break;
        case 0xa:
            out += QLatin1Char('n');
            break;
        case 0xd:
            out += QLatin1Char('r');
            break;
        case 0x9:
            out += QLatin1Char('t');
            break;
        default:
            out += QStringLiteral("u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        }
    }
    out += QLatin1Char('"');
}

// A cell as QJsonDocument writes the QJsonValue of it (numbers at full precision, a text as a string).
void appendJsonValue(QString& out, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
        out += QLatin1String("null");
        break;
    case Value::Kind::Boolean:
        out += v.asBool() ? QLatin1String("true") : QLatin1String("false");
        break;
    case Value::Kind::Integer:
        out += QString::number(v.asInt());
        break;
    case Value::Kind::Float:
        out += std::isfinite(v.asFloat())
                   ? QString::fromLatin1(QByteArray::number(v.asFloat(), 'g', QLocale::FloatingPointShortest))
                   : QStringLiteral("null");
        break;
    default:
        appendJsonString(out, v.toString());
    }
}

// The rows of a statement as a JSON array of objects with the column names as keys in the statement's
// order, written as QJsonDocument writes them compact.
QString jsonRows(Statement& st) {
    QString out(QLatin1Char('['));
    bool firstRow = true;
    while (st.step()) {
        out += firstRow ? QLatin1String("{") : QLatin1String(",{");
        firstRow = false;
        for (int i = 0; i < st.columnCount(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            appendJsonString(out, st.columnName(i));
            out += QLatin1Char(':');
            appendJsonValue(out, st.column(i));
        }
        out += QLatin1Char('}');
    }
    out += QLatin1Char(']');
    return out;
}

// The operation's rows of a table, whose id is key (a parameter or a column), as an SQL expression giving a
// JSON array of objects with the column names as keys.
QString rowsJsonExpr(Database& db, const QString& table, const QString& order, const QString& key) {
    QStringList pairs;
    for (const QString& column : db.columnsOf(table))
        pairs << QStringLiteral("'%1', t.\"%1\"").arg(column);
    return QStringLiteral(
               "(SELECT COALESCE(json_group_array(json(o)), '[]') FROM (SELECT json_object(%1) AS o "
               "FROM %2 t WHERE t.id_Oper = %3 ORDER BY %4))")
        .arg(pairs.join(QStringLiteral(", ")), table, key, order);
}

QString jsonRowsOf(Database& db, const QString& table, const QString& order, qint64 id) {
    const QString sql = db.schemaText(QStringLiteral("OperRecord rows ") + table, [&]() -> QString {
        return QStringLiteral("SELECT ") + rowsJsonExpr(db, table, order, QStringLiteral("?"));
    });
    return db.scalar(sql, {Value(id)}).toString();
}

// The part of the picture snapshot() takes, as one SQL expression over the operation whose id is key, so
// that SQLite builds the pictures of many operations in one statement. The header is concatenated, not a
// json_object, whose arguments are limited in number; its keys come sorted as in snapshot().
QString snapshotExpr(Database& db, const QString& key) {
    QStringList header = db.columnsOf(QStringLiteral("op_Oper2"));
    std::sort(header.begin(), header.end());
    for (QString& column : header)
        column = QStringLiteral("'\"%1\":' || json_quote(h.\"%1\")").arg(column);
    const QString headerExpr =
        QStringLiteral("(SELECT '[{' || %1 || '}]' FROM op_Oper2 h WHERE h.id_Oper = %2)")
            .arg(header.join(QStringLiteral(" || ',' || ")), key);
    return QStringLiteral("'{\"budget\":' || %1 || ',\"extra\":' || %2 || ',\"header\":' || %3 || '}'")
        .arg(rowsJsonExpr(db, QStringLiteral("BJ_OperRel"), QStringLiteral("id_BJ_Obj"), key),
             rowsJsonExpr(db, QStringLiteral("op_OperExtData"), QStringLiteral("Type, NumPrm"), key),
             headerExpr);
}

// The lines of the picture before the change that made version ?2 of operation ?1: a line's state before
// the first change from ?2 on that touched it (none: it did not exist), else its state now.
QString linesAtExpr(Database& db) {
    QStringList pairs;
    for (const QString& column : db.columnsOf(QStringLiteral("op_OperWare")))
        pairs << QStringLiteral("'%1', t.\"%1\"").arg(column);
    return QStringLiteral("SELECT COALESCE(json_group_array(json(o)), '[]') FROM (SELECT k, o FROM ("
                          "SELECT id_OperWare AS k, Line AS o, MIN(ver) FROM op_OperHistLine "
                          "WHERE id_Oper = ?1 AND ver >= ?2 GROUP BY id_OperWare "
                          "UNION ALL SELECT t.id_OperWare, json_object(%1), NULL FROM op_OperWare t "
                          "WHERE t.id_Oper = ?1 AND t.id_OperWare NOT IN "
                          "(SELECT id_OperWare FROM op_OperHistLine WHERE id_Oper = ?1 AND ver >= ?2)) "
                          "WHERE o IS NOT NULL ORDER BY k)")
        .arg(pairs.join(QStringLiteral(", ")));
}

// A picture without lines and its lines as one JSON object, keys in the order the whole picture had.
QString withLines(const QString& picture, const QString& lines) {
    return picture.left(picture.lastIndexOf(QLatin1Char('}'))) + QStringLiteral(",\"lines\":") + lines +
           QLatin1Char('}');
}

// The operations created or changed in the transaction the client holds, by the number of that
// transaction; rolled back with it.
void noteHeld(Session& s, qint64 id) {
    if (s.held().depth() > 0)
        s.kept(Session::Kept::OperNoted).set(id, qint64(s.held().serial()));
}

bool notedInHeld(Session& s, qint64 id) {
    return s.held().depth() > 0 && s.kept(Session::Kept::OperNoted).value(id) == qint64(s.held().serial());
}

void history(Session& s, qint64 id, qint64 ver, const QString& action, const QString& before) {
    s.db().execute(
        QStringLiteral("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {id, ver, DateTime::now().ms, s.userId(), action, before.isEmpty() ? Value() : Value(before)});
}

} // namespace

Access OperRecord::access(BusinessOf where) {
    return Access::write(
        {func::WareOps, func::FinanceOps, func::OffsetOps, func::OpeningBalances, func::Reservation},
        std::move(where));
}

QString OperRecord::refusalText(int refusal) {
    switch (refusal) {
    case Stale:
        return QStringLiteral("Операция изменена другим пользователем после того, как была прочитана");
    case Closed:
        return QStringLiteral("Операция завизирована, удалена или лежит в закрытом дне: изменить ее нельзя");
    default:
        return QStringLiteral("Недостаточно прав для изменения операции");
    }
}

void OperRecord::noSuchOperation(qint64 id) {
    throw ServerFault(QStringLiteral("Операция с кодом %1 не существует").arg(id));
}

void OperRecord::businessUnchangeable() {
    throw ServerFault(QStringLiteral("Бизнес операции изменить нельзя"));
}

void OperRecord::noWareLines() {
    throw ServerFault(QStringLiteral("У операции этого вида нет строк товаров"));
}

QString OperRecord::noSuchMeasure(qint64 measure) {
    return QStringLiteral("Единица измерения с кодом %1 не существует").arg(measure);
}

std::optional<OperRecord::Head> OperRecord::load(Database& db, qint64 id) {
    const QVector<Row> rows = db.query(
        QStringLiteral(
            "SELECT id_business, OperVid, DateCreate, ver, CheckDate IS NOT NULL, Deleted, HidedOper "
            "FROM op_Oper2 WHERE id_Oper = ?"),
        {id});
    if (rows.isEmpty())
        return std::nullopt;
    const Row& r = rows.first();
    Head h;
    h.id = id;
    h.business = r[0].toInt();
    h.kind = static_cast<int>(r[1].toInt());
    h.moment = r[2].toInt();
    h.ver = r[3].toInt();
    h.visaed = r[4].toInt() != 0;
    h.deleted = r[5].toInt() != 0;
    h.revision = r[6].toInt() != 0;
    return h;
}

bool OperRecord::mayWrite(Session& s, int kind, qint64 business) {
    const Value func = s.db().scalar(QStringLiteral("SELECT FuncNew FROM op_Vid WHERE OperVid = ?"), {kind});
    if (func.isNull())
        return false;
    return RightsGuard::requireRight(s, {static_cast<int>(func.toInt())}, Value(business));
}

int OperRecord::writable(Session& s, const Head& head) {
    if (!sees(s, head.id) || !mayWrite(s, head.kind, head.business))
        return Refused;
    if (head.visaed || head.deleted || head.revision || Figures::blocked(s.db(), head.business, head.moment))
        return Closed;
    const std::optional<qint64> seen = seenOf(s).value(head.id);
    // An operation this session never read is written as sent: a client that reconnected has a new session.
    if (seen && *seen != head.ver)
        return Stale;
    return 0;
}

bool OperRecord::sees(Session& s, qint64 id) {
    static const QString sql = QStringLiteral("SELECT COUNT(*) FROM op_Oper2 o WHERE o.id_Oper = :op AND ") +
                               ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":u"));
    Statement st = s.db().prepare(sql);
    st.bind(":op", Value(id));
    st.bind(":u", Value(s.userId()));
    return st.scalar().toInt() > 0;
}

void OperRecord::recordSeen(Session& s, qint64 id, qint64 ver) {
    seenOf(s).set(id, ver);
}

QString OperRecord::snapshot(Database& db, qint64 id) {
    // The header's keys come sorted, as a QJsonObject keeps them; budget and extra data in one statement.
    const QString headerSql = db.schemaText(QStringLiteral("OperRecord header"), [&]() -> QString {
        QStringList columns = db.columnsOf(QStringLiteral("op_Oper2"));
        std::sort(columns.begin(), columns.end());
        for (QString& column : columns)
            column = QLatin1Char('"') + column + QLatin1Char('"');
        return QStringLiteral("SELECT %1 FROM op_Oper2 WHERE id_Oper = ?")
            .arg(columns.join(QLatin1Char(',')));
    });
    const QString restSql = db.schemaText(QStringLiteral("OperRecord budget and extra"), [&]() -> QString {
        const QString key = QStringLiteral("?1");
        return QStringLiteral("SELECT %1, %2")
            .arg(rowsJsonExpr(db, QStringLiteral("BJ_OperRel"), QStringLiteral("id_BJ_Obj"), key),
                 rowsJsonExpr(db, QStringLiteral("op_OperExtData"), QStringLiteral("Type, NumPrm"), key));
    });
    Statement header = db.prepare(headerSql);
    header.bindAll({Value(id)});
    Statement rest = db.prepare(restSql);
    rest.bindAll({Value(id)});
    if (!rest.step())
        return QString();
    return QStringLiteral("{\"budget\":") + rest.columnText(0) + QStringLiteral(",\"extra\":") +
           rest.columnText(1) + QStringLiteral(",\"header\":") + jsonRows(header) + QLatin1Char('}');
}

QString OperRecord::snapshotSql(Database& db, const QString& key) {
    return snapshotExpr(db, key);
}

QString OperRecord::current(Database& db, qint64 id) {
    return withLines(snapshot(db, id),
                     jsonRowsOf(db, QStringLiteral("op_OperWare"), QStringLiteral("id_OperWare"), id));
}

QString OperRecord::picture(Database& db, qint64 id, qint64 ver) {
    const QVector<Row> rows = db.query(
        QStringLiteral("SELECT Snapshot, json_type(Snapshot, '$.lines') IS NOT NULL FROM op_OperHist "
                       "WHERE id_Oper = ? AND ver = ? ORDER BY id_Hist DESC LIMIT 1"),
        {id, ver});
    if (rows.isEmpty() || rows.first()[0].isNull())
        return QString();
    const QString kept = rows.first()[0].toString();
    // Rows written before the lines were kept apart hold the whole picture.
    if (rows.first()[1].toInt() != 0)
        return kept;
    return withLines(kept, db.scalar(linesAtExpr(db), {id, ver}).toString());
}

void OperRecord::changed(Session& s, qint64 id, const QString& action, const QString& before) {
    const qint64 ver =
        s.db()
            .scalar(QStringLiteral("UPDATE op_Oper2 SET ver = ver + 1 WHERE id_Oper = ? RETURNING ver"), {id})
            .toInt();
    history(s, id, ver, action, before);
    recordSeen(s, id, ver);
    noteHeld(s, id);
}

void OperRecord::record(Session& s, qint64 id, const QString& action) {
    changed(s, id, action, snapshot(s.db(), id));
}

void OperRecord::recordMany(Session& s, const QString& idTable, const QString& action, const QString& alsoSet,
                            const QVector<Value>& alsoArgs) {
    Database& db = s.db();
    db.execute(QStringLiteral("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) "
                              "SELECT o.id_Oper, o.ver + 1, ?, ?, ?, %1 FROM %2 k JOIN op_Oper2 o "
                              "ON o.id_Oper = k.id_Oper")
                   .arg(snapshotExpr(db, QStringLiteral("o.id_Oper")), idTable),
               {DateTime::now().ms, s.userId(), action});
    Statement change = db.prepare(
        QStringLiteral("UPDATE op_Oper2 SET ver = ver + 1%1 WHERE id_Oper IN (SELECT id_Oper FROM %2)")
            .arg(alsoSet.isEmpty() ? QString() : QStringLiteral(", ") + alsoSet, idTable));
    for (qsizetype i = 0; i < alsoArgs.size(); ++i)
        change.bind(static_cast<int>(i + 1), alsoArgs[i]);
    change.exec();
    recordSeenOf(s, idTable);
}

void OperRecord::recordRead(Session& s, const Value& id) {
    if (id.isNull() || id.toInt() <= 0)
        return;
    // Seen and its version in one statement: every open of an operation asks it.
    static const QString sql = QStringLiteral("SELECT o.ver FROM op_Oper2 o WHERE o.id_Oper = :op AND ") +
                               ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":u"));
    Statement st = s.db().prepare(sql);
    st.bind(":op", Value(id.toInt()));
    st.bind(":u", Value(s.userId()));
    if (st.step())
        recordSeen(s, id.toInt(), st.column(0).toInt());
}

qint64 OperRecord::insertHeader(Database& db, const QStringList& columns, const QVector<Value>& values) {
    Statement st =
        db.prepare(QStringLiteral("INSERT INTO op_Oper2 (%1) VALUES (%2)")
                       .arg(columns.join(QLatin1Char(',')),
                            QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    st.bindAll(values);
    st.exec();
    return db.lastInsertId();
}

void OperRecord::created(Session& s, qint64 id) {
    const qint64 ver =
        s.db().scalar(QStringLiteral("SELECT ver FROM op_Oper2 WHERE id_Oper = ?"), {id}).toInt();
    history(s, id, ver, QStringLiteral("add"), QString());
    recordSeen(s, id, ver);
    noteHeld(s, id);
}

void OperRecord::createdMany(Session& s, const QString& idTable) {
    Database& db = s.db();
    db.execute(QStringLiteral("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) "
                              "SELECT o.id_Oper, o.ver, ?, ?, 'add', NULL FROM %1 k JOIN op_Oper2 o "
                              "ON o.id_Oper = k.id_Oper")
                   .arg(idTable),
               {DateTime::now().ms, s.userId()});
    recordSeenOf(s, idTable);
    if (s.held().depth() == 0)
        return;
    KeptMap& noted = s.kept(Session::Kept::OperNoted);
    const qint64 serial = qint64(s.held().serial());
    Statement ids = db.prepare(QStringLiteral("SELECT id_Oper FROM %1").arg(idTable));
    while (ids.step())
        noted.set(ids.column(0).toInt(), serial);
}

void OperRecord::recordOnce(Session& s, qint64 id, const QString& action) {
    if (!notedInHeld(s, id))
        record(s, id, action);
}

} // namespace ravel::server
