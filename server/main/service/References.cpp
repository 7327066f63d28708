/*
 * Finds the rows whose foreign keys point at a given row and words the result for the user. The
 * list of child tables and columns comes from the database schema; the label table merely supplies
 * readable names. The refusal is built on the same text: an empty one lets the caller go on, any
 * other becomes the tail of the error message.
 */
#include "server/main/service/References.h"

#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"

#include <QHash>
#include <QStringList>

namespace ravel::server {

QString References::tableLabel(const QString& table) {
    // Keys must be written in lower case, since the lookup lowers the name first: op_Oper2 is
    // found as op_oper2, and a key with a capital would never match. A table without an entry
    // still works and appears under its schema name. The hash is built on the first call and then
    // reused.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("usr_user"), QStringLiteral("Пользователи")},
        {QStringLiteral("usr_group"), QStringLiteral("Группы пользователей")},
        {QStringLiteral("usr_usergroup"), QStringLiteral("Состав групп")},
        {QStringLiteral("usr_groupright"), QStringLiteral("Права групп")},
        {QStringLiteral("usr_permit"), QStringLiteral("Разрешения групп")},
        {QStringLiteral("bsn_business"), QStringLiteral("Бизнесы")},
        {QStringLiteral("crn_currency"), QStringLiteral("Валюты")},
        {QStringLiteral("crn_rate"), QStringLiteral("Курсы валют")},
        {QStringLiteral("crn_url"), QStringLiteral("Источники курсов")},
        {QStringLiteral("dd_day"), QStringLiteral("Операционные дни")},
        {QStringLiteral("rpl_replicator"), QStringLiteral("Репликаторы")},
        {QStringLiteral("rpl_replbusiness"), QStringLiteral("Бизнесы репликаторов")},
        {QStringLiteral("obj_group"), QStringLiteral("Группы объектов")},
        {QStringLiteral("acc_acc"), QStringLiteral("Счета")},
        {QStringLiteral("wh_warehouse"), QStringLiteral("Склады")},
        {QStringLiteral("mn_manufact"), QStringLiteral("Производства")},
        {QStringLiteral("pl_ctg_goods"), QStringLiteral("Категории товаров")},
        {QStringLiteral("pl_measure"), QStringLiteral("Единицы измерения")},
        {QStringLiteral("pl_measurebsn"), QStringLiteral("Единицы измерения бизнесов")},
        {QStringLiteral("pl_goods"), QStringLiteral("Товары")},
        {QStringLiteral("ca_contragent"), QStringLiteral("Контрагенты")},
        {QStringLiteral("ca_repr"), QStringLiteral("Представители")},
        {QStringLiteral("ca_comment"), QStringLiteral("Комментарии")},
        {QStringLiteral("ca_contact"), QStringLiteral("Контакты")},
        {QStringLiteral("op_formaldistrib"), QStringLiteral("Формальные распределения")},
        {QStringLiteral("op_funcdistrib"), QStringLiteral("Функциональные распределения")},
        {QStringLiteral("op_oper_extdatanames"), QStringLiteral("Поля дополнительных данных")},
        {QStringLiteral("msg_msg"), QStringLiteral("Сообщения")},
        {QStringLiteral("op_oper2"), QStringLiteral("Операции")},
        {QStringLiteral("op_operware"), QStringLiteral("Строки операций")},
        {QStringLiteral("op_operextdata"), QStringLiteral("Дополнительные данные операций")},
        {QStringLiteral("op_operhist"), QStringLiteral("История операций")},
        {QStringLiteral("op_buff"), QStringLiteral("Буферы операций")},
        {QStringLiteral("op_buffitem"), QStringLiteral("Операции в буферах")},
        {QStringLiteral("bj_obj"), QStringLiteral("Бюджеты")},
        {QStringLiteral("bj_tree"), QStringLiteral("Статьи бюджетов")},
        {QStringLiteral("bj_item"), QStringLiteral("Строки бюджетов")},
        {QStringLiteral("bj_operrel"), QStringLiteral("Бюджетные строки операций")},
        {QStringLiteral("doc_org"), QStringLiteral("Организации")},
        {QStringLiteral("doc_orgbank"), QStringLiteral("Банки организаций")},
        {QStringLiteral("doc_orgdet"), QStringLiteral("Реквизиты организаций")},
        {QStringLiteral("doc_doc"), QStringLiteral("Документы")},
        {QStringLiteral("doc_ware"), QStringLiteral("Строки документов")},
    };
    return labels.value(table.toLower(), table);
}

QString References::to(Database& db, const QString& table, qint64 id) {
    // Every (child table, child column) whose foreign key names the table; read from the schema itself.
    const QVector<Row> fks = db.query(QStringLiteral(
        "SELECT m.name, f.\"from\" FROM sqlite_schema m, pragma_foreign_key_list(m.name) f "
        "WHERE m.type = 'table' AND f.\"table\" = ? COLLATE NOCASE ORDER BY m.name, f.\"from\""),
        {table});
    QStringList parts;
    QString lastTable;
    qint64 count = 0;
    // Closes the group of lastTable. A total of zero leaves no part, which also makes the very
    // first call harmless, when no table has been seen yet.
    auto flush = [&] {
        if (count > 0)
            parts << QStringLiteral("%1 (%2)").arg(tableLabel(lastTable)).arg(count);
        count = 0;
    };
    for (const Row& fk : fks) {
        const QString child = fk[0].toString();
        // A new table name ends the previous group. If one table has 2 matches in its first column
        // and 1 in its second, the next has none and a third has 4, the parts end in (3) and (4)
        // and the middle table is left out. The totals count references: a row that points at id
        // through two columns adds two.
        if (child != lastTable) {
            flush();
            lastTable = child;
        }
        // Names come from the schema itself, never from a client.
        count += db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?")
                               .arg(child, fk[1].toString()),
                           {id})
                     .toInt();
    }
    // The last group has no following table to close it.
    flush();
    // The text starts in lower case because refuseIfReferenced puts it in the middle of a
    // sentence.
    return parts.isEmpty() ? QString() : QStringLiteral("используется: ") + parts.join(QStringLiteral(", "));
}

// The counts hold for the moment they are taken. A caller that deletes the row afterwards needs
// both steps in one transaction, or a new reference could appear between them.
void References::refuseIfReferenced(Database& db, const QString& table, qint64 id, const QString& label) {
    const QString users = to(db, table, id);
    // For label "Счет", id 7 and three referring operations the message reads "Счет с кодом 7
    // используется: Операции (3)".
    if (!users.isEmpty())
        throw ServerFault(QStringLiteral("%1 с кодом %2 %3").arg(label).arg(id).arg(users));
}

} // namespace ravel::server
