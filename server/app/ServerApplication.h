#pragma once

#include <QCoreApplication>

namespace ravel::server {

/// The server's application object: an exception that a handler on any of its threads' event loops lets
/// out (the listener, the sessions' I/O threads) stops at the event's delivery and is logged there,
/// instead of ending the process with every user's session. The sessions answer their own faults; this
/// is the last line.
class ServerApplication : public QCoreApplication {
public:
    ServerApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ravel::server
