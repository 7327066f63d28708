#pragma once

#include "platform/data/Error.h"
#include "platform/data/Value.h"
#include "platform/ui/GuardedApplication.h"

/// Makes a report window, reads it for the business and shows it; an error while doing so is shown to the
/// user, not swallowed, and the window freed.
template <class Form> void showPrfWindow(const ravel::Value& business) {
    auto* w = new Form;
    try {
        w->LoadReport(business);
        w->show();
    } catch (const ravel::Error&) {
        delete w;
        ravel::GuardedApplication::reportCurrentException();
    }
}
