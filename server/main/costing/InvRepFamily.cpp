#include "server/main/costing/InvRepFamily.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/costing/InvCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <limits>

namespace ravel::server {

namespace {

using namespace inv;

// The stage parts of the stored columns, in the table's column order.
const char* const RepStages[] = {"Form", "Print", "Lam", "Rez"};

// The sum of the durations of an order's ("p") time lines of a production section, kept as a duration is:
// 30.12.1899 plus the sum; Null when no line of it has one.
QString stageDurationSql(int section, const QString& column) {
    const qint64 epoch = DateTime::fromOle(0).ms;
    return QStringLiteral("(SELECT CASE WHEN COUNT(t.%1) = 0 THEN NULL ELSE %2 + SUM(t.%1 - %2) END "
                          "FROM Inv_TimeItem t LEFT JOIN Inv_TimeDict d ON d.id_TimeDict = t.id_TimeDict "
                          "JOIN Inv_Lines l ON l.id_Lines = COALESCE(t.id_Lines, d.id_Lines) "
                          "WHERE t.id_Project = p.id_Project AND l.Section = %3)")
        .arg(column)
        .arg(epoch)
        .arg(section);
}

// The comparison of the orders dated in the period (Null: open), one order or all (-1, Null); the stage
// durations as stored, the money in units.
ProviderDef comparisonTable() {
    QVector<SqlField> fields{{QStringLiteral("PrjNum"), FieldType::Integer},
                             {QStringLiteral("Name"), FieldType::String, 255},
                             {QStringLiteral("Komposit"), FieldType::String, 255},
                             {QStringLiteral("OwnName"), FieldType::String, 255},
                             {QStringLiteral("FIO"), FieldType::String, 255},
                             {QStringLiteral("FIOFFF"), FieldType::String, 255},
                             {QStringLiteral("Amount1"), FieldType::Float},
                             {QStringLiteral("Amount2"), FieldType::Float}};
    QStringList select{QStringLiteral("p.PrjNum"),  QStringLiteral("p.Name"),   QStringLiteral("p.Komposit"),
                       QStringLiteral("p.OwnName"), QStringLiteral("c1.FIO"),   QStringLiteral("c2.FIO"),
                       QStringLiteral("p.Amount1"), QStringLiteral("p.Amount2")};
    const auto money = [&](const QString& name) {
        fields.append({name, FieldType::Float});
        select << QStringLiteral("p.%1_m4 / 10000.0").arg(name);
    };
    // The costs planned and made are what the visas stored: the order's own "Inv1" and "Inv2" are its
    // semi-finished lines' sums, its "Klishe_Inv1" the plates' fact sum with their planned hours and its
    // "Klishe_Inv2" a plate's unit cost, none of them the figures the columns compare; "Klishe_Price" is
    // never written, the plates' price the visa takes from the accounting report is "KL_Price".
    const auto moneyOf = [&](const QString& name, const QString& column) {
        fields.append({name, FieldType::Float});
        select << QStringLiteral("p.%1_m4 / 10000.0").arg(column);
    };
    moneyOf(QStringLiteral("Inv1"), QStringLiteral("Inv_Prev"));
    moneyOf(QStringLiteral("Inv2"), QStringLiteral("Inv_Real"));
    money(QStringLiteral("Price"));
    moneyOf(QStringLiteral("Klishe_Inv1"), QStringLiteral("KL_PRev"));
    moneyOf(QStringLiteral("Klishe_Inv2"), QStringLiteral("KL_Real"));
    moneyOf(QStringLiteral("Klishe_Price"), QStringLiteral("KL_Price"));
    for (int stage = 0; stage < 4; ++stage) {
        const QString s = QString::fromLatin1(RepStages[stage]);
        // A stage's plan and fact durations are those of its section's time lines, summed.
        for (const auto& [which, column] : {std::pair{"1", "ValPlan"}, std::pair{"2", "Val"}}) {
            fields.append({QStringLiteral("Time_%1%2").arg(s, QLatin1String(which)), FieldType::DateTime});
            select << stageDurationSql(stage + 1, QLatin1String(column));
        }
        fields.append({QStringLiteral("Time_%1Delta").arg(s), FieldType::DateTime});
        select << QStringLiteral("p.Time_%1Delta").arg(s);
    }
    for (const char* part : RepStages) {
        const QString s = QString::fromLatin1(part);
        money(QStringLiteral("Raw_%1%2").arg(s, QStringLiteral("1")));
        money(QStringLiteral("Raw_%1%2").arg(s, QStringLiteral("2")));
        // No one writes the stored difference: it is the plan less the fact, as the table's others are.
        fields.append({QStringLiteral("Raw_%1Delta").arg(s), FieldType::Float});
        select << QStringLiteral("CASE WHEN p.Raw_%1_m4 IS NULL AND p.Raw_%2_m4 IS NULL THEN NULL ELSE "
                                 "(COALESCE(p.Raw_%1_m4, 0) - COALESCE(p.Raw_%2_m4, 0)) / 10000.0 END")
                      .arg(s + QLatin1Char('1'), s + QLatin1Char('2'));
    }
    fields.append({QStringLiteral("xxx"), FieldType::Integer});
    select << QStringLiteral("CASE WHEN p.CheckDateFact IS NULL THEN 0 ELSE 1 END");
    for (const char* d : {"CalcDate", "CheckDate", "CheckDateFact", "SendFact"}) {
        fields.append({QString::fromLatin1(d), FieldType::DateTime});
        select << QStringLiteral("p.") + QString::fromLatin1(d);
    }
    fields.append({QStringLiteral("ID_Main"), FieldType::Integer});
    select << QStringLiteral("p.ID_Main");
    fields.append({ProjectKey, FieldType::Integer, 0, FieldKey | FieldReadOnly});
    select << QStringLiteral("p.id_Project");
    // A range of the index (id_business, PrjDate) even when a bound is left open: a bound written as
    // "(:b IS NULL OR ...)" would make SQLite read every order of the business.
    ProviderDef def = sqlProvider(
        names::provider::dsInv_Rep, fields,
        QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM Inv_Project p LEFT JOIN v_UserName c1 ON c1.id_User = p.id_Checker "
                           "LEFT JOIN v_UserName c2 ON c2.id_User = p.id_CheckerFFF "
                           "WHERE p.id_business = %1 AND p.PrjDate >= COALESCE(:DateFrom, %2) "
                           "AND p.PrjDate <= COALESCE(:DateTo, %3) "
                           "AND (:id_Project IS NULL OR :id_Project = -1 OR p.id_Project = :id_Project) "
                           "ORDER BY p.PrjDate, p.id_Project")
                .arg(CostingBusiness)
                .arg(std::numeric_limits<qint64>::min())
                .arg(std::numeric_limits<qint64>::max()));
    def.openAccess = Access::read({func::CostComparison}, costingBusiness());
    return def;
}

// "INV_FormEdit" (code, value): the tariff of the costing business; Null removes it, so that its readers
// fall back to their defaults. A refusal is a server error, so that the dictionary's one transaction
// is rolled back and the user told, never a quiet 0 after which the next tariffs would still be sent.
Value storeTariff(Session& s, QVector<Value>& a) {
    const qint64 code = SentNumber::whole(a[0], QStringLiteral("Код тарифа"));
    if (a[1].isNull()) {
        s.db().execute(QStringLiteral("DELETE FROM Inv_Form WHERE id_business = ? AND Code = ?"),
                       {CostingBusiness, code});
        return Value(1);
    }
    double value = 0;
    if (SentNumber::floatOf(a[1], &value) != SentNumber::Status::Number)
        throw ServerFault(
            QStringLiteral("Тариф: нужно число, получено \"%1\"").arg(SentNumber::shown(a[1].toString())));
    s.db().execute(QStringLiteral("INSERT INTO Inv_Form (id_business, Code, Val) VALUES (?, ?, ?) "
                                  "ON CONFLICT (id_business, Code) DO UPDATE SET Val = excluded.Val"),
                   {CostingBusiness, code, value});
    return Value(1);
}

} // namespace

void InvRepFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(comparisonTable());
    reg.addMethod({.name = names::method::INV_FormEdit,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = storeTariff,
                   .access = costingWrite()});
}

} // namespace ravel::server
