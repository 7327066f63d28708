/*
 * Shows the archiving window, joining a business chooser, the frame with the runs and a row of
 * buttons. A change in the chooser reaches the frame through applyBusiness, while the buttons only
 * trigger the frame's actions and follow their enabled state. The chosen business is read from the
 * settings on opening and written back by the destructor.
 */
#include "archive/exchange/TArc_Oper.h"

#include "archive/exchange/TfArc_Oper.h"
#include "archive/exchange/model/ExchangeTexts.h"
#include "common/Funcs.h"
#include "core/SingleWindow.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

QString stateKey() {
    return RegKeyPath() + QStringLiteral("\\Arc_Oper\\TArc_Oper");
}

// Makes a button that mirrors an action: a click triggers it, and each change of the action
// updates the button.
QPushButton* boundButton(const char* name, QAction* action, QWidget* parent) {
    auto* b = new QPushButton(action->text(), parent);
    b->setObjectName(QString::fromLatin1(name));
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    connectGuarded(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
    // The changed signal reports later changes only, so the starting state has to be copied once
    // by hand.
    b->setEnabled(action->isEnabled());
    return b;
}

} // namespace

TArc_Oper::TArc_Oper(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Arc_Oper"));
    // Closing destroys the window, and with that the destructor stores the business.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ExchangeTexts::CapArc);
    // Registers the window as the single one of its kind; instance() reads the same slot.
    singleWindow<TArc_Oper>() = this;
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(Value(func::WaresArchiving));
    fArc_Oper1 = new TfArc_Oper(this);
    const TfArc_Oper::Actions& a = fArc_Oper1->actions();
    btnAdd = boundButton("btnAdd", a.aAdd, this);
    btnDel = boundButton("btnDel", a.aDel, this);
    btnSave = boundButton("btnSave", a.aSave, this);
    btnLoad = boundButton("btnLoad", a.aLoad, this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnDel, btnSave, btnLoad})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fBsnSelector1);
    layout->addWidget(fArc_Oper1, 1);
    layout->addLayout(buttons);
    Value stored;
    ReadRegVariant(stored, stateKey(), QStringLiteral("id_Bsn"));
    // The stored business is set before the signal is connected, so the frame receives it once,
    // from the direct applyBusiness call below. That call is also needed when nothing was stored.
    if (!stored.isNull())
        fBsnSelector1->SetID_Bsn(stored);
    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TArc_Oper::applyBusiness);
    applyBusiness();
}

// The chooser is still alive here, because QWidget deletes its children only after this body. No
// choice is stored as a null value, which the constructor then leaves unapplied.
TArc_Oper::~TArc_Oper() {
    const Value bsn = fBsnSelector1->GetID_Bsn();
    WriteRegVariant(bsn.isNull() || bsn.toInt() <= 0 ? Value() : bsn, stateKey(), QStringLiteral("id_Bsn"));
}

TArc_Oper* TArc_Oper::instance() {
    return singleWindow<TArc_Oper>().data();
}

void TArc_Oper::applyBusiness() {
    const Value bsn = fBsnSelector1->GetID_Bsn();
    // Passes -1 for no business, so that the frame gets a plain number in either case.
    fArc_Oper1->SetBusiness(bsn.isNull() ? -1 : bsn.toInt(), fBsnSelector1->GetBsnName());
}

void ShowArcOper() {
    if (DM)
        DM->CheckRight(func::WaresArchiving, Value());
    showSingleChild<TArc_Oper>();
}

#include "moc_TArc_Oper.cpp"
