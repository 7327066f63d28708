// libFuzzer target for the filter server's query texts: any text, read as a task query, extra-data lines or
// a grouping query of universe 1, is refused with a server error or gives SQL that SQLite prepares over the
// filter's views with every name it binds; never a crash, never another failure.
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/MigrationRunner.h"
#include "server/db/Statement.h"
#include "server/filter/FilterUniverse.h"
#include "server/filter/QueryTextParser.h"
#include "server/main/service/ServerFault.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

ravel::server::Database& database() {
    static std::unique_ptr<ravel::server::Database> db = [] {
        auto d = std::make_unique<ravel::server::Database>();
        d->open(QStringLiteral(":memory:"));
        ravel::server::MigrationRunner(*d).run();
        return d;
    }();
    return *db;
}

void prepares(const QString& sql, const ravel::server::QueryTextParser& parser) {
    using namespace ravel::server;
    try {
        Statement st = database().prepare(sql);
        for (const auto& [name, value] : parser.bindings())
            st.bind(name, value);
    } catch (const DbError&) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ravel::server;
    if (size == 0)
        return 0;
    static const FilterUniverse universe = FilterUniverse::load(database(), 1);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    QueryTextParser parser(universe);
    try {
        switch (data[0] % 3) {
        case 0:
            prepares(QStringLiteral("SELECT 1 FROM fv_Oper T1 WHERE ") +
                         parser.taskCondition(text, QStringLiteral("@SQLText0")),
                     parser);
            break;
        case 1:
            prepares(QStringLiteral("SELECT 1 FROM fv_Oper T1 WHERE ") +
                         parser.extCondition(text, QStringLiteral("@FltExtPatam0")),
                     parser);
            break;
        default: {
            const FltTreeQuery q = parser.treeQuery(text, QStringLiteral("@TreeSQL"));
            QString sql = QStringLiteral("SELECT ") + q.columns.join(QStringLiteral(", ")) +
                          QStringLiteral(" FROM fv_Oper T1") + parser.joinSql(q.joins);
            if (q.groupColumns > 0)
                sql += QStringLiteral(" GROUP BY ") +
                       q.columns.mid(0, q.groupColumns).join(QStringLiteral(", "));
            if (q.columns.size() != q.fields.size())
                __builtin_trap();
            prepares(sql, parser);
        }
        }
    } catch (const ServerFault&) {
    }
    return 0;
}
