/*
 * Adds counterparties, representatives, comments and contacts of the trade business to what
 * seedCatalogs has written. New rows get their ids from the database, and insertOne hands an id
 * back where a later row needs it. Comments and contacts point at the fixed ids 1 and 2 of the
 * catalogs, so without counterparties nothing is done.
 */
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"
#include "server/db/Transaction.h"

namespace ravel::server {

using namespace demo;

namespace {


// Inserts a single row through insertRows and returns its id; with one row the last id can only be
// that row's.
qint64 insertOne(Database& db, const QString& table, const QStringList& columns, const Row& row) {
    DemoSeed::insertRows(db, table, columns, {row});
    return db.lastInsertId();
}

} // namespace

// Counterparty demo rows on top of seedCatalogs: an empty group, a second customer, a representative
// without a counterparty, comments of two authors and contacts. Does nothing once comments exist.
void DemoSeed::seedCounterparties(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM CA_Comment")).toInt() > 0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM CA_ContrAgent")).toInt() == 0)
        return;
    Transaction tr(db);

    insertOne(db, QStringLiteral("Obj_Group"), {"GrpKind", "id_business", "Name", "NameKey"},
              {CAGroup, Trade, "Прочие", key("Прочие")});
    // Looks the group up instead of assuming id 4. The literal 5 has to equal CAGroup, the kind
    // seedCatalogs stores it under, and the name must match exactly.
    const qint64 customers =
        db.scalar(QStringLiteral("SELECT id_Group FROM Obj_Group WHERE GrpKind = 5 AND id_business = ? AND "
                                 "Name = 'Покупатели'"),
                  {Trade})
            .toInt();
    const qint64 vasilek =
        insertOne(db, QStringLiteral("CA_ContrAgent"),
                  {"id_business", "Name", "NameKey", "id_CAGroup", "Id_Currency", "Addr"},
                  {Trade, "ООО «Василек»", key("ООО «Василек»"), customers, Rub, "г. Калуга"});
    // Reaches every row still without ID_Main, not just the new one; rows of seedCatalogs have it
    // set.
    db.execute(QStringLiteral("UPDATE CA_ContrAgent SET ID_Main = id_ContrAgent WHERE ID_Main IS NULL"));

    // Leaving out id_ContrAgent is what makes this representative stand alone.
    insertOne(db, QStringLiteral("CA_Repr"),
              {"id_business", "isJur", "Name", "NameKey", "LastName", "FirstName", "Id_Currency"},
              {Trade, false, "Кузнецов Кузьма", key("Кузнецов Кузьма"), "Кузнецов", "Кузьма", Rub});
    insertOne(db, QStringLiteral("CA_Repr"), {"id_ContrAgent", "id_business", "isJur", "Name", "NameKey"},
              {vasilek, Trade, true, "ООО «Василек»", key("ООО «Василек»")});
    db.execute(QStringLiteral("UPDATE CA_Repr SET ID_Main = id_Repr WHERE ID_Main IS NULL"));

    const QStringList commentColumns{"id_ContrAgent", "id_Repr",    "Comment",
                                     "CommentType",   "DateCreate", "id_User"};
    // Each row names either a counterparty or a representative and leaves the other NULL. The
    // three values of CommentType, 1, -1 and 0, each occur once.
    insertRows(db, QStringLiteral("CA_Comment"), commentColumns,
               {
                   {1, nullptr, "Платит в срок", 1, DateTime::fromDate(2024, 1, 15), AdminUserId},
                   {1, nullptr, "Просил отсрочку в марте", -1, DateTime::fromDate(2024, 3, 2), PlainUserId},
                   {nullptr, 1, "Подписывает директор", 0, DateTime::fromDate(2024, 2, 1), AdminUserId},
               });
    const QStringList contactColumns{"id_ContrAgent", "id_Repr", "FIO", "Post", "Phone", "email"};
    // The same either-or rule applies here, so the director of counterparty 1 is entered a second
    // time for representative 1.
    insertRows(db, QStringLiteral("CA_Contact"), contactColumns,
               {
                   {1, nullptr, "Ромашкина Анна Петровна", "Директор", "+7 495 000-00-01", "anna@example.ru"},
                   {2, nullptr, "Поставщиков Олег", "Менеджер", nullptr, "oleg@example.ru"},
                   {nullptr, 1, "Ромашкина Анна Петровна", "Директор", "+7 495 000-00-01", nullptr},
               });
    tr.commit();
}

} // namespace ravel::server
