#pragma once

#include <QtGlobal>

namespace ravel::test {

class TestServer;

/// A ware operation of the trade business saved as its editor saves it, through the logged-in DM: a
/// receipt (or the kind given) of three lines of the first ware at price 10, quantities 5, 0 and 2.5; its id
/// or -1.
qint64 SaveDocWareOperation(TestServer& ts, int kind = 1);

} // namespace ravel::test
