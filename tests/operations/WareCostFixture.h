#pragma once

#include "core/model/TSelectedObj.h"
#include "platform/data/Value.h"

#include <QString>

namespace ravel::test {

class TestServer;

/// Mineral water moved through the ware editor's model on days of its own, for the tests of the cost a line
/// is shown and stored with: the main warehouse, a second one of the trade business ("Склад на Заречной"),
/// the supplier and the buyer of the demo.
namespace warecost {

constexpr qint64 Water = 4;
constexpr qint64 Riverside = 9801;
constexpr qint64 DayMs = 86400000;

/// The warehouse of the trade business as the selector answers it.
TSelectedObj warehouse(qint64 id);
/// The demo's supplier (2) or buyer (1) as the selector answers a counterparty's representative.
TSelectedObj representative(qint64 id);
/// Adds the riverside warehouse.
void addRiverside(TestServer& server);
/// Dates the operation days back, at one in the morning, as «Перенос операции» moves it; false when refused.
bool dateBack(qint64 id, int days);
/// Water received from the supplier or sold to the buyer at that warehouse in roubles, saved by the
/// editor's model and dated days back; its id, -1 when not stored.
qint64 storeWater(bool incoming, qint64 warehouseId, double amount, double price, int daysBack);
/// Opens the business's operating day days back: new operations are dated then.
void openDayBack(TestServer& server, int days);
/// The unit cost the archive holds for the operation's line, in cents ("Null" for none).
QString archivedCost(TestServer& server, qint64 id);
/// A unit cost as the cases compare it, in cents.
QString cents(const Value& v);

} // namespace warecost

} // namespace ravel::test
