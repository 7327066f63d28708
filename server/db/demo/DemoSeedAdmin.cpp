/*
 * Fills the administrative tables of a demo database in one transaction: a replicator with its
 * password and business, a grid of extra-data parameters, distributions and a message. The
 * message, written last, is also the mark tested at the start, so a second call returns at once.
 * Rows that another seed may have written go in with INSERT OR IGNORE.
 */
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/PasswordHash.h"
#include "server/db/Transaction.h"

namespace ravel::server {

// A replicator of the trading business, the extra-data parameters of every business, a few distributions and
// one open message of the plain user. Does nothing when messages exist already; the catalogs' seed may have
// added the replicator before, and then it only gets its password.
void DemoSeed::seedAdmin(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM MSG_Msg")).toInt() > 0)
        return;
    Transaction tr(db);
    const PasswordHash h = PasswordHash::make(QStringLiteral("repl"), 1000);
    db.execute(QStringLiteral(
        "INSERT OR IGNORE INTO Rpl_Replicator (id_Replicator, Name, ShortName, Login, DelPeriod, "
        "Disabled) VALUES (1, 'Филиал', 'ФЛ', 'filial', 30, 0)"));
    // Touches the row only while its hash is NULL, so a password set earlier survives. Hash and
    // salt come from the same make call and have to be stored as a pair.
    db.execute(
        QStringLiteral("UPDATE Rpl_Replicator SET PwdHash = ?, PwdSalt = ? WHERE id_Replicator = 1 AND "
                       "PwdHash IS NULL"),
        {h.hash, h.salt});
    db.execute(
        QStringLiteral("INSERT OR IGNORE INTO Rpl_ReplBusiness (id_Replicator, id_business) VALUES (1, ?)"),
        {TradeBusinessId});

    const QVector<Row> businesses = db.query(QStringLiteral("SELECT id_business FROM Bsn_Business"));
    Statement slot =
        db.prepare(QStringLiteral("INSERT OR IGNORE INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm, "
                                  "ParName, Visible, NeedSend) VALUES (?, ?, ?, '', 0, 0)"));
    // Gives each business 3 × 15 = 45 parameter rows, unnamed and hidden.
    for (const Row& b : businesses)
        for (int type = 1; type <= 3; ++type)
            for (int n = 1; n <= 15; ++n) {
                slot.bindAll({b[0], type, n});
                slot.exec();
            }
    // Both updates only name and show slots that the loop has created, so they must follow it.
    // Type 2 gets OrdNum 0 and Type 3 gets OrdNum 1.
    db.execute(
        QStringLiteral("UPDATE OP_Oper_ExtDataNames SET ParName = 'Номер договора', Visible = 1, OrdNum = 0 "
                       "WHERE id_business = ? AND Type = 2 AND NumPrm = 1"),
        {TradeBusinessId});
    db.execute(
        QStringLiteral("UPDATE OP_Oper_ExtDataNames SET ParName = 'Срок оплаты', Visible = 1, OrdNum = 1 "
                       "WHERE id_business = ? AND Type = 3 AND NumPrm = 1"),
        {TradeBusinessId});

    // The ids are left to the database, because seedCatalogs takes 1 and 2 in both distribution
    // tables. NameKey is typed here as the upper-case name.
    insertRows(
        db, QStringLiteral("OP_FormalDistrib"), {"id_business", "Name", "NameKey"},
        {{TradeBusinessId, "Оптовые продажи", "ОПТОВЫЕ ПРОДАЖИ"}, {TradeBusinessId, "Розница", "РОЗНИЦА"}});
    insertRows(db, QStringLiteral("OP_FuncDistrib"), {"id_business", "Name", "NameKey"},
               {{TradeBusinessId, "Офис", "ОФИС"}, {TradeBusinessId, "Склад", "СКЛАД"}});
    insertRows(db, QStringLiteral("MSG_Msg"), {"id_User", "Body", "DateCreate", "WasRead"},
               {{PlainUserId, "Не печатается счет", DateTime::fromDate(2024, 2, 1, 10, 30).ms, false}});
    tr.commit();
}

} // namespace ravel::server
