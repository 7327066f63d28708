/*
 * Lists the bank accounts of one organisation, lets the user change them and returns the current
 * one as the choice. SelectDocOrgBank() loads the accounts before showing the dialog and reads the
 * choice only after OK. Additions, edits and deletions go through OrgBankListModel, and a failure
 * is reported while the dialog stays open. Both the dataset's signals and the methods themselves
 * call updateActions(), which ties OK, edit and delete to the presence of rows.
 */
#include "documents/orgs/TSelectorDocOrgBank.h"

#include "core/TDM.h"
#include "documents/orgs/OrgFields.h"
#include "documents/orgs/OrgGrids.h"
#include "documents/orgs/TBankData.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;
namespace t = docorgtext;

TSelectorDocOrgBank::TSelectorDocOrgBank(QWidget* parent)
    : QDialog(parent), m_model(*DM), m_placement(this, KeptPlacement::UnderClassName{}) {
    setObjectName(t::KeySelectBank);
    setWindowTitle(t::CapSelectOrg);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [this, bar](QAction* Actions::*member, const char* name, const QString& text) {
        return m_actions.*member = AddOrgAction(this, bar, name, text);
    };
    connectGuarded(action(&Actions::aAdd, "aAdd", QStringLiteral("Добавить")), &QAction::triggered, this,
                   [this] { putBank(true); });
    connectGuarded(action(&Actions::aEdit, "aEdit", QStringLiteral("Редактировать")), &QAction::triggered,
                   this, [this] { putBank(false); });
    connectGuarded(action(&Actions::aDel, "aDel", QStringLiteral("Удалить")), &QAction::triggered, this,
                   &TSelectorDocOrgBank::deleteBank);
    layout->addWidget(bar);
    grBank = new DataGrid(this);
    grBank->setObjectName(QStringLiteral("grBank"));
    ShowOrgList(grBank, m_model.rows());
    AddBankColumns(grBank);
    layout->addWidget(grBank, 1);
    const OkCancelRow strip = OkCancelRow::add(this, layout);
    btnOk = strip.ok;
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = strip.cancel;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Activating a row confirms the dialog through the OK button, so it obeys the same enabled
    // state.
    connectGuarded(grBank, &DataGrid::rowActivated, this, [this] {
        if (btnOk->isEnabled())
            btnOk->click();
    });
    ClientDataSet& rows = m_model.rows();
    connectGuarded(&rows, &ClientDataSet::dataReset, this, &TSelectorDocOrgBank::updateActions);
    connectGuarded(&rows, &ClientDataSet::rowInserted, this, &TSelectorDocOrgBank::updateActions);
    connectGuarded(&rows, &ClientDataSet::rowRemoved, this, &TSelectorDocOrgBank::updateActions);
    // No accounts are loaded yet, so this starts the dialog with OK, edit and delete disabled
    // until LoadBanks() brings rows.
    updateActions();
    resize(720, 360);
}

void TSelectorDocOrgBank::LoadBanks(qint64 id_Doc_Org) {
    m_model.load(id_Doc_Org);
    updateActions();
}

void TSelectorDocOrgBank::updateActions() {
    const bool any = m_model.hasRows();
    btnOk->setEnabled(any);
    m_actions.aEdit->setEnabled(any);
    m_actions.aDel->setEnabled(any);
}

// The account is edited in the copy e, and cancelling ends the method before the model is touched.
void TSelectorDocOrgBank::putBank(bool append) {
    BankEntry e = append ? m_model.newBank() : m_model.currentBank();
    if (!ShowBankData(this, e))
        return;
    try {
        // The wait object is destroyed when the try block is left, so it no longer applies while
        // the handler shows the error.
        WaitCursor wait;
        m_model.putBank(append, e);
    } catch (const std::exception&) {
        GuardedApplication::reportCurrentException(this);
    }
    updateActions();
}

// The row test stands first so that an empty list ends the method without building or asking the
// question.
void TSelectorDocOrgBank::deleteBank() {
    if (!m_model.hasRows() ||
        DialogService::show(MessageKind::Warning, t::CapConfirmDelete, m_model.deleteQuestion(),
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    try {
        WaitCursor wait;
        m_model.removeCurrent();
    } catch (const std::exception&) {
        GuardedApplication::reportCurrentException(this);
    }
    // Reached after a failure as well, so the buttons match whatever rows the list holds by then.
    updateActions();
}

// choice is written only on OK; after a cancel the caller still has its earlier value. It has to
// be read here, while the selector and its model still exist.
bool SelectDocOrgBank(QWidget* owner, qint64 id_Doc_Org, DocOrgBankChoice& choice) {
    TSelectorDocOrgBank selector(owner);
    selector.LoadBanks(id_Doc_Org);
    if (runModal(selector) != QDialog::Accepted)
        return false;
    choice = selector.model().currentChoice();
    return true;
}

#include "moc_TSelectorDocOrgBank.cpp"
