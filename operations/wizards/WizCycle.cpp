#include "operations/wizards/WizCycle.h"

#include <exception>

bool WizCycle::pressOk() {
    if ((validate && !validate()) || (confirm && !confirm())) {
        m_result = None;
        return false;
    }
    m_result = Ok;
    return true;
}

bool WizCycle::mayClose() {
    if (m_result == Ok)
        return runSave();
    if (hasData && !hasData())
        return true;
    switch (ask ? ask() : Answer::No) {
    case Answer::No:
        return true;
    case Answer::Cancel:
        return false;
    case Answer::Yes:
        // As if "OK" were pressed: the checks, then the save; the window stays unless both pass.
        return pressOk() && runSave();
    }
    return false;
}

bool WizCycle::runSave() {
    std::exception_ptr error;
    bool ok = false;
    try {
        ok = save && save();
    } catch (const std::exception&) {
        error = std::current_exception();
    }
    if (ok) {
        if (saved)
            saved();
        return true;
    }
    // Not OK any more: closing this window again asks before it saves.
    m_result = None;
    if (failed && error)
        failed(error);
    return false;
}
