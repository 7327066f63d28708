/*
 * Delivers each event through runGuarded(), with false as the answer when the delivery does not
 * finish.
 */
#include "server/app/ServerApplication.h"

#include "server/db/ThreadBoundary.h"

namespace ravel::server {

bool ServerApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    runGuarded("event loop", [&] { handled = QCoreApplication::notify(receiver, event); });
    return handled;
}

} // namespace ravel::server
