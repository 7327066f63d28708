#include "documents/orgs/TDocDict.h"

#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/TMainForm.h"
#include "core/TfBsnSelector.h"
#include "documents/orgs/TfDocOrg.h"
#include "documents/orgs/model/DocOrgTexts.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace ravel;

namespace {

QPointer<TDocDict>& docDictWindow() {
    static QPointer<TDocDict> window;
    return window;
}

} // namespace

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
    connect(fBsnSelector1, &TfBsnSelector::businessChanged, this, [this] {
        const Value bsn = fBsnSelector1->GetID_Bsn();
        if (bsn.isNull() ? m_business == -1 : bsn.toInt() == m_business)
            return;
        LoadOrgs();
    });
    docDictWindow() = this;
}

TDocDict::~TDocDict() = default;

TDocDict* TDocDict::instance() {
    return docDictWindow().data();
}

void TDocDict::LoadOrgs() {
    const Value bsn = fBsnSelector1->GetID_Bsn();
    m_business = bsn.isNull() ? -1 : bsn.toInt();
    fDocOrg1->LoadDocOrgList(m_business);
}

void ShowDocDict() {
    DM->CheckRight(func::Documents, Value());
    if (TDocDict* open = TDocDict::instance()) {
        TMainForm::BringChildToFront(open);
        return;
    }
    auto* w = new TDocDict;
    w->LoadOrgs();
    TMainForm::ShowChildWindow(w);
}

#include "moc_TDocDict.cpp"
