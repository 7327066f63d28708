/*
 * Adds the choice of a warehouse to the common return page and ties it to a WizBackFromCAModel.
 * Init loads the operation and fills the page, the button replaces the warehouse in the model, and
 * Validate and Save pass on to that model.
 */
#include "operations/wizards/TfWizBackFromCA.h"

#include "catalogs/explorer/uFormApi_Obj.h"
#include "core/TDM.h"
#include "core/model/TSelectedObj.h"
#include "platform/data/Error.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

using ravel::connectGuarded;

// The base is built before m_model, so setup can take the model only here in the body.
TfWizBackFromCA::TfWizBackFromCA(QWidget* parent) : TfWizBack(parent), m_model(*DM) {
    setup(m_model);
    setObjectName(QStringLiteral("fWizBackFromCA1"));
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("..."));
    // Column 2 of row 0 sits right beside SrcName, the edit this button changes.
    dataGrid()->addWidget(BitBtn1, 0, 2);
    connectGuarded(BitBtn1, &QToolButton::clicked, this, &TfWizBackFromCA::BitBtn1Click);
}

void TfWizBackFromCA::Init(qint64 id_Oper) {
    {
        // The inner block ends the wait cursor before the page is filled.
        ravel::WaitCursor wait;
        m_model.Init(id_Oper);
    }
    showHeader();
}

void TfWizBackFromCA::BitBtn1Click() {
    TSelectedObj sel;
    // The dialog opens on the warehouse now set in the model.
    sel.ID = m_model.header("id_Warehouse");
    sel.ObjType = objkind::Warehouse;
    if (!SelectUnivObject(this, static_cast<int>(m_model.headerInt("id_business")), sel, ravel::Value(-1), 8))
        return;
    try {
        // The model is asked first: if it throws, the error is reported and SrcName keeps showing
        // the warehouse still in force.
        m_model.setWarehouse(sel.ID, sel.Name, sel.ObjType);
    } catch (const ravel::Error&) {
        ravel::GuardedApplication::reportCurrentException(this);
        return;
    }
    SrcName->setText(sel.Name);
}

bool TfWizBackFromCA::Validate() {
    return shown(m_model.Validate());
}

bool TfWizBackFromCA::Save() {
    return m_model.Save();
}

#include "moc_TfWizBackFromCA.cpp"
