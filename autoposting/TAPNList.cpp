/*
 * Builds the child window listing the accrual groups of the business picked on top, and keeps
 * track of the open one. The constructor registers the window, ShowAPNList raises the registered
 * one or creates another, and follow hands business changes to the frame.
 */
#include "autoposting/TAPNList.h"

#include "autoposting/TfAPNList.h"
#include "autoposting/model/ApTexts.h"
#include "core/TMainForm.h"
#include "core/model/RegKeyPath.h"

#include <QPointer>

using namespace ravel;

namespace {

// The guarded pointer turns null when the window is destroyed, so the next ShowAPNList builds a
// new one.
QPointer<TAPNList>& apnListWindow() {
    static QPointer<TAPNList> window;
    return window;
}

} // namespace

TAPNList::TAPNList(QWidget* parent)
    : ApBusinessWindow(parent, QStringLiteral("APNList"), aptext::ApnListCaption) {
    fAPNList1 = new TfAPNList(this);
    fAPNList1->setObjectName(QStringLiteral("fAPNList1"));
    fAPNList1->setDoAllCaption(QStringLiteral("Начислить по времени"));
    follow(fAPNList1, RegKeyPath() + QStringLiteral("\\APNList\\TAPNList"),
           [this](qint64 business) { fAPNList1->SetBusiness(business); });
    apnListWindow() = this;
}

TAPNList::~TAPNList() = default;

TAPNList* TAPNList::instance() {
    return apnListWindow().data();
}

void ShowAPNList() {
    if (TAPNList* open = TAPNList::instance()) {
        TMainForm::BringChildToFront(open);
        return;
    }
    TMainForm::ShowChildWindow(new TAPNList);
}

#include "moc_TAPNList.cpp"
