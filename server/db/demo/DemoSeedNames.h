#pragma once

#include "platform/data/Value.h"
#include "server/db/demo/DemoSeed.h"

#include <QString>

// The short names the demo seed's tables are written with, shared by its files.
namespace ravel::server::demo {

inline constexpr qint64 Trade = DemoSeed::TradeBusinessId;
inline constexpr qint64 Production = DemoSeed::ProductionBusinessId;
inline constexpr qint64 Costing = DemoSeed::CostingBusinessId;
inline constexpr qint64 Rub = DemoSeed::BaseCurrencyId;

// Group kinds as the group methods number them.
inline constexpr int AccGroup = 0;
inline constexpr int WHGroup = 3;
inline constexpr int CAGroup = 5;

// A name as the catalogs keep it to find it by (NameKey).
inline Value key(const QString& s) {
    return s.trimmed().toUpper();
}

} // namespace ravel::server::demo
