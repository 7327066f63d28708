/*
 * Puts the form of one condition into its own edit window and passes saving and the id to the form
 * and its model. EditAPCond loads before it shows, so a failed load puts nothing on screen.
 */
#include "autoposting/conditions/TAPCond.h"

#include "autoposting/conditions/TfAPCond.h"
#include "autoposting/model/ApTexts.h"
#include "core/model/RegKeyPath.h"
#include "platform/ui/GuardedApplication.h"

#include <exception>
#include <memory>

using namespace ravel;

TAPCond::TAPCond(QObject* notify) : TApEditWindow(notify, RegKeyPath() + QStringLiteral("\\2TAPCond")) {
    setObjectName(QStringLiteral("APCond"));
    setWindowTitle(aptext::CondCaption);
    fAPCond = new TfAPCond(this);
    fAPCond->setObjectName(QStringLiteral("fAPCond"));
    setFrame(fAPCond);
}

void TAPCond::save() {
    fAPCond->Save();
}

qint64 TAPCond::savedId() const {
    return fAPCond->model().id();
}

TAPCond* EditAPCond(QObject* notify, qint64 id, qint64 business, bool copy) {
    auto window = std::make_unique<TAPCond>(notify);
    try {
        window->frame().Load(id, business, copy);
    } catch (const std::exception&) {
        GuardedApplication::reportCurrentException();
        return nullptr;
    }
    window->show();
    // Until this point the unique_ptr destroys the window on a failed load; now it gives it up.
    return window.release();
}

#include "moc_TAPCond.cpp"
