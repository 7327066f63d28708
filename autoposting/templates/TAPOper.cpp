/*
 * Hosts the template frame in a window of its own and passes validation, saving and the saved id
 * straight through to that frame.
 */
#include "autoposting/templates/TAPOper.h"

#include "autoposting/model/ApTexts.h"
#include "autoposting/templates/TfAPOper.h"
#include "core/model/RegKeyPath.h"
#include "platform/ui/GuardedApplication.h"

#include <exception>
#include <memory>

using namespace ravel;

TAPOper::TAPOper(QObject* notify) : TApEditWindow(notify, RegKeyPath() + QStringLiteral("\\2APOper")) {
    setObjectName(QStringLiteral("APOper"));
    setWindowTitle(aptext::OperCaption);
    fAPOper = new TfAPOper(this);
    fAPOper->setObjectName(QStringLiteral("fAPOper"));
    setFrame(fAPOper);
}

bool TAPOper::validate() {
    return fAPOper->Validate();
}

void TAPOper::save() {
    fAPOper->Save();
}

qint64 TAPOper::savedId() const {
    return fAPOper->model().id();
}

TAPOper* EditAPOper(QObject* notify, qint64 id, qint64 condition, qint64 business, bool copy) {
    auto window = std::make_unique<TAPOper>(notify);
    try {
        // Loading comes before show, so a failed load never flashes a window: the unique_ptr
        // destroys it on return. The report has to run inside the handler, while the exception is
        // still current.
        window->frame().Load(id, condition, business, copy);
    } catch (const std::exception&) {
        GuardedApplication::reportCurrentException();
        return nullptr;
    }
    window->show();
    return window.release();
}

#include "moc_TAPOper.cpp"
