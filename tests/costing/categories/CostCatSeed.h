#pragma once

#include "platform/data/Value.h"
#include "server/db/Database.h"

#include <QString>
#include <utility>
#include <vector>

namespace ravel::test {

/// Cost categories and operations of the costing business written straight into a test server's file: the
/// rows the report tests classify.
class CostCatSeed {
public:
    using Settings = std::vector<std::pair<QString, Value>>;

    explicit CostCatSeed(const QString& dbPath);

    /// A category of the report under parent (0: top level) with its columns set.
    qint64 category(qint64 report, const QString& name, qint64 parent = 0, const Settings& settings = {});
    /// A value row of the category.
    void value(qint64 category, const Settings& settings);

    struct Oper {
        int kind = 2;
        bool in = false;
        double sum = 100;
        qint64 date = 0; // ms; 0: 10.03.2024 12:00
        Value counterparty;
        Value account;
        Value formal;
        Value functional;
        QString comment;
        double rate = 1; // RateOper, against RateMain 1
    };
    qint64 operation(const Oper& o);

    qint64 counterparty(const QString& name);
    qint64 formalDistrib(const QString& name);
    qint64 funcDistrib(const QString& name);
    /// A second account of the costing business.
    qint64 account(const QString& name);

    /// Removes the categories, their values and the costing business's operations.
    void clear();

    server::Database db;
};

/// The demo's cash account of the costing business.
inline constexpr qint64 CostingCash = 4;
/// 10.03.2024 12:00, the day of the seeded operations.
qint64 costDay(int day = 10, int hour = 12);

} // namespace ravel::test
