#include "autoposting/TAPNList.h"

#include "autoposting/TfAPNList.h"
#include "autoposting/model/ApTexts.h"
#include "catalogs/base/BusinessWindowState.h"
#include "common/Funcs.h"
#include "core/TMainForm.h"
#include "core/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace ravel;

namespace {

QPointer<TAPNList>& apnListWindow() {
    static QPointer<TAPNList> window;
    return window;
}

} // namespace

TAPNList::TAPNList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("APNList"));
    setWindowTitle(aptext::ApnListCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(func::WaresArchiving);
    layout->addWidget(fBsnSelector1);
    fAPNList1 = new TfAPNList(this);
    fAPNList1->setObjectName(QStringLiteral("fAPNList1"));
    fAPNList1->setDoAllCaption(QStringLiteral("Начислить по времени"));
    layout->addWidget(fAPNList1, 1);
    m_state = new BusinessWindowState(
        fBsnSelector1, RegKeyPath() + QStringLiteral("\\APNList\\TAPNList"),
        {{}, [this](const Value& bsn) { fAPNList1->SetBusiness(bsn.isNull() ? -1 : bsn.toInt()); }, {}});
    m_state->restore();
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
