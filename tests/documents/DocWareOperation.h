#pragma once

#include "platform/data/Value.h"

#include <QVector>

namespace ravel::test {

class TestServer;

/// A ware operation of the trade business saved as its editor saves it, through the logged-in DM: a
/// receipt (or the kind given) of three lines of the first ware at price 10, quantities 5, 0 and 2.5; its id
/// or -1.
qint64 SaveDocWareOperation(TestServer& ts, int kind = 1);

/// One line of such an operation: its quantity, price and sum in the system currency (Null: none).
struct DocWareLine {
    Value amount;
    Value price;
    Value summSys;
};
/// The same operation with the lines given.
qint64 SaveDocWareOperation(TestServer& ts, int kind, const QVector<DocWareLine>& lines);

} // namespace ravel::test
