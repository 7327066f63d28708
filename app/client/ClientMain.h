#pragma once

#include <functional>

class TMainForm;

/// What a caller may do at two moments of the client's life: once the application object exists (nothing
/// shown yet, the login to come), and once the main window is shown.
struct ClientHooks {
    std::function<void()> started;
    std::function<void(TMainForm&)> shown;
};

/// Every subsystem linked into the client sets its openers and marks itself linked.
void RegisterClientOpeners();

/// The client program: log in, the main window, the event loop, and an exit that takes every window down
/// before the session they use. Returns the process's exit status.
int runClient(int& argc, char** argv, const ClientHooks& hooks = {});
