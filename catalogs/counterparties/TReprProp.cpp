/*
 * Runs the representative property frame as a modal window and remembers where the window stood.
 * ShowReprProp turns a null representative into the id -1, start() loads the frame, and accept()
 * closes the window after a successful save. The caller's values are replaced when m_saved says
 * so. m_placed ties the stored placement to windows that were really shown: showEvent sets it, the
 * destructor asks for it.
 */
#include "catalogs/counterparties/TReprProp.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/CaFormCommon.h"
#include "catalogs/counterparties/TfReprProp.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using ravel::Value;

namespace {
// Loading and saving the placement share this key, so a change here makes the stored position
// unreachable.
QString reprPropPlacementKey() {
    return RegKeyPath() + QStringLiteral("\\ReprProp");
}
} // namespace

TReprProp::TReprProp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReprProp"));
    setWindowTitle(QStringLiteral("Представитель"));
    frame = new TfReprProp(this);
    CaForm::addOkCancel(this, frame, btnOk, btnCancel);
}

// A window never shown has no placement worth keeping and would overwrite the stored one. The
// exception has to be stopped here, since one leaving a destructor ends the program.
TReprProp::~TReprProp() {
    if (!m_placed)
        return;
    try {
        SaveFormPlacement(this, reprPropPlacementKey());
    } catch (const std::exception&) {
        // The placement is a convenience.
    }
}

void TReprProp::showEvent(QShowEvent* event) {
    if (!m_placed) {
        // Set before loading, so the placement is applied on the first show alone, and a later
        // show keeps the position the user chose.
        m_placed = true;
        LoadFormPlacement(this, reprPropPlacementKey());
    }
    QDialog::showEvent(event);
}

void TReprProp::accept() {
    if (!CaForm::checkAndSave(frame, this))
        return;
    m_saved = true;
    QDialog::accept();
}

// For a new record the business is handed over only when there is no counterparty. For an existing
// one both arguments are ignored.
void TReprProp::start(int id, const Value& counterparty, const Value& business) {
    frame->Load(id);
    if (id == -1) {
        setWindowTitle(CapCaNewRepr);
        frame->SetContrAgent(counterparty);
        if (counterparty.isNull())
            frame->setBusiness(business);
    } else {
        setWindowTitle(frame->GetDisplayName() + CaTexts::CodeSuffix + QString::number(id));
    }
    frame->focusName();
}

int TReprProp::id() const {
    return frame->id();
}

Value TReprProp::recordCounterparty() const {
    return frame->recordCounterparty();
}

bool ShowReprProp(Value& repr, Value& counterparty, const Value& business, bool) {
    DM->CheckRight(ravel::func::WaresArchiving, Value());
    TReprProp dlg(QApplication::activeWindow());
    dlg.start(repr.isNull() ? -1 : static_cast<int>(repr.toInt()), counterparty, business);
    ravel::runModal(dlg);
    // True only once the save went through.
    if (!dlg.saved())
        return false;
    repr = Value(dlg.id());
    // Taken from the saved record, so it may differ from the counterparty the caller passed in.
    counterparty = dlg.recordCounterparty();
    return true;
}

bool OpenReprProp(Value& repr, Value& counterparty, const Value& business) {
    return ShowReprProp(repr, counterparty, business);
}

#include "moc_TReprProp.cpp"
