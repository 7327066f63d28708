/*
 * Shows a universe's object tree in a dialog and returns the item picked, if its kind is allowed.
 * SelectFltProp() drives it: it loads the tree, runs the dialog, checks the choice again and
 * copies the ids out. The kinds given to Init() decide when "OK" can be pressed, and each change
 * of the tree's selection renews that decision.
 */
#include "filter/TFltPropSelector.h"

#include "filter/TUFTree.h"
#include "filter/model/UniverseFilter.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

TFltPropSelector::TFltPropSelector(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("FltPropSelector"));
    auto* layout = new QVBoxLayout(this);
    UFTree1 = new TUFTree(this);
    UFTree1->setObjectName(QStringLiteral("UFTree1"));
    layout->addWidget(UFTree1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Nothing is chosen before Init() has loaded the tree.
    btnOk->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    resize(360, 480);
    connectGuarded(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(UFTree1, &TUFTree::SelectionChanged, this, &TFltPropSelector::updateOk);
}

void TFltPropSelector::Init(ravel::ServerConnection& connection, int id_univ, const ravel::Value& business,
                            bool numbers, bool dates, bool strings, bool objects) {
    // Set before the tree loads, so that a selection signal raised meanwhile is judged by the new
    // kinds.
    m_kinds = UFPropKinds{numbers, dates, strings, objects};
    UFTree1->Init(connection, id_univ, business);
    // Sets the button for the loaded tree even if loading raised no signal.
    updateOk();
}

const TUFDBObj* TFltPropSelector::Chosen() const {
    return UFTree1->SelectedItem();
}

void TFltPropSelector::updateOk() {
    btnOk->setEnabled(FltPropAllowed(UFTree1->SelectedItem(), m_kinds));
}

// The four flags name the kinds that may be chosen: TUFForm passes true for all of them for a
// group, but only numbers and dates for an aggregate. On every false answer the caller's variables
// keep their values.
bool SelectFltProp(ravel::ServerConnection& connection, int id_univ, const ravel::Value& business,
                   QWidget* owner, ravel::Value& id_Obj, ravel::Value& id_Prop, ravel::Value& ID_Rel,
                   int& typeCode, bool numbers, bool dates, bool strings, bool objects) {
    TFltPropSelector selector(owner);
    try {
        // A failed load is reported here and the dialog is not shown, so the caller needs no
        // handler of its own for it.
        selector.Init(connection, id_univ, business, numbers, dates, strings, objects);
    } catch (const ravel::Error&) {
        ravel::GuardedApplication::reportCurrentException(owner);
        return false;
    }
    if (ravel::runModal(selector) != QDialog::Accepted)
        return false;
    const TUFDBObj* node = selector.Chosen();
    // Repeats the test behind the button, so that the outs are written for an allowed item however
    // the dialog came to be accepted.
    if (!node || !FltPropAllowed(node, UFPropKinds{numbers, dates, strings, objects}))
        return false;
    // The ids are copied while the selector lives, since the node comes from its tree and the
    // dialog is destroyed on return.
    id_Obj = node->GetObjID();
    id_Prop = node->GetPropID();
    ID_Rel = node->GetRelID();
    typeCode = node->DataType;
    return true;
}
