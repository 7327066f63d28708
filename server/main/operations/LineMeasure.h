#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel::server {

class Database;

/// A ware line's coefficient ("RealKoef"): how many units of the ware's own measure one unit of the line's
/// measure holds. A measure counts its Koef in units of its base measure, a base measure 1 whatever its Koef
/// says, so the coefficient is that of the line's measure over that of the ware's, among the measures
/// sharing the ware's base. Every road that stores a line takes it from here, and the measure chooser
/// offers the same figure, so that a line's base amount (AmountOperBaseMS) and its average cost follow its
/// measure whatever coefficient a client carried.
struct LineMeasure {
    /// The coefficient of measure for goods; fallback when the catalogs cannot tell it (no measure, or one
    /// outside the ware's family).
    static Value koef(Database& db, const Value& goods, const Value& measure,
                      const Value& fallback = Value());
    /// The same as an SQL expression over PL_Measure rows: line the line's measure, ware the ware's.
    static QString koefSql(const QString& line, const QString& ware);
};

} // namespace ravel::server
