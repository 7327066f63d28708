/*
 * Fills a database that has no users yet with the core demo rows: users with hashed passwords,
 * groups and their rights, currencies with dated rates, and businesses. seed() writes table after
 * table through insertRows() inside one transaction. Rows refer to one another by fixed ids, and
 * values meet their columns by position alone, so a column list and its rows must be changed
 * together.
 */
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"

#include "server/db/Database.h"
#include "server/db/PasswordHash.h"
#include "server/db/Transaction.h"

namespace ravel::server {

using namespace demo;

namespace {

// The ten values follow the Usr_User column list in seed(). The iteration count stored is the one
// the hash reports, kept beside the hash and salt it belongs to.
Row userRow(qint64 id, const QString& last, const QString& first, const QString& middle, const QString& login,
            const QString& password, bool admin, int iterations) {
    const PasswordHash h = PasswordHash::make(password, iterations);
    return {id, last, first, middle, login, key(login), h.hash, h.salt, h.iterations, admin};
}

} // namespace

// Builds one placeholder per column: four columns give VALUES (?, ?, ?, ?). Only the values are
// bound; table and column names go into the SQL text as they are, so they must come from code. It
// opens no transaction, which leaves grouping several calls to the caller.
void DemoSeed::insertRows(Database& db, const QString& table, const QStringList& columns,
                          const QVector<Row>& rows) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    Statement st =
        db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    // The statement is prepared once and bound again for each row, so an empty list of rows runs
    // nothing.
    for (const Row& row : rows) {
        st.bindAll(row);
        st.exec();
    }
}

bool DemoSeed::seed(Database& db, int iterations) {
    // Users alone decide: with a single one present nothing is written, even if the other tables
    // are empty.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Usr_User")).toInt() > 0)
        return false;
    Transaction tr(db);

    insertRows(db, QStringLiteral("Usr_User"),
               {"id_User", "LastName", "FirstName", "MiddleName", "Login", "LoginKey", "PwdHash", "PwdSalt",
                "PwdIter", "id_UADM"},
               {
                   userRow(AdminUserId, "Иванов", "Иван", "Иванович", "admin", "admin", true, iterations),
                   userRow(PlainUserId, "Петров", "Пётр", "Петрович", "user", "user", false, iterations),
               });

    insertRows(db, QStringLiteral("Usr_Group"), {"id_Group", "Name", "NameKey", "isAdmin"},
               {
                   {AdminGroupId, "Администраторы", key("Администраторы"), true},
                   {UserGroupId, "Пользователи", key("Пользователи"), false},
               });
    insertRows(db, QStringLiteral("Usr_UserGroup"), {"id_User", "id_Group"},
               {{AdminUserId, AdminGroupId}, {PlainUserId, UserGroupId}});

    QVector<Row> rights{{AdminGroupId, -1, -13}};
    // The plain user works in the trading business only.
    for (int func : {1, 2, 3, 4, 5, 6, 7, 10, 11, 15, 16, 17, 18, 19, 22, 23, 25, 26, 2001, 2002, 2003, 2010})
        rights.append({UserGroupId, TradeBusinessId, func});
    // Makes 23 rows, one for the administrators and 22 for the plain group. The business they name
    // is inserted further down, in the same transaction.
    insertRows(db, QStringLiteral("Usr_GroupRight"), {"id_Group", "id_Business", "id_Func"}, rights);

    insertRows(db, QStringLiteral("Crn_URL"),
               {"Id_URL", "Name", "URL", "UseTable", "ColName", "ColISO", "ColCode", "ColRate", "ColPieces"},
               {{1, "Центральный банк", "https://www.cbr.ru/currency_base/daily/", 1, 4, 2, 1, 5, 3}});

    const QStringList currencyColumns{"Id_Currency", "id_Bsn",     "Name",          "ShortName", "ISOCode",
                                      "NumberCode",  "FastAccess", "AvForPay",      "Base",      "Value",
                                      "Rate",        "Id_URL",     "DocCurPartName"};
    // Rate is the price of Value units: the tenge's 19.5 for 100 units is 0.195 for one. The base
    // currency has neither a rate nor a source; the others point to source 1 inserted above.
    insertRows(db, QStringLiteral("Crn_Currency"), currencyColumns,
               {
                   {BaseCurrencyId, nullptr, "Российский рубль", "руб.", "RUB", "643", true, true, true, 1,
                    nullptr, nullptr, "коп."},
                   {2, nullptr, "Доллар США", "долл.", "USD", "840", true, true, false, 1, 90.5, 1, "цент"},
                   {3, nullptr, "Евро", "евро", "EUR", "978", true, false, false, 1, 98.25, 1, "евроцент"},
                   {4, nullptr, "Казахстанский тенге", "тенге", "KZT", "398", false, false, false, 100, 19.5, 1,
                    "тиын"},
               });

    // Rate comes before Value here, the reverse of the currency columns. The latest rate of each
    // currency equals the one in its Crn_Currency row, as 90.5 does for currency 2, so change them
    // together.
    insertRows(db, QStringLiteral("Crn_Rate"), {"Id_Currency", "DateAssign", "Rate", "Value", "id_User"},
               {
                   {2, DateTime::fromDate(2024, 1, 9), 89.7, 1, AdminUserId},
                   {2, DateTime::fromDate(2024, 2, 1), 90.5, 1, AdminUserId},
                   {3, DateTime::fromDate(2024, 1, 9), 98.1, 1, AdminUserId},
                   {3, DateTime::fromDate(2024, 2, 1), 98.25, 1, AdminUserId},
                   {4, DateTime::fromDate(2024, 1, 9), 19.5, 100, AdminUserId},
               });

    // Business 24 is the costing business the client asks for by number.
    insertRows(db, QStringLiteral("Bsn_Business"),
               {"id_business", "Name", "NameKey", "ShortName", "Num", "Id_Currency"},
               {
                   {TradeBusinessId, "Торговый дом", key("Торговый дом"), "ТД", "01", BaseCurrencyId},
                   {ProductionBusinessId, "Производство", key("Производство"), "ПР", "02", BaseCurrencyId},
                   {CostingBusinessId, "Калькуляция", key("Калькуляция"), "КЛК", "24", BaseCurrencyId},
               });

    // Reached only when every insert went through; an exception on the way leaves before the
    // commit.
    tr.commit();
    return true;
}

} // namespace ravel::server
