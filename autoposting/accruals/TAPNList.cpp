/*
 * Hosts the accrual group list in a single child window that follows the business picked on top.
 * The constructor registers the window in singleWindow, where instance looks it up.
 */
#include "autoposting/accruals/TAPNList.h"

#include "autoposting/accruals/TfAPNList.h"
#include "autoposting/model/ApTexts.h"
#include "core/SingleWindow.h"
#include "core/model/RegKeyPath.h"

using namespace ravel;

TAPNList::TAPNList(QWidget* parent)
    : ApBusinessWindow(parent, QStringLiteral("APNList"), aptext::ApnListCaption) {
    fAPNList1 = new TfAPNList(this);
    fAPNList1->setObjectName(QStringLiteral("fAPNList1"));
    fAPNList1->setDoAllCaption(QStringLiteral("Начислить по времени"));
    // The callback uses the frame, so the frame is created before following starts.
    follow(fAPNList1, RegKeyPath() + QStringLiteral("\\APNList\\TAPNList"),
           [this](qint64 business) { fAPNList1->SetBusiness(business); });
    singleWindow<TAPNList>() = this;
}

TAPNList::~TAPNList() = default;

TAPNList* TAPNList::instance() {
    return singleWindow<TAPNList>().data();
}

void ShowAPNList() {
    showSingleChild<TAPNList>();
}

#include "moc_TAPNList.cpp"
