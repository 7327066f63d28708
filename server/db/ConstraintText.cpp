/*
 * Turns the constraint error last reported on a connection into a sentence for the user, chosen by
 * sqlite's extended code. Missing values and duplicates are worded from the column names in
 * sqlite's message. That message does not name a broken foreign key, so the statement is replayed
 * in a savepoint and its table searched for the row without a parent. When a step of this search
 * fails, a general sentence is used.
 */
#include "server/db/ConstraintText.h"

#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>

namespace ravel::server {

namespace {

// What a row of a referenced table is to the user; a table not listed is named as it is.
struct TableLabel {
    const char* table;
    const char* label;
};
constexpr TableLabel TableLabels[] = {
    {"Bsn_Business", "Бизнес"},
    {"Acc_Acc", "Счет"},
    {"WH_WareHouse", "Склад"},
    {"MN_Manufact", "Производство"},
    {"CA_ContrAgent", "Контрагент"},
    {"CA_Repr", "Представитель"},
    {"Obj_Group", "Группа"},
    {"PL_ctg_Goods", "Категория товаров"},
    {"PL_Goods", "Товар"},
    {"PL_Measure", "Единица измерения"},
    {"Crn_Currency", "Валюта"},
    {"Crn_URL", "Источник курсов"},
    {"Usr_User", "Пользователь"},
    {"Usr_Group", "Группа пользователей"},
    {"Usr_Func", "Функция"},
    {"op_Oper2", "Операция"},
    {"op_DocType", "Тип документа"},
    {"op_Vid", "Вид операции"},
    {"OP_FormalDistrib", "Формальное распределение"},
    {"OP_FuncDistrib", "Функциональное распределение"},
    {"MSG_State", "Состояние сообщения"},
    {"MSG_Msg", "Сообщение"},
    {"BJ_Obj", "Бюджет"},
    {"BJ_Tree", "Раздел бюджета"},
    {"BJ_Item", "Статья бюджета"},
    {"Rpl_Replicator", "Репликатор"},
    {"SH_Session", "Сеанс импорта"},
    {"Arc_Run", "Архивация"},
    {"OP_Buff", "Буфер"},
    {"Doc_Org", "Организация"},
    {"Doc_Doc", "Документ"},
    {"Inv_Project", "Заказ"},
    {"AP_Obj", "Условие автопроводки"},
    {"APN_Obj", "Список начислений"},
    {"CustRep_Rep", "Вариант отчета"},
    {"CustRep_Cat", "Статья отчета"},
};

QString labelOf(const QString& table) {
    // Names match in any letter case: "acc_acc" gives "Счет".
    for (const TableLabel& t : TableLabels)
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.label);
    return QStringLiteral("Запись таблицы «%1»").arg(table);
}

// Drops the error text: a failed probe only costs the user the more exact words.
bool run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The table an INSERT or UPDATE writes; empty for anything else.
QString writtenTable(sqlite3_stmt* stmt) {
    // For example, insert or ignore into main."Acc_Acc" gives Acc_Acc. A DELETE does not match,
    // nor does a statement that begins with WITH.
    static const QRegularExpression written(
        QStringLiteral(
            "^\\s*(?:INSERT(?:\\s+OR\\s+\\w+)?\\s+INTO|REPLACE\\s+INTO|UPDATE(?:\\s+OR\\s+\\w+)?)\\s+"
            "(?:main\\.)?\"?(\\w+)\"?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = written.match(QString::fromUtf8(sqlite3_sql(stmt)));
    return m.hasMatch() ? m.captured(1) : QString();
}

// The first reference of table's rows that names no row, once the statement has run with the keys put off.
QString brokenReference(sqlite3* db, const QString& table) {
    sqlite3_stmt* check = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA foreign_key_check(\"%1\")").arg(table).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &check, nullptr) != SQLITE_OK)
        return QString();
    QString text;
    // One row is enough, as one reference is named. Its columns are the table, the rowid, the
    // parent table and the number of the foreign key.
    if (sqlite3_step(check) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(check, 1);
        const QString parent =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 2)));
        const int fkid = sqlite3_column_int(check, 3);
        QStringList from;
        sqlite3_stmt* list = nullptr;
        const QByteArray listSql = QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(table).toUtf8();
        if (sqlite3_prepare_v2(db, listSql.constData(), -1, &list, nullptr) == SQLITE_OK) {
            // A key of several columns takes several rows with the same id; column 3 is the
            // referencing column.
            while (sqlite3_step(list) == SQLITE_ROW)
                if (sqlite3_column_int(list, 0) == fkid)
                    from << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 3)));
        }
        sqlite3_finalize(list);
        QStringList values;
        // Names cannot be bound as parameters, so they are quoted into the text and only the rowid
        // is bound. A key of two columns holding 3 and 5 reads "3, 5".
        for (const QString& column : from) {
            sqlite3_stmt* cell = nullptr;
            const QByteArray cellSql =
                QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE rowid = ?").arg(column, table).toUtf8();
            if (sqlite3_prepare_v2(db, cellSql.constData(), -1, &cell, nullptr) == SQLITE_OK) {
                sqlite3_bind_int64(cell, 1, rowid);
                if (sqlite3_step(cell) == SQLITE_ROW)
                    values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cell, 0)));
            }
            sqlite3_finalize(cell);
        }
        text = QStringLiteral("%1 с кодом %2 не существует")
                   .arg(labelOf(parent), values.join(QStringLiteral(", ")));
    }
    sqlite3_finalize(check);
    return text;
}

QString missingReference(sqlite3* db, sqlite3_stmt* stmt) {
    const QString table = writtenTable(stmt);
    if (table.isEmpty())
        return QString();
    // Lets the statement run again; a reset keeps its bound values.
    sqlite3_reset(stmt);
    if (!run(db, "SAVEPOINT constraint_probe"))
        return QString();
    QString text;
    // Follows the savepoint, which opens a transaction if there was none: sqlite drops this
    // setting at each COMMIT or ROLLBACK. Broken keys are now counted instead of failing the
    // statement.
    if (run(db, "PRAGMA defer_foreign_keys = ON")) {
        int rc = SQLITE_ROW;
        // A statement with RETURNING gives rows before it is done.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(stmt);
        // The check covers only references held by the written table. If an UPDATE changed a key
        // that other tables refer to, it may find nothing, and the general sentence is used.
        if (rc == SQLITE_DONE)
            text = brokenReference(db, table);
        sqlite3_reset(stmt);
    }
    // Takes back the replayed rows but leaves the savepoint open; the RELEASE then ends it, and
    // the transaction too if the savepoint began it.
    run(db, "ROLLBACK TO constraint_probe");
    run(db, "RELEASE constraint_probe");
    // Inside an outer transaction the setting would otherwise last to its end, and later
    // statements would not fail at once on a broken key.
    run(db, "PRAGMA defer_foreign_keys = OFF");
    return text;
}

// The columns sqlite names after "constraint failed: ", without their table.
QString columnsOf(const QString& raw) {
    QStringList columns;
    // "UNIQUE constraint failed: Acc_Acc.Name, Acc_Acc.Kind" gives "Name, Kind".
    for (const QString& c : raw.section(QStringLiteral("failed: "), 1).split(QStringLiteral(", ")))
        columns << c.section(QLatin1Char('.'), -1);
    return columns.join(QStringLiteral(", "));
}

} // namespace

QString constraintText(sqlite3* db, sqlite3_stmt* stmt, const QString& raw) {
    // Read before anything else runs on the connection, since the probe's own calls replace the
    // code.
    switch (sqlite3_extended_errcode(db)) {
    case SQLITE_CONSTRAINT_FOREIGNKEY: {
        const QString missing = missingReference(db, stmt);
        return missing.isEmpty()
                   ? QStringLiteral(
                         "Запись ссылается на несуществующий объект или используется другими записями")
                   : missing;
    }
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("Не указано обязательное значение «%1»").arg(columnsOf(raw));
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return QStringLiteral("Запись с такими значениями уже есть («%1»)").arg(columnsOf(raw));
    // sqlite names the rule here and not the columns, so columnsOf() has nothing to extract.
    case SQLITE_CONSTRAINT_CHECK:
        return QStringLiteral("Значение не допускается правилами хранения данных");
    default:
        return raw;
    }
}

} // namespace ravel::server
