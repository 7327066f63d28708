/*
 * Keeps the business chosen for a window, as an id plus a name in a read-only field. SetID_Bsn
 * takes an id and looks up its name through DM, while the button takes both from SelectBusiness;
 * either way businessChanged follows. The preference for following the archive is read from the
 * registry in the constructor and written back in the destructor.
 */
#include "core/input/TfBsnSelector.h"

#include "core/TDM.h"
#include "core/input/TBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using ravel::connectGuarded;
using ravel::Value;

TfBsnSelector::TfBsnSelector(QWidget* parent) : QWidget(parent), FBsn(-1) {
    setObjectName(QStringLiteral("fBsnSelector"));
    QWidget* owner = parent ? parent->window() : nullptr;
    // Stored now because child widgets are destroyed in ~QWidget, when the window's metaObject()
    // no longer reports its derived class. The destructor still needs the name for the key.
    m_ownerClass = owner ? QString::fromLatin1(owner->metaObject()->className()) : QString();

    Label1 = new QLabel(QStringLiteral("Бизнес:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    // A business's name is read whole, however full the panel holding the chooser.
    Edit1->setMinimumWidth(Edit1->fontMetrics().averageCharWidth() * 18);
    Button1 = new QToolButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("..."));
    Button1->setContextMenuPolicy(Qt::ActionsContextMenu);
    miGetFromArc =
        new QAction(QStringLiteral("Автоматически выбирать бизнес открытый в архиве операций"), Button1);
    miGetFromArc->setObjectName(QStringLiteral("miGetFromArc"));
    miGetFromArc->setCheckable(true);
    Button1->addAction(miGetFromArc);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);
    layout->addWidget(Edit1, 1);
    layout->addWidget(Button1);

    connectGuarded(Button1, &QToolButton::clicked, this, &TfBsnSelector::Button1Click);
    // Takes effect from the next frame of this window class.
    connectGuarded(miGetFromArc, &QAction::toggled, this, [this](bool on) { FGetID_BsnFromArc = on; });

    ravel::RegistryKey reg;
    if (reg.openKey(registryKey(), false) && reg.valueExists(RegGetID_BsnFromArc))
        FGetID_BsnFromArc = reg.readBool(RegGetID_BsnFromArc);
    // Emits toggled when the state changes, which only assigns the same value to the flag again.
    miGetFromArc->setChecked(FGetID_BsnFromArc);

    if (FGetID_BsnFromArc && DM)
        SetID_Bsn(DM->CurrentArcBusiness());
    // Runs after the archive's business, so a user's only business wins. Nobody outside can have
    // connected to businessChanged yet; the embedding window reads the initial choice with
    // GetID_Bsn.
    if (DM && DM->BsnList.size() == 1)
        SetID_Bsn(DM->BsnList.first()->id);
}

TfBsnSelector::~TfBsnSelector() {
    // An exception leaving a destructor would terminate the program.
    try {
        ravel::RegistryKey reg;
        if (reg.openKey(registryKey(), true))
            reg.writeBool(RegGetID_BsnFromArc, FGetID_BsnFromArc);
    } catch (const std::exception&) {
        // A lost preference is not worth an error while a window closes.
    }
}

// The class name is joined without a separator: a window class TOrders gives a last part of
// TOrdersTfBsnSelector.
QString TfBsnSelector::registryKey() const {
    return RegKeyPath() + u'\\' + m_ownerClass + QStringLiteral("TfBsnSelector");
}

Value TfBsnSelector::GetID_Bsn() const {
    return FBsn.isNull() ? Value(-1) : FBsn;
}

// The name doubles as the test of validity: a failed lookup, an absent DM or an unknown id all
// leave it empty, and FBsn then becomes Null. The signal is emitted in each case, even when the
// business stays the same.
void TfBsnSelector::SetID_Bsn(const Value& bsn) {
    FBsn = bsn.isUnassigned() ? Value() : bsn;
    QString name;
    try {
        if (DM)
            DM->GetBsnName(FBsn, name);
    } catch (const std::exception&) {
        name.clear();
    }
    Edit1->setText(name);
    Edit1->setCursorPosition(0);
    if (name.isEmpty())
        FBsn = Value();
    Q_EMIT businessChanged();
}

QString TfBsnSelector::GetBsnName() const {
    return Edit1->text();
}

void TfBsnSelector::setChoiceVisible(bool visible) {
    Button1->setVisible(visible);
}

void TfBsnSelector::focusName() {
    Edit1->setFocus();
}

// Works on copies, so cancelling changes nothing here. After detaching, bsn is Null and name
// empty, and GetID_Bsn answers -1. The last argument is false, so the dialog opens even for a
// single business.
void TfBsnSelector::Button1Click() {
    Value bsn = FBsn;
    QString name = Edit1->text();
    if (!SelectBusiness(bsn, name, FUID, parentWidget(), FShowDetach, false))
        return;
    FBsn = bsn;
    Edit1->setText(name);
    Edit1->setCursorPosition(0);
    Q_EMIT businessChanged();
}

#include "moc_TfBsnSelector.cpp"
