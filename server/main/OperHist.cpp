/*
 * Keeps past states of an operation as JSON text. snapshot() gathers the header row, ware lines
 * and extra data into one object, and record() stores that text in op_OperHist under the version
 * it has just raised. No transaction is opened here, so the caller has to hold one around record()
 * and the change that follows it.
 */
#include "server/main/OperHist.h"

#include "server/db/Database.h"
#include "server/main/Session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ravel::server {

namespace {

QJsonArray rowsOf(Database& db, const QString& sql, qint64 oper) {
    Statement st = db.prepare(sql);
    st.bindAll({oper});
    QJsonArray rows;
    while (st.step()) {
        QJsonObject row;
        for (int i = 0; i < st.columnCount(); ++i) {
            const Value v = st.column(i);
            // A NULL column becomes JSON null and keeps its key in the row; an undefined value
            // would drop the key.
            row.insert(st.columnName(i), v.isNull() ? QJsonValue() : QJsonValue::fromVariant(v.toVariant()));
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

QString OperHist::snapshot(Database& db, qint64 oper) {
    QJsonObject all;
    const QJsonArray header = rowsOf(db, QStringLiteral("SELECT * FROM op_Oper2 WHERE id_Oper = ?"), oper);
    // An operation that isn't stored gives a null header and two empty arrays, not an error.
    all.insert(QStringLiteral("header"), header.isEmpty() ? QJsonValue() : header.first());
    all.insert(
        QStringLiteral("lines"),
        rowsOf(db, QStringLiteral("SELECT * FROM op_OperWare WHERE id_Oper = ? ORDER BY id_OperWare"), oper));
    all.insert(QStringLiteral("extData"),
               rowsOf(db,
                      QStringLiteral("SELECT * FROM op_OperExtData WHERE id_Oper = ? ORDER BY Type, NumPrm"),
                      oper));
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

qint64 OperHist::record(Session& s, qint64 oper, const QString& action) {
    Database& db = s.db();
    // Read before the UPDATE, so the text still has the old version: an operation at ver 4 gets a
    // history row with ver 5 whose snapshot says 4.
    const QString before = snapshot(db, oper);
    db.execute(QStringLiteral("UPDATE op_Oper2 SET ver = ver + 1 WHERE id_Oper = ?"), {oper});
    const qint64 ver =
        db.scalar(QStringLiteral("SELECT ver FROM op_Oper2 WHERE id_Oper = ?"), {oper}).toInt();
    db.execute(QStringLiteral("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {oper, ver, DateTime::now().ms, s.userId(), action, before});
    return ver;
}

} // namespace ravel::server
