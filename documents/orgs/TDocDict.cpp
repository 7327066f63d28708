/*
 * Shows the document organisations of the business picked in the selector above them. A change of
 * business reloads the list through LoadOrgs, which also records the loaded business so that a
 * repeated signal can be ignored.
 */
#include "documents/orgs/TDocDict.h"

#include "common/Funcs.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "documents/orgs/TfDocOrg.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/ui/GuardedSlot.h"

#include <QVBoxLayout>

using namespace ravel;

TDocDict::TDocDict(QWidget* parent) : QWidget(parent) {
    setObjectName(docorgtext::KeyDocDict);
    setWindowTitle(docorgtext::CapDocDict);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    // Every business of the user.
    fBsnSelector1->SetUID(Value());
    layout->addWidget(fBsnSelector1);
    fDocOrg1 = new TfDocOrg(this, docorgtext::KeyDocDict);
    layout->addWidget(fDocOrg1, 1);
    // Connected after SetUID, so a change signalled during that call does not load a list from the
    // constructor.
    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, [this] {
        const Value bsn = fBsnSelector1->GetID_Bsn();
        // No business counts as -1, which is also the starting value, so a first signal without a
        // choice loads nothing.
        if (bsn.isNull() ? m_business == -1 : bsn.toInt() == m_business)
            return;
        LoadOrgs();
    });
    singleWindow<TDocDict>() = this;
}

TDocDict::~TDocDict() = default;

TDocDict* TDocDict::instance() {
    return singleWindow<TDocDict>().data();
}

void TDocDict::LoadOrgs() {
    const Value bsn = fBsnSelector1->GetID_Bsn();
    m_business = bsn.isNull() ? -1 : bsn.toInt();
    fDocOrg1->LoadDocOrgList(m_business);
}

void ShowDocDict() {
    // The right is checked before any window is created or brought forward.
    DM->CheckRight(func::Documents, Value());
    showSingleChild<TDocDict>([](TDocDict& w) { w.LoadOrgs(); });
}

#include "moc_TDocDict.cpp"
