/*
 * Lets the user choose one organisation by hosting a TfDocOrg list in picking mode above an OK and
 * Cancel row. The list's listChanged signal keeps OK enabled only while there are rows, and
 * picking a row presses OK. SelectDocOrg() loads the list, places it on the earlier choice and
 * copies the current row out on acceptance.
 */
#include "documents/orgs/TSelectorDocOrg.h"

#include "documents/orgs/TfDocOrg.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

TSelectorDocOrg::TSelectorDocOrg(QWidget* parent)
    : QDialog(parent), m_placement(this, KeptPlacement::UnderClassName{}) {
    setObjectName(docorgtext::KeySelectOrg);
    setWindowTitle(docorgtext::CapSelectOrg);
    auto* layout = new QVBoxLayout(this);
    fDocOrg1 = new TfDocOrg(this, docorgtext::KeySelectOrg);
    fDocOrg1->setPicking(true);
    layout->addWidget(fDocOrg1, 1);
    const OkCancelRow strip = OkCancelRow::add(this, layout);
    btnOk = strip.ok;
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = strip.cancel;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connectGuarded(fDocOrg1, &TfDocOrg::listChanged, this, &TSelectorDocOrg::fDocOrg1DataSource1DataChange);
    connectGuarded(fDocOrg1, &TfDocOrg::picked, this, [this] {
        if (btnOk->isEnabled())
            btnOk->click();
    });
    // The frame already emitted listChanged in its own constructor, before the connection above
    // existed, so the first state of OK is set by hand.
    fDocOrg1DataSource1DataChange();
    resize(520, 420);
}

void TSelectorDocOrg::fDocOrg1DataSource1DataChange() {
    btnOk->setEnabled(fDocOrg1->model().hasRows());
}

bool SelectDocOrg(QWidget* owner, qint64 business, DocOrgChoice& choice) {
    TSelectorDocOrg selector(owner);
    selector.orgs().LoadDocOrgList(business);
    // A null id becomes -1, which locate() answers by going to the first row.
    selector.orgs().model().locate(choice.id.isNull() ? -1 : choice.id.toInt());
    if (runModal(selector) != QDialog::Accepted)
        return false;
    choice = selector.orgs().model().currentChoice();
    return true;
}

#include "moc_TSelectorDocOrg.cpp"
